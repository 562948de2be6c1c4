/*
 * Runs one paged list of bought cars, whose delivery state is chosen by type_. Refreshing, loading
 * more and retrying all end in requestBoughtCars, which keeps a single request alive and sends the
 * paging cursor held in the page's fields. A good reply goes to handleBoughtCarData, which
 * replaces or extends dataArr_ and moves the cursor on; success, failure and leaving the page all
 * finish in endLoading. Rows are drawn from dataArr_, and taps look the record up there again by
 * index.
 */
#include "mycars/BoughtCarsViewController.h"

#include "auction/AuctionViewController.h"
#include "core/FullScreenTable.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "mycars/MyCarsPages.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kDeliveryListNoMoreData[] = "没有更多数据";
constexpr char kDeliveryListLoading[] = "努力加载中...";
constexpr int kDeliveryListFailedLoadType = 12;

}  // namespace

BoughtCarsViewController::BoughtCarsViewController() = default;

// Either member may still be null if the view was never loaded.
BoughtCarsViewController::~BoughtCarsViewController() {
  if (boughtCarApi_) boughtCarApi_->cancel();
  if (tableView_) removeRefreshControl(*tableView_);
}

// Translates the page's type into the number used for the request. The two numberings differ: type
// 1 becomes 3 while type 2 stays 2. Unknown types pass through unchanged.
int64_t BoughtCarsViewController::afterOfType(int64_t type) {
  switch (type) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return type;
  }
}

std::string BoughtCarsViewController::emptyTextOfType(int64_t type) {
  switch (type) {
    case 0: return "您目前没有交付中的车";
    case 1: return "您目前没有仲裁的车";
    case 2: return "您目前没有交付完成的车";
    default: return "";
  }
}

// Uses shared_from_this, so the page must already be owned by a shared_ptr when its view loads.
void BoughtCarsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  extendViewBehindNavBar(*this, false);
  isPullDown_ = true;
  isFirstIn_ = true;
  const platform::Rect bounds = view()->bounds();
  tableView_ = FullScreenTable::makeTable(platform::Rect{0, 0, bounds.size.width, bounds.size.height},
                                         {.tableColor = palette::pageGrey(), .flushSeparators = platform::Color::rgb(217, 217, 217)});
  tableView_->setRowHeight(BoughtCarTableViewCell::kRowHeight);
  tableView_->registerNib(BoughtCarTableViewCell::kLayoutName, BoughtCarTableViewCell::kLayoutName);
  auto self = std::static_pointer_cast<BoughtCarsViewController>(shared_from_this());
  // These pointers share ownership with the page but point at its data source and delegate bases.
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  view()->addSubview(tableView_);
  // Weak binding keeps the table's handlers from owning the page, which itself owns the table.
  addPullToRefreshHandler(*tableView_, platform::weakBind(this, [](BoughtCarsViewController& page) { page.refreshData(); }),
                          platform::weakBind(this, [](BoughtCarsViewController& page) { page.loadNextPageData(); }));
  refreshData();
}

void BoughtCarsViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The first appearance follows the load of viewDidLoad; each later one (back from a car page,
  // back to the schedule) starts the list over.
  if (isFirstIn_) {
    isFirstIn_ = false;
    return;
  }
  refreshData();
}

void BoughtCarsViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Cancelling loses no data for good, since viewDidAppear starts the list over on return.
  if (boughtCarApi_) boughtCarApi_->cancel();
  TaviProgressHUD::dismiss();
  // A load cut off here leaves no refresh running and does not hold back loading more.
  endLoading();
}

// ---- loading ----

void BoughtCarsViewController::resetRequestData() {
  // The rows are left alone, so the old list stays on screen until the new reply arrives. With
  // currentPage_ at 0 the next request asks for page 1.
  splitPoint_.clear();
  nowTimeOfSever_.clear();
  currentPublishId_ = "0";
  currentPage_ = 0;
  retCurrentPage_ = 0;
}

