#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Label.h"

namespace app::test {
using namespace ::platform;
namespace {

struct WidthCase {
  const char* text;
  Font font;
  double width;
};

TEST(TextMetricsTest, AdvancesWideGlyphsByTheFontSizeAndOthersByAFraction) {
  const WidthCase cases[] = {
      {"", Font::system(10), 0},
      {"abc", Font::system(10), 3 * 5.5},
      {"abc", Font::boldSystem(10), 3 * 6.0},
      {"车辆", Font::system(16), 32},
      {"ＡＢ", Font::system(10), 20},                // full-width forms count as wide
      {"B0车", Font::system(20), 2 * 11.0 + 20},
      {"\xE2\xBA\x80", Font::system(10), 10},        // U+2E80, the first wide code point
      {"\xE2\xBA\x7F", Font::system(10), 10 + 10 + 5.5},  // damaged bytes: U+FFFD (wide) each
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(text::width(c.text, c.font), c.width) << c.text;
  }
}

struct WrapCase {
  const char* text;
  double maxWidth;
  std::vector<std::string> lines;
};

TEST(TextMetricsTest, WrapsLatinAtSpacesAndCjkAnywhere) {
  // Font size 10: a Latin glyph is 5.5 wide, a CJK glyph 10.
  const WrapCase cases[] = {
      {"hello world", 0, {"hello world"}},
      {"hello world", 40, {"hello", "world"}},
      {"hello world", 61, {"hello world"}},
      {"a b c", 17, {"a b", "c"}},  // the space before "c" would pass the width
      {"abcdefgh", 22, {"abcd", "efgh"}},  // a word wider than the line breaks between glyphs
      {"二手车拍卖", 30, {"二手车", "拍卖"}},
      {"车ab", 20, {"车", "ab"}},
      {"line\nnext", 0, {"line", "next"}},
      {"end\n", 0, {"end", ""}},
  };
  for (const auto& c : cases) {
    auto layout = text::layout(c.text, Font::system(10), c.maxWidth);
    std::vector<std::string> lines;
    for (auto& l : layout.lines) lines.push_back(l.text);
    EXPECT_EQ(lines, c.lines) << c.text << " in " << c.maxWidth;
  }
}

// Closing punctuation never starts a line: it goes with the glyph before it, which carries it to
// the next line when the two do not fit (a line as narrow as one glyph keeps it hanging at its end).
TEST(TextMetricsTest, ClosingPunctuationStaysWithTheGlyphBeforeIt) {
  struct Case {
    const char* text;
    double maxWidth;
    LineBreakMode mode;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"请返回本页查看。", 70, LineBreakMode::WordWrap, {"请返回本页查", "看。"}},
      {"请返回本页查看。", 70, LineBreakMode::CharWrap, {"请返回本页查", "看。"}},
      {"二手车、拍卖", 30, LineBreakMode::WordWrap, {"二手", "车、拍", "卖"}},
      {"他说「好」。再见", 40, LineBreakMode::WordWrap, {"他说", "「好」。", "再见"}},
      {"车辆（12）", 40, LineBreakMode::WordWrap, {"车辆", "（12）"}},
      {"好。", 10, LineBreakMode::WordWrap, {"好。"}},
      {"请返回本页查看。", 80, LineBreakMode::WordWrap, {"请返回本页查看。"}},
  };
  for (const auto& c : cases) {
    ParagraphStyle para;
    para.lineBreakMode = c.mode;
    auto layout = text::layout(c.text, Font::system(10), c.maxWidth, 0, para);
    std::vector<std::string> lines;
    for (auto& l : layout.lines) lines.push_back(l.text);
    EXPECT_EQ(lines, c.lines) << c.text << " in " << c.maxWidth;
  }
}

TEST(TextMetricsTest, HeightIsLinesTimesLineHeightPlusSpacing) {
  ParagraphStyle style;
  style.lineSpacing = 4;
  style.paragraphSpacing = 10;
  style.paragraphSpacingBefore = 3;
  // Two lines in the first paragraph, one in the second.
  auto layout = text::layout("二手车拍卖\n车", Font::system(10), 30, 0, style);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_DOUBLE_EQ(layout.size.height, 3 * (12 + 4) + 10 + 3);
  EXPECT_DOUBLE_EQ(layout.size.width, 30);
  EXPECT_DOUBLE_EQ(text::layout("", Font::system(10), 30).size.height, 0);
}

TEST(TextMetricsTest, LineLimitDropsLinesAndTheirSpacing) {
  ParagraphStyle style;
  style.paragraphSpacing = 10;
  auto layout = text::layout("一\n二\n三", Font::system(10), 0, 2, style);
  EXPECT_EQ(layout.lines.size(), 2u);
  EXPECT_TRUE(layout.truncated);
  EXPECT_DOUBLE_EQ(layout.size.height, 2 * 12 + 10);
}

TEST(TextMetricsTest, TheTallestFontOnALineSetsItsHeight) {
  AttributedString s("ab车");
  ASSERT_TRUE(s.addAttributes({.font = Font::system(20)}, {2, 1}));
  auto layout = text::layout(s.styledRuns(Font::system(10), {}), 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(layout.size.width, 2 * 5.5 + 20);
  EXPECT_DOUBLE_EQ(layout.size.height, 24);
}

// Where a text is cut into runs of one style must not show: a paragraph, a word or a line that
// spans two runs lays out as it does in one, for texts short and long (a word longer than many
// lines, paragraphs of thousands of glyphs) and with a line limit.
TEST(TextMetricsTest, TextCutIntoRunsLaysOutAsOneRun) {
  std::string longWords;
  for (int i = 0; i < 400; ++i) longWords += "dealer 车辆检测，bidding ";
  const std::string longText = longWords + std::string(3000, 'x') + "\n\r\n" + longWords + "「好」。";
  struct Case {
    std::string text;
    double maxWidth;
    int maxLines;
  };
  const Case cases[] = {
      {"hello world\nline", 40, 0},
      {"二手车、拍卖\r\n\n车辆（12）end\n", 30, 0},
      {"  a  b  \n\n", 17, 0},
      {"\r\nabcdefgh", 22, 0},
      {longText, 120, 0},
      {longText, 0, 0},
      {longText, 120, 7},
  };
  ParagraphStyle style;
  style.lineSpacing = 2;
  style.paragraphSpacing = 5;
  style.paragraphSpacingBefore = 3;
  const Font font = Font::system(10);
  auto describe = [](const text::Layout& l) {
    std::string out = std::to_string(l.size.width) + "x" + std::to_string(l.size.height) + (l.truncated ? " cut" : "");
    for (const auto& line : l.lines) {
      out += "\n" + line.text + " " + std::to_string(line.width) + " " + std::to_string(line.height) +
             (line.paragraphEnd ? " end" : "");
    }
    return out;
  };
  for (const auto& c : cases) {
    const std::string whole = describe(text::layout({{c.text, font, style}}, c.maxWidth, c.maxLines));
    // Every cut between code points of a short text; a few of a long one, some in pairs.
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at <= c.text.size(); ++at) {
      const bool boundary = at == c.text.size() || (static_cast<unsigned char>(c.text[at]) & 0xC0) != 0x80;
      if (boundary && (c.text.size() < 100 || at % 997 == 0)) cuts.push_back(at);
    }
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const std::size_t a = cuts[i], b = cuts[(i * 7) % cuts.size()];
      const std::size_t lo = std::min(a, b), hi = std::max(a, b);
      const std::vector<text::StyledRun> runs{{c.text.substr(0, lo), font, style},
                                              {c.text.substr(lo, hi - lo), font, style},
                                              {c.text.substr(hi), font, style}};
      EXPECT_EQ(describe(text::layout(runs, c.maxWidth, c.maxLines)), whole)
          << c.text.substr(0, 40) << " cut at " << lo << " and " << hi;
    }
  }
}

