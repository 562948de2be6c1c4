// The set-up many pages share: a page view of the screen's size, mostly the light page grey, with
// one table filling it (below a bar of the page's own, if any) that resizes with it. What differs
// from page to page are the options.
#pragma once

#include <memory>
#include <optional>

#include "core/util/Palette.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace app {

class FullScreenTable {
 public:
  struct Options {
    // The page view's colour; none: the view's own.
    std::optional<platform::Color> pageColor = palette::pageGrey();
    // The table's colour; none: the table's own.
    std::optional<platform::Color> tableColor;
    // Whether the table draws lines between its rows.
    bool separators = true;
    // Lines of this colour from edge to edge, and none under the last row; none: the table's own.
    std::optional<platform::Color> flushSeparators;
    // The table starts this far down the page.
    double top = 0;
    platform::TableViewStyle style = platform::TableViewStyle::Plain;
  };

  // A page view of the screen's bounds holding the table.
  static FullScreenTable make(const Options& options);
  // The table alone, filling `frame` and resizing with its page.
  static std::shared_ptr<platform::TableView> makeTable(platform::Rect frame, const Options& options);

  std::shared_ptr<platform::View> view;
  std::shared_ptr<platform::TableView> table;
};

}  // namespace app
