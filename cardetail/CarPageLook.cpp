/*
 * Small builders for labels, attributed texts and selected backgrounds, so that rows share one
 * look. They keep no state, and the two text builders start from a plain text and lay one
 * attribute over a range of it.
 */
#include "cardetail/CarPageLook.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Window.h"

namespace app::carpage {

std::shared_ptr<platform::Label> makeLabel(double fontSize, platform::Color color, int lines) {
  auto label = platform::makeView<platform::Label>();
  label->setFont(platform::Font::system(fontSize));
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  return label;
}

platform::AttributedString colouredFrom(const std::string& text, std::size_t from, platform::Color color) {
  platform::AttributedString result(text);
  const std::size_t length = platform::utf16Length(text);
  // Counted in UTF-16 units, not bytes: "ab12" from 2 colours {2, 2}. The test also keeps the
  // unsigned length - from from wrapping round.
  if (from < length) result.addAttributes({.color = color}, {from, length - from});
  return result;
}

platform::AttributedString withLineSpacing(const std::string& text, double spacing) {
  platform::AttributedString result(text);
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = spacing;
  result.addAttributes({.paragraph = paragraph}, {0, result.length()});
  return result;
}

std::shared_ptr<platform::View> greySelectedBackground(platform::Rect frame) {
  auto view = platform::makeView<platform::View>(frame);
  view->setBackgroundColor(selectedRowGrey());
  return view;
}

double screenWidth() { return platform::screenBounds().size.width; }

}  // namespace app::carpage
