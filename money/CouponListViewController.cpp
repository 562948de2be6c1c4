/*
 * Loads coupons page by page into a table. Requests go out through requestCouponListData and come
 * back to handleReply or handleFailure, both of which run endLoading. Replies fill dataArr_, and
 * the table callbacks read it. refreshData and loadNextPageData set the flags that later tell the
 * reply whether to replace the rows or append to them. A new request cancels the one before it, so
 * one load at a time feeds the list.
 */
#include "money/CouponListViewController.h"

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "money/CouponList6PCell.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

constexpr int kFailedLoadType = 12;
constexpr char kNoMoreData[] = "没有更多数据";
constexpr char kLoading[] = "努力加载中...";
constexpr char kNetworkWeak[] = "网络不给力呀";
constexpr char kServerFailureText[] = "服务器返回异常";
const platform::Color kBackground = palette::pageGrey();

// The empty state of each kind: 8 unused, 9 used, 10 expired.
int emptyStateOfType(int64_t type) { return type == 1 ? 9 : type == 2 ? 10 : 8; }

}  // namespace

CouponListViewController::CouponListViewController() = default;

CouponListViewController::~CouponListViewController() {
  if (couponListApi_) couponListApi_->cancel();
  if (tableView_) removeRefreshControl(*tableView_);
}

// A width of 375 gives false and 414 gives true. The cell choice and the row height both ask here,
// so the two stay matched.
bool CouponListViewController::isWideScreen() const {
  return platform::screenBounds().size.width >= kWideScreenWidth;
}

void CouponListViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  extendViewBehindNavBar(*this, false);
  auto root = view();
  root->setBackgroundColor(kBackground);
  tableView_ = platform::makeView<platform::TableView>(root->bounds());
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(kBackground);
  tableView_->setSeparatorColor(platform::Color::rgb(217, 217, 217));
  tableView_->setShowsVerticalScrollIndicator(false);
  tableView_->setSeparatorInset({0, 0, 0, 0});
  tableView_->setLayoutMargins({0, 0, 0, 0});
  // No separator lines below the last row.
  tableView_->setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, 0, 0}));
  tableView_->registerNib(CouponListCell::kLayoutName, kCellIdentifier);
  tableView_->registerNib(CouponList6PCell::kLayoutName, k6PCellIdentifier);
  auto self = std::static_pointer_cast<CouponListViewController>(shared_from_this());
  // These pointers share the controller's own reference count while pointing at one of its
  // interfaces. The controller must therefore already be owned by a shared_ptr when its view
  // loads.
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  root->addSubview(tableView_);
  addPullToRefreshHandler(*tableView_, platform::weakBind(this, [](CouponListViewController& page) { page.refreshData(); }),
                          platform::weakBind(this, [](CouponListViewController& page) { page.loadNextPageData(); }));
  // Comes last because the request resets the load-more state of the table set up above.
  refreshData();
}

void CouponListViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // Shown on its own in a navigation stack (not as a view of the coupon page), the list needs a
  // title and a way back.
  auto nav = navigationController();
  // The title doubles as a marker: once it is set, later appearances skip this block and the back
  // button is attached once.
  if (nav && parentViewController() == nav && title().empty()) {
    setTitle(kAloneTitle);
    attachBackButton(*this);
  }
}

void CouponListViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (couponListApi_) couponListApi_->cancel();
  showsLoadingOverlay_ = false;
  TaviProgressHUD::dismiss();
}

// isPullingDown_ is a lock held until endLoading, while isPullDown_ records the kind of the latest
// request and is still read after the lock is released.
void CouponListViewController::refreshData() {
  isPullingDown_ = true;
  currentPage_ = 1;
  isPullDown_ = true;
  requestCouponListData();
}

void CouponListViewController::loadNextPageData() {
  // Without this check a pull up during a refresh would cancel that refresh, and its page 1 would
  // be appended to the old rows.
  if (isPullingDown_) return;
  isPullDown_ = false;
  requestCouponListData();
}

void CouponListViewController::requestCouponListData() {
  if (couponListApi_) couponListApi_->cancel();
  // Takes back the "no more data" state of an earlier short page, so that the footer can load
  // again.
  if (tableView_) resetLoadMoreDataOver(*tableView_);
  if (type_ == 0) {
    TaviProgressHUD::dismiss();
    showsLoadingOverlay_ = false;
    // Only the unused list puts up the overlay, and only with no rows to show. A negative offset
    // means the table is being pulled down, where the refresh control already shows the progress.
    if (dataArr_.empty() && tableView_ && tableView_->contentOffset().y >= 0) {
      TaviProgressHUD::showWithStatus(kLoading, TaviProgressHUD::MaskType::None);
      showsLoadingOverlay_ = true;
    }
  }
  auto user = UserManager::sharedInstance().currentUser();
  // The server's kinds count from 1, so types 0, 1 and 2 go out as 1, 2 and 3. With no user, both
  // ids are left unset.
  couponListApi_ = std::make_shared<KDMCouponListAPI>(user ? user->sessionId : std::nullopt,
                                                      user ? user->vendorId : std::nullopt, type_ + 1, currentPage_,
                                                      pageSize_);
  couponListApi_->setSuccessBlock(platform::weakBind(
      this, [](CouponListViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMCouponListResponse>(response);
        if (reply) {
          page.handleReply(*reply);
        } else {
          // A reply of another class is handled as a default-built one, so endLoading still runs
          // and the refresh lock is released.
          page.handleReply(KDMCouponListResponse());
        }
      }));
  couponListApi_->setFailBlock(platform::weakBind(
      this, [](CouponListViewController& page, const std::optional<platform::HttpError>&) { page.handleFailure(); }));
  couponListApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Php));
}

