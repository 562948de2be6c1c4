#include "platform/ui/TextMetrics.h"

#include <algorithm>

#include "platform/ui/Utf.h"

namespace platform {

Font Font::named(std::string name, double size) {
  const bool bold = name.find("Bold") != std::string::npos;
  return {size, bold, std::move(name)};
}

namespace text {

bool isWideGlyph(char32_t cp) { return cp >= 0x2E80; }

double advance(char32_t cp, const Font& font) {
  if (cp == U'\n' || cp == U'\r') return 0;
  if (isWideGlyph(cp)) return font.size;
  return font.size * (font.bold ? kBoldAdvanceFactor : kAdvanceFactor);
}

double lineHeight(const Font& font) { return font.size * kLineHeightFactor; }

double width(std::string_view s, const Font& font) {
  double w = 0;
  for (const auto& cp : utf::decode(s)) w += advance(cp.value, font);
  return w;
}

namespace {

struct Glyph {
  char32_t cp;
  const StyledRun* run;
  double advance;
};

bool isSpace(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == 0x3000; }

// Punctuation that closes something and may not start a line (Chinese typesetting keeps it with
// the glyph before it): full stops and commas, closing brackets and quotes, in their wide and
// narrow forms. Opening brackets and quotes, likewise, may not end one.
bool isClosingPunctuation(char32_t cp) {
  switch (cp) {
    case U'\u3001': case U'\u3002': case U'\uFF0C': case U'\uFF0E': case U'\uFF01': case U'\uFF1F':
    case U'\uFF1A': case U'\uFF1B': case U'\uFF09': case U'\uFF3D': case U'\uFF5D': case U'\u3009':
    case U'\u300B': case U'\u300D': case U'\u300F': case U'\u3011': case U'\u3015': case U'\u3017':
    case U'\u201D': case U'\u2019': case U'\u2026': case U',': case U'.': case U'!': case U'?': case U':':
    case U';': case U')': case U']': case U'}':
      return true;
    default:
      return false;
  }
}

bool isOpeningPunctuation(char32_t cp) {
  switch (cp) {
    case U'\uFF08': case U'\u300C': case U'\u300E': case U'\u3010': case U'\u300A': case U'\u3008':
    case U'\u3014': case U'\u3016': case U'\u201C': case U'\u2018': case U'\uFF3B': case U'\uFF5B':
    case U'(': case U'[': case U'{':
      return true;
    default:
      return false;
  }
}

// A unit that is never broken by word wrapping: a word or one wide glyph (with the punctuation that
// may not be parted from it), or a run of spaces.
struct Segment {
  std::size_t begin, end;
  double width;
  bool spaces;
};

std::vector<Segment> segment(const std::vector<Glyph>& g, bool charWrap) {
  std::vector<Segment> out;
  std::size_t i = 0;
  while (i < g.size()) {
    const bool sp = isSpace(g[i].cp);
    std::size_t j = i;
    for (;;) {
      const std::size_t from = j++;
      if (!charWrap && !isWideGlyph(g[from].cp)) {
        while (j < g.size() && isSpace(g[j].cp) == sp && (sp || !isWideGlyph(g[j].cp))) ++j;
      }
      if (sp) break;
      while (j < g.size() && isClosingPunctuation(g[j].cp)) ++j;
      // An opening bracket or quote does not end a line either: it goes with what follows it.
      if (j < g.size() && isOpeningPunctuation(g[j - 1].cp) && !isSpace(g[j].cp)) continue;
      break;
    }
    double w = 0;
    for (std::size_t k = i; k < j; ++k) w += g[k].advance;
    out.push_back({i, j, w, sp});
    i = j;
  }
  return out;
}

struct LineBuilder {
  const std::vector<Glyph>& glyphs;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // glyph ranges of the lines
  std::size_t begin = 0, end = 0;
  double contentWidth = 0;  // without trailing spaces
  double pendingSpaces = 0;
  bool hasContent = false;

