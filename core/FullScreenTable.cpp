/*
 * Makes a page's root view the size of the screen with one table filling it below options.top.
 * make works out the frame, and makeTable applies the optional looks; a colour left unset is not
 * touched.
 */
#include "core/FullScreenTable.h"

#include "platform/ui/Window.h"

namespace app {

FullScreenTable FullScreenTable::make(const Options& options) {
  const platform::Rect screen = platform::screenBounds();
  auto view = platform::makeView<platform::View>(screen);
  if (options.pageColor) view->setBackgroundColor(*options.pageColor);
  // With top 64 on a screen 667 high the table is 603 high and ends at the bottom edge.
  auto table =
      makeTable(platform::Rect{0, options.top, screen.size.width, screen.size.height - options.top}, options);
  view->addSubview(table);
  return {view, table};
}

std::shared_ptr<platform::TableView> FullScreenTable::makeTable(platform::Rect frame, const Options& options) {
  auto table = platform::makeView<platform::TableView>(frame, options.style);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  if (options.tableColor) table->setBackgroundColor(*options.tableColor);
  if (!options.separators) table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  // Sets only colour and insets, so with separators off the style stays None. As in UIKit, the
  // zero-height footer stops lines being drawn for empty rows below the last one.
  if (options.flushSeparators) {
    table->setSeparatorColor(*options.flushSeparators);
    table->setSeparatorInset({0, 0, 0, 0});
    table->setLayoutMargins({0, 0, 0, 0});
    table->setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, frame.size.width, 0}));
  }
  return table;
}

}  // namespace app
