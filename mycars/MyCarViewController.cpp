/*
 * Shows one of four car lists in a single table, chosen by type_: followed, bid on, bought or
 * sold. Appearing, pulling down or scrolling to the end leads to load(), which starts the request
 * for that type; the reply replaces or extends dataArr_, moves the page counter and ends the
 * refresh. The row methods then tell the cars apart by their dynamic type. currentPage_ counts the
 * loaded pages and retCurrentPage_ holds the value to go back to when a load fails.
 * currentPublishId_ names the car to scroll back to, with "0" for none.
 */
#include "mycars/MyCarViewController.h"

#include "auction/AuctionViewController.h"
#include "auction/channel/GetSockedPortManager.h"
#include "core/BackButtonHandling.h"
#include "core/FullScreenTable.h"
#include "core/NavigationBarStyle.h"
#include "core/KDMWebViewController.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "KdmConfig.h"
#include "mycars/BoughtCarTableViewCell.h"
#include "mycars/MyCarsPages.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

constexpr char kNoMoreData[] = "没有更多数据";
constexpr char kLoading[] = "努力加载中...";
constexpr char kNetworkDown[] = "网络不给力呀";
// The notice of the bought list keeps this much room on each side: it wraps at the screen width
// minus 44 points.
constexpr double kCautionSideMargin = 22;
using MaskType = TaviProgressHUD::MaskType;

// Read anew for each request, so a request carries the user of that moment. With nobody signed in
// the value is missing, and the followed and bid requests send it as "".
std::optional<std::string> sessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

std::optional<std::string> vendorId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->vendorId : std::nullopt;
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

int64_t integerOf(const std::optional<std::string>& text) { return platform::integerValue(text.value_or("")); }

// The tender stop time sorts before the server's time (both texts share the server's sortable form).
bool tenderEnded(const std::optional<std::string>& tenderStopTime, const std::string& ticks) {
  // A missing stop time becomes "", which sorts before any non-empty server time and so counts as
  // ended. Equal texts do not count as ended, nor does anything while the server's time is still
  // "".
  return platform::compareOrdinal(tenderStopTime.value_or(""), ticks) < 0;
}

std::string carName(const std::optional<std::string>& title, const std::optional<std::string>& isPartner) {
  const std::string name = title.value_or("");
  return integerOf(isPartner) == 1 ? "[小圈子]" + name : name;
}

// The empty state of each list (see NoInfoView).
int emptyStateOfType(int64_t type) {
  // These numbers are NoInfoView's own and don't match the list types. The sold list has no case
  // here and takes 7 from the default.
  switch (type) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    default: return 7;
  }
}

}  // namespace

MyCarViewController::MyCarViewController() : BaseViewController(kLayoutName) {}

// Cancels the requests before the page goes, so that none of them goes on working for a page that
// no longer exists.
MyCarViewController::~MyCarViewController() {
  cancelRequests();
  if (auto table = tableView_.lock()) removeRefreshControl(*table);
}

// The layout is built in code, and viewDidLoad looks its parts up by the outlet names given here.
// A name changed on one side leaves the other with a null outlet.
void MyCarViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const platform::Rect screen = platform::screenBounds();
    auto [view, table] = FullScreenTable::make({.pageColor = std::nullopt});
    // The bought list's notice row.
    auto caution = std::make_shared<platform::TableViewCell>();
    // The first size fits one label of 40 points with 10 above and below. heightForRowAtIndexPath
    // later replaces the height with the measured one but keeps the 10-point top as the margin for
    // both sides.
    caution->setFrame({0, 0, screen.size.width, 60});
    auto cautionLabel = platform::makeView<platform::Label>(
        platform::Rect{kCautionSideMargin, 10, screen.size.width - 2 * kCautionSideMargin, 40});
    cautionLabel->setNumberOfLines(0);
    cautionLabel->setFont(platform::Font::system(13));
    cautionLabel->setTextColor(platform::Color::rgb(102, 102, 102));
    caution->contentView()->addSubview(cautionLabel);
    objects.outlets = {{"view", view}, {"tableView", table}, {"cautionView", caution}, {"cautionLabel", cautionLabel}};
    objects.topLevel = {view, caution};
    return objects;
  });
}

std::string MyCarViewController::titleOfType(int64_t type) {
  switch (type) {
    case 0: return "关注的车";
    case 1: return "出价的车";
    case 2: return "拍到的车";
    case 3: return "卖出的车";
    default: return "";
  }
}

void MyCarViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle(titleOfType(type_));
  // The live car page opened from these lists connects to a fresh channel address.
  if (type_ == 0 || type_ == 1) GetSockedPortManager::gettingSockedPort();
  extendViewBehindNavBar(*this, false);
  auto table = outlet<platform::TableView>("tableView");
  tableView_ = table;
  // Without a table nothing below can be set up. The other methods lock tableView_ and test it
  // too, so the page then just stays without rows.
  if (!table) return;
  table->setSeparatorColor(platform::Color::rgb(217, 217, 217));
  // The cells are registered and dequeued under the same kLayoutName constants. All three kinds
  // are registered whatever type_ is, and the row methods pick the one they need.
  table->registerNib(AttentionCarTableViewCell::kLayoutName, AttentionCarTableViewCell::kLayoutName);
  table->registerNib(SoldTableViewCell::kLayoutName, SoldTableViewCell::kLayoutName);
  table->registerNib(BoughtCarTableViewCell::kLayoutName, BoughtCarTableViewCell::kLayoutName);
  if (auto caution = outlet<platform::TableViewCell>("cautionView")) {
    cautionView_ = caution;
    caution->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    caution->setSeparatorInset({0, 0, 0, 0});
    caution->setLayoutMargins({0, 0, 0, 0});
    if (auto label = outlet<platform::Label>("cautionLabel")) {
      cautionLabel_ = label;
      platform::ParagraphStyle paragraph;
      paragraph.lineSpacing = 9;
      platform::AttributedString text(cautionText(), {std::nullopt, std::nullopt, paragraph});
      // The closing "争议处理细则" (six characters) in red.
      const std::size_t length = platform::utf16Length(cautionText());
      platform::TextAttributes red;
      red.color = platform::Color::rgb(247, 98, 73);
      // The range is in UTF-16 units, the measure used for length. The text has 47 of them, so the
      // red starts at 41 and covers the last six. Subtracting from the length keeps it right when
      // earlier words change, as long as the text still ends with the six characters.
      text.addAttributes(red, {length - 6, 6});
      label->setAttributedText(text);
    }
  }
  table->setRowHeight(kRowHeight);
  table->setShowsVerticalScrollIndicator(false);
  // No separator lines under the last row.
  table->setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, table->bounds().size.width, 0}));
  table->setSeparatorInset({0, 0, 0, 0});
  table->setLayoutMargins({0, 0, 0, 0});
  // The two pointers below share ownership with self while pointing at the page's data source and
  // delegate parts. A fresh shared_ptr made from this would be a second owner and delete the page
  // twice. The page must itself be held by a shared_ptr for shared_from_this to work.
  auto self = std::static_pointer_cast<MyCarViewController>(shared_from_this());
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addPullToRefreshHandler(*table, platform::weakBind(this, [](MyCarViewController& page) { page.reloadFromFirstPage(); }),
                          platform::weakBind(this, [](MyCarViewController& page) { page.loadMore(); }));
}

void MyCarViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The notice wraps at the screen width minus 44 points, the width it is measured and drawn at.
  if (auto label = cautionLabel_.lock()) {
    const double wrap = platform::screenBounds().size.width - 2 * kCautionSideMargin;
    // The wrapping width and the frame width are set together: heightForRowAtIndexPath measures
    // with the frame's width, so a difference would give a row height that doesn't fit the drawn
    // text.
    label->setPreferredMaxLayoutWidth(wrap);
    label->setFrame({kCautionSideMargin, label->frame().origin.y, wrap, label->frame().size.height});
  }
  auto table = tableView_.lock();
  // The overlay is shown just for an empty list that is not being pulled down; a negative offset
  // means the pull indicator is already visible. isShowing_ records it so that endOverlay can take
  // it away once.
  if (dataArr_.empty() && (!table || table->contentOffset().y >= 0)) {
    TaviProgressHUD::showWithStatus(kLoading, MaskType::None);
    isShowing_ = true;
  }
}

void MyCarViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The followed and bid lists reload on each appearance, since their states change while a car's
  // page is open. The bought and sold lists load by themselves just once, as reloadFromFirstPage
  // clears isFirstIn_, and afterwards keep their rows and scroll position.
  if (isFirstIn_ || type_ == 0 || type_ == 1) reloadFromFirstPage();
}

void MyCarViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  endOverlay();
}

void MyCarViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // The cancel comes before endRefresh below, so the indicators are reset once no load is running.
  // It also stops an unfollow request that has not been answered yet.
  cancelRequests();
  // A load cut off here leaves no refresh running and does not hold back loading more.
  endRefresh();
}

void MyCarViewController::cancelRequests() {
  if (attentionApi_) attentionApi_->cancel();
  if (bidCarApi_) bidCarApi_->cancel();
  if (boughtCarApi_) boughtCarApi_->cancel();
  if (soldCarApi_) soldCarApi_->cancel();
  if (payAttenionApi_) payAttenionApi_->cancel();
}

// ---- loading ----

