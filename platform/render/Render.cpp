#include "platform/render/Render.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/ImageDecoder.h"
#include "platform/render/AssetCatalogue.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextPainter.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"

namespace platform {

namespace {

using render::TextPainter;
using render::TextRun;
using render::roundedRect;
using render::setColor;

constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 4;
constexpr double kMaxPixels = 16384;  // per side; cairo's own limit is 32767

const Color kBarColor = Color::gray(0.97);
const Color kHairlineColor = Color::gray(0.7);
const Color kPlaceholderFill = Color::gray(0.82);
const Color kPlaceholderEdge = Color::gray(0.6);
const Color kPlaceholderText = Color::gray(0.3);
// Behind a light button title, when the background image has no pixels and no colour in its name.
const Color kTitledPlaceholderDark = Color::gray(0.42);
const Color kSwitchOn = Color::rgb(76, 217, 100);
const Color kSwitchTrackEdge = Color::gray(0.88);
const Color kPlaceholderTextColor = Color::gray(0.7);
const Color kProgressTrack = Color::gray(0.72);
const Color kDefaultTint = Color::rgb(0, 122, 255);
// The band a picker wheel's selected rows sit in, and its edges.
const Color kPickerBand = Color::gray(0.96);
const Color kPickerBandEdge = Color::gray(0.78);
// The drawn keyboard: its tray, the character keys' white, the other keys' grey, a held key.
const Color kKeyboardBackground = Color::rgb(209, 213, 219);
const Color kFunctionKey = Color::rgb(171, 179, 188);
const Color kKeyHeld = Color::rgb(140, 146, 156);
const Color kKeyShadow = Color::rgb(136, 138, 142);
constexpr double kCaretWidth = 2;
// What a text view keeps between its edge and its text.
constexpr EdgeInsets kTextViewInset{8, 5, 8, 5};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

void fillRect(cairo_t* cr, Rect r, Color c, double radius = 0) {
  roundedRect(cr, r, radius);
  setColor(cr, c);
  cairo_fill(cr);
}

// Where an image of `size` goes in `box` under `mode`.
Rect placeImage(Size size, Rect box, ContentMode mode) {
  if (size.width <= 0 || size.height <= 0) return box;
  const double sx = box.width() / size.width, sy = box.height() / size.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return box;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const double w = size.width * s, h = size.height * s;
      return Rect::make(box.midX() - w / 2, box.midY() - h / 2, w, h);
    }
    default:
      break;
  }
  double x = box.midX() - size.width / 2, y = box.midY() - size.height / 2;
  switch (mode) {
    case ContentMode::Top: case ContentMode::TopLeft: case ContentMode::TopRight: y = box.minY(); break;
    case ContentMode::Bottom: case ContentMode::BottomLeft: case ContentMode::BottomRight: y = box.maxY() - size.height; break;
    default: break;
  }
  switch (mode) {
    case ContentMode::Left: case ContentMode::TopLeft: case ContentMode::BottomLeft: x = box.minX(); break;
    case ContentMode::Right: case ContentMode::TopRight: case ContentMode::BottomRight: x = box.maxX() - size.width; break;
    default: break;
  }
  return Rect::make(x, y, size.width, size.height);
}

