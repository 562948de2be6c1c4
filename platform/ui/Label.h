// Labels and attributed text. Attribute ranges count UTF-16 units, as the platform's do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace platform {

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct TextAttributes {
  std::optional<Color> color;
  std::optional<Font> font;
  std::optional<ParagraphStyle> paragraph;
};

class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});
  const std::string& string() const { return text_; }
  std::size_t length() const { return length_; }  // UTF-16 units
  // Applies `attributes` (the ones they set) over `range`. A range reaching past the end changes
  // nothing and returns false.
  bool addAttributes(const TextAttributes& attributes, TextRange range);
  void append(const AttributedString& other);
  // The attributes in effect at UTF-16 index `index`.
  TextAttributes attributesAt(std::size_t index) const;
  // Pieces of equal attributes, in order, with the text each covers.
  struct Run {
    TextRange range;
    std::string text;
    TextAttributes attributes;
  };
  std::vector<Run> runs() const;
  // Runs for measurement: missing fonts and paragraph styles fall back to the defaults given.
  std::vector<text::StyledRun> styledRuns(const Font& font, const ParagraphStyle& paragraph) const;

 private:
  std::string text_;
  std::size_t length_ = 0;
  std::vector<std::pair<TextRange, TextAttributes>> layers_;  // applied in order
};

class Label : public View {
 public:
  Label();
  explicit Label(Rect frame);
  std::string className() const override { return "Label"; }

  // Setting text drops attributed text and the reverse; text() is always the plain text shown.
  const std::string& text() const { return text_; }
  void setText(std::string t);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> a);
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return numberOfLines_; }  // 0: as many as needed
  void setNumberOfLines(int n) { numberOfLines_ = n < 0 ? 0 : n; }
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool a) { adjustsFontSize_ = a; }
  double minimumScaleFactor() const { return minimumScale_; }
  void setMinimumScaleFactor(double s) { minimumScale_ = s; }
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double w) { preferredMaxLayoutWidth_ = w; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = c; }

  // The text laid out in `width` (<= 0: one line per paragraph) under this label's line limit.
  text::Layout layoutInWidth(double width) const;
  // Measured size within `size` (width 0: unlimited), rounded up to whole points.
  Size sizeThatFits(Size size) const override;
  // Width of preferredMaxLayoutWidth when set (for several lines), else one line per paragraph.
  Size intrinsicContentSize() const override;
  // The font scale shrink-to-fit applies in the current width (1 when it is off or not needed).
  double effectiveFontScale() const;

 private:
  std::vector<text::StyledRun> runs() const;

  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  bool adjustsFontSize_ = false;
  double minimumScale_ = 0;
  double preferredMaxLayoutWidth_ = 0;
  bool highlighted_ = false;
  std::optional<Color> highlightedTextColor_;
};

}  // namespace platform