TEST(LabelTest, FitsWrapsAndShrinks) {
  Label label;
  label.setFont(Font::system(10));
  label.setText("hello world");
  EXPECT_EQ(label.sizeThatFits({40, 0}), (Size{61, 12}));  // one line: no wrapping
  label.setNumberOfLines(0);
  EXPECT_EQ(label.sizeThatFits({40, 0}), (Size{28, 24}));  // 27.5 rounded up
  label.setPreferredMaxLayoutWidth(40);
  EXPECT_EQ(label.intrinsicContentSize(), (Size{28, 24}));

  label.setNumberOfLines(1);
  label.setFrame(Rect::make(0, 0, 30.5, 12));
  label.setAdjustsFontSizeToFitWidth(true);
  label.setMinimumScaleFactor(0.7);
  EXPECT_DOUBLE_EQ(label.effectiveFontScale(), 0.7);  // 30.5 / 60.5 would be below the minimum
  label.setFrame(Rect::make(0, 0, 55, 12));
  EXPECT_DOUBLE_EQ(label.effectiveFontScale(), 55 / 60.5);
}

TEST(AttributedStringTest, RangesCountUtf16UnitsAndRefuseOverruns) {
  AttributedString s("a😀b车");  // the emoji takes two UTF-16 units
  EXPECT_EQ(s.length(), 5u);
  EXPECT_FALSE(s.addAttributes({.color = Color::rgb(247, 98, 73)}, {3, 3}));
  ASSERT_TRUE(s.addAttributes({.color = Color::rgb(247, 98, 73)}, {3, 2}));
  auto runs = s.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "a😀");
  EXPECT_FALSE(runs[0].attributes.color);
  EXPECT_EQ(runs[1].text, "b车");
  EXPECT_EQ(runs[1].attributes.color, Color::rgb(247, 98, 73));
}

}  // namespace
}  // namespace app::test
