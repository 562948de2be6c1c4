/*
 * Loads the hall's sales and shows them as a sectioned table. requestChannalData starts a request
 * whose reply goes through handleReply to handleTheReceivedData, which sorts the items into
 * currentDataDic_ by section title. The table then calls numberOfSectionsInTableView, which
 * rebuilds headTitleArr_, and the other table methods map a section number through that array to
 * its items. The map must therefore be updated before the table reloads. An empty map means there
 * is no data, which decides whether progress and notices appear.
 */
#include "auction/HallViewController.h"

#include "core/BackButtonHandling.h"
#include "core/CityButton.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/SharedViews.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// Posted by the city chooser of the car-discovery code.
constexpr char kCenterCitySelectionChangedNotification[] = "CenterCitySelectionChangedNotification";
// Compared with HallDataItem::channelType, so it must stay equal to the name channelTypeName gives
// code 2.
constexpr char kOnSite[] = "现场拍";
constexpr char kTomorrow[] = "明日";
constexpr double kNarrowScreenWidth = 320;
constexpr double kLineInset = 91;

// Both hooks live in the app context's shared store, so they serve every hall page of that
// context. Either may be empty, and callers test it before the call.
struct HallMakers {
  HallViewController::SaleListMaker saleList;
  HallViewController::CityIdsSource cityIds;
};
HallMakers& makers() { return AppContext::current().shared<HallMakers>(); }

std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

void HallViewController::setSaleListMaker(SaleListMaker maker) { makers().saleList = std::move(maker); }
void HallViewController::setCityIdsSource(CityIdsSource source) { makers().cityIds = std::move(source); }

HallViewController::HallViewController() { createMemery(); }

// The table is held weakly and may already be gone, so the refresh control is removed only if the
// lock succeeds.
HallViewController::~HallViewController() {
  if (api_) api_->cancel();
  if (auto table = tableView_.lock()) removeRefreshControl(*table);
}

// Resets to the empty state, both at construction and after a refused reply. The three titles set
// here last only until the table asks for its section count, which keeps just the titles with
// data.
void HallViewController::createMemery() {
  smalCircleArr_.clear();
  todayChannal_.clear();
  tomorrowChannel_.clear();
  currentDataDic_.clear();
  headTitleArr_ = {kSmallCircleTitle, kTodayTitle, kTomorrowTitle};
}

void HallViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("拍卖场次");
  attachBackButton(*this);
  attachCityButton(*this);
  auto table = platform::makeView<platform::TableView>(view()->bounds());
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->registerFactory(HallListTableViewCell::kReuseIdentifier, [] { return std::make_shared<HallListTableViewCell>(); });
  view()->addSubview(table);
  // The view owns the table from here on; the page keeps a weak pointer, so each later use locks
  // it and handles null.
  tableView_ = table;
  auto self = std::static_pointer_cast<HallViewController>(shared_from_this());
  // These pointers share ownership with the page but point at its interface bases.
  // shared_from_this requires that the page is itself held by a shared_ptr.
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // The callbacks bind the page weakly, so a pending one does not keep it alive.
  addPullToRefreshHandler(*table, platform::weakBind(this, [](HallViewController& page) { page.refreshData(); }), nullptr);
  cityChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](HallViewController& page, const platform::Notification&) { page.changeCity(); }));
}

void HallViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Loading here rather than in viewDidLoad refreshes the sales each time the page comes back, for
  // example from a car list.
  requestChannalData();
}

void HallViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
}

// ---- loading ----