void MyCarViewController::reloadFromFirstPage() {
  // The two flags have different lives. isPullDown_ stays set after the load and tells the reply
  // to replace the rows; isPullingDown_ lasts until endRefresh and holds back loadMore.
  isPullDown_ = true;
  isPullingDown_ = true;
  isFirstIn_ = false;
  splitPoint_.clear();
  nowTimeOfSever_.clear();
  // Saved before the counter is reset. With three pages loaded, 3 is kept and 0 set; if the reload
  // fails, 3 is put back and the next load-more asks for page 4, not for page 1 again.
  retCurrentPage_ = currentPage_;
  currentPage_ = 0;
  loadedPageNum_ = 0;
  load();
}

void MyCarViewController::loadMore() {
  // While a reload runs the counter is already 0, so a load-more now would ask for page 1 and
  // cancel the reload's own request.
  if (isPullingDown_) return;
  isPullDown_ = false;
  // Clears the car to scroll back to, so requestPage gives a real page number instead of "0".
  currentPublishId_ = "0";
  load();
}

// Also serves as the retry of the failed-load view, so it changes neither isPullDown_ nor the page
// counter: a retry repeats the load that failed.
void MyCarViewController::load() {
  if (auto table = tableView_.lock()) removeNoInfoView(*table);
  switch (type_) {
    case 0: requestFollowedCars(); break;
    case 1:
      // openRow remembers a car for this list too, but it is dropped before the request, so the
      // bid list asks for an ordinary page.
      currentPublishId_ = "0";
      requestBidCars();
      break;
    case 2: requestBoughtCars(); break;
    case 3: requestSoldCars(); break;
    default: break;
  }
}

std::optional<std::string> MyCarViewController::requestPage() const {
  // A scroll-back load asks for the rows through the car, not for a page.
  if (!currentPublishId_.empty() && platform::integerValue(currentPublishId_) != 0) return "0";
  // currentPage_ counts the pages already loaded and the server counts from 1: with 2 loaded the
  // request asks for "3".
  return std::to_string(currentPage_ + 1);
}

void MyCarViewController::requestFollowedCars() {
  // A newer load replaces the older one. Were both left to run, two replies would each move
  // currentPage_ and could add rows twice.
  if (attentionApi_) attentionApi_->cancel();
  // splitPoint_ is "" for a first page and otherwise the value of the last reply, so later pages
  // go on from the same point in the list.
  attentionApi_ = std::make_shared<KDMAttentionCarsListAPI>(sessionId(), vendorId(), std::to_string(kPageSize),
                                                            splitPoint_, currentPublishId_, requestPage(), isViloation_);
  attentionApi_->setSuccessBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) { page.takeListReply(reply); }));
  attentionApi_->setFailBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::optional<platform::HttpError>&) { page.takeFailure(); }));
  attentionApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void MyCarViewController::requestBidCars() {
  if (bidCarApi_) bidCarApi_->cancel();
  bidCarApi_ = std::make_shared<KDMBidCarListAPI>(sessionId(), vendorId(), std::to_string(kPageSize), splitPoint_,
                                                  currentPublishId_, requestPage());
  bidCarApi_->setSuccessBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) { page.takeListReply(reply); }));
  bidCarApi_->setFailBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::optional<platform::HttpError>&) { page.takeFailure(); }));
  bidCarApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Unlike the bid list, this one does not reset currentPublishId_ itself; loadMore and the reply
// handlers do.
void MyCarViewController::requestBoughtCars() {
  if (boughtCarApi_) boughtCarApi_->cancel();
  // All the bought cars, whatever their delivery state.
  boughtCarApi_ = std::make_shared<KDMBoughtCarListAPI>(sessionId(), vendorId(), std::to_string(kPageSize), splitPoint_,
                                                        currentPublishId_, requestPage(), 0);
  boughtCarApi_->setSuccessBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) { page.takeListReply(reply); }));
  boughtCarApi_->setFailBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::optional<platform::HttpError>&) { page.takeFailure(); }));
  boughtCarApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// The sold list is paged by plain numbers and sends neither a session nor a split point. It passes