// Straight RGBA bytes as cairo's premultiplied native-endian ARGB.
SurfacePtr surfaceFromPixels(const Image& img) {
  const auto* px = img.pixels();
  const int w = img.pixelWidth(), h = img.pixelHeight();
  if (!px || w <= 0 || h <= 0 || px->size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    return nullptr;
  }
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = px->data() + (static_cast<std::size_t>(y) * w + x) * 4;
      const unsigned a = p[3];
      auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

// The image's pixels: given as bytes, or encoded as PNG or JPEG (decoded here; a picture that
// does not decode is drawn as a placeholder).
SurfacePtr surfaceFor(const Image& img) {
  if (img.hasPixels()) return surfaceFromPixels(img);
  if (const std::string* data = img.data()) {
    if (auto decoded = ImageDecoder::decode(*data)) return surfaceFromPixels(*decoded);
  }
  return nullptr;
}

// The words of an image name, lower case: "conformButtonOrange" and "btn_orange_bg" both hold
// "orange", and "credit_card" holds no "red".
std::vector<std::string> nameWords(const std::string& name) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
    if (upper && afterLower && !words.back().empty()) words.emplace_back();
    words.back() += static_cast<char>(lower ? c : c - 'A' + 'a');
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The tone a button's missing background image most likely had, from a colour word in its name;
// each is dark enough to carry a white title.
std::optional<Color> toneNamedIn(const std::string& name) {
  static const std::pair<std::string_view, Color> kTones[] = {
      {"orange", Color::rgb(232, 110, 30)}, {"red", Color::rgb(208, 52, 44)},
      {"green", Color::rgb(46, 150, 70)},   {"blue", Color::rgb(36, 110, 210)},
  };
  for (const std::string& word : nameWords(name)) {
    for (const auto& [colourWord, tone] : kTones) {
      if (word == colourWord) return tone;
    }
  }
  return std::nullopt;
}

double luminance(Color c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

// One of the three spans along an axis of a resizable image: where it comes from in the image's
// pixels and where it goes in the picture.
struct Span {
  double from, fromLength, to, toLength;
};

// The caps keep their size and the middle takes what is left; caps longer than the target
// shrink in proportion, leaving the middle nothing.
std::array<Span, 3> spans(double pixels, double pixelsPerPoint, double capStart, double capEnd, double to,
                          double toLength) {
  const double imageLength = pixels / pixelsPerPoint;
  if (!std::isfinite(capStart)) capStart = 0;
  if (!std::isfinite(capEnd)) capEnd = 0;
  // At least one pixel is left between the caps to fill the middle with.
  const double room = std::max(0.0, imageLength - 1 / pixelsPerPoint);
  capStart = std::clamp(capStart, 0.0, room);
  capEnd = std::clamp(capEnd, 0.0, room - capStart);
  const double shrink = capStart + capEnd > toLength ? toLength / (capStart + capEnd) : 1;
  const double a = capStart * shrink, b = capEnd * shrink;
  const double midFrom = capStart * pixelsPerPoint, midPixels = pixels - (capStart + capEnd) * pixelsPerPoint;
  return {{{0, capStart * pixelsPerPoint, to, a},
           {midFrom, midPixels, to + a, toLength - a - b},
           {pixels - capEnd * pixelsPerPoint, capEnd * pixelsPerPoint, to + toLength - b, b}}};
}

class Renderer {
 public:
  explicit Renderer(cairo_t* cr) : cr_(cr), text_(cr) {}

  void drawRoot(const View& v) {
    const Rect b = v.bounds();
    cairo_translate(cr_, -b.x(), -b.y());
    drawBody(v);
  }

 private:
  void drawView(const View& v) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    const Rect b = v.bounds();
    const Point c = v.center();
    const AffineTransform t = v.transform();
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_save(cr_);
    cairo_translate(cr_, c.x, c.y);
    cairo_transform(cr_, &m);
    cairo_translate(cr_, -b.x() - b.width() / 2, -b.y() - b.height() / 2);
    drawBody(v);
    cairo_restore(cr_);
  }

  // The view in its own bounds coordinates: background, content, subviews, border.
  void drawBody(const View& v) {
    const Rect b = v.bounds();
    const Layer& layer = v.layer();
    const double radius = layer.cornerRadius();
    const bool group = v.alpha() < 1;
    if (group) cairo_push_group(cr_);
    cairo_save(cr_);
    if (auto bg = v.backgroundColor(); bg && bg->alpha > 0) fillRect(cr_, b, *bg, radius);
    if (layer.masksToBounds()) {
      roundedRect(cr_, b, radius);
      cairo_clip(cr_);
    }
    drawContent(v);
    for (const auto& sub : v.subviews()) drawView(*sub);
    const double bw = layer.borderWidth();
    if (bw > 0 && layer.borderColor().alpha > 0) {
      roundedRect(cr_, b.inset({bw / 2, bw / 2, bw / 2, bw / 2}), std::max(0.0, radius - bw / 2));
      setColor(cr_, layer.borderColor());
      cairo_set_line_width(cr_, bw);
      cairo_stroke(cr_);
    }
    cairo_restore(cr_);
    if (group) {
      cairo_pop_group_to_source(cr_);
      cairo_paint_with_alpha(cr_, v.alpha());
    }
  }

  // What the widget itself shows, beneath its subviews.
  void drawContent(const View& v) {
    if (auto* label = dynamic_cast<const Label*>(&v)) return drawLabel(*label);
    if (auto* iv = dynamic_cast<const ImageView*>(&v)) {
      if (const auto& img = iv->displayedImage()) drawImage(*img, v.bounds(), v.contentMode());
      return;
    }
    if (auto* button = dynamic_cast<const Button*>(&v)) {
      if (auto bg = button->currentBackgroundImage()) drawImage(*bg, v.bounds(), ContentMode::ScaleToFill, titleOf(*button));
      return;
    }
    if (auto* sw = dynamic_cast<const Switch*>(&v)) return drawSwitch(*sw);
    if (auto* field = dynamic_cast<const TextField*>(&v)) {
      return drawInput(*field, nullptr, v.bounds(), 1, TextPainter::Vertical::Centre);
    }
    if (auto* tv = dynamic_cast<const TextView*>(&v)) {
      return drawInput(*tv, tv->attributedText() ? &*tv->attributedText() : nullptr, v.bounds().inset(kTextViewInset),
                       0, TextPainter::Vertical::Top);
    }
    if (auto* pv = dynamic_cast<const ProgressView*>(&v)) return drawProgress(*pv);
    if (auto* picker = dynamic_cast<const PickerView*>(&v)) return drawPickerBand(*picker);
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&v)) return drawShape(*shape);
    if (dynamic_cast<const NavigationBar*>(&v)) return drawBar(v, true);
    if (dynamic_cast<const TabBar*>(&v)) return drawBar(v, false);
  }

  // Runs for attributed text over a default look.
  static std::vector<TextRun> runsOf(const AttributedString& a, const Font& font, const ParagraphStyle& para,
                                     Color color) {
    std::vector<TextRun> runs;
    for (auto& r : a.runs()) {
      runs.push_back({r.text, r.attributes.font.value_or(font), r.attributes.paragraph.value_or(para),
                      r.attributes.color.value_or(color)});
    }
    return runs;
  }

  // A text field or text view: its text (a dot per character when secure), else its placeholder
  // in grey.
  void drawInput(const TextInputState& in, const AttributedString* attributed, Rect box, int maxLines,
                 TextPainter::Vertical vertical) {
    ParagraphStyle para;
    para.alignment = in.textAlignment();
    para.lineBreakMode = maxLines == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap;
    std::vector<TextRun> runs;
    if (!in.text().empty()) {
      if (in.isSecureTextEntry()) {
        std::string dots;
        for (std::size_t i = 0, n = g_utf8_strlen(in.text().data(), static_cast<gssize>(in.text().size())); i < n; ++i) {
          dots += "\u2022";
        }
        runs.push_back({dots, in.font(), para, in.textColor()});
      } else if (attributed) {
        runs = runsOf(*attributed, in.font(), para, in.textColor());
      } else {
        runs.push_back({in.text(), in.font(), para, in.textColor()});
      }
    } else if (const auto& ap = in.attributedPlaceholder()) {
      runs = runsOf(*ap, in.font(), para, kPlaceholderTextColor);
    } else if (!in.placeholder().empty()) {
      runs.push_back({in.placeholder(), in.font(), para, kPlaceholderTextColor});
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, box.x(), box.y(), box.width(), box.height());
    cairo_clip(cr_);
    if (!runs.empty()) text_.draw(runs, box, maxLines, para.lineBreakMode, vertical);
    if (in.isEditing()) drawCaret(in.text().empty() ? std::vector<TextRun>{} : runs, in.font(), para, box, maxLines, vertical);
    cairo_restore(cr_);
  }

  // The caret of the input being edited, after its last character (where typing goes), laid out
  // as the text is drawn; at the start of the line when there is no text.
  void drawCaret(const std::vector<TextRun>& runs, const Font& font, const ParagraphStyle& para, Rect box,
                 int maxLines, TextPainter::Vertical vertical) {
    std::vector<text::StyledRun> styled;
    for (const auto& r : runs) styled.push_back({r.text, r.font, r.paragraph});
    const text::Layout lines = text::layout(styled, maxLines == 1 ? 0 : box.width(), maxLines);
    const double lineHeight = lines.lines.empty() ? text::lineHeight(font) : lines.lines.back().height;
    const double total = lines.lines.empty() ? lineHeight : lines.size.height;
    double y = vertical == TextPainter::Vertical::Top ? box.y() : box.y() + (box.height() - total) / 2;
    for (std::size_t i = 0; i + 1 < lines.lines.size(); ++i) y += lines.lines[i].height;
    const double width = lines.lines.empty() ? 0 : lines.lines.back().width;
    double x = box.x() + width;
    if (para.alignment == TextAlignment::Center) x = box.midX() + width / 2;
    if (para.alignment == TextAlignment::Right) x = box.maxX();
    x = std::clamp(x + 1, box.x() + 1, box.maxX() - kCaretWidth);
    fillRect(cr_, Rect::make(x, y + lineHeight * 0.1, kCaretWidth, lineHeight * 0.8), kDefaultTint);
  }

  void drawProgress(const ProgressView& pv) {
    const Rect b = pv.bounds();
    fillRect(cr_, b, pv.trackTintColor().value_or(kProgressTrack));
    const Color tint = pv.progressTintColor().value_or(pv.tintColor().value_or(kDefaultTint));
    fillRect(cr_, Rect::make(b.x(), b.y(), b.width() * pv.progress(), b.height()), tint);
  }

  // Beneath the rows: the band across the middle of the wheel, with a hairline at each edge.
  void drawPickerBand(const PickerView& picker) {
    const Rect band = picker.selectionBand();
    fillRect(cr_, band, kPickerBand);
    setColor(cr_, kPickerBandEdge);
    cairo_set_line_width(cr_, 0.5);
    for (double y : {band.minY() + 0.25, band.maxY() - 0.25}) {
      cairo_move_to(cr_, band.minX(), y);
      cairo_line_to(cr_, band.maxX(), y);
    }
    cairo_stroke(cr_);
  }

  // The oval's outline from the stroke start to the stroke end (clockwise from three o'clock, the
  // layer's transform turning where that is), its inside filled when it has a fill colour.
  void drawShape(const ShapeLayer& shape) {
    const ShapePath& path = shape.path();
    if (path.isEmpty()) return;
    auto ovalArc = [&](double from, double to) {
      cairo_save(cr_);
      cairo_translate(cr_, path.rect.midX(), path.rect.midY());
      cairo_scale(cr_, path.rect.width() / 2, path.rect.height() / 2);
      cairo_new_path(cr_);
      cairo_arc(cr_, 0, 0, 1, 2 * M_PI * from, 2 * M_PI * to);
      cairo_restore(cr_);  // the line keeps its width in points, whatever the oval's proportions
    };
    if (auto fill = shape.fillColor(); fill && fill->alpha > 0) {
      ovalArc(0, 1);
      setColor(cr_, *fill);
      cairo_fill(cr_);
    }
    const double start = shape.drawnStrokeStart(), end = shape.drawnStrokeEnd();
    const auto stroke = shape.strokeColor();
    if (!stroke || stroke->alpha <= 0 || shape.lineWidth() <= 0 || start >= end) return;
    ovalArc(start, end);
    setColor(cr_, *stroke);
    cairo_set_line_width(cr_, shape.lineWidth());
    cairo_stroke(cr_);
  }

  void drawLabel(const Label& l) {
    const std::string& shown = l.text();
    if (shown.empty()) return;
    ParagraphStyle base;
    base.alignment = l.textAlignment();
    base.lineBreakMode = l.lineBreakMode();
    const Color color = l.isHighlighted() && l.highlightedTextColor() ? *l.highlightedTextColor() : l.textColor();
    const std::vector<TextRun> runs = l.attributedText() ? runsOf(*l.attributedText(), l.font(), base, color)
                                                         : std::vector<TextRun>{{shown, l.font(), base, color}};
    Rect box = l.bounds();
    const double s = l.effectiveFontScale();
    cairo_save(cr_);
    if (s > 0 && s < 1) {  // shrunk to fit: the same lines, drawn smaller about the box's centre
      cairo_translate(cr_, box.minX(), box.midY());
      cairo_scale(cr_, s, s);
      box = Rect::make(0, -box.height() / s / 2, box.width() / s, box.height() / s);
    }
    text_.draw(l.layoutInWidth(l.bounds().width()), runs, box, l.lineBreakMode());
    cairo_restore(cr_);
  }

  // The colour of the title a button shows, when it shows one.
  static std::optional<Color> titleOf(const Button& b) {
    const auto label = b.titleLabel();
    if (!label || label->isHidden() || label->alpha() < 0.01 || label->text().empty()) return std::nullopt;
    return label->textColor();
  }

  // `title`: the colour of a title drawn over the image, which a placeholder must keep readable.
  void drawImage(const Image& img, Rect bounds, ContentMode mode, std::optional<Color> title = std::nullopt) {
    const Rect dest = placeImage(img.size(), bounds, mode);
    if (dest.isEmpty()) return;
    if (auto fill = img.fillColor()) return fillRect(cr_, dest, *fill);
    if (SurfacePtr s = surfaceFor(img)) {
      const int pw = cairo_image_surface_get_width(s.get()), ph = cairo_image_surface_get_height(s.get());
      if (!img.capInsets().isZero() && img.size().width > 0 && img.size().height > 0) {
        return drawSlices(s.get(), img, dest);
      }
      drawPixels(s.get(), Rect::make(0, 0, pw, ph), dest);
      return;
    }
    if (!img.name().empty() && AssetCatalogue::draw(cr_, img.name(), dest)) return;
    if (title) return drawTitledPlaceholder(dest, img.name(), *title);
    drawPlaceholder(dest, img.name().empty() ? "image" : img.name());
  }

  // The pixels `from` of `surface` scaled into `to`, without bleeding in the pixels around them.
  void drawPixels(cairo_surface_t* surface, Rect from, Rect to) {
    if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0) return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, from.x(), from.y(), from.width(), from.height());
    cairo_save(cr_);
    cairo_translate(cr_, to.x(), to.y());
    cairo_scale(cr_, to.width() / from.width(), to.height() / from.height());
    cairo_set_source_surface(cr_, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);  // no faded edges when scaled
    cairo_rectangle(cr_, 0, 0, from.width(), from.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
  }

  // A resizable image: its corners keep their size, its edges stretch along themselves and its
  // middle stretches both ways (a tiled image repeats its middle at its own size instead).
  void drawSlices(cairo_surface_t* surface, const Image& img, Rect dest) {
    const int pw = cairo_image_surface_get_width(surface), ph = cairo_image_surface_get_height(surface);
    const EdgeInsets caps = img.capInsets();
    const double sx = pw / img.size().width, sy = ph / img.size().height;
    const auto columns = spans(pw, sx, caps.left, caps.right, dest.x(), dest.width());
    const auto rows = spans(ph, sy, caps.top, caps.bottom, dest.y(), dest.height());
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 3; ++c) {
        const Rect from = Rect::make(columns[c].from, rows[r].from, columns[c].fromLength, rows[r].fromLength);
        const Rect to = Rect::make(columns[c].to, rows[r].to, columns[c].toLength, rows[r].toLength);
        if (r == 1 && c == 1 && img.resizingMode() == ImageResizingMode::Tile) {
          tilePixels(surface, from, to, sx, sy);
        } else {
          drawPixels(surface, from, to);
        }
      }
    }
  }

  void tilePixels(cairo_surface_t* surface, Rect from, Rect to, double sx, double sy) {
    if (from.width() <= 0 || from.height() <= 0 || to.width() <= 0 || to.height() <= 0) return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, from.x(), from.y(), from.width(), from.height());
    cairo_save(cr_);
    cairo_rectangle(cr_, to.x(), to.y(), to.width(), to.height());
    cairo_clip(cr_);
    cairo_translate(cr_, to.x(), to.y());
    cairo_scale(cr_, 1 / sx, 1 / sy);
    cairo_set_source_surface(cr_, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
  }

  // A button's background image we have no pixels of, under its title: a plain tone (the colour
  // its name gives, else one that contrasts with the title) and no name, so the title stays
  // readable.
  void drawTitledPlaceholder(Rect box, const std::string& name, Color title) {
    const Color tone = toneNamedIn(name).value_or(luminance(title) > 0.5 ? kTitledPlaceholderDark : kPlaceholderFill);
    fillRect(cr_, box, tone);
  }

  // An image whose pixels we do not have: a grey box that says which image it is.
  void drawPlaceholder(Rect box, const std::string& name) {
    fillRect(cr_, box, kPlaceholderFill);
    roundedRect(cr_, box.inset({0.5, 0.5, 0.5, 0.5}), 0);
    setColor(cr_, kPlaceholderEdge);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
    cairo_save(cr_);
    cairo_rectangle(cr_, box.x(), box.y(), box.width(), box.height());
    cairo_clip(cr_);
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    centred.lineBreakMode = LineBreakMode::CharWrap;
    text_.draw({{name, Font::system(std::min(10.0, std::max(4.0, box.height() / 2))), centred, kPlaceholderText}},
               box.inset({2, 2, 2, 2}), 0, LineBreakMode::Clip);
    cairo_restore(cr_);
  }

  void drawSwitch(const Switch& sw) {
    const Rect b = sw.bounds();
    const double r = b.height() / 2;
    if (sw.isOn()) {
      fillRect(cr_, b, sw.onTintColor().value_or(kSwitchOn), r);
    } else {
      fillRect(cr_, b, Color::white(), r);
      roundedRect(cr_, b.inset({1, 1, 1, 1}), r - 1);
      setColor(cr_, kSwitchTrackEdge);
      cairo_set_line_width(cr_, 2);
      cairo_stroke(cr_);
    }
    const double d = b.height() - 4;
    const double x = sw.isOn() ? b.maxX() - 2 - d : b.minX() + 2;
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + d / 2, b.midY(), d / 2, 0, 2 * M_PI);
    setColor(cr_, Color::white());
    cairo_fill_preserve(cr_);
    setColor(cr_, kSwitchTrackEdge);
    cairo_set_line_width(cr_, 0.5);
    cairo_stroke(cr_);
  }

  // Navigation and tab bars: their own tint (or the light default) and a hairline to the page.
  void drawBar(const View& bar, bool lineBelow) {
    const Rect b = bar.bounds();
    std::optional<Color> tint;
    if (auto* nav = dynamic_cast<const NavigationBar*>(&bar)) tint = nav->barTintColor();
    if (!bar.backgroundColor()) fillRect(cr_, b, tint.value_or(kBarColor));
    // A navigation bar right under the status bar reaches up behind it, as on the phone: the status
    // bar's texts then stand on the bar's colour (white ones on the white window would vanish).
    if (auto window = bar.window(); window && !window->isStatusBarHidden() && lineBelow) {
      const double strip = window->statusBarHeight();
      if (std::abs(bar.convertPointToView(b.origin, nullptr).y - strip) < 0.5) {
        fillRect(cr_, Rect::make(b.x(), b.y() - strip, b.width(), strip),
                 bar.backgroundColor().value_or(tint.value_or(kBarColor)));
      }
    }
    fillRect(cr_, Rect::make(b.x(), lineBelow ? b.maxY() - 0.5 : b.y(), b.width(), 0.5), kHairlineColor);
  }

  cairo_t* cr_;
  TextPainter text_;
};

