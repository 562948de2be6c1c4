/*
 * Keeps a paragraph's plain text and its styled copy in step. Setting a text builds the styled
 * copy afresh in the default style, and the other methods only layer attributes onto that copy.
 * The text therefore has to come first: a colour, font or paragraph style applied before it does
 * nothing, and one applied earlier is lost when a new text is set.
 */
#include "money/StringModel.h"

namespace app {

void StringModel::setContent(std::optional<std::string> content) {
  if (!content) return;
  content_ = std::move(content);
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 3;
  paragraph.paragraphSpacingBefore = 10;
  platform::TextAttributes attributes;
  attributes.color = platform::Color::rgb(51, 51, 51);
  attributes.font = platform::Font::system(15);
  attributes.paragraph = paragraph;
  contentAttributedString_ = platform::AttributedString(*content_, attributes);
}

void StringModel::setColor(std::optional<platform::Color> color, std::optional<platform::Font> font,
                           std::size_t location, std::size_t length) {
  if (!contentAttributedString_) return;
  platform::TextAttributes attributes;
  attributes.color = color;
  attributes.font = font;
  contentAttributedString_->addAttributes(attributes, {location, length});
}

void StringModel::setColorOverWhole(std::optional<platform::Color> color, std::optional<platform::Font> font) {
  // The length comes from the styled text, as content_ counts UTF-8 bytes: "充值" is 6 bytes but 2
  // UTF-16 units.
  if (contentAttributedString_) setColor(color, font, 0, contentAttributedString_->length());
}

void StringModel::setParagraph(double spacingBefore, double paragraphSpacing, double lineSpacing) {
  if (!contentAttributedString_) return;
  platform::ParagraphStyle paragraph;
  paragraph.paragraphSpacingBefore = spacingBefore;
  paragraph.paragraphSpacing = paragraphSpacing;
  paragraph.lineSpacing = lineSpacing;
  platform::TextAttributes attributes;
  attributes.paragraph = paragraph;
  contentAttributedString_->addAttributes(attributes, {0, contentAttributedString_->length()});
}

}  // namespace app