// currentPage_ + 1 even when a car to scroll back to is set, where requestPage would give "0", and
// its reply has its own handler.
void MyCarViewController::requestSoldCars() {
  if (soldCarApi_) soldCarApi_->cancel();
  soldCarApi_ = std::make_shared<KDMSoldCarAPI>(vendorId(), kPageSize, currentPage_ + 1, currentPublishId_, loadedPageNum_);
  soldCarApi_->setSuccessBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) { page.takeSoldReply(reply); }));
  soldCarApi_->setFailBlock(platform::weakBind(
      this, [](MyCarViewController& page, const std::optional<platform::HttpError>&) { page.takeFailure(); }));
  soldCarApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void MyCarViewController::takeSoldReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMSoldCarResponse>(response);
  // The cast gives null for a missing reply and for one of another type, and both are treated as a
  // network failure.
  if (!reply) {
    takeFailure();
    return;
  }
  auto table = tableView_.lock();
  // The rows already shown stay in place on a refusal. The server's own message is used when it
  // has one, with a general text otherwise.
  if (reply->result() != 0) {
    showEmptyState();
    currentPage_ = retCurrentPage_;
    endRefresh();
    TaviProgressHUD::showErrorWithStatus(present(reply->message()) ? *reply->message() : "服务器返回异常");
    return;
  }
  const auto& cars = reply->dataArr();
  // The old rows are dropped only now, with the new ones in hand, so a failed reload leaves the
  // list as it was.
  if (isPullDown_) dataArr_.clear();
  dataArr_.insert(dataArr_.end(), cars.begin(), cars.end());
  // Must come before the scroll further down, which needs the table to know the new rows.
  if (table) table->reloadData();
  endRefresh();
  endOverlay();
  if (table) {
    // endRefresh has just judged by all the rows held; this judges by the rows received and
    // overrides it. Were kPageSize 20, a second page of 5 would leave 25 rows, enough for
    // endRefresh to keep load-more on, but the short page shows that the list has ended.
    if (cars.size() >= static_cast<std::size_t>(kPageSize)) {
      resetLoadMoreDataOver(*table);
    } else {
      endLoadMoreDataOverWithMessage(*table, kNoMoreData);
    }
  }
  currentPage_ += 1;
  retCurrentPage_ = currentPage_;
  currentPublishId_ = "0";
  if (reply->retIndex() != 0) {
    // An index outside the rows received so far is not scrolled to, but the counter is still
    // recalculated below.
    if (table && reply->retIndex() > 0 && static_cast<std::size_t>(reply->retIndex()) < dataArr_.size()) {
      table->scrollToRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(reply->retIndex()), 0),
                                    platform::TableViewScrollPosition::Top, false);
    }
    // The reply holds the rows through the car: the counter becomes the pages they fill, so the
    // next load-more asks for the page after them and none twice.
    currentPage_ = static_cast<int64_t>((dataArr_.size() + kPageSize - 1) / kPageSize);
    // The division rounds up. Were kPageSize 20, 45 rows would give (45 + 19) / 20 = 3, and the
    // next load would ask for page 4. The value to go back to moves along with it.
    retCurrentPage_ = currentPage_;
    loadedPageNum_ = 0;
  }
  showEmptyState();
}

// Takes the replies of three lists. The result is tested before the type, so a refusal is handled
// without looking at its rows. After that the reply's own type decides, not type_.
void MyCarViewController::takeListReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  if (!response) {
    takeFailure();
    return;
  }
  if (response->result() != 0) {
    takeRefusal(*response);
    return;
  }
  if (auto followed = std::dynamic_pointer_cast<KDMAttentionCarsListResponse>(response)) {
    // The braces build a new vector of base pointers from the typed one. The car objects
    // themselves are shared with the reply, not copied.
    takeCars({followed->attentionCarArr().begin(), followed->attentionCarArr().end()}, followed->cursor());
  } else if (auto bid = std::dynamic_pointer_cast<KDMBidCarListResponse>(response)) {
    takeCars({bid->bidCarArr().begin(), bid->bidCarArr().end()}, bid->cursor());
  } else if (auto bought = std::dynamic_pointer_cast<KDMBoughtCarListResponse>(response)) {
    takeCars({bought->boughtCarArr().begin(), bought->boughtCarArr().end()}, bought->cursor());
  } else {
    takeFailure();
  }
}