// What the phone itself draws over the app: the status bar's time and battery, and the keyboard
// while a text input is being edited (the app has made room for it).
class PhoneChrome {
 public:
  explicit PhoneChrome(cairo_t* cr) : cr_(cr), text_(cr) {}

  void draw(const Window& window) {
    const Rect b = window.bounds();
    if (!window.isStatusBarHidden()) drawStatusBar(Rect::make(b.x(), b.y(), b.width(), window.statusBarHeight()), window.statusBarStyle());
    if (window.visibleKeyboardHeight() > 0) drawKeyboard(window);
  }

 private:
  void drawStatusBar(Rect bar, StatusBarStyle style) {
    const Color ink = style == StatusBarStyle::LightContent ? Color::white() : Color::black();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%d:%02d", local.tm_hour, local.tm_min);
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    text_.draw({{clock, Font::boldSystem(12), centred, ink}}, bar, 1, LineBreakMode::Clip);
    // The battery: an outline with its charge and the terminal's nub.
    const Rect battery = Rect::make(bar.maxX() - 31, bar.midY() - 5, 24, 10);
    roundedRect(cr_, battery.inset({0.5, 0.5, 0.5, 0.5}), 2);
    setColor(cr_, ink);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
    fillRect(cr_, Rect::make(battery.x() + 2, battery.y() + 2, (battery.width() - 4) * 0.8, battery.height() - 4), ink, 1);
    fillRect(cr_, Rect::make(battery.maxX() + 1, battery.midY() - 2, 1.5, 4), ink);
  }

