#include "platform/render/TextPainter.h"

#include <algorithm>

namespace platform::render {

namespace {

constexpr const char* kFontFamily = "WenQuanYi Micro Hei";
constexpr char32_t kEllipsis = 0x2026;
// Where the baseline sits in a line of the metric (1.2 x the font size): a tenth of the size of
// room above the ascent, which is about 0.85 of the size for the face we draw with.
constexpr double kBaselineFactor = 0.95;

// Code points of `s`, decoded the way the metric decodes them (a bad byte is one U+FFFD).
std::vector<char32_t> decode(const std::string& s) {
  std::vector<char32_t> out;
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.push_back(0xFFFD);
      ++p;
      continue;
    }
    out.push_back(c);
    p = g_utf8_next_char(p);
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  char buf[8];
  const int n = g_unichar_to_utf8(cp, buf);
  out.append(buf, static_cast<std::size_t>(n));
}

TextAlignment effective(TextAlignment a) {
  return a == TextAlignment::Natural || a == TextAlignment::Justified ? TextAlignment::Left : a;
}

}  // namespace

TextPainter::TextPainter(cairo_t* cr)
    : cr_(cr), layout_(pango_cairo_create_layout(cr)), font_(pango_font_description_from_string(kFontFamily)) {
  pango_layout_set_single_paragraph_mode(layout_, TRUE);
}

TextPainter::~TextPainter() {
  pango_font_description_free(font_);
  g_object_unref(layout_);
}

void TextPainter::draw(const std::vector<TextRun>& runs, Rect box, int maxLines, LineBreakMode mode,
                       Vertical vertical) {
  std::vector<text::StyledRun> styled;
  styled.reserve(runs.size());
  for (const auto& r : runs) styled.push_back({r.text, r.font, r.paragraph});
  draw(text::layout(styled, maxLines == 1 ? 0 : box.width(), maxLines), runs, box, mode, vertical);
}

void TextPainter::draw(const text::Layout& lines, const std::vector<TextRun>& runs, Rect box, LineBreakMode mode,
                       Vertical vertical) {
  if (lines.lines.empty() || runs.empty()) return;
  // Every glyph of the text with the run it belongs to; the lines are made of these in order,
  // less line breaks and the spaces dropped at line ends.
  std::vector<Glyph> all;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (char32_t cp : decode(runs[r].text)) {
      if (cp == U'\n' || cp == U'\r') continue;
      all.push_back({cp, r, text::advance(cp, runs[r].font)});
    }
  }
  const bool truncates = mode != LineBreakMode::Clip && mode != LineBreakMode::WordWrap &&
                         mode != LineBreakMode::CharWrap;
  double y = vertical == Vertical::Top ? box.y() : box.y() + (box.height() - lines.size.height) / 2;
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    const text::Line& line = lines.lines[i];
    std::vector<Glyph> glyphs;
    for (char32_t cp : decode(line.text)) {
      std::size_t k = cursor;
      while (k < all.size() && all[k].cp != cp) ++k;
      if (k < all.size()) {
        glyphs.push_back(all[k]);
        cursor = k + 1;
      } else {  // text the runs do not hold: draw it in the last run's look
        const std::size_t r = glyphs.empty() ? runs.size() - 1 : glyphs.back().run;
        glyphs.push_back({cp, r, text::advance(cp, runs[r].font)});
      }
    }
    const std::size_t styleRun = glyphs.empty() ? std::min(cursor < all.size() ? all[cursor].run : 0, runs.size() - 1)
                                                : glyphs.front().run;
    const ParagraphStyle& para = runs[styleRun].paragraph;
    double width = line.width;
    const bool lastShown = i + 1 == lines.lines.size();
    if (!glyphs.empty() && ((lastShown && lines.truncated) || (truncates && width > box.width() + 1e-6))) {
      const std::size_t r = glyphs.back().run;
      const double ellipsis = text::advance(kEllipsis, runs[r].font);
      while (!glyphs.empty() && width + ellipsis > box.width() + 1e-6) {
        width -= glyphs.back().advance;
        glyphs.pop_back();
      }
      while (!glyphs.empty() && (glyphs.back().cp == U' ' || glyphs.back().cp == 0x3000)) {
        width -= glyphs.back().advance;
        glyphs.pop_back();
      }
      glyphs.push_back({kEllipsis, r, ellipsis});
      width += ellipsis;
    }
    double x = box.x();
    switch (effective(para.alignment)) {
      case TextAlignment::Center: x += (box.width() - width) / 2; break;
      case TextAlignment::Right: x += box.width() - width; break;
      default: break;
    }
    const double content = line.height - para.lineSpacing;  // 1.2 x the largest font
    drawLine(glyphs, runs, x, y + content / 1.2 * kBaselineFactor);
    y += line.height;
    if (line.paragraphEnd && !lastShown) {
      y += para.paragraphSpacing;
      const std::size_t next = std::min(cursor < all.size() ? all[cursor].run : styleRun, runs.size() - 1);
      y += runs[next].paragraph.paragraphSpacingBefore;
    }
  }
}

PangoRectangle TextPainter::layOut(const std::string& text, const Font& font) {
  pango_font_description_set_absolute_size(font_, font.size * PANGO_SCALE);
  pango_font_description_set_weight(font_, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_cairo_update_layout(cr_, layout_);
  pango_layout_set_font_description(layout_, font_);
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return logical;
}

void TextPainter::drawCentred(const TextRun& run, Rect box) {
  if (run.text.empty() || run.font.size <= 0 || run.color.alpha <= 0) return;
  const PangoRectangle logical = layOut(run.text, run.font);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE;
  const double height = static_cast<double>(logical.height) / PANGO_SCALE;
  cairo_save(cr_);
  cairo_move_to(cr_, box.midX() - width / 2, box.midY() - height / 2);
  cairo_set_source_rgba(cr_, run.color.red, run.color.green, run.color.blue, run.color.alpha);
  pango_cairo_show_layout(cr_, layout_);
  cairo_restore(cr_);
}

void TextPainter::drawLine(const std::vector<Glyph>& glyphs, const std::vector<TextRun>& runs, double x,
                           double baseline) {
  std::size_t i = 0;
  while (i < glyphs.size()) {
    // One piece of one run: one pango layout, squeezed or stretched to the metric's width.
    const std::size_t r = glyphs[i].run;
    std::string piece;
    double width = 0;
    std::size_t j = i;
    for (; j < glyphs.size() && glyphs[j].run == r; ++j) {
      appendUtf8(piece, glyphs[j].cp);
      width += glyphs[j].advance;
    }
    const TextRun& run = runs[r];
    if (run.font.size > 0 && run.color.alpha > 0) {
      const PangoRectangle logical = layOut(piece, run.font);
      const double drawn = static_cast<double>(logical.width) / PANGO_SCALE;
      const double top = baseline - static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
      cairo_save(cr_);
      cairo_translate(cr_, x, top);
      // The layout is drawn at the current point: start from this origin, whatever path an
      // earlier drawing left behind (save and restore do not keep the path).
      cairo_move_to(cr_, 0, 0);
      if (drawn > 0 && width > 0) cairo_scale(cr_, width / drawn, 1);
      cairo_set_source_rgba(cr_, run.color.red, run.color.green, run.color.blue, run.color.alpha);
      pango_cairo_show_layout(cr_, layout_);
      cairo_restore(cr_);
    }
    x += width;
    i = j;
  }
}

}  // namespace platform::render
