/*
 * Shows a fixed table of sort names over a dimmed view and reports a tapped name to a callback.
 * The names are taken from ChooseCarHelper once, at construction, and serve both as row titles and
 * as the value handed out. registerLayout builds the views that viewDidLoad later finds by outlet
 * name, so the layout has to be registered before the page loads. A tap first records name and
 * code in model_, then calls the callback set through setSelectionOfSort.
 */
#include "discovery/SortViewController.h"

#include "core/util/Palette.h"
#include "discovery/ChooseCarHelper.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

using platform::Color;
using platform::Rect;

constexpr char kCellId[] = "cell";
// Shared by the cell setup and the unhighlight step, so a released row returns to the colour it
// started with.
const Color kRowText = palette::plainText();

}  // namespace

SortViewController::SortViewController() : BaseViewController(kLayoutName), dataArr_(ChooseCarHelper::arraySortType()) {
  resetModel();
}

void SortViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const Rect screen = platform::screenBounds();
    auto view = platform::makeView<platform::View>(screen);
    // The six rows and their closing line; the veil shows below them.
    auto table = platform::makeView<platform::TableView>(Rect{0, 0, screen.size.width, 6 * kRowHeight + 0.5});
    // The table is exactly 6 * 55 + 0.5 = 330.5 points high, so with scrolling off a seventh name
    // would be cut off and out of reach.
    table->setScrollEnabled(false);
    view->addSubview(table);
    objects.outlets = {{"view", view}, {"tableView", table}};
    objects.topLevel = {view};
    return objects;
  });
}

void SortViewController::resetModel() { model_ = CarSortModel{}; }

void SortViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto table = outlet<platform::TableView>("tableView");
  tableView_ = table;
  view()->setBackgroundColor(Color::black().withAlpha(0.7));
  const Rect screen = platform::screenBounds();
  // On a screen 667 points high the page starts at 46 and is 557 high.
  view()->setFrame(Rect{0, kTopOffset, screen.size.width, screen.size.height - kHeightInset});
  if (!table) return;
  table->setSeparatorColor(Color::rgb(222, 222, 222));
  // No separator lines under the last row.
  table->setTableFooterView(platform::makeView<platform::View>(Rect{0, 0, table->bounds().size.width, 0}));
  table->registerClass(kCellId);
  table->setSeparatorInset({0, 12, 0, 12});
  table->setLayoutMargins({0, 12, 0, 12});
  // The pointers made from self share ownership with the page but point at its data source and
  // delegate bases.
  auto self = std::static_pointer_cast<SortViewController>(shared_from_this());
  table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
}

std::shared_ptr<platform::TableViewCell> SortViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                   platform::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellId, path);
  const auto row = static_cast<std::size_t>(path.row);
  auto label = cell->textLabel();
  // A row past the names gets empty text, which also clears what a reused cell showed before.
  label->setText(row < dataArr_.size() ? dataArr_[row] : "");
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::system(16));
  label->setTextColor(kRowText);
  cell->setBackgroundColor(Color::white());
  return cell;
}

std::shared_ptr<platform::View> SortViewController::viewForFooterInSection(platform::TableView& table, int) {
  auto line = platform::makeView<platform::View>(Rect{0, 0, table.bounds().width(), 0.5});
  line->setBackgroundColor(Color::rgb(217, 217, 217));
  return line;
}

void SortViewController::didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  // The table may have no cell for the row, in which case there is nothing to recolour.
  if (auto cell = table.cellForRowAtIndexPath(path)) {
    cell->textLabel()->setTextColor(palette::orange());
    cell->setBackgroundColor(palette::selectedRowGrey());
  }
}

void SortViewController::didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  if (auto cell = table.cellForRowAtIndexPath(path)) {
    cell->textLabel()->setTextColor(kRowText);
    cell->setBackgroundColor(Color::white());
  }
}

void SortViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  const auto row = static_cast<std::size_t>(path.row);
  // Without a callback the tap is dropped before model_ changes, so model_ holds only choices that
  // were also reported.
  if (!selectionOfSort_ || row >= dataArr_.size()) return;
  // A copy, so the name stays valid whatever the callback does to this page.
  const std::string name = dataArr_[row];
  storeSortSelection(name);
  selectionOfSort_(name);
}

void SortViewController::storeSortSelection(const std::string& name) {
  model_.sortName = name;
  model_.sortID = ChooseCarHelper::sharedInstance().transferSortType(name);
}

}  // namespace app