  // The keys where the window's keyboard model has them (a touch presses what is drawn), the
  // letters in the face's own shapes.
  void drawKeyboard(const Window& window) {
    const KeyboardLayout layout = window.keyboardLayout();
    fillRect(cr_, layout.area(), kKeyboardBackground);
    const auto& keys = layout.keys();
    const auto held = window.heldKeyboardKey();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const auto& key = keys[i];
      const bool character = key.kind == KeyboardLayout::KeyKind::Character || key.kind == KeyboardLayout::KeyKind::Space;
      const bool lit = character || (key.kind == KeyboardLayout::KeyKind::Shift && layout.isShifted());
      const Color face = held == i ? kKeyHeld : lit ? Color::white() : kFunctionKey;
      fillRect(cr_, Rect::make(key.frame.x(), key.frame.y() + 1, key.frame.width(), key.frame.height()), kKeyShadow, 5);
      fillRect(cr_, key.frame, face, 5);
      const bool single = g_utf8_strlen(key.label.data(), static_cast<gssize>(key.label.size())) == 1;
      text_.drawCentred({key.label, Font::system(single ? 22 : 15), {}, Color::black()}, key.frame);
    }
  }

  cairo_t* cr_;
  TextPainter text_;
};

std::atomic<bool>& toolkitRunning() {
  static std::atomic<bool> running{false};
  return running;
}