  void add(std::size_t b, std::size_t e, double w) {
    if (!hasContent && end == begin) begin = b;
    end = e;
    contentWidth += pendingSpaces + w;
    pendingSpaces = 0;
    hasContent = true;
  }
  void addSpaces(std::size_t b, std::size_t e, double w) {
    if (!hasContent && end == begin) begin = b;
    end = e;
    pendingSpaces += w;
  }
  void flush() {
    ranges.emplace_back(begin, end);
    begin = end;
    contentWidth = pendingSpaces = 0;
    hasContent = false;
  }
};

void wrapParagraph(const std::vector<Glyph>& g, double maxWidth, bool charWrap,
                   std::vector<std::pair<std::size_t, std::size_t>>& out) {
  LineBuilder line{g, {}};
  if (g.empty()) {
    out.emplace_back(0, 0);
    return;
  }
  const bool wrap = maxWidth > 0;
  constexpr double kEpsilon = 1e-9;
  for (const auto& s : segment(g, charWrap)) {
    if (s.spaces) {
      line.addSpaces(s.begin, s.end, s.width);
      continue;
    }
    if (!wrap || line.contentWidth + line.pendingSpaces + s.width <= maxWidth + kEpsilon) {
      line.add(s.begin, s.end, s.width);
      continue;
    }
    if (line.hasContent) {
      line.flush();
      line.begin = line.end = s.begin;
    } else if (line.end != line.begin) {
      // Leading spaces only: they stay, the word starts after them on the same line if it fits.
      if (line.pendingSpaces + s.width > maxWidth + kEpsilon) {
        line.pendingSpaces = 0;
        line.begin = line.end = s.begin;
      }
    }
    if (line.contentWidth + line.pendingSpaces + s.width <= maxWidth + kEpsilon) {
      line.add(s.begin, s.end, s.width);
      continue;
    }
    // A word wider than the line: break it between glyphs, at least one glyph per line.
    for (std::size_t k = s.begin; k < s.end; ++k) {
      if (line.hasContent && !isClosingPunctuation(g[k].cp) && line.contentWidth + g[k].advance > maxWidth + kEpsilon) {
        line.flush();
        line.begin = line.end = k;
      }
      line.add(k, k + 1, g[k].advance);
    }
  }
  line.flush();
  out.insert(out.end(), line.ranges.begin(), line.ranges.end());
}

}  // namespace

Layout layout(const std::vector<StyledRun>& runs, double maxWidth, int maxLines) {
  // Paragraphs of glyphs; the paragraph style is the one of the run its first glyph belongs to.
  std::vector<std::vector<Glyph>> paragraphs(1);
  std::vector<const StyledRun*> paragraphRun(1, runs.empty() ? nullptr : &runs.front());
  bool atParagraphStart = true;
  for (const auto& run : runs) {
    for (const auto& cp : utf::decode(run.text)) {
      if (atParagraphStart) {
        paragraphRun.back() = &run;
        atParagraphStart = false;
      }
      if (cp.value == U'\n') {
        paragraphs.emplace_back();
        paragraphRun.push_back(&run);
        atParagraphStart = true;
        continue;
      }
      if (cp.value == U'\r') continue;
      paragraphs.back().push_back({cp.value, &run, advance(cp.value, run.font)});
    }
  }
  Layout result;
  if (runs.empty() || (paragraphs.size() == 1 && paragraphs[0].empty())) return result;

  double height = 0;
  double gap = 0;  // paragraph spacing, counted only when another line follows
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    const auto& g = paragraphs[p];
    const StyledRun* styleRun = paragraphRun[p];
    const ParagraphStyle& style = styleRun->paragraph;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    wrapParagraph(g, maxWidth, style.lineBreakMode == LineBreakMode::CharWrap, ranges);
    if (p > 0) gap += style.paragraphSpacingBefore;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      auto [b, e] = ranges[r];
      Line line;
      double largest = 0;
      std::size_t contentEnd = b;
      for (std::size_t k = b; k < e; ++k) {
        largest = std::max(largest, g[k].run->font.size);
        if (!isSpace(g[k].cp)) contentEnd = k + 1;
      }
      if (b == e) largest = styleRun->font.size;  // an empty paragraph is one line of its font
      for (std::size_t k = b; k < contentEnd; ++k) {
        utf::append(line.text, g[k].cp);
        line.width += g[k].advance;
      }
      line.height = largest * kLineHeightFactor + style.lineSpacing;
      line.paragraphEnd = r + 1 == ranges.size();
      if (maxLines > 0 && static_cast<int>(result.lines.size()) == maxLines) {
        result.truncated = true;
        break;
      }
      height += gap + line.height;
      gap = 0;
      result.size.width = std::max(result.size.width, line.width);
      result.lines.push_back(std::move(line));
    }
    if (result.truncated) break;
    gap += style.paragraphSpacing;
  }
  result.size.height = height;
  return result;
}

Layout layout(std::string_view s, const Font& font, double maxWidth, int maxLines,
              const ParagraphStyle& paragraph) {
  return layout(std::vector<StyledRun>{{std::string(s), font, paragraph}}, maxWidth, maxLines);
}

}  // namespace text
}  // namespace platform