// The two flags differ: isPullingDown_ says a refresh is running and is cleared by endLoading,
// while isPullDown_ records the kind of the latest load and still tells the reply whether to
// replace the rows.
void BoughtCarsViewController::refreshData() {
  isPullingDown_ = true;
  isPullDown_ = true;
  resetRequestData();
  requestBoughtCars();
}

void BoughtCarsViewController::refreshDataWithSv() {
  TaviProgressHUD::showWithStatus(kDeliveryListLoading, *this);
  refreshData();
}

// Dropped during a refresh. The cursor is already reset by then, so going on would cancel the
// refresh and append page 1 to the old rows.
void BoughtCarsViewController::loadNextPageData() {
  if (isPullingDown_) return;
  isPullDown_ = false;
  requestBoughtCars();
}

// Repeats the last request with its flags and cursor unchanged, so a failed first load asks for
// page 1 again.
void BoughtCarsViewController::reloadCarListData() { requestBoughtCars(); }

// Cancels the previous request first, so two replies cannot both move the cursor. The placeholder
// and the "no more data" state are cleared because this load may change them.
void BoughtCarsViewController::requestBoughtCars() {
  if (boughtCarApi_) boughtCarApi_->cancel();
  if (tableView_) {
    removeNoInfoView(*tableView_);
    resetLoadMoreDataOver(*tableView_);
  }
  // Only the first list of the schedule covers its first load; its sisters load beneath it.
  if (dataArr_.empty() && type_ == 0 && (!tableView_ || tableView_->contentOffset().y >= 0)) {
    // A negative offset means the list is being pulled down, where the refresh control already
    // shows progress.
    TaviProgressHUD::showWithStatus(kDeliveryListLoading, TaviProgressHUD::MaskType::None);
  }
  auto user = UserManager::sharedInstance().currentUser();
  // currentPage_ is the last page received, hence the + 1. Without a user the request still goes
  // out, with no session or vendor id.
  boughtCarApi_ = std::make_shared<KDMBoughtCarListAPI>(
      user ? user->sessionId : std::nullopt, user ? user->vendorId : std::nullopt, std::to_string(kPageSize),
      splitPoint_, currentPublishId_, std::to_string(currentPage_ + 1), portParamsOfAfter());
  // A reply with a nonzero result, or of another type, just ends the loading; rows and cursor
  // stay, so the same page can be asked for again.
  boughtCarApi_->setSuccessBlock(platform::weakBind(
      this, [](BoughtCarsViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMBoughtCarListResponse>(response);
        if (reply && reply->result() == 0) {
          page.handleBoughtCarData(*reply);
        } else {
          page.endLoading();
        }
      }));
  boughtCarApi_->setFailBlock(platform::weakBind(
      this, [](BoughtCarsViewController& page, const std::optional<platform::HttpError>&) {
        // Comes before the error message, because endLoading dismisses the HUD and would take the
        // message away with it.
        page.endLoading();
        if (!page.dataArr_.empty()) {
          TaviProgressHUD::showErrorWithStatus("网络不给力呀", TaviProgressHUD::MaskType::None);
        } else if (page.tableView_) {
          showNoInfoViewOfType(*page.tableView_, kDeliveryListFailedLoadType,
                               platform::weakBind(&page, [](BoughtCarsViewController& self) { self.reloadCarListData(); }));
        }
      }));
  boughtCarApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Relies on isPullDown_ still describing the load that was answered: a refresh replaces the rows,
// loading more appends to them.
void BoughtCarsViewController::handleBoughtCarData(const KDMBoughtCarListResponse& reply) {
  const auto& cars = reply.boughtCarArr();
  if (isPullDown_) dataArr_.clear();
  dataArr_.insert(dataArr_.end(), cars.begin(), cars.end());
  if (tableView_) tableView_->reloadData();
  const auto& cursor = reply.cursor();
  nowTimeOfSever_ = cursor.ticks.value_or("");
  splitPoint_ = cursor.splitPoint.value_or("");
  retCurrentPage_ = cursor.currentPage;
  // A nonzero index means the reply sets the position itself. With index 5 and page 3, row 5 is
  // scrolled to the top and the next request asks for page 4. A negative or too large index skips
  // the scroll but still takes over the page. With index 0 the count just goes up by one.
  if (cursor.index != 0) {
    if (tableView_ && cursor.index > 0 && static_cast<std::size_t>(cursor.index) < dataArr_.size()) {
      tableView_->scrollToRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(cursor.index), 0),
                                         platform::TableViewScrollPosition::Top, false);
    }
    currentPage_ = retCurrentPage_;
    retCurrentPage_ = 0;
  } else {
    currentPage_ += 1;
  }
  currentPublishId_ = "0";
  endLoading();
  if (!tableView_) return;
  // Looks at this page alone, where endLoading looks at the total. After two full pages and a
  // short third one, only this check ends loading more.
  if (cars.size() < static_cast<std::size_t>(kPageSize)) endLoadMoreDataOverWithMessage(*tableView_, kDeliveryListNoMoreData);
  removeNoInfoView(*tableView_);
  // Follows the reload and the removal above, so an empty result leaves exactly this placeholder,
  // without a retry action.
  if (dataArr_.empty()) showNoInfoViewWithMessage(*tableView_, emptyTextOfType(type_), "noDeliveringCars", nullptr);
}

