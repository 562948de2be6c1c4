/*
 * Sets up a page around a ready-made full-screen table, and wraps plain text in a paragraph style
 * that fixes its line spacing.
 */
#include "account/CustomerManagerPageLook.h"

#include "core/FullScreenTable.h"
#include "platform/ui/Window.h"

namespace app {

std::shared_ptr<platform::TableView> installGreyTablePage(platform::ViewController& page) {
  auto built = FullScreenTable::make({.tableColor = palette::pageGrey()});
  // The page holds the view; only the table goes back to the caller.
  page.setView(built.view);
  return built.table;
}

platform::AttributedString spacedText(const std::string& text, double spacing) {
  platform::AttributedString out(text);
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = spacing;
  out.addAttributes({.paragraph = paragraph}, {0, out.length()});
  return out;
}

}  // namespace app
