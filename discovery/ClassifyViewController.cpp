/*
 * Lets the dealer narrow the car list by price, age, condition and source, each a group of options
 * of which several can be ticked. Option names and their "0" or "1" statuses lie in parallel
 * arrays indexed by group, and the group number is also the table section. A cell hands back its
 * group's statuses, which are stored and counted for the host at once. Only the confirm button
 * turns ticked names into codes and reports them as final; reset clears the statuses and reports
 * the new count.
 */
#include "discovery/ClassifyViewController.h"

#include "core/util/Palette.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/FilterCircleTableViewCell.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "ui/SharedViews.h"

namespace app {

namespace {

using platform::Color;
using platform::ControlState;
using platform::Rect;

constexpr char kEndCellId[] = "ClassifyEndCell";
constexpr double kHeightInset = 110;  // the navigation bar and the list's bar
constexpr double kButtonStrip = 56;   // the reset and confirm buttons over the blank end row
const Color kBackground = palette::pageGrey();
const Color kLightGrey = Color::rgb(175, 175, 175);

// The outer 4 points of the image keep their size while the rest stretches to the button.
platform::Image capped(const char* name) { return platform::Image::named(name).resizableImage({4, 4, 4, 4}); }

}  // namespace

ClassifyViewController::ClassifyViewController() : BaseViewController(kLayoutName) {}

void ClassifyViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const Rect screen = platform::screenBounds();
    const double height = screen.size.height - kHeightInset;
    auto view = platform::makeView<platform::View>(Rect{0, 0, screen.size.width, height});
    view->setBackgroundColor(kBackground);
    auto table = platform::makeView<platform::TableView>(Rect{0, 0, screen.size.width, height});
    table->setBackgroundColor(kBackground);
    view->addSubview(table);
    // The 45 points are three gaps of 15: left, between and right. On a screen 375 wide each
    // button gets 165, the second starts at 195 and ends at 360.
    const double buttonWidth = (screen.size.width - 45) / 2;
    auto reset = platform::Button::make();
    reset->setFrame(Rect::make(15, height - kButtonStrip + 8, buttonWidth, 40));
    reset->setTitle("重置", ControlState::Normal);
    view->addSubview(reset);
    auto confirm = platform::Button::make();
    confirm->setFrame(Rect::make(30 + buttonWidth, height - kButtonStrip + 8, buttonWidth, 40));
    confirm->setTitle("确定", ControlState::Normal);
    confirm->setTitleColor(Color::white(), ControlState::Normal);
    view->addSubview(confirm);
    objects.outlets = {{"view", view}, {"tableView", table}, {"toUpgradeButton", reset}, {"finishedButton", confirm}};
    objects.topLevel = {view};
    return objects;
  });
}

void ClassifyViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Each title ends in the same five-character note, which viewForHeaderInSection greys by
  // counting back from the end; a title without it would have its own last characters greyed.
  filterArr_ = {"车价（可多选）", "车龄（可多选）", "车况（可多选）", "车辆来源（可多选）"};
  // The order must match the titles above and the cases in arrayOfSelectionToPostIndexArr, since
  // all three go by group number.
  selectionsArr_ = {ChooseCarHelper::arrayBidPriceType(), ChooseCarHelper::arrayAgeType(),
                    ChooseCarHelper::arrayConditionType(), ChooseCarHelper::arrayAuctionType()};
  // Needs the option names in place, because it takes the number of statuses per group from them.
  initializeSelectionStatus();
  const Rect screen = platform::screenBounds();
  view()->setFrame(Rect{0, 46, screen.size.width, screen.size.height - kHeightInset});

  auto table = outlet<platform::TableView>("tableView");
  tableView_ = table;
  toUpgradeButton_ = outlet<platform::Button>("toUpgradeButton");
  finishedButton_ = outlet<platform::Button>("finishedButton");
  if (auto confirm = finishedButton()) {
    confirm->setBackgroundImage(capped("conformButtonOrange"), ControlState::Normal);
    confirm->setBackgroundImage(capped("conformButtonOrange_pressed"), ControlState::Highlighted);
    confirm->addTarget(this, platform::ControlEventTouchUpInside,
                       platform::weakBind(this, [](ClassifyViewController& self, platform::Control&) { self.finishedButtonClicked(); }));
  }
  if (auto reset = toUpgradeButton()) {
    reset->addTarget(this, platform::ControlEventTouchUpInside,
                     platform::weakBind(this, [](ClassifyViewController& self, platform::Control&) { self.toUpGradeButtonClicked(); }));
  }
  toUpgradeButtonStyle();
  if (!table) return;
  table->registerClass<FilterCircleTableViewCell>(FilterCircleTableViewCell::kReuseIdentifier);
  table->registerClass(kEndCellId);
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->setTableFooterView(platform::makeView<platform::View>(Rect{0, 0, table->bounds().width(), 0}));
  // These pointers share ownership with the controller but point at its data source and delegate
  // parts. shared_from_this() requires that the controller is already held by a shared_ptr when
  // its view loads.
  auto self = std::static_pointer_cast<ClassifyViewController>(shared_from_this());
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
}

