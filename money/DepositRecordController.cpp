/*
 * Loads the deposit usage records page by page into a table and keeps the paging state between
 * replies. viewDidLoad sets up the request object, the table and the two pull handlers; both pulls
 * enter through startRequestWithIsRefresh, which picks the first or the next page. startApi hangs
 * the callbacks on the request object and sends it. An accepted reply updates records, cursor and
 * page number before the table reloads, and endLoading then stops the indicator and lets the next
 * pull through.
 */
#include "money/DepositRecordController.h"

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/session/UserManager.h"
#include "money/DepositRecordGridsCell.h"
#include "money/MoneyCells.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {
// Notice types for showNoInfoViewOfType: the first for a refused or empty first page, the second
// for a failed request, which also gets a retry action.
constexpr int kNoRecordsType = 14;
constexpr int kFailedLoadType = 12;
constexpr char kNoMoreData[] = "没有更多数据";
}  // namespace

DepositRecordController::DepositRecordController() : BaseViewController(kLayoutName) {}

DepositRecordController::~DepositRecordController() {
  if (api_) api_->cancel();
  // The table is held weakly and may already be gone with the view, so its refresh control is
  // taken off only if it can still be locked.
  if (auto table = mainTableView_.lock()) removeRefreshControl(*table);
}

void DepositRecordController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    std::shared_ptr<platform::TableView> table;
    // tablePageLayout hands the table back through its second argument, so it has to run before
    // the table is styled below.
    auto objects = tablePageLayout("mainTableView", table);
    const platform::Rect screen = platform::screenBounds();
    table->setSeparatorColor(platform::Color::rgb(222, 222, 222));
    auto foot = platform::makeView<platform::View>(platform::Rect{0, 0, screen.size.width, 0});
    objects.outlets["footView"] = foot;
    // The footer is not put into the view tree here, so it is listed as a top-level object besides
    // being an outlet; viewDidLoad fetches it by the same name and gives it to the table.
    objects.topLevel.push_back(foot);
    return objects;
  });
}

void DepositRecordController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  splitPoint_.clear();
  currentPage_ = 0;
  setTitle("保证金使用记录");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  auto table = outlet<platform::TableView>("mainTableView");
  mainTableView_ = table;
  footView_ = outlet("footView");
  depositeRecordArray_.clear();
  auto user = UserManager::sharedInstance().currentUser();
  // Without a logged-in user the request is built with no session id.
  api_ = std::make_shared<KDMDepositUsedRecordAPI>(user ? user->sessionId : std::nullopt, "1",
                                                   std::to_string(kPageSize), "");
  view()->setBackgroundColor(palette::pageGrey());
  if (!table) return;
  table->setTableFooterView(footView_);
  table->setBackgroundView(nullptr);
  table->setBackgroundColor(palette::pageGrey());
  // The grid form first, then the list form under the same identifier: the list form is shown.
  table->registerNib(DepositRecordGridsCell::kLayoutName, kCellIdentifier);
  table->registerNib(DepositRecordListCell::kLayoutName, kCellIdentifier);
  auto self = std::static_pointer_cast<DepositRecordController>(shared_from_this());
  // The aliasing constructor points at the interface base but shares the controller's existing
  // ownership count; a shared_ptr made from the bare this would start a second count and delete
  // the page twice.
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addPullToRefreshHandler(
      *table,
      platform::weakBind(this,
                         [](DepositRecordController& page) {
                           // Set before the start, because endLoading reads this flag to choose
                           // which of the two indicators to stop.
                           page.isPullDown_ = true;
                           page.startRequestWithIsRefresh(true);
                         }),
      platform::weakBind(this, [](DepositRecordController& page) {
        page.isPullDown_ = false;
        page.startRequestWithIsRefresh(false);
      }));
  // The pull-down runs its handler at once; the explicit start after it finds a request running.
  startPullDownRefreshing(*table);
  startRequestWithIsRefresh(true);
}

void DepositRecordController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_ && api_->isRequesting()) {
    api_->cancel();
    // Leaving the page cuts the request short, so the loading state is ended here; if
    // isRequesting_ stayed raised, startRequestWithIsRefresh would ignore the pulls made after
    // coming back.
    endLoading();
  }
}