void MyCarViewController::takeCars(std::vector<std::shared_ptr<KDMNetworkModelBase>> cars,
                                   const MyCarListPaging::Cursor& cursor) {
  // Taken now because the move below leaves cars without its rows, and the end-of-list test still
  // needs the number received.
  const std::size_t received = cars.size();
  if (isPullDown_) {
    dataArr_ = std::move(cars);
  } else {
    dataArr_.insert(dataArr_.end(), cars.begin(), cars.end());
  }
  auto table = tableView_.lock();
  if (table) table->reloadData();
  // The bought list ends its refresh before it looks at the cursor.
  if (type_ == 2) {
    endRefresh();
    endOverlay();
  }
  nowTimeOfSever_ = cursor.ticks.value_or("");
  splitPoint_ = cursor.splitPoint.value_or("");
  if (cursor.index != 0) {
    // Only a row on screen is scrolled to: an off-screen one would jump the list away from where
    // the dealer left it.
    if (table && cursor.index > 0 && static_cast<std::size_t>(cursor.index) < dataArr_.size()) {
      // The row is counted within the section that holds the cars; in the bought list section 0 is
      // the notice.
      const auto path = platform::IndexPath::forRow(static_cast<int>(cursor.index), carSection());
      if (table->cellForRowAtIndexPath(path)) {
        table->scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::Top, false);
      }
    }
    // A scroll-back reply can hold several pages at once, so the counter takes the server's value;
    // an ordinary reply adds just one page.
    currentPage_ = cursor.currentPage;
  } else {
    currentPage_ += 1;
  }
  // The load has succeeded, so this page becomes the one a later failure goes back to.
  retCurrentPage_ = currentPage_;
  if (type_ != 2) {
    endRefresh();
    endOverlay();
  }
  if (table) {
    // A short reply means the end only for an ordinary page. After a scroll-back the number of
    // rows depends on the car's place, so load-more stays on. The test has to run before
    // currentPublishId_ is reset below, and after endRefresh, whose own verdict it replaces.
    if (received < static_cast<std::size_t>(kPageSize) && currentPublishId_ == "0") {
      endLoadMoreDataOverWithMessage(*table, kNoMoreData);
    } else {
      resetLoadMoreDataOver(*table);
    }
  }
  currentPublishId_ = "0";
  showEmptyState();
}

// Handles a reply that arrived but carries a non-zero result. Nothing is added to dataArr_, and
// the page counter goes back so that the same page can be asked for again.
void MyCarViewController::takeRefusal(const KDMNetworkResponseBase& reply) {
  currentPublishId_ = "0";
  currentPage_ = retCurrentPage_;
  endRefresh();
  // Only the followed list reads result 1 as an expired session; it says so and returns before the
  // empty state is drawn. For the other lists 1 is an ordinary refusal.
  if (type_ == 0 && reply.result() == 1) {
    TaviProgressHUD::showErrorWithStatus("session失效");
    return;
  }
  showEmptyState();
  TaviProgressHUD::showErrorWithStatus("服务器返回异常");
}

void MyCarViewController::takeFailure() {
  currentPage_ = retCurrentPage_;
  // The sold list keeps the car to scroll back to for the retry.
  if (type_ != 3) currentPublishId_ = "0";
  endRefresh();
  // With rows on screen a short message is enough and the rows stay. An empty list gets the full
  // failed-load view, whose retry calls load() with the counter just restored.
  if (!dataArr_.empty()) {
    TaviProgressHUD::showErrorWithStatus(kNetworkDown, MaskType::None);
    return;
  }
  endOverlay();
  if (auto table = tableView_.lock()) {
    showNoInfoViewOfType(*table, kFailedLoadType, platform::weakBind(this, [](MyCarViewController& page) { page.load(); }));
  }
}

void MyCarViewController::endRefresh() {
  // Cleared before the table is looked for, so a missing table can't leave loadMore blocked.
  isPullingDown_ = false;
  auto table = tableView_.lock();
  if (!table) return;
  // isPullDown_ still describes the load that is ending, and so picks which of the two indicators
  // to stop.
  if (isPullDown_) {
    endPullDownRefreshing(*table);
  } else {
    endLoadMoreRefreshing(*table);
  }
  // A first verdict from the total number of rows: fewer than one page can't have a next one. It
  // also covers the failure paths, where no count of received rows follows.
  if (dataArr_.size() < static_cast<std::size_t>(kPageSize)) {
    endLoadMoreDataOverWithMessage(*table, kNoMoreData);
  } else {
    resetLoadMoreDataOver(*table);
  }
}

void MyCarViewController::endOverlay() {
  // Called from several paths for the same load. The flag makes sure the overlay that
  // viewWillAppear put up is popped once, and that one shown by others is left alone.
  if (!isShowing_) return;
  TaviProgressHUD::popActivity();
  isShowing_ = false;
}

void MyCarViewController::showEmptyState() {
  auto table = tableView_.lock();
  if (!table) return;
  // The old notice goes first in either case, so it neither stays above new rows nor piles up
  // under a second one. The null handler means that this notice offers no retry, unlike the
  // failed-load one.
  removeNoInfoView(*table);
  if (dataArr_.empty()) showNoInfoViewOfType(*table, emptyStateOfType(type_), nullptr);
}

// ---- rows ----

int MyCarViewController::numberOfRowsInSection(platform::TableView&, int section) {
  // A section other than the cars' own is the notice, which is a single row.
  if (section != carSection()) return 1;
  return static_cast<int>(dataArr_.size());
}

