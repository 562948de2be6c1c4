/*
 * Shows the dealer's customer managers in a table and sends tips, ratings, change requests and
 * withdrawals for them. requestEvaluateList fills dataArr_, from which the table is drawn; the
 * cells' callbacks lead through a confirmation or the reason page to a request, and startAction
 * and finishAction handle the outcome of each such action, fetching the list again after a
 * success. currentIndex_ ties these together: it is the unfolded row, or -1 for none, and
 * changeManager also reads it to find its manager. Each kind of request has its own field, so a
 * new one replaces only a running one of its kind, and all are cancelled when the page disappears.
 */
#include "account/CustomerManagerListViewController.h"

#include "account/ApplyToChangeManager.h"
#include "account/CustomerManagerPageLook.h"
#include "account/CustomerManagerTableViewCell.h"
#include "account/EvaluationHistoryViewController.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {
constexpr char kManagerCellIdentifier[] = "CustomerManagerTableViewCell";
constexpr char kManagersLoadingText[] = "努力加载中...";
constexpr char kManagersOfflineText[] = "网络不给力呀";
// A record without the account name the back end rates by; rating it would rate nobody.
constexpr char kNamelessManagerText[] = "客户经理信息有误，请刷新后重试";
constexpr auto kManagersMask = TaviProgressHUD::MaskType::None;

// Read anew for each request. Without a signed-in user, or for a user without a vendor id, the
// result is nullopt and the request is built with that.
std::optional<std::string> currentVendorId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->vendorId : std::nullopt;
}

// A missing reply, a missing message and an empty message all end in the same general text, so the
// error overlay is never blank.
std::string refusalText(const std::shared_ptr<KDMNetworkResponseBase>& reply) {
  const std::string message = reply ? reply->message().value_or("") : "";
  return message.empty() ? "服务器返回异常" : message;
}

// The list, the ratings and the withdrawals all go through this one engine, and their replies are
// judged by phpResult(), where 0 means accepted.
std::shared_ptr<KDMNetworkAPIEngine> phpEngine() {
  return KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Php);
}
}  // namespace

// Undoes the addPullToRefreshHandler of viewDidLoad. The table is null if the page's view was
// never loaded.
CustomerManagerListViewController::~CustomerManagerListViewController() {
  if (tableView_) removeRefreshControl(*tableView_);
}

void CustomerManagerListViewController::loadView() {
  tableView_ = installGreyTablePage(*this);
}

void CustomerManagerListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  currentIndex_ = -1;
  setTitle("客户经理");
  attachBackButton(*this);
  historyButton_ = platform::Button::make();
  historyButton_->setFrame(Rect::make(0, 0, 75, 28));
  historyButton_->titleLabel()->setFont(platform::Font::system(16));
  historyButton_->setTitle(std::string("评价记录"), ControlState::Normal);
  historyButton_->setTitleColor(Color::white(), ControlState::Normal);
  historyButton_->setTitleColor(Color::rgb(255, 204, 143), ControlState::Highlighted);
  const platform::EdgeInsets caps{3, 3, 3, 3};
  historyButton_->setBackgroundImage(platform::Image::named("common_button_white").resizableImage(caps), ControlState::Normal);
  historyButton_->setBackgroundImage(platform::Image::named("buttonInNav_pressed").resizableImage(caps),
                                     ControlState::Highlighted);
  // The lambda receives the page from weakBind as an argument and captures no pointer to it; the
  // other callbacks of this page follow the same pattern.
  historyButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            platform::weakBind(this, [](CustomerManagerListViewController& page, platform::Control&) {
                              page.helpButtonClicked();
                            }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(historyButton_));

  extendViewBehindNavBar(*this, false);
  tableView_->setSeparatorColor(Color::rgb(217, 217, 217));
  tableView_->setSeparatorInset({0, 0, 0, 0});
  tableView_->setLayoutMargins({0, 0, 0, 0});
  // An empty footer of height 0 keeps the table from drawing separators for empty rows below the
  // last manager.
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, tableView_->bounds().width(), 0)));
  // Has to come before the first reload, because cellForRowAtIndexPath dequeues by this
  // identifier.
  tableView_->registerClass<CustomerManagerTableViewCell>(kManagerCellIdentifier);
  auto self = std::static_pointer_cast<CustomerManagerListViewController>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addPullToRefreshHandler(
      *tableView_,
      platform::weakBind(this, [](CustomerManagerListViewController& page) { page.requestEvaluateList(); }), nullptr);
  // Comes last, so that the data source and the cell class are in place when the reply reloads the
  // table.
  requestEvaluateList();
}

void CustomerManagerListViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  endPullDown();
}

// This also happens when another page is pushed over the list. A change request is not caught by
// it: the reason page calls back only after the list has already disappeared.
void CustomerManagerListViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  TaviProgressHUD::dismiss();
  if (evaluateApi_) evaluateApi_->cancel();
  if (cancelChangeApi_) cancelChangeApi_->cancel();
  if (evaluateListApi_) evaluateListApi_->cancel();
}

void CustomerManagerListViewController::endPullDown() {
  if (tableView_) endPullDownRefreshing(*tableView_);
}

// Serves the first load, the pull to refresh and the reload after an action. It uses the table
// unchecked, so the view must be loaded. The earlier request is cancelled first so that an older
// reply cannot replace a newer list.
void CustomerManagerListViewController::requestEvaluateList() {
  endPullDown();
  if (evaluateListApi_) evaluateListApi_->cancel();
  removeNoInfoView(*tableView_);
  TaviProgressHUD::dismiss();
  // The overlay appears only when there are no rows to look at and the table is not pulled down;
  // at an offset of, say, -60 the load runs without it.
  if (dataArr_.empty() && tableView_->contentOffset().y >= 0) {
    TaviProgressHUD::showWithStatus(kManagersLoadingText, kManagersMask);
  }
  evaluateListApi_ = std::make_shared<KDMEvaluateCustoerManagerListAPI>(currentVendorId(), 1);
  evaluateListApi_->setSuccessBlock(platform::weakBind(
      this, [](CustomerManagerListViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto& table = *page.tableView_;
        auto reply = std::dynamic_pointer_cast<KDMEvaluateCustoerManagerListResponse>(response);
        // A reply of another type makes the cast give null and is treated as a refusal.
        if (reply && reply->phpResult() == 0) {
          page.dataArr_ = reply->dataArr();
          // The open row is kept by position, so it must still exist in the new list. With row 3
          // open and a new list of 3 rows (0 to 2), it is reset to -1.
          if (page.currentIndex_ >= static_cast<int64_t>(page.dataArr_.size())) page.currentIndex_ = -1;
          if (page.dataArr_.empty()) {
            showNoInfoViewOfType(table, kNoManagerType, nullptr);
          } else {
            removeNoInfoView(table);
          }
          table.reloadData();
          page.endPullDown();
          TaviProgressHUD::dismiss();
          return;
        }
        // A refusal leaves dataArr_ alone: rows loaded earlier stay on screen under the error, and
        // only an empty list gets the placeholder view.
        page.endPullDown();
        TaviProgressHUD::showErrorWithStatus(refusalText(response));
        if (page.dataArr_.empty()) {
          showNoInfoViewOfType(table, kNoManagerType, nullptr);
        } else {
          removeNoInfoView(table);
        }
      }));
  evaluateListApi_->setFailBlock(
      platform::weakBind(this, [](CustomerManagerListViewController& page, const std::optional<platform::HttpError>&) {
        TaviProgressHUD::dismiss();
        page.endPullDown();
        // With rows on screen a failed refresh ends quietly and the old list stays usable. Only an
        // empty page gets the failure view with its way to load again.
        if (!page.dataArr_.empty()) return;
        showNoInfoViewOfType(*page.tableView_, kFailedLoadType,
                             platform::weakBind(&page, [](CustomerManagerListViewController& again) {
                               again.reloadCarListData();
                             }));
      }));
  evaluateListApi_->startInEngine(phpEngine());
}

