// Private to platform/render: draws text whose lines the view tree's metric has already broken.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/ui/TextMetrics.h"

namespace platform::render {

// A piece of text with one look.
struct TextRun {
  std::string text;
  Font font;
  ParagraphStyle paragraph;
  Color color;
};

class TextPainter {
 public:
  explicit TextPainter(cairo_t* cr);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  enum class Vertical { Centre, Top };
  // Draws `lines` (laid out from `runs`) in `box`, centred vertically as labels are (or from the
  // top, as text views are). Each line
  // keeps the metric's width exactly (pango's glyphs are fitted to it), so a line ends where the
  // tests measured it. A line wider than the box (or the last one when lines were dropped) ends
  // in an ellipsis unless `mode` clips.
  void draw(const text::Layout& lines, const std::vector<TextRun>& runs, Rect box, LineBreakMode mode,
            Vertical vertical = Vertical::Centre);
  // Lays out and draws `runs` in `box` with at most `maxLines` lines (0: all; 1: no wrapping).
  void draw(const std::vector<TextRun>& runs, Rect box, int maxLines, LineBreakMode mode,
            Vertical vertical = Vertical::Centre);
  // Draws `run` on one line centred in `box` at the face's own widths, not fitted to the metric:
  // for what the phone itself shows (the keyboard's keys), whose letters must keep their shapes.
  void drawCentred(const TextRun& run, Rect box);

 private:
  struct Glyph {
    char32_t cp;
    std::size_t run;
    double advance;
  };
  // Sets `text` in `font` on the layout; its logical extents.
  PangoRectangle layOut(const std::string& text, const Font& font);
  void drawLine(const std::vector<Glyph>& glyphs, const std::vector<TextRun>& runs, double x, double baseline);

  cairo_t* cr_;
  PangoLayout* layout_;
  PangoFontDescription* font_;
};

}  // namespace platform::render