// Measuring the notice also lays it out: the subviews and the cell are given the heights found
// here, so the returned row height and the drawn frames agree.
double MyCarViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.section == carSection()) return kRowHeight;
  auto caution = cautionView_.lock();
  if (!caution) return 0;
  // The notice's own height at the table's width, and the separator.
  caution->setFrame({0, 0, platform::screenBounds().size.width, caution->frame().size.height});
  double height = 0;
  for (const auto& view : caution->contentView()->subviews()) {
    const platform::Rect frame = view->frame();
    // The width is fixed and the height practically open, so the answer is the height of the
    // wrapped text.
    const platform::Size fits = view->sizeThatFits({frame.size.width, 10000});
    view->setFrame({frame.origin.x, frame.origin.y, frame.size.width, fits.height});
    // The top offset is counted twice, as the space above and below. A label at 10 whose text
    // needs 50 gives 10 + 50 + 10 = 70, and the row becomes 70.5.
    height = std::max(height, frame.origin.y + fits.height + frame.origin.y);
  }
  caution->setFrame({0, 0, caution->frame().size.width, height});
  return height + 0.5;
}

// The text is a local static, so the returned reference stays valid for as long as the program
// runs. It must keep its closing six characters, since viewDidLoad colours exactly the last six.
const std::string& MyCarViewController::cautionText() {
  static const std::string text =
      "请收到通知后5个小时内到场地支付余款并办理手续，如不及时办理则视为违约，仲裁风险见争议处理细则";
  return text;
}

std::shared_ptr<platform::TableViewCell> MyCarViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                   platform::IndexPath path) {
  if (type_ == 3) return soldCell(table, path);
  if (type_ == 2) {
    if (path.section == 0) {
      // The notice is one cell made with the layout, not a reused one. Should it be gone, a blank
      // cell is returned, because the table needs a cell for each row it counts.
      if (auto caution = cautionView_.lock()) return caution;
      return std::make_shared<platform::TableViewCell>();
    }
    return boughtCell(table, path);
  }
  auto cell = std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      table.dequeueReusableCellWithIdentifier(AttentionCarTableViewCell::kLayoutName, path));
  // The cast is null when the table has no cell or has one of another type; a new cell then takes
  // its place.
  if (!cell) cell = std::make_shared<AttentionCarTableViewCell>();
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size()) fillRow(*cell, static_cast<std::size_t>(path.row));
  return cell;
}

std::shared_ptr<platform::TableViewCell> MyCarViewController::soldCell(platform::TableView& table,
                                                                      platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SoldTableViewCell>(
      table.dequeueReusableCellWithIdentifier(SoldTableViewCell::kLayoutName, path));
  if (!cell) cell = std::make_shared<SoldTableViewCell>();
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  // A negative row is raised to 0 first, since the conversion to an unsigned type would otherwise
  // make it a huge number.
  const auto row = static_cast<std::size_t>(std::max(0, path.row));
  auto item = row < dataArr_.size() ? std::dynamic_pointer_cast<SoldoutCarItem>(dataArr_[row]) : nullptr;
  // The row may lie past the end or hold another kind of car. The cell is then returned unfilled.
  if (!item) return cell;
  cell->carImageView(item->pic);
  cell->carName(item->car_name.value_or(""));
  cell->price(item->sell_price.value_or(""));
  cell->time(item->sell_time.value_or(""));
  return cell;
}

std::shared_ptr<platform::TableViewCell> MyCarViewController::boughtCell(platform::TableView& table,
                                                                        platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<BoughtCarTableViewCell>(
      table.dequeueReusableCellWithIdentifier(BoughtCarTableViewCell::kLayoutName, path));
  if (!cell) cell = std::make_shared<BoughtCarTableViewCell>();
  const auto row = static_cast<std::size_t>(std::max(0, path.row));
  auto item = row < dataArr_.size() ? std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(dataArr_[row]) : nullptr;
  if (!item) return cell;
  cell->setIsLottery(item->isLottery);
  // The handler keeps the row number, not the car, and openDeliveryProgressOfRow looks the car up
  // when the button is tapped. It is set at each fill, since a reused cell still carries the
  // handler of its former row.
  cell->setDeliverySchedule(
      platform::weakBind(this, [row](MyCarViewController& page) { page.openDeliveryProgressOfRow(row); }));
  cell->fillWithBoughtCar(*item);
  // The delivery button is shown only for a car whose isCenterCity is set.
  cell->deliveryScheduleButtonHidden(!item->isCenterCity);
  cell->setButtonStatus();
  cell->isLottery(item->isLottery, item->promotions.value_or(""));
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  return cell;
}

