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
  for (std::size_t i = 0; i < s.size();) {
    const auto cp = utf::decodeAt(s, i);
    w += advance(cp.value, font);
    i += cp.byteLength;
  }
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

// The glyphs of one paragraph, decoded from the runs as the wrapping reaches them and let go once
// their line is out. A page of text is laid out in memory the size of a line (or of its longest
// word), not of the page: the work stays linear in the text however long its paragraphs are.
class ParagraphGlyphs {
 public:
  ParagraphGlyphs(const std::vector<StyledRun>& runs, std::size_t run, std::size_t byte)
      : runs_(runs), run_(run), byte_(byte) {}

  // Whether glyph `k` of the paragraph exists, decoding the text up to it.
  bool has(std::size_t k) {
    while (k >= base_ + glyphs_.size()) {
      if (!decodeOne()) return false;
    }
    return true;
  }
  // Glyph `k`, which has() has reached and drop() has not let go.
  const Glyph& operator[](std::size_t k) const { return glyphs_[k - base_]; }
  // No glyph before `k` is asked for again.
  void drop(std::size_t k) {
    dropped_ = std::max(dropped_, k);
    const std::size_t n = std::min(dropped_ - base_, glyphs_.size());
    if (n >= 1024 && 2 * n >= glyphs_.size()) {
      glyphs_.erase(glyphs_.begin(), glyphs_.begin() + static_cast<std::ptrdiff_t>(n));
      base_ += n;
    }
  }
  // Whether a line break ended the paragraph, once has() came to its end; the next paragraph
  // starts at nextRun() / nextByte(), the run holding that line break.
  bool endedByBreak() const { return ended_; }
  std::size_t nextRun() const { return run_; }
  std::size_t nextByte() const { return byte_; }

 private:
  bool decodeOne() {
    while (!ended_ && run_ < runs_.size()) {
      const StyledRun& run = runs_[run_];
      if (byte_ >= run.text.size()) {
        ++run_, byte_ = 0;
        continue;
      }
      const auto cp = utf::decodeAt(run.text, byte_);
      byte_ += cp.byteLength;
      if (cp.value == U'\n') {
        ended_ = true;
        break;
      }
      if (cp.value == U'\r') continue;
      glyphs_.push_back({cp.value, &run, advance(cp.value, run.font)});
      return true;
    }
    return false;
  }

  const std::vector<StyledRun>& runs_;
  std::size_t run_, byte_;
  bool ended_ = false;
  std::vector<Glyph> glyphs_;
  std::size_t base_ = 0;  // the paragraph's index of glyphs_[0]
  std::size_t dropped_ = 0;
};

// A unit that is never broken by word wrapping: a word or one wide glyph (with the punctuation that
// may not be parted from it), or a run of spaces.
struct Segment {
  std::size_t begin, end;
  double width;
  bool spaces;
};

// The segment starting at glyph `i`, which exists.
Segment segmentAt(ParagraphGlyphs& g, std::size_t i, bool charWrap) {
  const bool sp = isSpace(g[i].cp);
  std::size_t j = i;
  for (;;) {
    const std::size_t from = j++;
    if (!charWrap && !isWideGlyph(g[from].cp)) {
      while (g.has(j) && isSpace(g[j].cp) == sp && (sp || !isWideGlyph(g[j].cp))) ++j;
    }
    if (sp) break;
    while (g.has(j) && isClosingPunctuation(g[j].cp)) ++j;
    // An opening bracket or quote does not end a line either: it goes with what follows it.
    if (g.has(j) && isOpeningPunctuation(g[j - 1].cp) && !isSpace(g[j].cp)) continue;
    break;
  }
  double w = 0;
  for (std::size_t k = i; k < j; ++k) w += g[k].advance;
  return {i, j, w, sp};
}

// Hands each line's glyph range to `emit(begin, end, last)` as soon as it is known; `emit` returns
// false to stop (no more lines wanted).
template <typename Emit>
struct LineBuilder {
  ParagraphGlyphs& glyphs;
  Emit& emit;
  std::size_t begin = 0, end = 0;
  double contentWidth = 0;  // without trailing spaces
  double pendingSpaces = 0;
  bool hasContent = false;
  bool stopped = false;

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
  void flush(bool last) {
    if (!emit(begin, end, last)) stopped = true;
    glyphs.drop(end);
    begin = end;
    contentWidth = pendingSpaces = 0;
    hasContent = false;
  }
};

// Wraps the paragraph in `g`; false when `emit` stopped it.
template <typename Emit>
bool wrapParagraph(ParagraphGlyphs& g, double maxWidth, bool charWrap, Emit& emit) {
  LineBuilder<Emit> line{g, emit};
  if (!g.has(0)) return emit(0, 0, true);
  const bool wrap = maxWidth > 0;
  constexpr double kEpsilon = 1e-9;
  for (std::size_t i = 0; g.has(i) && !line.stopped;) {
    const Segment s = segmentAt(g, i, charWrap);
    i = s.end;
    if (s.spaces) {
      line.addSpaces(s.begin, s.end, s.width);
      continue;
    }
    if (!wrap || line.contentWidth + line.pendingSpaces + s.width <= maxWidth + kEpsilon) {
      line.add(s.begin, s.end, s.width);
      continue;
    }
    if (line.hasContent) {
      line.flush(false);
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
    for (std::size_t k = s.begin; k < s.end && !line.stopped; ++k) {
      if (line.hasContent && !isClosingPunctuation(g[k].cp) && line.contentWidth + g[k].advance > maxWidth + kEpsilon) {
        line.flush(false);
        line.begin = line.end = k;
      }
      line.add(k, k + 1, g[k].advance);
    }
  }
  if (line.stopped) return false;
  line.flush(true);
  return !line.stopped;
}

// Whether `runs` hold anything to lay out: a glyph or a line break.
bool hasText(const std::vector<StyledRun>& runs) {
  for (const auto& run : runs) {
    if (run.text.find_first_not_of('\r') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

Layout layout(const std::vector<StyledRun>& runs, double maxWidth, int maxLines) {
  Layout result;
  if (!hasText(runs)) return result;

  double height = 0;
  double gap = 0;  // paragraph spacing, counted only when another line follows
  std::size_t run = 0, byte = 0;
  for (bool first = true;; first = false) {
    // The paragraph style is the one of the run its first code point belongs to; an empty last
    // paragraph takes the run of the line break before it.
    const std::size_t breakRun = run;
    while (run < runs.size() && byte >= runs[run].text.size()) ++run, byte = 0;
    const StyledRun* styleRun = &runs[run < runs.size() ? run : breakRun];
    const ParagraphStyle& style = styleRun->paragraph;
    ParagraphGlyphs g(runs, run, byte);
    if (!first) gap += style.paragraphSpacingBefore;
    auto emit = [&](std::size_t b, std::size_t e, bool last) {
      if (maxLines > 0 && static_cast<int>(result.lines.size()) == maxLines) {
        result.truncated = true;
        return false;
      }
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
      line.paragraphEnd = last;
      height += gap + line.height;
      gap = 0;
      result.size.width = std::max(result.size.width, line.width);
      result.lines.push_back(std::move(line));
      return true;
    };
    if (!wrapParagraph(g, maxWidth, style.lineBreakMode == LineBreakMode::CharWrap, emit)) break;
    gap += style.paragraphSpacing;
    if (!g.endedByBreak()) break;
    run = g.nextRun(), byte = g.nextByte();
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
