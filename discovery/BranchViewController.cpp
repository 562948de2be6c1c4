/*
 * Loads the brand groups and hot brands over the network, shows them as sections of one table, and
 * reports the finished choice through brandAndSeriseSelection_. handleReply fills brandInfoArr_
 * and topBrandArr_ and rebuilds the titles before it reloads the table, because rows, index titles
 * and taps are all placed from those arrays through sectionOfGroup. A tapped brand is checked with
 * brandAt and passed to openBrand, which writes the brand into model_ and slides the series panel
 * in; seriesClicked then adds the series and calls back. api_ holds the current request, and a new
 * request, leaving the screen or destruction cancels it.
 */
#include "discovery/BranchViewController.h"

#include <algorithm>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Palette.h"
#include "discovery/BrandTableViewCell.h"
#include "discovery/CenterCityModel.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/TopBrandTableViewCell.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

using platform::Color;
using platform::IndexPath;
using platform::Rect;
using MaskType = TaviProgressHUD::MaskType;

constexpr char kAllBrandsCellId[] = "allBrandTableViewCell";
constexpr double kHeightInset = 110;  // the navigation bar and the list's bar

double screenWidth() { return platform::screenBounds().size.width; }
// The panel's closed position lies kCoverWidth beyond the right screen edge, so the strip of that
// width at its left is off screen too.
double closedX() { return screenWidth() + SeriesTableView::kCoverWidth; }

}  // namespace

BranchViewController::BranchViewController() = default;

BranchViewController::~BranchViewController() {
  if (api_) api_->cancel();
}

void BranchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The subscription is kept in observers_ for the controller's lifetime, so a city change also
  // arrives while the picker is off screen.
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](BranchViewController& self, const platform::Notification&) { self.changeCity(); })));
  const Rect screen = platform::screenBounds();
  // The view starts 46 down and is 110 shorter than the screen: on a screen 667 high it is 557
  // high. Both tables take their size from these bounds, so the frame has to be set before they
  // are created.
  view()->setFrame(Rect{0, 46, screen.size.width, screen.size.height - kHeightInset});
  view()->setBackgroundColor(Color::black().withAlpha(0.7));
  createBranchTableView();
  createSeriesTableView();
  resetModel();
  requestBrandAndSeries();
}

void BranchViewController::createBranchTableView() {
  brandTableView_ = platform::makeView<IndexedTableView>(view()->bounds());
  brandTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  // The aliasing constructor makes pointers that share the controller's ownership count but point
  // at one of its interface bases. It needs shared_from_this, so the controller must already be
  // held by a shared_ptr when its view loads.
  auto self = std::static_pointer_cast<BranchViewController>(shared_from_this());
  brandTableView_->setIndexSource(std::shared_ptr<IndexedTableView::IndexSource>(self, this));
  brandTableView_->indexBar()->setBackgroundColor(Color::clear());
  auto table = brandTableView_->tableView();
  table->setBackgroundColor(palette::pageGrey());
  table->setSeparatorColor(Color::rgb(222, 222, 222));
  table->setSeparatorInset({0, screenWidth() / 4, 0, 34});
  table->setLayoutMargins({0, screenWidth() / 4, 0, 34});
  // cellForRowAtIndexPath depends on these registrations: it dequeues by the same identifiers and
  // casts the cells to these classes.
  table->registerClass<BrandTableViewCell>(BrandTableViewCell::kReuseIdentifier);
  table->registerClass<TopBrandTableViewCell>(TopBrandTableViewCell::kReuseIdentifier);
  table->registerClass(kAllBrandsCellId);
  table->setTableFooterView(platform::makeView<platform::View>(Rect{0, 0, table->bounds().width(), 0}));
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  view()->addSubview(brandTableView_);
}

void BranchViewController::createSeriesTableView() {
  const Rect bounds = view()->bounds();
  // The panel is a quarter of the screen narrower than the view, which leaves a strip of the brand
  // table visible beside it. On a screen 400 wide it is 300 wide and opens at x = 100, reaching
  // exactly to the right edge.
  seriesTableView_ = platform::makeView<SeriesTableView>(Rect{closedX(), 0, bounds.width() - screenWidth() / 4, bounds.height()});
  seriesTableView_->addMyTabelView();
  seriesTableView_->setSeriesClicked(platform::weakBind(
      this, [](BranchViewController& self, const std::string& id, const std::string& name) { self.seriesClicked(id, name); }));
  auto swipe = std::make_shared<platform::SwipeGestureRecognizer>();
  swipe->setDirection(platform::SwipeRight);
  // Weak binding keeps the recognizer from owning the controller, which itself owns the panel that
  // holds the recognizer.
  swipe->addTarget(this, platform::weakBind(this, [](BranchViewController& self, platform::GestureRecognizer&) { self.handleSwipes(); }));
  auto self = std::static_pointer_cast<BranchViewController>(shared_from_this());
  swipe->setDelegate(std::shared_ptr<platform::GestureRecognizerDelegate>(self, this));
  seriesTableView_->addGestureRecognizer(swipe);
  view()->addSubview(seriesTableView_);
}

void BranchViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  brandTableView_->tableView()->deselectRowAtIndexPath(brandIndexPath_, false);
  // An empty list means that the first reply has not come, failed, was cancelled on leaving or
  // held no groups, so it is asked for again. A loaded list is kept as it is.
  if (brandInfoArr_.empty()) requestBrandAndSeries();
}

void BranchViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  TaviProgressHUD::dismiss();
  brandTableView_->tableView()->deselectRowAtIndexPath(brandIndexPath_, false);
  // A request cancelled here is made up for in viewDidAppear, which asks again if the list is
  // still empty.
  if (api_) api_->cancel();
}

// Goes back to the "all brands" choice and drops the groups. The hot brands and the titles stay
// until handleReply replaces them.
void BranchViewController::resetModel() {
  model_ = BrandAndSeriesModel{};
  brandIndexPath_ = IndexPath::forRow(0, 0);
  brandInfoArr_.clear();
}

// Only channel "0" is narrowed by the dealer's cities. Any other channel sends the single city
// "0", so the channel alone decides which brands come back.
std::vector<std::string> BranchViewController::getNowCityIdArr() const {
  if (channalId_ == "0") return ChooseCarHelper::getNowCityIdArr();
  return {"0"};
}

// Replaces any request still running, so an older reply cannot overwrite the answer for newer
// cities or a newer channel. The city list and channel are read at the moment of the call; a
// changed channel takes effect only with the next request.
void BranchViewController::requestBrandAndSeries() {
  TaviProgressHUD::dismiss();
  if (api_) api_->cancel();
  auto user = UserManager::sharedInstance().currentUser();
  // The loading message appears only when there is nothing to show; a refresh over an existing
  // list runs silently.
  if (brandInfoArr_.empty()) TaviProgressHUD::showWithStatus("努力加载中...", MaskType::None);
  api_ = std::make_shared<KDMBrandAndSeriesAPI>(user ? user->sessionId : std::nullopt, getNowCityIdArr(),
                                                std::optional<std::string>(channalId_));
  api_->setSuccessBlock(platform::weakBind(
      this, [](BranchViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) { page.handleReply(response); }));
  // A failure leaves the arrays untouched, so a list already on screen stays usable.
  api_->setFailBlock(platform::weakBind(this, [](BranchViewController&, const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", MaskType::None);
  }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void BranchViewController::handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response) {
  auto reply = std::dynamic_pointer_cast<KDMBrandAndSeriesResponse>(response);
  // A response of another type counts as -1 and ends in the error branch below, which keeps the
  // present list. Result 0 replaces the list and result 2 empties it.
  const int64_t result = reply ? reply->result() : -1;
  if (result == 0) {
    brandInfoArr_ = reply->brandAndSerialList();
    topBrandArr_ = reply->commonCarListArr();
    // The titles depend on whether there are hot brands, so both arrays must be set first, and the
    // reload must come last because it reads all three.
    renewalBrandTitle();
    brandTableView_->reloadData();
    TaviProgressHUD::dismiss();
  } else if (result == 2) {
    brandInfoArr_.clear();
    topBrandArr_.clear();
    renewalBrandTitle();
    brandTableView_->reloadData();
    TaviProgressHUD::showErrorWithStatus("列表无数据", MaskType::None);
  } else {
    TaviProgressHUD::showErrorWithStatus("服务器返回异常", MaskType::None);
  }
}

// Builds one title per table section, starting with an empty one for the "all brands" row and
// another for the hot brands if there are some. With hot brands and groups A and B the result is
// "", "", "A", "B".
void BranchViewController::renewalBrandTitle() {
  brandTitleArr_ = {""};
  if (isHaveTopBrand()) brandTitleArr_.emplace_back("");
  // One title per group, "" for a group without one, so titles and sections stay aligned.
  for (const auto& group : brandInfoArr_) brandTitleArr_.push_back(group->indexStr.value_or(""));
}

void BranchViewController::changeCity() {
  // Before the view is loaded there are no tables to reset, and viewDidLoad will request with the
  // new cities anyway.
  if (!isViewLoaded()) return;
  resetBrandTabelViewController();
  // The groups are cleared before the request so that the old cities' brands leave the table at
  // once and the loading message is shown. The selection callback is not called, so the list is
  // not told of this reset.
  resetModel();
  brandTableView_->reloadData();
  requestBrandAndSeries();
}

// Closes the panel at once, without the slide of seriesTableEnd.
void BranchViewController::resetBrandTabelViewController() {
  auto frame = seriesTableView_->frame();
  frame.origin.x = closedX();
  seriesTableView_->setFrame(frame);
}

// ---- the series panel ----

void BranchViewController::seriesTableStart() {
  // The panel is first put back at its closed position, so picking another brand while it is open
  // slides it in anew.
  view()->bringSubviewToFront(*seriesTableView_);
  auto frame = seriesTableView_->frame();
  frame.origin.x = closedX();
  seriesTableView_->setFrame(frame);
  // The animation holds the panel itself and not the controller, so it needs nothing from the
  // controller once started.
  auto panel = seriesTableView_;
  platform::View::animate(kSlideSeconds, [panel] {
    auto open = panel->frame();
    open.origin.x = screenWidth() / 4;
    panel->setFrame(open);
  });
}

void BranchViewController::seriesTableEnd() {
  // Half the screen separates the two resting places: at a width of 400 an open panel sits at 100
  // and a closed one at 400 or more. The test lets the many scroll callbacks pass without starting
  // a new animation each time.
  if (seriesTableView_->frame().minX() >= screenWidth() / 2) return;
  auto panel = seriesTableView_;
  platform::View::animate(kSlideSeconds, [panel] {
    auto closed = panel->frame();
    closed.origin.x = closedX();
    panel->setFrame(closed);
  });
}

void BranchViewController::handleSwipes() { seriesTableEnd(); }

void BranchViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (&scrollView == brandTableView_->tableView().get()) seriesTableEnd();
}

// ---- choosing ----

const CarBrandModel* BranchViewController::brandAt(std::size_t group, std::size_t row) const {
  // Returns null when either index is out of range; a negative number cast to size_t becomes huge
  // and fails the same test. The pointer belongs to brandInfoArr_ and is valid only until the
  // groups are replaced or cleared.
  if (group >= brandInfoArr_.size()) return nullptr;
  const auto& brands = brandInfoArr_[group]->brandArr;
  return row < brands.size() ? brands[row].get() : nullptr;
}

// The indexes are not checked here, so callers must first get a non-null result from brandAt.
void BranchViewController::openBrand(std::size_t group, std::size_t row) {
  const auto& brands = brandInfoArr_[group]->brandArr;
  const auto& brand = brands[row];
  brandIndexPath_ = IndexPath::forRow(static_cast<int>(row), static_cast<int>(group));
  // A missing id becomes "", which stays distinct from the "0" of all brands. The series fields
  // keep their earlier values until seriesClicked overwrites them.
  model_.brandID = brand->brandID.value_or("");
  model_.brandName = brand->brandName.value_or("");
  brandTableView_->tableView()->deselectRowAtIndexPath(IndexPath::forRow(static_cast<int>(row), sectionOfGroup(group)), false);
  seriesTableStart();
  seriesTableView_->setModel(brand);
  seriesTableView_->reloadSeriesData();
}

// A hot brand carries no series of its own, only its group's title and its place in that group, so
// the tap is translated into the matching ordinary brand. If any part of that lookup fails, the
// tap does nothing.
void BranchViewController::topBrandClicked(std::size_t index) {
  if (index >= topBrandArr_.size()) return;
  const auto& hot = *topBrandArr_[index];
  if (!hot.titleIndex) return;
  auto title = std::find(brandTitleArr_.begin(), brandTitleArr_.end(), *hot.titleIndex);
  if (title == brandTitleArr_.end()) return;
  // Takes the leading empty titles off the position found. With "", "", "A", "B" the title "B" is
  // at 3, and 3 - 1 - 1 gives group 1. An empty titleIndex matches position 0 and gives a negative
  // group, which is rejected next.
  const long group = static_cast<long>(title - brandTitleArr_.begin()) - (isHaveTopBrand() ? 1 : 0) - 1;
  if (group < 0 || hot.brandIndex < 0) return;
  if (!brandAt(static_cast<std::size_t>(group), static_cast<std::size_t>(hot.brandIndex))) return;
  openBrand(static_cast<std::size_t>(group), static_cast<std::size_t>(hot.brandIndex));
}

// openBrand has already put the brand into model_, so the callback receives a complete choice. The
// panel is left open.
void BranchViewController::seriesClicked(const std::string& seriesId, const std::string& seriesName) {
  model_.seriesID = seriesId;
  model_.seriesName = seriesName;
  if (brandAndSeriseSelection_) brandAndSeriseSelection_(model_);
}

// ---- the brand table ----

int BranchViewController::numberOfSectionsInTableView(platform::TableView&) {
  // The section just past the last group equals the number of sections: with hot brands and 3
  // groups, 1 + 1 + 3 = 5.
  return sectionOfGroup(brandInfoArr_.size());
}

int BranchViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const int first = sectionOfGroup(0);
  // The sections before the first group have one row each; the hot brands share a single row that
  // draws them as a grid.
  if (section < first) return 1;
  const auto group = static_cast<std::size_t>(section - first);
  return group < brandInfoArr_.size() ? static_cast<int>(brandInfoArr_[group]->brandArr.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> BranchViewController::cellForRowAtIndexPath(platform::TableView& table, IndexPath path) {
  if (path.section == 0) {
    auto cell = table.dequeueReusableCellWithIdentifier(kAllBrandsCellId, path);
    cell->textLabel()->setText("全部品牌");
    cell->textLabel()->setFont(platform::Font::system(15));
    cell->textLabel()->setTextColor(palette::plainText());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    return cell;
  }
  if (isHaveTopBrand() && path.section == 1) {
    auto cell = std::dynamic_pointer_cast<TopBrandTableViewCell>(
        table.dequeueReusableCellWithIdentifier(TopBrandTableViewCell::kReuseIdentifier, path));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The array has to be set before updateTopBrandCell, which builds the grid from it.
    cell->setBrandArr(topBrandArr_);
    cell->setTopBrandClick(platform::weakBind(this, [](BranchViewController& self, std::size_t i) { self.topBrandClicked(i); }));
    cell->updateTopBrandCell();
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<BrandTableViewCell>(
      table.dequeueReusableCellWithIdentifier(BrandTableViewCell::kReuseIdentifier, path));
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  // A reused cell may still have the highlight colour of its previous row.
  cell->carBrandNameLabelTextColor(false);
  if (const auto* brand = brandAt(static_cast<std::size_t>(path.section - sectionOfGroup(0)), static_cast<std::size_t>(path.row))) {
    cell->setbrandIconLogoImage(brand->brandLogoPath);
    cell->setCarBrandNameLabelText(brand->brandName.value_or(""));
  }
  return cell;
}

double BranchViewController::heightForRowAtIndexPath(platform::TableView&, IndexPath path) {
  // The hot row grows with the number of grid lines, so it must be measured from the same array
  // that the cell is given.
  if (isHaveTopBrand() && path.section == 1) return TopBrandTableViewCell::heightForCount(topBrandArr_.size());
  return 55;
}

double BranchViewController::heightForFooterInSection(platform::TableView& table, int section) {
  return section == numberOfSectionsInTableView(table) - 1 ? 0.5 : 0;
}

std::shared_ptr<platform::View> BranchViewController::viewForHeaderInSection(platform::TableView&, int section) {
  std::string text;
  if (section == 0) {
    text = "全部";
  } else if (isHaveTopBrand() && section == 1) {
    text = "热门品牌";
  } else if (const auto group = static_cast<std::size_t>(section - sectionOfGroup(0)); group < brandInfoArr_.size()) {
    text = brandInfoArr_[group]->indexStr.value_or("");
  }
  return brandSectionHeader(text, section > 0);
}

std::shared_ptr<platform::View> BranchViewController::viewForFooterInSection(platform::TableView& table, int section) {
  if (section != numberOfSectionsInTableView(table) - 1) return nullptr;
  return brandLastSectionFooter(screenWidth());
}

void BranchViewController::didHighlightRowAtIndexPath(platform::TableView& table, IndexPath path) {
  // The leading sections use other cell classes and have no brand name to colour.
  if (path.section < sectionOfGroup(0)) return;
  if (auto cell = std::dynamic_pointer_cast<BrandTableViewCell>(table.cellForRowAtIndexPath(path))) cell->carBrandNameLabelTextColor(true);
}

void BranchViewController::didUnhighlightRowAtIndexPath(platform::TableView& table, IndexPath path) {
  if (path.section < sectionOfGroup(0)) return;
  if (auto cell = std::dynamic_pointer_cast<BrandTableViewCell>(table.cellForRowAtIndexPath(path))) cell->carBrandNameLabelTextColor(false);
}

void BranchViewController::didSelectRowAtIndexPath(platform::TableView& table, IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  if (path.section == 0) {
    // "All brands" is a finished choice, so it is reported at once without opening the panel.
    model_ = BrandAndSeriesModel{};
    if (brandAndSeriseSelection_) brandAndSeriseSelection_(model_);
    return;
  }
  // Selecting the hot row itself does nothing, since its grid buttons report their own taps
  // through topBrandClicked.
  if (path.section < sectionOfGroup(0) || path.row < 0) return;
  const auto group = static_cast<std::size_t>(path.section - sectionOfGroup(0));
  if (!brandAt(group, static_cast<std::size_t>(path.row))) return;
  openBrand(group, static_cast<std::size_t>(path.row));
}

}  // namespace app
