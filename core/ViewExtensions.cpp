#include "core/ViewExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/net/ImageDecoder.h"
#include "platform/ui/ScrollView.h"

namespace app {

using platform::Point;
using platform::Rect;
using platform::View;

namespace {

// Every frame setter changes one part of the frame and keeps the rest.
template <class Change>
void editFrame(View& v, Change change) {
  Rect f = v.frame();
  change(f);
  v.setFrame(f);
}

}  // namespace

double left(const View& v) { return v.frame().origin.x; }
void setLeft(View& v, double x) {
  editFrame(v, [&](Rect& f) { f.origin.x = x; });
}
double top(const View& v) { return v.frame().origin.y; }
void setTop(View& v, double y) {
  editFrame(v, [&](Rect& f) { f.origin.y = y; });
}
double right(const View& v) { return v.frame().origin.x + v.frame().size.width; }
void setRight(View& v, double r) {
  editFrame(v, [&](Rect& f) { f.origin.x = r - f.size.width; });
}
double bottom(const View& v) { return v.frame().origin.y + v.frame().size.height; }
void setBottom(View& v, double b) {
  editFrame(v, [&](Rect& f) { f.origin.y = b - f.size.height; });
}
double centerX(const View& v) { return v.center().x; }
void setCenterX(View& v, double x) { v.setCenter({x, v.center().y}); }
double centerY(const View& v) { return v.center().y; }
void setCenterY(View& v, double y) { v.setCenter({v.center().x, y}); }
double width(const View& v) { return v.frame().size.width; }
void setWidth(View& v, double w) {
  editFrame(v, [&](Rect& f) { f.size.width = w; });
}
double height(const View& v) { return v.frame().size.height; }
void setHeight(View& v, double h) {
  editFrame(v, [&](Rect& f) { f.size.height = h; });
}
Point origin(const View& v) { return v.frame().origin; }
void setOrigin(View& v, Point p) {
  editFrame(v, [&](Rect& f) { f.origin = p; });
}
platform::Size size(const View& v) { return v.frame().size; }
void setSize(View& v, platform::Size s) {
  editFrame(v, [&](Rect& f) { f.size = s; });
}

namespace {

// Walks the view and its ancestors up to, not including, `stop`, summing origins and (when asked)
// subtracting scroll offsets.
Point sumOrigins(const View& v, const View* stop, bool minusScrollOffsets) {
  Point sum;
  // superview() gives shared owners; the first link is the view itself, held by the caller.
  const View* cur = &v;
  std::shared_ptr<View> hold;
  while (cur && cur != stop) {
    sum.x += cur->frame().origin.x;
    sum.y += cur->frame().origin.y;
    if (minusScrollOffsets) {
      if (auto* scroll = dynamic_cast<const platform::ScrollView*>(cur)) {
        sum.x -= scroll->contentOffset().x;
        sum.y -= scroll->contentOffset().y;
      }
    }
    hold = cur->superview();
    cur = hold.get();
  }
  return sum;
}

}  // namespace

double ttScreenX(const View& v) { return sumOrigins(v, nullptr, false).x; }
double ttScreenY(const View& v) { return sumOrigins(v, nullptr, false).y; }
double screenViewX(const View& v) { return sumOrigins(v, nullptr, true).x; }
double screenViewY(const View& v) { return sumOrigins(v, nullptr, true).y; }
Rect screenFrame(const View& v) {
  const Point p = sumOrigins(v, nullptr, true);
  return Rect{p, v.frame().size};
}

double orientationWidth(const View& v) { return width(v); }
double orientationHeight(const View& v) { return height(v); }

Point offsetFromView(const View& v, const View* ancestor) { return sumOrigins(v, ancestor, false); }

void removeAllSubviews(View& v) {
  while (v.subviewCount() > 0) {
    auto subs = v.subviews();
    subs.back()->removeFromSuperview();
  }
}

bool setAttributedStringColorFontAndRange(platform::AttributedString& s, std::optional<platform::Color> color,
                                          std::optional<platform::Font> font, platform::TextRange range) {
  // Checked here without overflow so that a huge location or length cannot wrap into the text.
  if (range.location >= s.length() || range.length > s.length() - range.location) return false;
  platform::TextAttributes attrs;
  attrs.color = color;
  attrs.font = std::move(font);
  if (!attrs.color && !attrs.font) return true;
  return s.addAttributes(attrs, range);
}

void setAttributedStringParagraphBeforeSpace(platform::AttributedString& s, double beforeSpace, double afterSpace,
                                             double paragraphSpacing, double lineSpacing) {
  (void)afterSpace;
  platform::ParagraphStyle style;
  style.paragraphSpacingBefore = beforeSpace;
  style.paragraphSpacing = paragraphSpacing;
  style.lineSpacing = lineSpacing;
  platform::TextAttributes attrs;
  attrs.paragraph = style;
  s.addAttributes(attrs, {0, s.length()});
}

platform::AttributedString convertStrToAttributedString(const std::string& text, platform::TextRange range,
                                                        std::optional<platform::Color> color,
                                                        std::optional<platform::Font> font) {
  platform::AttributedString result(text);
  // A range outside the text would stop the platform's attributed text; here it styles nothing.
  setAttributedStringColorFontAndRange(result, color, std::move(font), range);
  return result;
}

namespace {

// The image drawn into `target` at `factorX` x `factorY` its size, moved left by `shiftX` and up by
// `shiftY` points; nearest neighbour: each pixel takes the source pixel under its centre. What the
// stand-in cannot resample (no pixels, a target that is no usable pixel size) is handled as the
// helpers below say.
platform::Image redrawn(const platform::Image& image, platform::Size target, double factorX, double factorY,
                        double shiftX, double shiftY) {
  const int outW = static_cast<int>(std::lround(target.width));
  const int outH = static_cast<int>(std::lround(target.height));
  const int inW = image.pixelWidth(), inH = image.pixelHeight();
  const auto& in = *image.pixels();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4);
  for (int y = 0; y < outH; ++y) {
    const double sy = (y + 0.5 + shiftY) / factorY * image.scale();
    const int py = std::clamp(static_cast<int>(std::floor(sy)), 0, inH - 1);
    for (int x = 0; x < outW; ++x) {
      const double sx = (x + 0.5 + shiftX) / factorX * image.scale();
      const int px = std::clamp(static_cast<int>(std::floor(sx)), 0, inW - 1);
      const std::size_t from = (static_cast<std::size_t>(py) * static_cast<std::size_t>(inW) + static_cast<std::size_t>(px)) * 4;
      const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(outW) + static_cast<std::size_t>(x)) * 4;
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  auto result = platform::Image::withPixels(outW, outH, std::move(out), 1);
  return result ? *result : image;
}

// What a resize does before any pixel is touched: nullopt when there are pixels (or encoded
// bytes) to redraw.
std::optional<platform::Image> withoutRedrawing(const platform::Image& image, platform::Size target) {
  // A target the stand-in cannot represent as pixels (negative, NaN, absurdly large) leaves the
  // image as it is rather than allocating without bound.
  constexpr double kMaxSide = 16384;
  if (!(target.width >= 1 && target.height >= 1 && target.width <= kMaxSide && target.height <= kMaxSide)) {
    return image;
  }
  if (!image.hasPixels() && !image.data()) {
    // No pixels to resample. A plain colour fills any size; a named image keeps its name, and the
    // image class offers no way to give it a size other than the one registered for the name.
    if (auto fill = image.fillColor()) return platform::Image::solid(*fill, target);
    return image.name().empty() ? image : platform::Image::named(image.name());
  }
  const platform::Size src = image.size();
  if (src == target && image.scale() == 1) return image;
  if (!(src.width > 0 && src.height > 0)) return image;
  return std::nullopt;
}

// The image redrawn as `redrawn` says, from its pixels; a picture given as encoded bytes (a file
// the dealer picked) is decoded first, at no fewer pixels than the drawing takes from it (a large
// JPEG at a scale step, not whole). Bytes that are no sound picture leave the image as it is, for
// whoever encodes it next to refuse.
platform::Image redrawnFromPixels(const platform::Image& image, platform::Size target, double factorX, double factorY,
                                  double shiftX, double shiftY) {
  const platform::Size src = image.size();
  // The longer side at the drawing's size; beyond the picture's own it asks for the whole.
  const double drawnSide = std::max(src.width, src.height) * std::max(factorX, factorY);
  const double ownSide = std::max(image.pixelWidth(), image.pixelHeight());
  const auto fitSide = static_cast<std::size_t>(std::ceil(std::min(drawnSide, ownSide)));
  auto pixels = platform::ImageDecoder::pixelsOf(image, fitSide);
  if (!pixels) return image;
  return redrawn(*pixels, target, factorX, factorY, shiftX, shiftY);
}

}  // namespace

platform::Image imageByScalingAndCroppingForSize(const platform::Image& image, platform::Size target) {
  if (auto same = withoutRedrawing(image, target)) return *same;
  const platform::Size src = image.size();
  const double wf = target.width / src.width, hf = target.height / src.height;
  const double factor = std::max(wf, hf);
  double shiftX = 0, shiftY = 0;  // how far the scaled drawing is moved left / up
  if (wf > hf) shiftY = (src.height * factor - target.height) / 2;
  else if (hf > wf) shiftX = (src.width * factor - target.width) / 2;
  return redrawnFromPixels(image, target, factor, factor, shiftX, shiftY);
}

platform::Image scaleToSize(const platform::Image& image, platform::Size size) {
  if (auto same = withoutRedrawing(image, size)) return *same;
  return redrawnFromPixels(image, size, size.width / image.size().width, size.height / image.size().height, 0, 0);
}

}  // namespace app