// Each appearance rebuilds the rows from the stored statuses.
void ClassifyViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto table = tableView()) table->reloadData();
}

// Gives every group one "0" per option, so statuses and names line up index by index. Whatever was
// ticked is forgotten.
void ClassifyViewController::initializeSelectionStatus() {
  selectionsStatusArr_.clear();
  for (const auto& names : selectionsArr_) selectionsStatusArr_.emplace_back(names.size(), "0");
}

// False for the source group unless the list type is 2, and for any section outside the groups,
// which includes the blank end row. Row, height and header all ask here, so a group hides or shows
// as a whole.
bool ClassifyViewController::isGroupShown(int section) const {
  return section >= 0 && section < kGroupCount && (section != kSourceGroup || carListType_ == 2);
}

// The age group, section 1, gets two wider buttons a line; the others get three. Cell and row
// height must use the same number or the buttons wouldn't fit the row.
long ClassifyViewController::buttonsPerLine(int section) { return section == 1 ? 2 : 3; }

// Adds the statuses up as numbers, so "1", "0", "1" in one group and "1" in another give 3.
int64_t ClassifyViewController::numberOfSelections() const {
  int64_t count = 0;
  for (const auto& group : selectionsStatusArr_)
    for (const auto& status : group) count += platform::integerValue(status);
  return count;
}

// Only the look depends on the count: orange with something ticked, grey with nothing. The button
// stays enabled either way. Call it after the statuses have changed, as it counts them afresh.
void ClassifyViewController::toUpgradeButtonStyle() {
  auto reset = toUpgradeButton();
  if (!reset) return;
  const bool any = numberOfSelections() > 0;
  const auto background = capped(any ? "commonButtonOrangeLine" : "commonButtonGaryLine");
  reset->setBackgroundImage(background, ControlState::Normal);
  reset->setBackgroundImage(background, ControlState::Highlighted);
  reset->setTitleColor(any ? palette::orange() : kLightGrey, ControlState::Normal);
  reset->setEnabled(true);
}

// Takes the group's complete new statuses, not a single change, and ignores a section that has
// none. The host gets no codes and a false last argument, which marks a running count and not a
// confirmed choice.
void ClassifyViewController::storageSelections(int section, const std::vector<std::string>& statuses) {
  if (section < 0 || static_cast<std::size_t>(section) >= selectionsStatusArr_.size()) return;
  selectionsStatusArr_[static_cast<std::size_t>(section)] = statuses;
  toUpgradeButtonStyle();
  if (handleSelections_) handleSelections_(std::nullopt, numberOfSelections(), false);
}

void ClassifyViewController::toUpGradeButtonClicked() {
  initializeSelectionStatus();
  // The visible cells were set up with the old statuses, so they have to be configured again to
  // lose their ticks.
  if (auto table = tableView()) table->reloadData();
  toUpgradeButtonStyle();
  if (handleSelections_) handleSelections_(std::nullopt, numberOfSelections(), false);
}

// Returns the codes of the ticked options in the order they are listed, or an empty list when
// nothing is ticked. A negative group turns into a huge index in the cast and is caught by the
// same range check.
ChooseCarSelectionsModel::Codes ClassifyViewController::arrayOfSelectionToPostIndexArr(int group) const {
  ChooseCarSelectionsModel::Codes codes;
  const auto g = static_cast<std::size_t>(group);
  if (g >= selectionsArr_.size() || g >= selectionsStatusArr_.size()) return codes;
  const auto& helper = ChooseCarHelper::sharedInstance();
  const auto& names = selectionsArr_[g];
  const auto& statuses = selectionsStatusArr_[g];
  // Stops at the shorter of the two lists, so a cell that hands back too few statuses can't cause
  // a read past the end.
  for (std::size_t i = 0; i < names.size() && i < statuses.size(); ++i) {
    if (platform::integerValue(statuses[i]) != 1) continue;
    switch (group) {
      case 0: codes.push_back(helper.transferBidPriceType(names[i])); break;
      case 1: codes.push_back(helper.transferAgeType(names[i])); break;
      case 2: codes.push_back(helper.transferConditionType(names[i])); break;
      default: codes.push_back(helper.transferAuctionType(names[i])); break;
    }
  }
  return codes;
}