void HallViewController::requestChannalData() {
  // Cancels the previous request first, so a pull-down or city change during loading leaves one
  // current request.
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
  auto table = tableView_.lock();
  if (table) removeNoInfoView(*table);
  // The progress notice appears only when there are no rows to look at. A negative offset means
  // the table is pulled down past its top, and then it is left out too.
  if (!hasData() && (!table || table->contentOffset().y >= 0)) {
    TaviProgressHUD::showWithStatus("努力加载中...", TaviProgressHUD::MaskType::None);
  }
  std::vector<std::string> cityIds = makers().cityIds ? makers().cityIds() : std::vector<std::string>{"0"};
  api_ = std::make_shared<KDMHallDataAPI>(currentSessionId(), std::move(cityIds));
  // Both callbacks are installed before the start, so no outcome can arrive without a receiver.
  api_->setSuccessBlock(platform::weakBind(
      this, [](HallViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        page.handleReply(response);
      }));
  api_->setFailBlock(platform::weakBind(
      this, [](HallViewController& page, const std::optional<platform::HttpError>&) { page.handleFailure(); }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void HallViewController::handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMHallDataResponse>(response);
  // A reply of another type is handled like a failed request, which keeps rows already loaded.
  if (!reply) {
    handleFailure();
    return;
  }
  if (reply->result() != 0) {
    // A refusal (an expired session included) empties the hall; the request layer reports an
    // expired session by itself.
    createMemery();
    endLoading();
    if (auto table = tableView_.lock()) table->reloadData();
    addNoCarIcon();
    return;
  }
  // Sorting comes before the reload, since the table reads the map while reloading.
  handleTheReceivedData(reply->channelEntityList());
  if (auto table = tableView_.lock()) table->reloadData();
  endLoading();
}

void HallViewController::handleFailure() {
  endLoading();
  // Old sales stay visible after a failure; the notice with its retry callback is only for an
  // empty hall.
  if (hasData()) return;
  if (auto table = tableView_.lock()) {
    showNoInfoViewOfType(*table, kFailedLoadType,
                         platform::weakBind(this, [](HallViewController& page) { page.reloadCarListData(); }));
  }
}

void HallViewController::endLoading() {
  if (auto table = tableView_.lock()) endPullDownRefreshing(*table);
  TaviProgressHUD::dismiss();
}

// Sorts into local lists first and then replaces the old ones, keeping the server's order within
// each section. Null items and unknown section values are dropped.
void HallViewController::handleTheReceivedData(const std::vector<std::shared_ptr<HallDataItem>>& items) {
  std::vector<std::shared_ptr<HallDataItem>> smallCircle, today, tomorrow;
  for (const auto& item : items) {
    if (!item) continue;
    switch (item->hallDataType) {
      case HallDataItem::kSmallCircle: smallCircle.push_back(item); break;
      case HallDataItem::kToday: today.push_back(item); break;
      case HallDataItem::kTomorrow: tomorrow.push_back(item); break;
      default: break;
    }
  }
  smalCircleArr_ = std::move(smallCircle);
  todayChannal_ = std::move(today);
  tomorrowChannel_ = std::move(tomorrow);
  // Only non-empty lists get a key. An empty list stored here would make hasData true and produce
  // a header without rows.
  currentDataDic_.clear();
  if (!smalCircleArr_.empty()) currentDataDic_[kSmallCircleTitle] = smalCircleArr_;
  if (!todayChannal_.empty()) currentDataDic_[kTodayTitle] = todayChannal_;
  if (!tomorrowChannel_.empty()) currentDataDic_[kTomorrowTitle] = tomorrowChannel_;
  addNoCarIcon();
}

void HallViewController::addNoCarIcon() {
  auto table = tableView_.lock();
  if (!table) return;
  // Removes the old notice before deciding on a new one, so notices do not pile up and a failure
  // notice goes once sales arrive.
  removeNoInfoView(*table);
  if (!hasData()) showNoInfoViewOfType(*table, kNoSalesType, nullptr);
}

// ---- sections and rows ----

int HallViewController::numberOfSectionsInTableView(platform::TableView&) {
  // Rebuilt in fixed display order, because the map sorts its keys by bytes. With only
  // small-circle and tomorrow's sales, section 0 is "小圈子" and section 1 is "明日场".
  headTitleArr_.clear();
  for (const char* title : {kSmallCircleTitle, kTodayTitle, kTomorrowTitle}) {
    if (currentDataDic_.count(title)) headTitleArr_.push_back(title);
  }
  return static_cast<int>(headTitleArr_.size());
}

// Returns a pointer into currentDataDic_, valid only until the map is next cleared or refilled, so
// callers must not keep it. An index out of range or a title without items gives null.
const std::vector<std::shared_ptr<HallDataItem>>* HallViewController::sectionItems(int section) const {
  if (section < 0 || static_cast<std::size_t>(section) >= headTitleArr_.size()) return nullptr;
  auto found = currentDataDic_.find(headTitleArr_[section]);
  return found == currentDataDic_.end() ? nullptr : &found->second;
}

int HallViewController::numberOfRowsInSection(platform::TableView&, int section) {
  auto items = sectionItems(section);
  return items ? static_cast<int>(items->size()) : 0;
}

std::shared_ptr<platform::View> HallViewController::viewForHeaderInSection(platform::TableView&, int section) {
  const double width = platform::screenBounds().size.width;
  auto header = platform::makeView<platform::View>(platform::Rect{0, 0, width, kHeaderHeight});
  header->setBackgroundColor(palette::pageGrey());
  auto title = platform::makeView<platform::Label>(platform::Rect{15, 0, width - 30, kHeaderHeight});
  title->setFont(platform::Font::boldSystem(16));
  title->setTextColor(platform::Color::rgb(90, 90, 90));
  title->setBackgroundColor(platform::Color::clear());
  if (section >= 0 && static_cast<std::size_t>(section) < headTitleArr_.size()) title->setText(headTitleArr_[section]);
  header->addSubview(title);
  header->addSubview(platform::makeView<LineImageView>(platform::Rect{0, kHeaderHeight - 0.5, width, 0.5}, "line-H"));
  // The first header has no top line; later ones draw it as the closing line of the section above.
  if (section > 0) header->addSubview(platform::makeView<LineImageView>(platform::Rect{0, 0, width, 0.5}, "line-H"));
  return header;
}

std::shared_ptr<platform::TableViewCell> HallViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                  platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<HallListTableViewCell>(
      table.dequeueReusableCellWithIdentifier(HallListTableViewCell::kReuseIdentifier, path));
  if (!cell) cell = std::make_shared<HallListTableViewCell>();
  auto items = sectionItems(path.section);
  // An index with no matching item still returns a cell, only without filling it.
  if (items && path.row >= 0 && static_cast<std::size_t>(path.row) < items->size()) {
    configCell(*cell, *(*items)[path.row], path);
  }
  return cell;
}

// With city "北京", market "甲市场", title "A" and 20 cars, an online sale in a day section gives "北京
// 甲市场 A 20辆". An on-site sale drops the space after the city, except on a screen exactly 320 wide,
// where the space stays and a line break goes before the title. The small circle leaves out the
// city.
std::string HallViewController::siteText(const HallDataItem& item, const std::string& sectionTitle, double screenWidth) {
  const bool narrowOnSite = item.channelType == kOnSite && screenWidth == kNarrowScreenWidth;
  std::string site;
  if (sectionTitle != kSmallCircleTitle) {
    site += item.cityName.value_or("");
    if (!(item.channelType == kOnSite && screenWidth != kNarrowScreenWidth)) site += " ";
  }
  if (present(item.marketName)) site += *item.marketName + " ";
  if (narrowOnSite) site += "\n";
  site += item.channelTitle.value_or("") + " " + item.auctionSum.value_or("") + "辆";
  return site;
}

// A running sale wins over every other state. The state word goes last, after a line break,
// because the cell styles the final four characters separately. Hour 14 and minute 30 with status
// 2 give "14:30场\n即将开拍".
HallViewController::TimeText HallViewController::timeText(const HallDataItem& item, const std::string& sectionTitle) {
  if (item.channelStatus == "1") return {item.beginTime + "场\n正在竞拍", HallListTableViewCell::kRunning, true};
  const bool tomorrow = item.todayOrTommorrow == kTomorrow;
  if (sectionTitle == kSmallCircleTitle) {
    std::string text = (tomorrow ? std::string(kTomorrow) + "\n" : std::string()) + item.beginTime + "场";
    // Tomorrow's partner sales show their day above the time, as in "明日\n9:30场", and never the
    // about-to-start word.
    if (item.status == 2 && !tomorrow) return {text + "\n即将开拍", HallListTableViewCell::kAboutToStart, false};
    return {text, HallListTableViewCell::kPlain, false};
  }
  // todayOrTommorrow is set only for small-circle items, so in the day sections the hallDataType
  // test is what excludes tomorrow's sales.
  if (item.status == 2 && !tomorrow && item.hallDataType != HallDataItem::kTomorrow) {
    return {item.beginTime + "场\n即将开拍", HallListTableViewCell::kAboutToStart, false};
  }
  return {item.beginTime + "场", HallListTableViewCell::kPlain, false};
}

// On-site sales use the sale's title; other day-section sales use it too but fall back to their
// kind when it is missing or empty. Small-circle items have an empty channelType, so they reach
// the last line and use their own day word and partner kind, as in "明日9:30场 快拍".
std::string HallViewController::listTitle(const HallDataItem& item, const std::string& sectionTitle) {
  const std::string day = sectionTitle == kTodayTitle ? "今日" : kTomorrow;
  if (item.channelType == kOnSite) return day + item.beginTime + "场 " + item.channelTitle.value_or("");
  if (item.hallDataType != HallDataItem::kSmallCircle) {
    return day + item.beginTime + "场 " + (present(item.channelTitle) ? *item.channelTitle : item.channelType);
  }
  return item.todayOrTommorrow.value_or("") + item.beginTime + "场 " + item.partnerType.value_or("");
}

void HallViewController::configCell(HallListTableViewCell& cell, const HallDataItem& item, platform::IndexPath path) {
  auto selected = platform::makeView<platform::View>(cell.frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell.setSelectedBackgroundView(selected);
  // Indexes without a check: the caller has already found items for this section.
  const std::string& section = headTitleArr_[static_cast<std::size_t>(path.section)];
  const TimeText time = timeText(item, section);
  cell.setTimeLabelText(time.text, time.status);
  cell.setAuctionSiteLabelText(siteText(item, section, platform::screenBounds().size.width),
                               item.attentionNum.value_or(""), time.running);
  const bool lastSection = static_cast<std::size_t>(path.section) + 1 == headTitleArr_.size();
  auto items = sectionItems(path.section);
  const bool lastRow = items && static_cast<std::size_t>(path.row) + 1 == items->size();
  // Cells are reused, so both branches set visibility and inset. In the last section the final
  // row's line runs the full width to close the table. In earlier sections the final row hides its
  // line, because the next header draws one at its top edge.
  if (lastSection) {
    cell.shortLineView()->setHidden(false);
    cell.setLineLeading(lastRow ? 0 : kLineInset);
  } else {
    cell.shortLineView()->setHidden(lastRow);
    cell.setLineLeading(kLineInset);
  }
}

void HallViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  auto items = sectionItems(path.section);
  if (!items || path.row < 0 || static_cast<std::size_t>(path.row) >= items->size()) return;
  const HallDataItem& item = *(*items)[path.row];
  const std::string& section = headTitleArr_[static_cast<std::size_t>(path.section)];
  // Deselects before the maker is tested, so the highlight also clears when no list can be opened.
  table.deselectRowAtIndexPath(path, false);
  if (!makers().saleList) return;
  // The partner flag comes from the section the row stands in, not from the item's kind.
  SaleList sale{item.Id.value_or(""), listTitle(item, section), 1, section == kSmallCircleTitle};
  auto list = makers().saleList(sale);
  auto nav = navigationController();
  // The maker may return null and the page may have no navigation controller; in either case the
  // tap opens nothing.
  if (list && nav) nav->pushViewController(list, true);
}

}  // namespace app
