/*
 * Keeps attributed text as one string plus a stack of attribute layers, and measures labels from
 * it. Layers are stored as given and resolved on reading: runs() cuts the text at the layer edges
 * and asks attributesAt for each piece. A label turns its plain or attributed text into styled
 * runs, and its sizes and font scale come from laying those runs out.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/Text.h"

namespace platform {

// ---- attributed text ---------------------------------------------------------------------------

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
  // Empty text gets no layer, so its attributes are dropped.
  if (length_ > 0) layers_.push_back({{0, length_}, std::move(attributes)});
}

bool AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  // Checking location first keeps the subtraction from wrapping, and avoids a sum that could
  // overflow. With length 5, a range at 3 of length 3 fails because 3 > 2.
  if (range.location > length_ || range.length > length_ - range.location) return false;
  if (range.length > 0) layers_.emplace_back(range, attributes);
  return true;
}

void AttributedString::append(const AttributedString& other) {
  // Taken before length_ grows: after 5 units, the other string's range at 0 must land at 5.
  const std::size_t offset = length_;
  text_ += other.text_;
  length_ += other.length_;
  for (auto [range, attrs] : other.layers_) {
    range.location += offset;
    layers_.emplace_back(range, std::move(attrs));
  }
}

// Later layers win, attribute by attribute; one that sets just a colour leaves an earlier font in
// place.
TextAttributes AttributedString::attributesAt(std::size_t index) const {
  TextAttributes out;
  for (const auto& [range, a] : layers_) {
    if (index < range.location || index >= range.end()) continue;
    if (a.color) out.color = a.color;
    if (a.font) out.font = a.font;
    if (a.paragraph) out.paragraph = a.paragraph;
  }
  return out;
}

std::vector<AttributedString::Run> AttributedString::runs() const {
  // The set sorts the edges and merges duplicates. Length 5 with layers 0-5 and 1-3 cuts at 0, 1,
  // 3, 5, giving three runs; empty text has the single cut 0 and gives none.
  std::set<std::size_t> cuts{0, length_};
  for (const auto& [range, a] : layers_) {
    cuts.insert(range.location);
    cuts.insert(range.end());
  }
  std::vector<Run> out;
  for (auto it = cuts.begin(); it != cuts.end(); ++it) {
    auto next = std::next(it);
    if (next == cuts.end()) break;
    const std::size_t from = *it, to = *next;
    const std::size_t b = byteOffsetOfUtf16(text_, from), e = byteOffsetOfUtf16(text_, to);
    if (e <= b) continue;  // both ends fell into one surrogate pair
    out.push_back({{from, to - from}, text_.substr(b, e - b), attributesAt(from)});
  }
  return out;
}

std::vector<text::StyledRun> AttributedString::styledRuns(const Font& font, const ParagraphStyle& paragraph) const {
  std::vector<text::StyledRun> out;
  for (auto& r : runs()) {
    out.push_back({r.text, r.attributes.font.value_or(font), r.attributes.paragraph.value_or(paragraph)});
  }
  return out;
}

// ---- label -------------------------------------------------------------------------------------

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string t) {
  text_ = std::move(t);
  attributed_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> a) {
  attributed_ = std::move(a);
  // Clearing the attributed text empties the plain text too.
  text_ = attributed_ ? attributed_->string() : std::string();
}

std::vector<text::StyledRun> Label::runs() const {
  ParagraphStyle base;
  base.alignment = alignment_;
  base.lineBreakMode = lineBreakMode_;
  // A run with its own paragraph style replaces this base whole, including the label's alignment
  // and line break mode.
  if (attributed_) return attributed_->styledRuns(font_, base);
  return {{text_, font_, base}};
}

text::Layout Label::layoutInWidth(double width) const {
  // A one-line label is measured unwrapped, whatever width is passed.
  return text::layout(runs(), numberOfLines_ == 1 ? 0 : width, numberOfLines_);
}

Size Label::sizeThatFits(Size size) const {
  const text::Layout l = layoutInWidth(size.width);
  // The small subtraction keeps rounding noise from adding a point: 20.0000000001 gives 20, not
  // 21.
  return {std::ceil(l.size.width - 1e-9), std::ceil(l.size.height - 1e-9)};
}

Size Label::intrinsicContentSize() const {
  const double width = numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0;
  return sizeThatFits({width, 0});
}

double Label::effectiveFontScale() const {
  if (!adjustsFontSize_) return 1;
  const double needed = text::layout(runs(), 0, 1).size.width;
  const double available = bounds().width();
  if (needed <= available || needed <= 0) return 1;
  // A line needing 200 in 150 scales to 0.75, or to 0.9 if that is the minimum.
  return std::max(minimumScale_, available / needed);
}

}  // namespace platform
