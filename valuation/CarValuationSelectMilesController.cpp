/*
 * Shows a fixed list of mileage bands and reports a tap as a row number. The row index ties
 * everything together: it picks the text, is compared with the marked row for the colour, and is
 * what the opener's block receives. A tap moves the mark first and calls the block last.
 */
#include "valuation/CarValuationSelectMilesController.h"

#include "core/NavigationBarStyle.h"
#include "core/util/Palette.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
const Color kDark = Color::rgb(38, 43, 47);
}  // namespace

const std::vector<std::string>& CarValuationSelectMilesController::mileageBands() {
  // Built once on first use and shared by all pages. The order matters, because callers get only
  // the index: a tap on "3-6万公里" reports 2.
  static const std::vector<std::string> bands = {"1万公里以内", "1-3万公里",   "3-6万公里",
                                                 "6-10万公里",  "10-20万公里", "20万公里以上"};
  return bands;
}

void CarValuationSelectMilesController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  mainTableView_ = platform::makeView<platform::TableView>(screen);
  mainTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 20));
  root->addSubview(mainTableView_);
  setView(root);
}

void CarValuationSelectMilesController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  setTitle("行驶里程");
  // Clears a mark set earlier, so a row to be shown as chosen must be set after the view has
  // loaded.
  selectRow_ = -1;
  mainTableView_->registerClass<platform::TableViewCell>("cellDef");
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setBackgroundColor(palette::pageGrey());
  mainTableView_->setSeparatorColor(Color::rgb(222, 222, 222));
  auto self = shared_from_this();
  // These pointers share ownership with the page but point at its interface part, so no second
  // owner count is created for the same object.
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
}

int CarValuationSelectMilesController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return static_cast<int>(mileageBands().size());
}

std::shared_ptr<platform::TableViewCell> CarValuationSelectMilesController::cellForRowAtIndexPath(
    platform::TableView& t, platform::IndexPath path) {
  auto cell = t.dequeueReusableCellWithIdentifier("cellDef", path);
  // An index outside the bands returns the cell unfilled instead of reading past the list.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(mileageBands().size())) return cell;
  auto label = cell->textLabel();
  label->setText(mileageBands()[path.row]);
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setTextColor(path.row == selectRow_ ? palette::orange() : kDark);
  auto background = platform::makeView<platform::View>(cell->frame());
  background->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(background);
  return cell;
}

void CarValuationSelectMilesController::didHighlightRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  if (auto cell = t.cellForRowAtIndexPath(path)) cell->textLabel()->setTextColor(palette::orange());
}

void CarValuationSelectMilesController::didUnhighlightRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  if (auto cell = t.cellForRowAtIndexPath(path)) cell->textLabel()->setTextColor(kDark);
}

void CarValuationSelectMilesController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  // A second tap on the marked row skips the reload but still reaches the block below.
  if (path.row != selectRow_) {
    selectRow_ = path.row;
    t.reloadData();
  }
  if (rowBlock_) {
    // Calls a copy, so the block may replace rowBlock_ or release the page without destroying
    // itself while it runs.
    auto block = rowBlock_;
    block(path.row);
  }
}

}  // namespace app