// The caller has checked that row is within dataArr_. The car's type, not type_, decides how the
// cell is filled, and a car of neither type leaves the contents untouched.
void MyCarViewController::fillRow(AttentionCarTableViewCell& cell, std::size_t row) {
  if (auto item = std::dynamic_pointer_cast<CarListPostItem>(dataArr_[row])) {
    cell.setType(0);
    // The tag is the row plus a fixed base, which ties the cell to its row. It must be set again
    // at each fill because cells are reused for other rows.
    cell.setTag(AttentionCarTableViewCell::kRowTagBase + static_cast<int>(row));
    cell.setPayAttention(platform::weakBind(this, [](MyCarViewController& page, int64_t tapped) { page.unfollowRow(tapped); }));
    cell.carImageView(item->picture);
    cell.carName(carName(item->auctionTitle, item->isPartner));
    cell.price(item->startPrice.value_or(""), item->conditionGradeSmall);
    cell.licensePlate(item->plateType.value_or(""), integerOf(item->seatsNumber));
    cell.registration(item->year.value_or(""), item->kilometers.value_or(""));
    cell.auctionStatus(followedCarStatus(*item, nowTimeOfSever_));
    cell.isLottery(item->isLottery, item->promotions.value_or(""));
    // Rows of this list are followed by definition. Setting it each time also undoes the false
    // that unfollowRow may have left on a reused cell.
    cell.attentionStatus(true);
  } else if (auto bid = std::dynamic_pointer_cast<CarListPost_BidCarItem>(dataArr_[row])) {
    cell.setType(1);
    cell.carImageView(bid->picture);
    cell.carName(carName(bid->auctionTitle, bid->isPartner));
    cell.price(bid->buyPrice.value_or(""), bid->conditionGradeSmall);
    cell.licensePlate(bid->plateType.value_or(""), integerOf(bid->seatsNumber));
    cell.registration(bid->year.value_or(""), bid->kilometers.value_or(""));
    cell.auctionStatus(bidCarStatus(*bid, nowTimeOfSever_));
    cell.isLottery(bid->isLottery, bid->promotions.value_or(""));
  }
  cell.setNeedsLayout();
  cell.layoutIfNeeded();
}

// priceStatus decides first; auctionStatus matters only when it is 1, and the stop time only when
// it is 0. With priceStatus 0 a stop time that sorts before ticks gives "等待竞价", otherwise "正在投标".
std::string MyCarViewController::followedCarStatus(const CarListPostItem& item, const std::string& ticks) {
  switch (integerOf(item.priceStatus)) {
    case 3: return "正在竞价";
    case 1: return integerOf(item.auctionStatus) == 1 ? "正在投标" : "等待竞价";
    case 0: return tenderEnded(item.tenderStopTime, ticks) ? "等待竞价" : "正在投标";
    default: return "正在投标";
  }
}

std::string MyCarViewController::bidCarStatus(const CarListPost_BidCarItem& item, const std::string& ticks) {
  const std::string channel = item.channelName.value_or("");
  const std::string channelAndKind = channel + item.auctionType;
  // A channel name with a dash stands alone, any other gets the auction kind behind it. "A-1"
  // stays "A-1", while "A" with kind 0 becomes "A (在线)".
  const std::string channelText = channel.find('-') != std::string::npos ? channel : channelAndKind;
  const int64_t auctionStatus = integerOf(item.auctionStatus);
  // These two states are settled before priceStatus is looked at, so such a car shows its channel
  // whatever its price state says.
  if (auctionStatus == 2 || auctionStatus == 3) return channelText;
  switch (integerOf(item.priceStatus)) {
    case 3: return "正在竞价";
    case 0: return tenderEnded(item.tenderStopTime, ticks) ? "等待竞价" : channelAndKind;
    case 1: return auctionStatus == 1 ? channelText : "等待竞价";
    default: return channelText;
  }
}

void MyCarViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  // The notice answers a tap like a row but is no car. Without this return its row 0 would open
  // the first bought car.
  if (type_ == 2 && path.section == 0) {
    openDisputeRules();
    return;
  }
  if (path.row >= 0) openRow(static_cast<std::size_t>(path.row));
}