// A single index means at most one row is open: with row 2 open, opening row 0 folds row 2 in the
// same reload. When closing, `row` plays no part. The reload is needed because both a row's height
// and its cell's look depend on the index.
void CustomerManagerListViewController::unfoldCellIndex(int64_t row, bool open) {
  currentIndex_ = open ? row : -1;
  tableView_->reloadData();
}

// Reloads only if a row was open, so it costs little to call when nothing is unfolded.
void CustomerManagerListViewController::resetTableViewList() {
  endPullDown();
  if (currentIndex_ >= 0) unfoldCellIndex(currentIndex_, false);
}

void CustomerManagerListViewController::helpButtonClicked() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<EvaluationHistoryViewController>(), true);
  }
}

// Takes a signed row so that currentIndex_ can be passed as it is: -1, like a row past the end,
// gives nullptr, and callers stop on that.
std::shared_ptr<KDMCustomerManagerModel> CustomerManagerListViewController::managerAt(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(dataArr_.size())) return nullptr;
  return dataArr_[static_cast<std::size_t>(row)];
}

void CustomerManagerListViewController::giveMonneyToManager(const std::shared_ptr<KDMCustomerManagerModel>& manager) {
  if (!manager) return;
  const std::string head = "您将给予客户经理" + manager->fullName.value_or("") + "打赏100元";
  platform::AttributedString message(head + kTipNote);
  const platform::AttributedString note(kTipNote);
  // Only the note at the end is coloured. The range starts at the whole length less the note's: 30
  // and 10 would give start 20, length 10. The note is measured as an AttributedString because the
  // byte count of kTipNote would be larger than its length in characters.
  message.addAttributes({.color = Color::rgb(247, 98, 73), .font = platform::Font::system(15)},
                        {message.length() - note.length(), note.length()});
  auto alert = KDMExceptionalAlertView::initWithMessage(message, "取消", "打赏100元");
  alert->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  // Over the list, which stays visible behind it.
  alert->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
  // The alert owns its two callbacks, so a shared pointer captured in them would form a cycle and
  // keep the alert alive for good.
  std::weak_ptr<KDMExceptionalAlertView> weakAlert = alert;
  alert->setCancelButtonClicked([weakAlert] {
    if (auto shown = weakAlert.lock()) shown->dismissViewControllerAnimated(true);
  });
  // Captures the manager and not the row, so a list reloaded while the alert is open cannot send
  // the tip to someone else.
  alert->setConformButtonClicked(
      platform::weakBind(this, [weakAlert, manager](CustomerManagerListViewController& page) {
        if (auto shown = weakAlert.lock()) shown->dismissViewControllerAnimated(true);
        page.evaluateCustomerManagerAppraise(manager, "1", std::nullopt);
      }));
  tipAlert_ = alert;
  if (auto navigation = navigationController()) {
    navigation->presentViewController(alert, true);
  } else {
    presentViewController(alert, true);
  }
}

// Shared by the good and the bad rating. Button index 1 is the one titled `confirmTitle`; with any
// other index nothing is sent.
void CustomerManagerListViewController::confirmRating(const std::shared_ptr<KDMCustomerManagerModel>& manager,
                                                      const std::string& message, const std::string& confirmTitle,
                                                      const std::string& appraise) {
  if (!manager) return;
  auto alert = KDMAlertView::initWithTitle("", message, {}, "取消", confirmTitle);
  alert->showWithCompletion(platform::weakBind(
      this, [manager, appraise](CustomerManagerListViewController& page, ThemedAlertView&, int index) {
        if (index == 1) page.evaluateCustomerManagerAppraise(manager, appraise, std::nullopt);
      }));
  alert_ = alert;
}

void CustomerManagerListViewController::goodPraiseToManager(const std::shared_ptr<KDMCustomerManagerModel>& manager) {
  // Needed although confirmRating checks too, since the message reads the manager's name before
  // that call.
  if (!manager) return;
  confirmRating(manager, "您将对客户经理" + manager->fullName.value_or("") + "当月工作评价为好评", "好评", "2");
}