// Each code list sits at its group's index, and a group without ticks gives an empty list. The
// true at the end tells the host that the dealer has confirmed.
void ClassifyViewController::finishedButtonClicked() {
  CodeLists lists;
  for (int group = 0; group < kGroupCount; ++group) lists[static_cast<std::size_t>(group)] = arrayOfSelectionToPostIndexArr(group);
  if (handleSelections_) handleSelections_(lists, numberOfSelections(), true);
}

// ---- table ----

std::shared_ptr<platform::TableViewCell> ClassifyViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                       platform::IndexPath path) {
  // Catches the end row and a hidden group's row alike. Going on with the end row would index the
  // group arrays past their last entry.
  if (!isGroupShown(path.section)) {
    auto cell = table.dequeueReusableCellWithIdentifier(kEndCellId, path);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->textLabel()->setText("");
    // The blank end row under the groups; a hidden group's row takes no space at all.
    cell->setBackgroundColor(kBackground);
    cell->contentView()->setBackgroundColor(kBackground);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<FilterCircleTableViewCell>(
      table.dequeueReusableCellWithIdentifier(FilterCircleTableViewCell::kReuseIdentifier, path));
  // Covers a dequeued cell of another type, so the code below always has a filter cell to
  // configure.
  if (!cell) cell = std::make_shared<FilterCircleTableViewCell>();
  const auto g = static_cast<std::size_t>(path.section);
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  cell->configCell(selectionsArr_[g], selectionsStatusArr_[g], buttonsPerLine(path.section));
  // The section is copied into the callback, which is set again each time the cell is reused;
  // otherwise ticks made in a recycled cell would be stored under its former group.
  const int section = path.section;
  cell->setCellSelectionsArr(platform::weakBind(this, [section](ClassifyViewController& self, const std::vector<std::string>& statuses) {
    self.storageSelections(section, statuses);
  }));
  return cell;
}

double ClassifyViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  // Must come before the test for hidden groups, which also fails for the end row and would give
  // it no height.
  if (path.section == kGroupCount) return kEndRowHeight;
  if (!isGroupShown(path.section)) return 0;
  return FilterCircleTableViewCell::rowHeight(selectionsArr_[static_cast<std::size_t>(path.section)].size(),
                                              buttonsPerLine(path.section));
}

double ClassifyViewController::heightForHeaderInSection(platform::TableView&, int section) {
  return isGroupShown(section) ? kHeaderHeight : 0;
}

double ClassifyViewController::heightForFooterInSection(platform::TableView&, int section) {
  // The line under the last group stays while that group is hidden.
  return section == kSourceGroup ? 0.5 : 0;
}

std::shared_ptr<platform::View> ClassifyViewController::viewForHeaderInSection(platform::TableView&, int section) {
  if (!isGroupShown(section)) return nullptr;
  const double width = platform::screenBounds().size.width;
  // The header reaches one point past the screen on both sides, so the ends of its lines lie out
  // of sight.
  auto header = platform::makeView<platform::View>(Rect{-1, 0, width + 2, kHeaderHeight});
  header->setBackgroundColor(kBackground);
  auto label = platform::makeView<platform::Label>(Rect{15, 0, width - 30, kHeaderHeight});
  label->setBackgroundColor(Color::clear());
  const std::string& title = filterArr_[static_cast<std::size_t>(section)];
  platform::AttributedString text(title, {Color::rgb(90, 90, 90), platform::Font::boldSystem(15), std::nullopt});
  const std::size_t length = platform::utf16Length(title);
  // The range is counted in UTF-16 units, not bytes: the price title has 7, so the grey covers the
  // 5 from index 2. A title shorter than five is left as it is, since the subtraction would wrap
  // around.
  if (length >= 5) text.addAttributes({kLightGrey, std::nullopt, std::nullopt}, {length - 5, 5});
  label->setAttributedText(text);
  header->addSubview(label);
  header->addSubview(std::make_shared<LineImageView>(Rect{0, kHeaderHeight - 0.5, width + 2, 0.5}, "line-H"));
  // The first header has no line along its top; the later ones have one to close off the group
  // above.
  if (section > 0) header->addSubview(std::make_shared<LineImageView>(Rect{0, 0, width + 2, 0.5}, "line-H"));
  return header;
}

// Pairs with heightForFooterInSection, which gives the source section the half point this line
// fills.
std::shared_ptr<platform::View> ClassifyViewController::viewForFooterInSection(platform::TableView&, int section) {
  if (section != kSourceGroup) return nullptr;
  return std::make_shared<LineImageView>(Rect{0, 0, platform::screenBounds().size.width, 0.5}, "line-H");
}

}  // namespace app