void CouponListViewController::hideLoadingOverlay() {
  // The HUD is shared by the whole app. Without the flag this call could take down a message that
  // something else put up.
  if (!showsLoadingOverlay_) return;
  showsLoadingOverlay_ = false;
  TaviProgressHUD::dismiss();
}

// Rows change only on result 0. A refusal keeps the rows and the page number, so a refused pull up
// asks for the same page next time.
void CouponListViewController::handleReply(const KDMCouponListResponse& reply) {
  showsLoadingOverlay_ = false;
  if (reply.phpResult() != 0) {
    endLoading();
    // A refusal without its own words says what the other lists say.
    const std::string message = reply.message().value_or("");
    TaviProgressHUD::showErrorWithStatus(message.empty() ? kServerFailureText : message);
    return;
  }
  // Old rows are dropped only now, when their replacement has arrived, so they stay visible during
  // a refresh and survive a failed one.
  if (isPullDown_) dataArr_.clear();
  const auto& coupons = reply.couponsList();
  dataArr_.insert(dataArr_.end(), coupons.begin(), coupons.end());
  // Moves on only after a good reply: once page 1 is in, the next pull up asks for page 2.
  ++currentPage_;
  if (tableView_) tableView_->reloadData();
  // Must follow the insert, since endLoading judges the end of the list by the size of dataArr_.
  endLoading();
  if (type_ == 0) TaviProgressHUD::dismiss();
  // Catches a short later page, which the total in endLoading misses: 20 rows plus 5 make 25, yet
  // the 5 show the end. A last page of exactly 20 is not noticed until the next one comes back
  // empty. Both tests use kPageSize while the request sends pageSize_, so the two must stay equal.
  if (tableView_ && coupons.size() < static_cast<std::size_t>(kPageSize)) {
    endLoadMoreDataOverWithMessage(*tableView_, kNoMoreData);
  }
  addReminderIcon();
}

// With rows on screen a brief message is enough. With none, the table gets a failure view whose
// handler removes that view and reloads from page 1.
void CouponListViewController::handleFailure() {
  showsLoadingOverlay_ = false;
  endLoading();
  if (!dataArr_.empty()) {
    TaviProgressHUD::showInfoWithStatus(kNetworkWeak, TaviProgressHUD::MaskType::None);
    return;
  }
  if (type_ == 0) TaviProgressHUD::dismiss();
  if (!tableView_) return;
  showNoInfoViewOfType(*tableView_, kFailedLoadType, platform::weakBind(this, [](CouponListViewController& page) {
                         if (page.tableView_) removeNoInfoView(*page.tableView_);
                         page.refreshData();
                       }));
}

void CouponListViewController::endLoading() {
  isPullingDown_ = false;
  if (!tableView_) return;
  // Stops the indicator that belongs to the request just ended, the one at the top or the one at
  // the bottom.
  if (isPullDown_) {
    endPullDownRefreshing(*tableView_);
  } else {
    endLoadMoreRefreshing(*tableView_);
  }
  if (dataArr_.size() < static_cast<std::size_t>(kPageSize)) endLoadMoreDataOverWithMessage(*tableView_, kNoMoreData);
}

void CouponListViewController::addReminderIcon() {
  if (!tableView_) return;
  if (dataArr_.empty()) {
    showNoInfoViewOfType(*tableView_, emptyStateOfType(type_), nullptr);
  } else {
    removeNoInfoView(*tableView_);
  }
}

// The same two labels carry different fields by type: a used coupon shows useCarName as its number
// and couponId as its status, the others show couponId and getMethod. Missing fields become empty
// text.
void CouponListViewController::configCouponCell(CouponListCell& cell, const KDMCouponListModel& model) const {
  std::string number = model.couponId.value_or("");
  std::string status = model.getMethod.value_or("");
  if (type_ == 1) {
    number = model.useCarName.value_or("");
    status = model.couponId.value_or("");
  }
  if (type_ == 0) cell.setIconImage("iconCouponRed");
  cell.couponNumberText(number);
  cell.couponDateText(model.datePoint.value_or(""));
  cell.couponStatusText(status);
  cell.valueLabelText(model.faceValue.value_or(""));
}

int CouponListViewController::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int CouponListViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<platform::TableViewCell> CouponListViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                       platform::IndexPath path) {
  const auto identifier = isWideScreen() ? k6PCellIdentifier : kCellIdentifier;
  auto cell = std::dynamic_pointer_cast<CouponListCell>(table.dequeueReusableCellWithIdentifier(identifier));
  // The 6P cell has to derive from CouponListCell for this cast to succeed. If it fails, the row
  // gets a plain blank cell.
  if (!cell) return std::make_shared<platform::TableViewCell>();
  cell->setType(type_);
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // A row out of range or a null model leaves the cell unfilled instead of reading past the list.
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size() && dataArr_[static_cast<std::size_t>(path.row)]) {
    configCouponCell(*cell, *dataArr_[static_cast<std::size_t>(path.row)]);
  }
  return cell;
}

double CouponListViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) {
  return isWideScreen() ? CouponList6PCell::kRowHeight : CouponListCell::kRowHeight;
}

void CouponListViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
}

}  // namespace app