void DepositRecordController::startRequestWithIsRefresh(bool isRefresh) {
  if (isRequesting_) return;
  // Raised here and lowered in endLoading, so a new reply path must reach endLoading before
  // another pull is heard.
  isRequesting_ = true;
  if (isRefresh) {
    startRequestNewData();
  } else {
    requestNextPageData();
  }
}

// First-page and next-page requests share one object, so both blocks are set anew on each start. A
// reply of another type is replaced by a default response, which spares the callbacks a null
// check. The HTTP error is dropped: onFailure learns only that the request failed.
void DepositRecordController::startApi(
    std::function<void(const std::shared_ptr<KDMDepositUsedRecordResponse>&)> onReply, std::function<void()> onFailure) {
  if (!api_) return;
  api_->setSuccessBlock(platform::weakBind(
      this, [onReply](DepositRecordController&, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMDepositUsedRecordResponse>(response);
        onReply(reply ? reply : std::make_shared<KDMDepositUsedRecordResponse>());
      }));
  api_->setFailBlock(platform::weakBind(
      this, [onFailure](DepositRecordController&, const std::optional<platform::HttpError>&) { onFailure(); }));
  // The object is reused, so a run still under way is cancelled before the new one starts.
  api_->cancel();
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Resets cursor and page number at once but leaves the records alone until a reply is accepted, so
// a refused or failed reload keeps the old rows in the table.
void DepositRecordController::startRequestNewData() {
  splitPoint_.clear();
  currentPage_ = 1;
  if (!api_) return;
  api_->setCurrentPage("1");
  api_->setSplitPoint("");
  api_->setPagesize(std::to_string(kPageSize));
  // The callbacks are stored in api_, which the page owns; a strong pointer in them would form a
  // cycle and keep the page alive.
  std::weak_ptr<DepositRecordController> weak = std::static_pointer_cast<DepositRecordController>(shared_from_this());
  startApi(
      [weak](const std::shared_ptr<KDMDepositUsedRecordResponse>& reply) {
        auto page = weak.lock();
        auto table = page ? page->mainTableView_.lock() : nullptr;
        if (!table) return;
        // A notice from an earlier attempt goes first, so that it does not stay over rows that
        // have now loaded.
        removeNoInfoView(*table);
        if (reply->result() != 0) {
          page->endLoading();
          showNoInfoViewOfType(*table, kNoRecordsType, nullptr);
          return;
        }
        // The data source methods read this array, so it must be replaced before reloadData.
        page->depositeRecordArray_ = reply->recordArray();
        // A reply without a cursor leaves the next page to start from the beginning's cursor "".
        page->splitPoint_ = reply->splitPoint().value_or("");
        page->currentPage_ = 1;
        table->reloadData();
        page->endLoading();
        const std::size_t count = reply->recordArray().size();
        // With pages of 20, a first page of 7 records gets the end message, while a full 20 leaves
        // room for another pull. An empty page gets no end message; the notice below goes by the
        // reply's own count field, not by the number of records received.
        if (count >= 1 && count < static_cast<std::size_t>(kPageSize)) endLoadMoreDataOverWithMessage(*table, kNoMoreData);
        if (platform::integerValue(reply->count().value_or("")) == 0) {
          showNoInfoViewOfType(*table, kNoRecordsType, nullptr);
        }
      },
      [weak] {
        auto page = weak.lock();
        auto table = page ? page->mainTableView_.lock() : nullptr;
        if (!table) return;
        removeNoInfoView(*table);
        TaviProgressHUD::showErrorWithStatus("请求数据失败");
        // The notice keeps this action for as long as it is shown, so it too holds the page
        // weakly.
        std::weak_ptr<DepositRecordController> again = page;
        showNoInfoViewOfType(*table, kFailedLoadType, [again] {
          if (auto retry = again.lock()) retry->startRequestNewData();
        });
        page->endLoading();
      });
}

void DepositRecordController::requestNextPageData() {
  if (!api_) return;
  // The page asked for becomes current only once its reply is accepted: a failed or refused page
  // is asked for again, with the same number and cursor.
  const int64_t asked = currentPage_ + 1;
  api_->setCurrentPage(std::to_string(asked));
  api_->setSplitPoint(splitPoint_);
  std::weak_ptr<DepositRecordController> weak = std::static_pointer_cast<DepositRecordController>(shared_from_this());
  startApi(
      [weak, asked](const std::shared_ptr<KDMDepositUsedRecordResponse>& reply) {
        auto page = weak.lock();
        auto table = page ? page->mainTableView_.lock() : nullptr;
        if (!table) return;
        if (reply->result() != 0) {
          page->endLoading();
          return;
        }
        page->currentPage_ = asked;
        const auto& records = reply->recordArray();
        page->depositeRecordArray_.insert(page->depositeRecordArray_.end(), records.begin(), records.end());
        // Unlike on the first page, a reply without a cursor keeps the previous one.
        if (reply->splitPoint()) page->splitPoint_ = *reply->splitPoint();
        table->reloadData();
        page->endLoading();
        // Here an empty page counts as the end too. With 45 records the third page brings 5 and
        // shows the message; with 40 the third page brings none and shows it then.
        if (records.size() < static_cast<std::size_t>(kPageSize)) endLoadMoreDataOverWithMessage(*table, kNoMoreData);
      },
      [weak] {
        auto page = weak.lock();
        // The table is not checked here, since endLoading copes with a missing one and the flags
        // must be lowered either way.
        if (!page) return;
        TaviProgressHUD::showErrorWithStatus("请求数据失败");
        page->isRequesting_ = false;
        page->endLoading();
      });
}

// Stops the indicator that matches the pull, then lowers both flags, even when the table is gone.
// isPullDown_ has to be read before it is cleared.
void DepositRecordController::endLoading() {
  if (auto table = mainTableView_.lock()) {
    if (isPullDown_) {
      endPullDownRefreshingWithDelay(*table, false);
    } else {
      endLoadMoreRefreshingWithDelay(*table, false);
    }
  }
  isRequesting_ = false;
  isPullDown_ = false;
}

double DepositRecordController::getCellHeight(const DepositRecordListCell& cell) const { return cell.fittingHeight(); }

void DepositRecordController::resetDepositApi() {
  if (api_) api_->cancel();
  // The user is read again, so the new object carries the current session id. It has no callbacks
  // yet; startApi sets them on the next start.
  auto user = UserManager::sharedInstance().currentUser();
  api_ = std::make_shared<KDMDepositUsedRecordAPI>(user ? user->sessionId : std::nullopt, "1",
                                                   std::to_string(kPageSize), splitPoint_);
}

int DepositRecordController::numberOfSectionsInTableView(platform::TableView&) {
  return depositeRecordArray_.empty() ? 0 : 1;
}

int DepositRecordController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(depositeRecordArray_.size());
}