// The font map's last release, from whichever thread lets go of it last.
struct FontMapRelease {
  std::mutex mutex;
  std::condition_variable done;
  bool released = false;
};

// Never destroyed: the map may go on another thread while the process ends. Made before main, so
// before any thread of pango's that may let the map go last: the thread's start orders it after the
// making. (The map's reference count, which hands it from thread to thread, is inside GLib, where
// the thread sanitizer does not look.)
FontMapRelease& theFontMapRelease = *new FontMapRelease;
FontMapRelease& fontMapRelease() { return theFontMapRelease; }

// The font caches live for the process; they are released at exit so a leak checker sees only
// what the program itself leaked (fontconfig keeps its caches by offsets a leak checker cannot
// follow) -- but only once nothing holds them: tearing cairo's caches down under a font that still
// lives aborts. The font map holds the fonts, and pango's own fontconfig thread holds the font map
// while it sorts a font set's fallbacks, which it starts when the set is made and which can end
// well after the last picture on a busy machine. So the map is let go, and the caches are released
// once it is gone (its data is dropped last of all); a map still held after a long wait, or the
// desktop toolkit's fonts, leave them to the process's end.
void releaseFontCachesAtExit() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit([] {
      PangoFontMap* map = pango_cairo_font_map_get_default();
      static const GQuark mark = g_quark_from_static_string("kdm-font-caches-released");
      g_object_set_qdata_full(G_OBJECT(map), mark, &fontMapRelease(), [](gpointer data) {
        auto* release = static_cast<FontMapRelease*>(data);
        std::lock_guard lock(release->mutex);
        release->released = true;
        release->done.notify_all();
      });
      pango_cairo_font_map_set_default(nullptr);
      if (toolkitRunning()) return;  // its fonts live on
      auto& release = fontMapRelease();
      std::unique_lock lock(release.mutex);
      if (!release.done.wait_for(lock, std::chrono::seconds(10), [&] { return release.released; })) return;
      cairo_debug_reset_static_data();
      FcFini();
    });
  });
}

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

