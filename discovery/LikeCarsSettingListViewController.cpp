/*
 * Shows a list of preference rows under a short note, with a button that opens an editor for a new
 * one. The rows come from dataArr_, which requestListData() refills before it reloads the table,
 * and each cell turns its condition into one line of text through filterString(). Selecting a row
 * or pressing the add button pushes the same editor class with a different type. Deleting a row
 * changes dataArr_ first and the table second. The table exists only after viewDidLoad(), so
 * methods that may run without it test tableView_ first.
 */
#include "discovery/LikeCarsSettingListViewController.h"

#include "core/BackButtonHandling.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/YouLikeFilterViewController.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// Both the note's height and the table's top, so the table starts where the note ends.
constexpr double kReminderHeight = 60;

// The sample preference every row shows.
std::shared_ptr<ChooseCarSelectionsModel> sampleCondition() {
  auto condition = std::make_shared<ChooseCarSelectionsModel>();
  condition->priceArr = {"1", "2"};
  condition->conditionArr = {"A", "需看车"};
  return condition;
}

}  // namespace

// ---- PreferanceListTableViewCell ----

PreferanceListTableViewCell::PreferanceListTableViewCell()
    : brandLabel_(platform::makeView<platform::Label>()), contentsLabel_(platform::makeView<platform::Label>()) {
  brandLabel_->setFont(platform::Font::system(16));
  brandLabel_->setTextColor(platform::Color::rgb(51, 51, 51));
  contentsLabel_->setFont(platform::Font::system(13));
  contentsLabel_->setTextColor(platform::Color::rgb(153, 153, 153));
  contentView()->addSubview(brandLabel_);
  contentView()->addSubview(contentsLabel_);
  // The table gets the same zero insets and margins in viewDidLoad(); together they let the
  // separator run the full width.
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

void PreferanceListTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  // The width is read here because the cell has its final size only at layout. A cell 375 wide
  // gives labels of 345, with 15 left on either side; the brand ends at 36 and the contents start
  // at 42.
  const double width = bounds().size.width;
  brandLabel_->setFrame({15, 14, width - 30, 22});
  contentsLabel_->setFrame({15, 42, width - 30, 18});
}

// ---- the page ----

LikeCarsSettingListViewController::~LikeCarsSettingListViewController() {
  // The table is null when the page is destroyed without its view ever having loaded.
  if (tableView_) removeRefreshControl(*tableView_);
}

void LikeCarsSettingListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle("车源偏好");
  const platform::Rect area = view()->bounds();
  view()->setBackgroundColor(palette::pageGrey());

  reminderLabel_ = platform::makeView<platform::Label>(platform::Rect{15, 0, area.size.width - 30, kReminderHeight});
  reminderLabel_->setNumberOfLines(0);
  platform::AttributedString note("设置您的车源偏好，系统将自动为您推荐喜欢的车辆");
  platform::TextAttributes spacing;
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 7;
  spacing.paragraph = paragraph;
  spacing.font = platform::Font::system(14);
  spacing.color = platform::Color::rgb(102, 102, 102);
  note.addAttributes(spacing, {0, note.length()});
  reminderLabel_->setAttributedText(note);
  view()->addSubview(reminderLabel_);

  auto add = platform::Button::make();
  add->setFrame({0, 0, 63, 28});
  add->titleLabel()->setFont(platform::Font::system(16));
  add->setTitle("添加", platform::ControlState::Normal);
  add->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  add->setTitleColor(platform::Color::rgb(255, 204, 143), platform::ControlState::Highlighted);
  const platform::EdgeInsets caps{3, 3, 3, 3};
  add->setBackgroundImage(platform::Image::named("common_button_white").resizableImage(caps), platform::ControlState::Normal);
  add->setBackgroundImage(platform::Image::named("buttonInNav_pressed").resizableImage(caps), platform::ControlState::Highlighted);
  // Bound weakly because the page holds the button through its navigation item, and a strong
  // capture would keep the page alive in a cycle. The pull-to-refresh handler below is bound the
  // same way.
  add->addTarget(this, platform::ControlEventTouchUpInside,
                 platform::weakBind(this, [](LikeCarsSettingListViewController& page, platform::Control&) {
                   page.helpButtonClicked();
                 }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(add));

  dataArr_.clear();
  tableView_ = platform::makeView<platform::TableView>(
      platform::Rect{0, kReminderHeight, area.size.width, area.size.height - kReminderHeight});
  // The table follows later size changes of the page's view; the note above keeps its fixed frame.
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  tableView_->setSeparatorColor(platform::Color::rgb(217, 217, 217));
  tableView_->registerClass<PreferanceListTableViewCell>(PreferanceListTableViewCell::kReuseIdentifier);
  // An empty footer stops the table from drawing separators for blank rows below the last one.
  tableView_->setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, area.size.width, 0}));
  tableView_->setSeparatorInset({0, 0, 0, 0});
  tableView_->setLayoutMargins({0, 0, 0, 0});
  // The two pointers made from this share ownership with the page but point at its data source and
  // delegate bases. shared_from_this() requires that a shared_ptr already owns the page when its
  // view loads.
  auto self = std::static_pointer_cast<LikeCarsSettingListViewController>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  addPullToRefreshHandler(*tableView_,
                          platform::weakBind(this, [](LikeCarsSettingListViewController& page) { page.refreshData(); }), nullptr);
  view()->addSubview(tableView_);
}

void LikeCarsSettingListViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Runs at each appearance, not just the first, so coming back from the editor refreshes the list
  // too.
  refreshData();
}

void LikeCarsSettingListViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Ends a refresh still showing when the page goes away, and the progress display is dismissed
  // with it, so neither outlasts the page's time on screen.
  if (tableView_) endPullDownRefreshingWithDelay(*tableView_, false);
  TaviProgressHUD::dismiss();
}

void LikeCarsSettingListViewController::backButtonPressed() {
  // The delegate is detached before the base class handles the press, so the table no longer calls
  // the page's delegate methods while it is leaving.
  if (tableView_) tableView_->setDelegate({});
  BaseViewController::backButtonPressed();
}

void LikeCarsSettingListViewController::requestListData() {
  // Cleared first, so repeated refreshes replace the rows instead of adding to them.
  dataArr_.clear();
  auto sample = sampleCondition();
  // The rows all hold the same condition object, so a change made through one row's pointer is
  // seen by the others until the next refill.
  for (int i = 0; i < kSampleRows; ++i) dataArr_.push_back(sample);
  TaviProgressHUD::dismiss();
  // Without a loaded view the rows are still filled and the progress display dismissed; just the
  // table work is skipped.
  if (!tableView_) return;
  tableView_->reloadData();
  endPullDownRefreshingWithDelay(*tableView_, false);
}

// Joins the option names of the price, age, condition and auction type codes, in that order, into
// one line. Each group pairs its codes with a name list and a function that maps a code to an
// index in that list. Two price names P and Q and one condition name R give "P，Q，R".
std::string LikeCarsSettingListViewController::filterString(const ChooseCarSelectionsModel& condition) {
  auto& helper = ChooseCarHelper::sharedInstance();
  struct Group {
    // A reference into the caller's condition, valid because the groups do not outlive this call.
    const ChooseCarSelectionsModel::Codes& codes;
    std::vector<std::string> names;
    std::function<std::size_t(const std::string&)> option;
  };
  const Group groups[] = {
      {condition.priceArr, ChooseCarHelper::arrayBidPriceType(), [&](const std::string& c) { return helper.indexOfPriceType(c); }},
      {condition.ageArr, ChooseCarHelper::arrayAgeType(), [&](const std::string& c) { return helper.indexOfAgeType(c); }},
      {condition.conditionArr, ChooseCarHelper::arrayConditionType(),
       [&](const std::string& c) { return helper.indexOfConditionType(c); }},
      {condition.auctionTypeArr, ChooseCarHelper::arrayAuctionType(),
       [&](const std::string& c) { return helper.indexOfAuctionType(c); }},
  };
  std::string text;
  for (const auto& group : groups) {
    // A group adds nothing when it is empty or its first code is "0"; the codes after that "0" are
    // not looked at, so {"0", "2"} is skipped whole.
    if (group.codes.empty() || group.codes.front() == "0") continue;
    for (const auto& code : group.codes) {
      const std::size_t at = group.option(code);
      // A code whose index lies outside the name list is passed over, which also protects the
      // lookup below.
      if (at >= group.names.size()) continue;
      // The separator depends on the whole text so far, not on the group, so it also falls between
      // groups and never at the start.
      text += (text.empty() ? "" : "，") + group.names[at];
    }
  }
  // Also reached when codes were given but none of them had a name.
  return text.empty() ? "未设置其他筛选条件" : text;
}

std::shared_ptr<platform::TableViewCell> LikeCarsSettingListViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                                 platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<PreferanceListTableViewCell>(
      table.dequeueReusableCellWithIdentifier(PreferanceListTableViewCell::kReuseIdentifier, path));
  // Covers a null result as well as a cell of another class, so the code below can rely on a cell.
  if (!cell) cell = std::make_shared<PreferanceListTableViewCell>();
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataArr_.size()) {
    const auto& condition = *dataArr_[path.row];
    cell->brandName(condition.brandAndSeriesString.value_or(""));
    cell->contentsLabelText(filterString(condition));
    cell->brandName("奥迪 A6L");
  }
  return cell;
}

void LikeCarsSettingListViewController::didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= dataArr_.size()) return;
  auto editor = std::make_shared<YouLikeFilterViewController>();
  // The editor receives the row's own pointer, and it is set before the push so that it is in
  // place when the editor's view loads.
  editor->setPostModel(dataArr_[path.row]);
  editor->setType(1);
  // Outside a navigation controller nothing is pushed and the editor is simply released.
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void LikeCarsSettingListViewController::helpButtonClicked() {
  auto editor = std::make_shared<YouLikeFilterViewController>();
  // Type 0 goes with no post model, whereas a selected row passes type 1 and its condition.
  editor->setType(0);
  if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void LikeCarsSettingListViewController::commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle style,
                                                           platform::IndexPath path) {
  // The list has one section to delete from, section 0. A negative row is turned away before the
  // cast, which would wrap it to a huge index.
  if (style != platform::TableViewCellEditingStyle::Delete || path.section != 0 || path.row < 0) return;
  commitDeleteRow(static_cast<std::size_t>(path.row));
}

void LikeCarsSettingListViewController::commitDeleteRow(std::size_t row) {
  if (row >= dataArr_.size()) return;
  // The data goes first because the table expects its data source to report one row fewer when the
  // deletion is animated. Deleting row 1 of 3 leaves two entries, and the old row 2 becomes row 1.
  // Just dataArr_ and the table change here, so the next requestListData() fills the list afresh.
  dataArr_.erase(dataArr_.begin() + static_cast<std::ptrdiff_t>(row));
  if (tableView_) tableView_->deleteRowsAtIndexPaths({platform::IndexPath::forRow(static_cast<int>(row), 0)}, platform::TableViewRowAnimation::Top);
}

}  // namespace app