std::shared_ptr<DepositRecordListCell> DepositRecordController::filledCell(platform::TableView& table,
                                                                         platform::IndexPath path) {
  // A row outside the array yields null, which cellForRowAtIndexPath turns into a blank cell, so
  // the table still receives one.
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= depositeRecordArray_.size()) return nullptr;
  auto cell = std::dynamic_pointer_cast<DepositRecordListCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) return nullptr;
  if (auto& record = depositeRecordArray_[static_cast<std::size_t>(path.row)]) {
    cell->fillDepositeRecordGridsCellWithDepositeModel(*record);
  }
  return cell;
}

std::shared_ptr<platform::TableViewCell> DepositRecordController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                      platform::IndexPath path) {
  auto cell = filledCell(table, path);
  if (!cell) return std::make_shared<platform::TableViewCell>();
  return cell;
}

double DepositRecordController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= depositeRecordArray_.size()) return 0;
  // Measured on a cell of its own, so measuring never takes a cell the table shows.
  if (!measuringCell_) measuringCell_ = std::make_shared<DepositRecordListCell>();
  if (auto& record = depositeRecordArray_[static_cast<std::size_t>(path.row)]) {
    // The height depends on the wrapped detail text, so the record must be filled in before
    // getCellHeight measures.
    measuringCell_->fillDepositeRecordGridsCellWithDepositeModel(*record);
  }
  return getCellHeight(*measuringCell_);
}

void DepositRecordController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace app