void CustomerManagerListViewController::badPraiseToManager(const std::shared_ptr<KDMCustomerManagerModel>& manager) {
  if (!manager) return;
  confirmRating(manager, "您将对客户经理" + manager->fullName.value_or("") + "当月工作评价为差评", "差评", "3");
}

// The cell does not say which manager is meant; the open row does. With no row open, managerAt(-1)
// gives null and nothing happens.
void CustomerManagerListViewController::changeManager() {
  auto manager = managerAt(currentIndex_);
  if (!manager) return;
  auto apply = std::make_shared<ApplyToChangeManager>();
  apply->setIndex(currentIndex_);
  apply->setChangeManagerReason(platform::weakBind(
      this, [manager](CustomerManagerListViewController& page, const std::string& reason, int64_t index) {
        // Scrolling or a reload may have changed the open row meanwhile. Putting it back lets
        // resetTableViewList find and fold it when the request ends, while the captured manager
        // stays the one applied for.
        page.currentIndex_ = index;
        page.evaluateCustomerManagerAppraise(manager, "4", reason);
      }));
  if (auto navigation = navigationController()) navigation->pushViewController(apply, true);
}

// All four judgements end here, told apart by `appraise`: "1" is the tip, "2" good, "3" bad and
// "4" a change of manager, the only one that brings a reason. The old overlay is dismissed before
// the name check, so that the check's own error stays visible.
void CustomerManagerListViewController::evaluateCustomerManagerAppraise(
    const std::shared_ptr<KDMCustomerManagerModel>& manager, const std::string& appraise,
    const std::optional<std::string>& changeReason) {
  if (evaluateApi_) evaluateApi_->cancel();
  endPullDown();
  TaviProgressHUD::dismiss();
  const std::string masterName = manager ? manager->masterName.value_or("") : "";
  if (refuseNameless(masterName)) return;
  evaluateApi_ = std::make_shared<KDMEvaluateCustomerManagerAPI>(currentVendorId(), masterName, appraise, changeReason);
  startAction(evaluateApi_);
}

// Returns true when the action must stop; the open row is then folded and the dealer already told,
// so the caller just returns.
bool CustomerManagerListViewController::refuseNameless(const std::string& masterName) {
  if (!masterName.empty()) return false;
  resetTableViewList();
  TaviProgressHUD::showErrorWithStatus(kNamelessManagerText, kManagersMask);
  return true;
}

// The caller stores the request in its field first, so that viewDidDisappear can cancel it. A
// transport failure is passed on as a flag, because a null reply alone would be reported as a
// server refusal.
void CustomerManagerListViewController::startAction(const std::shared_ptr<KDMNetworkAPIBase>& api) {
  TaviProgressHUD::showWithStatus(kManagersLoadingText, *this);
  api->setSuccessBlock(platform::weakBind(
      this, [](CustomerManagerListViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        page.finishAction(reply, false);
      }));
  api->setFailBlock(platform::weakBind(
      this, [](CustomerManagerListViewController& page, const std::optional<platform::HttpError>&) {
        page.finishAction(nullptr, true);
      }));
  api->startInEngine(phpEngine());
}

void CustomerManagerListViewController::cancelOperation(int64_t row) {
  auto manager = managerAt(row);
  if (!manager) return;
  // Withdrawing names the row; backing out gives the open row back, so that a row whose change is
  // pending never shows the ratings at the next reload.
  const int64_t before = currentIndex_;
  currentIndex_ = row;
  auto alert = KDMAlertView::initWithTitle(
      "", "您将撤销换人申请，客户经理" + manager->fullName.value_or("") + "将继续为你服务（撤销后系统默认差评）", {},
      "取消", "撤销换人");
  alert->showWithCompletion(
      platform::weakBind(this, [manager, before](CustomerManagerListViewController& page, ThemedAlertView&, int index) {
        // After a confirmation currentIndex_ stays at this row until the outcome folds it.
        if (index == 1) {
          page.cancelApplicationOfChangeManager(manager);
          return;
        }
        // With row 2 open and a withdrawal begun on row 0, the index is 0 while the alert shows
        // and 2 again after backing out. The check covers a list that shrank meanwhile, and -1
        // remains -1.
        page.currentIndex_ = page.managerAt(before) ? before : -1;
      }));
  alert_ = alert;
}