void MyCarViewController::openRow(std::size_t row) {
  if (row >= dataArr_.size()) return;
  auto nav = navigationController();
  if (auto item = std::dynamic_pointer_cast<CarListPostItem>(dataArr_[row])) {
    // With a handler set the page serves to choose a car: the car is handed over and no page is
    // opened. The followed and bought cars have this form, the bid and sold ones don't.
    if (myCarInfo_) {
      myCarInfo_(item);
      return;
    }
    if (!nav) return;
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(item->auctionId.value_or(""));
    page->setControllerType(0);
    // Remembered so that the reload on coming back asks for the rows through this car and can
    // scroll to it. A car without an id leaves "0", which means an ordinary first page.
    currentPublishId_ = item->auctionId.value_or("0");
    nav->pushViewController(page, true);
  } else if (auto bid = std::dynamic_pointer_cast<CarListPost_BidCarItem>(dataArr_[row])) {
    if (!nav) return;
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(bid->auctionId.value_or(""));
    page->setControllerType(1);
    // Cleared again by the bid list's next load: the bid list never scrolls back.
    currentPublishId_ = bid->auctionId.value_or("0");
    nav->pushViewController(page, true);
  } else if (auto bought = std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(dataArr_[row])) {
    // No car is remembered in this branch: viewDidAppear does not reload the bought list after its
    // first load, so it is still where the dealer left it.
    if (myCarInfo_) {
      myCarInfo_(bought);
      return;
    }
    if (!nav) return;
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(bought->auctionId.value_or(""));
    page->setControllerType(2);
    page->setIsOldData(bought->isOldData);
    nav->pushViewController(page, true);
  } else if (auto sold = std::dynamic_pointer_cast<SoldoutCarItem>(dataArr_[row])) {
    if (!nav) return;
    // The sold list knows its car by p_car_id for scrolling back, while the page opened below
    // takes publish_id. The two must not be swapped.
    currentPublishId_ = sold->p_car_id.value_or("0");
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(sold->publish_id.value_or(""));
    page->setControllerType(3);
    nav->pushViewController(page, true);
  }
}

void MyCarViewController::openDisputeRules() {
  openURL(*this, hostFor(kdm_config::kMobileWebHost) + "HtmlPage/DisputeRules.html",
          platform::Json{{kKDMWebViewParamsTitleKey, "争议处理细则"}});
}

void MyCarViewController::openDeliveryProgressOfRow(std::size_t row) {
  // The row was read when the cell was filled; the list may have been reloaded since.
  if (row >= dataArr_.size()) return;
  auto item = std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(dataArr_[row]);
  if (!item) return;
  openDeliveryProgress(*this, item->orderSerial.value_or(""));
}

// Gives null when the table is gone, the row is off screen or the cell is of another kind, so the
// caller must test it. An off-screen row needs no repaint, since fillRow sets its state when it
// returns.
std::shared_ptr<AttentionCarTableViewCell> MyCarViewController::visibleCell(std::size_t row) const {
  auto table = tableView_.lock();
  if (!table) return nullptr;
  return std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      table->cellForRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0)));
}

void MyCarViewController::unfollowRow(int64_t row) {
  // The request toggles on the server: a second one sent before the answer would follow again.
  if (payAttenionApi_ && payAttenionApi_->isRequesting()) return;
  if (row < 0 || static_cast<std::size_t>(row) >= dataArr_.size()) return;
  auto item = std::dynamic_pointer_cast<CarListPostItem>(dataArr_[static_cast<std::size_t>(row)]);
  if (!item) return;
  // A car the dealer has already bid on stays followed; it is turned down here without asking the
  // server.
  if (platform::boolValue(item->isBid.value_or(""))) {
    TaviProgressHUD::showErrorWithStatus("已出价的拍品不能进行取消关注操作", MaskType::None);
    return;
  }
  // The request needs both ids, so a car lacking either is turned down before anything is sent.
  if (!present(item->auctionId) || !present(item->carSourceID)) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  if (payAttenionApi_) payAttenionApi_->cancel();
  // Copied out because the reply comes later, when a reload may have put other cars into dataArr_.
  // The handler uses this copy to recognise the car.
  const std::string auctionId = *item->auctionId;
  payAttenionApi_ = std::make_shared<KDMPayAttentionAPI>(sessionId(), auctionId,
                                                         std::to_string(integerOf(item->carSourceID)));
  payAttenionApi_->setSuccessBlock(platform::weakBind(
      this, [row, auctionId](MyCarViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        if (!reply || reply->result() != 0) {
          TaviProgressHUD::showErrorWithStatus("取消关注失败，请稍后重试");
          return;
        }
        const auto at = static_cast<std::size_t>(row);
        auto held = at < page.dataArr_.size() ? std::dynamic_pointer_cast<CarListPostItem>(page.dataArr_[at]) : nullptr;
        // The row number alone proves nothing by now. If the list has become shorter or another
        // car stands at this row, nothing is marked and the dealer gets an error message.
        if (!held || held->auctionId != auctionId) {
          TaviProgressHUD::showErrorWithStatus("操作失败，请稍后重试");
          return;
        }
        held->isAttention = "0";
        // The visible cell changes at once, so the dealer sees the answer before the reload below
        // brings the new list from the server.
        if (auto cell = page.visibleCell(at)) cell->attentionStatus(false);
        page.reloadFromFirstPage();
      }));
  // On a network failure neither the car nor its cell is touched: the row still shows as followed
  // and can be tapped again.
  payAttenionApi_->setFailBlock(platform::weakBind(this, [](MyCarViewController&, const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus(kNetworkDown, MaskType::None);
  }));
  payAttenionApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
