/*
 * Fetches the notices when the page loads, appends them to list_ and shows one row for each. A tap
 * sends a read report; when the server confirms it, openNotice updates the unread count and the
 * row, then pushes the text page or opens the web address. The models in list_ are shared with the
 * pending report callbacks, so a change to a notice shows in its row as soon as the cell is filled
 * again. Callbacks reach the page through weak bindings.
 */
#include "account/NoticeListController.h"

#include "core/FullScreenTable.h"
#include "account/NoticeDetailController.h"
#include "account/ShortNoticeListCell.h"
#include "core/BackButtonHandling.h"
#include "core/KDMWebViewController.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "discovery/LocationManager.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
constexpr int kNoNoticesType = 15;
constexpr int kFailedLoadType = 12;

// Gives none both when nobody is signed in and when the user has no session id; the requests take
// either case as a missing session.
std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}
}  // namespace

bool isWebAddress(const std::string& address) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string prefix(scheme);
    if (address.size() > prefix.size() && address.compare(0, prefix.size(), prefix) == 0 &&
        address.find_first_of(" \t\r\n") == std::string::npos) {
      return true;
    }
  }
  return false;
}

void NoticeListController::loadView() {
  const Rect screen = platform::screenBounds();
  auto [root, table] = FullScreenTable::make({.pageColor = std::nullopt, .tableColor = palette::pageGrey()});
  mainTableView_ = table;
  mainTableView_->setSeparatorColor(Color::rgb(222, 222, 222));
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 0));
  setView(root);
}

void NoticeListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("通知");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  mainTableView_->registerClass<ShortNoticeListCell>(kShortNoticeListCellIdentifier);
  auto self = std::static_pointer_cast<NoticeListController>(shared_from_this());
  // These pointers share ownership with the page but point at its data source and delegate bases,
  // which is the type the table takes.
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // Emptied before the request, because a successful answer appends to the list and never replaces
  // it.
  list_.clear();
  getPushNotificatioListRequest();
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setSeparatorInset({0, 0, 0, 0});
  mainTableView_->setLayoutMargins({0, 0, 0, 0});
}

void NoticeListController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_) api_->cancel();
}

void NoticeListController::getPushNotificatioListRequest() {
  // An earlier request is cancelled before its pointer is replaced; two answers handled in full
  // would put the same notices in the list twice.
  if (api_) api_->cancel();
  api_ = std::make_shared<KDMGetPushNotificationListAPI>(currentSessionId());
  api_->setSuccessBlock(platform::weakBind(
      this, [](NoticeListController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto& table = *page.mainTableView_;
        // Taken away before the result is checked, so a retry that gets an answer clears the
        // failure view even when the result is not 0.
        removeNoInfoView(table);
        auto reply = std::dynamic_pointer_cast<KDMGetPushNotificationListResponse>(response);
        if (!reply || reply->result() != 0) return;
        const auto& notices = reply->pushMessageListArray();
        page.list_.insert(page.list_.end(), notices.begin(), notices.end());
        if (notices.empty()) showNoInfoViewOfType(table, kNoNoticesType, nullptr);
        table.reloadData();
      }));
  api_->setFailBlock(platform::weakBind(
      this, [](NoticeListController& page, const std::optional<platform::HttpError>&) {
        TaviProgressHUD::showInfoWithStatus("网络不给力");
        // The old view goes first, so repeated failures do not stack one on another.
        removeNoInfoView(*page.mainTableView_);
        // The retry is bound weakly too: the page owns the table that shows this view, and a
        // strong capture could keep the page alive through its own table.
        showNoInfoViewOfType(*page.mainTableView_, kFailedLoadType,
                             platform::weakBind(&page, [](NoticeListController& again) {
                               again.getPushNotificatioListRequest();
                             }));
      }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

int NoticeListController::numberOfRowsInSection(platform::TableView&, int) { return static_cast<int>(list_.size()); }

std::shared_ptr<platform::TableViewCell> NoticeListController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ShortNoticeListCell>(
      t.dequeueReusableCellWithIdentifier(kShortNoticeListCellIdentifier, path));
  // A row outside the list gets its cell back unfilled, which keeps the index below within range.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(list_.size())) return cell;
  cell->fillNoticeMsgCellWithModel(*list_[path.row]);
  auto highlight = platform::makeView<platform::View>(cell->bounds());
  highlight->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(highlight);
  return cell;
}

double NoticeListController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) { return kRowHeight; }

void NoticeListController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  if (path.row < 0 || path.row >= static_cast<int>(list_.size())) return;
  // The notice itself is kept for the answer, not its row number, so the callback does not depend
  // on the list staying unchanged.
  auto notice = list_[path.row];
  // The report is not kept: an answer after the page has gone finds no page to open from.
  auto report = std::make_shared<KDMPushNotificationLongIsReadAPI>(currentSessionId(), notice->id);
  report->setSuccessBlock(platform::weakBind(
      this, [notice](NoticeListController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        // Any result but 0 leaves the notice unread and unopened, and the person can tap it again.
        if (!response || response->result() != 0) return;
        page.openNotice(notice);
      }));
  report->setFailBlock([](const std::optional<platform::HttpError>&) {});
  report->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// The unread branch runs once for a notice: with a count of 3, the first opening makes it 2 and
// sets isRead to "1", so a second opening leaves the count at 2.
void NoticeListController::openNotice(const std::shared_ptr<PushNotificationModel>& notice) {
  if (notice->isUnread()) {
    auto& unread = LocationManager::sharedInstance().centerCityModel().unReadMsgNum();
    unread.set(unread.get() - 1);
    notice->isRead = "1";
    for (std::size_t row = 0; row < list_.size(); ++row) {
      // Rows are matched by object identity, so another notice with equal texts is not refreshed
      // in its place.
      if (list_[row] != notice) continue;
      auto cell = std::dynamic_pointer_cast<ShortNoticeListCell>(
          mainTableView_->cellForRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0)));
      // A row with no cell at the moment needs nothing here, as cellForRowAtIndexPath fills it
      // from the changed model later.
      if (cell) cell->fillNoticeMsgCellWithModel(*notice);
    }
  }
  if (notice->opensAsText()) {
    auto detail = std::make_shared<NoticeDetailController>();
    detail->setTitle("通知详情");
    // Set before the push, because the detail page reads its text only while loading.
    detail->setDeatilNoticeString(notice->messageTitle.value_or(""));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
    return;
  }
  // A web notice without a web address has nothing to show: it is marked read and stays here.
  const std::string address = notice->redirectURI.value_or("");
  if (!isWebAddress(address)) return;
  openURL(*this, address, platform::Json{{kKDMWebViewParamsTitleKey, notice->messageTitle.value_or("")}});
}

}  // namespace app
