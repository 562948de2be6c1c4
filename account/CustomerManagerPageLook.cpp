#include "account/CustomerManagerPageLook.h"

#include "platform/ui/Window.h"

namespace app {

std::shared_ptr<platform::TableView> installGreyTablePage(platform::ViewController& page) {
  const platform::Rect screen = platform::screenBounds();
  const platform::Color grey = platform::Color::rgb(246, 246, 246);
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(grey);
  auto table = platform::makeView<platform::TableView>(platform::Rect::make(0, 0, screen.width(), screen.height()),
                                                       platform::TableViewStyle::Plain);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  table->setBackgroundColor(grey);
  root->addSubview(table);
  page.setView(root);
  return table;
}

platform::AttributedString spacedText(const std::string& text, double spacing) {
  platform::AttributedString out(text);
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = spacing;
  out.addAttributes({.paragraph = paragraph}, {0, out.length()});
  return out;
}

}  // namespace app
