// The one text metric of the stand-in, shared by labels, fitting sizes and the renderer.
//
// There are no real fonts headless, so text is measured by a fixed rule that makes cell heights
// and wrapped lines stable in tests and identical in a rendered picture:
//   - a wide glyph (any code point >= U+2E80: CJK, full-width forms) advances by the font size;
//   - every other glyph advances by 0.55 x the font size (0.6 for bold);
//   - a line is 1.2 x the largest font size on it, plus its paragraph's line spacing;
//   - paragraphs ('\n') add their paragraph spacing after and before.
// Wrapping at a width breaks Latin text at spaces (a word longer than the width is broken between
// characters) and CJK text between any two glyphs. Trailing spaces of a line do not count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

struct Font {
  double size = 17;
  bool bold = false;
  std::string name;  // empty: the system font

  static Font system(double size) { return {size, false, {}}; }
  static Font boldSystem(double size) { return {size, true, {}}; }
  // A named face; a name containing "Bold" measures as bold.
  static Font named(std::string name, double size);
  friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
  double lineSpacing = 0;
  double paragraphSpacing = 0;        // after the paragraph
  double paragraphSpacingBefore = 0;  // before the paragraph
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

namespace text {

inline constexpr double kLineHeightFactor = 1.2;
inline constexpr double kAdvanceFactor = 0.55;
inline constexpr double kBoldAdvanceFactor = 0.6;

bool isWideGlyph(char32_t cp);
double advance(char32_t cp, const Font& font);
// Height of one line of `font` without paragraph spacing.
double lineHeight(const Font& font);
// Width of `text` on one line (line breaks count as nothing).
double width(std::string_view text, const Font& font);

// A piece of text with one font and the paragraph style of the paragraphs it starts.
struct StyledRun {
  std::string text;
  Font font;
  ParagraphStyle paragraph;
};

struct Line {
  std::string text;     // without trailing spaces
  double width = 0;     // without trailing spaces
  double height = 0;    // 1.2 x largest font + line spacing
  bool paragraphEnd = false;
};

struct Layout {
  std::vector<Line> lines;
  Size size;               // widest line, total height (unrounded)
  bool truncated = false;  // more lines than `maxLines` allowed
};

// Lays out `runs` at `maxWidth` (<= 0: no wrapping) keeping at most `maxLines` lines (0: all).
Layout layout(const std::vector<StyledRun>& runs, double maxWidth, int maxLines = 0);
Layout layout(std::string_view text, const Font& font, double maxWidth, int maxLines = 0,
              const ParagraphStyle& paragraph = {});

}  // namespace text
}  // namespace platform