// isPullDown_ picks which of the two indicators to stop, so it must not change before this runs.
// It can be called when nothing is loading.
void BoughtCarsViewController::endLoading() {
  isPullingDown_ = false;
  TaviProgressHUD::dismiss();
  if (!tableView_) return;
  if (isPullDown_) {
    endPullDownRefreshing(*tableView_);
  } else {
    endLoadMoreRefreshing(*tableView_);
  }
  // Fewer rows than one page means there is no next page to offer.
  if (dataArr_.size() < static_cast<std::size_t>(kPageSize)) {
    endLoadMoreDataOverWithMessage(*tableView_, kDeliveryListNoMoreData);
  }
}

// ---- rows ----

std::shared_ptr<platform::TableViewCell> BoughtCarsViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                        platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<BoughtCarTableViewCell>(
      table.dequeueReusableCellWithIdentifier(BoughtCarTableViewCell::kLayoutName, path));
  if (!cell) cell = std::make_shared<BoughtCarTableViewCell>();
  // A row outside the current data gets the cell as it is, instead of reading past the end of
  // dataArr_.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= dataArr_.size()) return cell;
  const auto row = static_cast<std::size_t>(path.row);
  // Must come before the button text below, which picks the button's look from the type.
  cell->setType(type_ == 2 ? 2 : 1);
  // The button reads the record when it is tapped: a reload since then may have changed the rows.
  cell->setDeliverySchedule(platform::weakBind(
      this, [row](BoughtCarsViewController& page) { page.handleBoughtCarDeliveryScheduelAtIndex(row); }));
  cell->fillWithBoughtCar(*dataArr_[row]);
  cell->deliveryScheduleButtonText(type_ == 2 ? "客户经理" : "交付进度");
  cell->setButtonStatus();
  // Forces the layout now, so the frames fit before the cell is handed to the table.
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  return cell;
}

void BoughtCarsViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  if (path.row >= 0) openRow(static_cast<std::size_t>(path.row));
}

// The row is checked against the current data, and nothing opens without a navigation controller.
// Pushing the car page makes this one disappear, which cancels a running load.
void BoughtCarsViewController::openRow(std::size_t row) {
  auto nav = navigationController();
  if (row >= dataArr_.size() || !nav) return;
  const auto& item = *dataArr_[row];
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId(item.auctionId.value_or(""));
  page->setControllerType(2);
  page->setIsOldData(item.isOldData);
  nav->pushViewController(page, true);
}

void BoughtCarsViewController::handleBoughtCarDeliveryScheduelAtIndex(std::size_t row) {
  // The customer managers do not depend on the record, so this branch needs no row check. The
  // delivery progress does, and a row that no longer exists is ignored.
  if (type_ == 2) {
    if (auto nav = navigationController()) nav->pushViewController(customerManagerListPage(), true);
    return;
  }
  if (row >= dataArr_.size()) return;
  openDeliveryProgress(*this, dataArr_[row]->orderSerial.value_or(""));
}

}  // namespace app