void paintWindow(cairo_t* cr, Window& window, double scale) {
  releaseFontCachesAtExit();
  window.layoutIfNeeded();
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  Renderer(cr).drawRoot(window);
  PhoneChrome(cr).draw(window);
  cairo_restore(cr);
}

bool renderPicture(View& view, const std::string& path, double scale, bool opaque, std::string* error) {
  if (!std::isfinite(scale) || scale < kMinScale || scale > kMaxScale) {
    return fail(error, "scale must lie between 0.25 and 4");
  }
  if (path.empty()) return fail(error, "no file name given");
  releaseFontCachesAtExit();
  view.layoutIfNeeded();
  const Rect b = view.bounds();
  const double w = std::ceil(b.width() * scale - 1e-9), h = std::ceil(b.height() * scale - 1e-9);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > kMaxPixels || h > kMaxPixels) {
    return fail(error, "the view's size cannot make a picture");
  }
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return fail(error, cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  {
    ContextPtr cr(cairo_create(surface.get()));
    if (opaque) {
      cairo_set_source_rgb(cr.get(), 1, 1, 1);
      cairo_paint(cr.get());
    }
    cairo_scale(cr.get(), scale, scale);
    Renderer(cr.get()).drawRoot(view);
    if (auto* window = dynamic_cast<Window*>(&view); window && opaque) PhoneChrome(cr.get()).draw(*window);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      return fail(error, std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr.get())));
    }
  }
  const cairo_status_t st = cairo_surface_write_to_png(surface.get(), path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) return fail(error, "cannot write " + path + ": " + cairo_status_to_string(st));
  return true;
}

}  // namespace

void drawWindow(_cairo* cr, Window& window, double scale) {
  if (cr && std::isfinite(scale) && scale >= kMinScale && scale <= kMaxScale) paintWindow(cr, window, scale);
}

void toolkitDrawsWithCairo() { toolkitRunning() = true; }

bool renderToPng(View& view, const std::string& path, double scale, std::string* error) {
  return renderPicture(view, path, scale, false, error);
}

bool renderWindowToPng(Window& window, const std::string& path, double scale, std::string* error) {
  return renderPicture(window, path, scale, true, error);
}

}  // namespace platform