// Takes the same steps as evaluateCustomerManagerAppraise but keeps its request in
// cancelChangeApi_, so a withdrawal does not cancel a rating that is still running.
void CustomerManagerListViewController::cancelApplicationOfChangeManager(
    const std::shared_ptr<KDMCustomerManagerModel>& manager) {
  if (cancelChangeApi_) cancelChangeApi_->cancel();
  endPullDown();
  TaviProgressHUD::dismiss();
  const std::string masterName = manager ? manager->masterName.value_or("") : "";
  if (refuseNameless(masterName)) return;
  cancelChangeApi_ = std::make_shared<KDMCancelChangemanagerAPI>(currentVendorId(), masterName);
  startAction(cancelChangeApi_);
}

void CustomerManagerListViewController::finishAction(const std::shared_ptr<KDMNetworkResponseBase>& reply,
                                                     bool transportFailed) {
  // After a success the managers' states may have changed at the server, so the list is fetched
  // again; the old rows stay, folded, until the reply comes. A refusal or failure only folds the
  // row and shows the reason.
  if (!transportFailed && reply && reply->phpResult() == 0) {
    requestEvaluateList();
    resetTableViewList();
    TaviProgressHUD::dismiss();
    return;
  }
  resetTableViewList();
  TaviProgressHUD::showErrorWithStatus(transportFailed ? kManagersOfflineText : refusalText(reply), kManagersMask);
}

int CustomerManagerListViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<platform::TableViewCell> CustomerManagerListViewController::cellForRowAtIndexPath(
    platform::TableView& t, platform::IndexPath path) {
  t.setSeparatorStyle(platform::TableViewCellSeparatorStyle::SingleLine);
  auto cell = std::dynamic_pointer_cast<CustomerManagerTableViewCell>(
      t.dequeueReusableCellWithIdentifier(kManagerCellIdentifier, path));
  if (cell) configCell(*cell, path);
  return cell;
}

// Cells are reused, so one that served row 0 may come back for row 5 still holding the callbacks
// of row 0; that is why all six are set every time. The tip and the ratings capture the manager,
// while unfolding and withdrawing capture the row because they change currentIndex_.
void CustomerManagerListViewController::configCell(CustomerManagerTableViewCell& cell, platform::IndexPath path) {
  const int64_t row = path.row;
  auto manager = managerAt(row);
  cell.configCell(manager);
  cell.evaluatingStatus(row == currentIndex_);
  using Page = CustomerManagerListViewController;
  cell.setEvaluateManager(platform::weakBind(this, [row](Page& page, bool open) { page.unfoldCellIndex(row, open); }));
  cell.setGiveMoney(platform::weakBind(this, [manager](Page& page) { page.giveMonneyToManager(manager); }));
  cell.setGoodPraise(platform::weakBind(this, [manager](Page& page) { page.goodPraiseToManager(manager); }));
  cell.setBadPraise(platform::weakBind(this, [manager](Page& page) { page.badPraiseToManager(manager); }));
  cell.setChangeManager(platform::weakBind(this, [](Page& page) { page.changeManager(); }));
  cell.setNotChangeManager(platform::weakBind(this, [row](Page& page) { page.cancelOperation(row); }));
}

double CustomerManagerListViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  // Must use the same test as evaluatingStatus in configCell, or an unfolded cell would get the
  // height of a folded one.
  return path.row == currentIndex_ ? kOpenRowHeight : kRowHeight;
}

void CustomerManagerListViewController::scrollViewDidScroll(platform::ScrollView&) {
  // Scroll events come in quick succession. The first one folds the row and sets the index to -1,
  // so the following ones do not reload the table again.
  if (currentIndex_ >= 0) unfoldCellIndex(currentIndex_, false);
}

}  // namespace app
