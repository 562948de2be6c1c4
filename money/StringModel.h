// One paragraph of the charge rules: its text, the styled text drawn, and its kind, which gives
// the paragraph's insets in the string cell:
//   0 plain notes, 1 the intro tip, 2 block titles, 3 the one-sentence commission,
//   4 delivery-fee sentences, 5 (unused), 6 the transfer instruction.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/ui/Label.h"

namespace app {

class StringModel : public KDMNetworkModelBase {
 public:
  const std::optional<std::string>& content() const { return content_; }
  // A text rebuilds the styled text in the default style (dark grey, system 15, line spacing 3,
  // 10 before the paragraph); none changes nothing.
  void setContent(std::optional<std::string> content);
  const std::optional<platform::AttributedString>& contentAttributedString() const { return contentAttributedString_; }
  std::optional<platform::AttributedString>& mutableContentAttributedString() { return contentAttributedString_; }
  int stringType() const { return stringType_; }
  void setStringType(int type) { stringType_ = type; }

  // Colour and font over `location`/`length` in UTF-16 units, each only when given and only when
  // the range lies inside the text.
  void setColor(std::optional<platform::Color> color, std::optional<platform::Font> font, std::size_t location,
                std::size_t length);
  void setColorOverWhole(std::optional<platform::Color> color, std::optional<platform::Font> font);
  // Replaces the paragraph style over the whole text.
  void setParagraph(double spacingBefore, double paragraphSpacing, double lineSpacing);

 private:
  std::optional<std::string> content_;
  std::optional<platform::AttributedString> contentAttributedString_;
  int stringType_ = 0;
};

}  // namespace app
