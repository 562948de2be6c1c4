// Small helpers on platform classes that pages and models everywhere share: frame geometry of
// views, loading a view from a layout file, attributed-text styling and image scaling.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace app {

// ---- frame geometry: every getter reads the frame (or centre), every setter keeps the rest ----
double left(const platform::View& v);
void setLeft(platform::View& v, double x);
double top(const platform::View& v);
void setTop(platform::View& v, double y);
double right(const platform::View& v);
void setRight(platform::View& v, double right);  // moves the origin, keeps the width
double bottom(const platform::View& v);
void setBottom(platform::View& v, double bottom);  // moves the origin, keeps the height
double centerX(const platform::View& v);
void setCenterX(platform::View& v, double x);
double centerY(const platform::View& v);
void setCenterY(platform::View& v, double y);
double width(const platform::View& v);
void setWidth(platform::View& v, double w);
double height(const platform::View& v);
void setHeight(platform::View& v, double h);
platform::Point origin(const platform::View& v);
void setOrigin(platform::View& v, platform::Point p);
platform::Size size(const platform::View& v);
void setSize(platform::View& v, platform::Size s);

// Sum of `left` (`top`) of the view and all its ancestors.
double ttScreenX(const platform::View& v);
double ttScreenY(const platform::View& v);
// The same sums minus the content offset of every scroll view on the way, the view included.
double screenViewX(const platform::View& v);
double screenViewY(const platform::View& v);
platform::Rect screenFrame(const platform::View& v);
// Width and height swapped while the status bar is landscape. The stand-in has no device
// orientation and always runs portrait, so these are the plain width and height.
double orientationWidth(const platform::View& v);
double orientationHeight(const platform::View& v);

// (sum of left, sum of top) of the view and its ancestors up to, not including, `ancestor`;
// (0, 0) when the view is `ancestor`.
platform::Point offsetFromView(const platform::View& v, const platform::View* ancestor);

// Removes the last subview again and again until none remains.
void removeAllSubviews(platform::View& v);

// The view itself when it is a T, else the first T of a depth-first walk of its subviews in order.
template <class T>
std::shared_ptr<T> descendantOrSelfWithClass(const std::shared_ptr<platform::View>& view) {
  if (!view) return nullptr;
  if (auto t = std::dynamic_pointer_cast<T>(view)) return t;
  for (const auto& sub : view->subviews()) {
    if (auto t = descendantOrSelfWithClass<T>(sub)) return t;
  }
  return nullptr;
}

// The view itself when it is a T, else its nearest ancestor that is.
template <class T>
std::shared_ptr<T> ancestorOrSelfWithClass(const std::shared_ptr<platform::View>& view) {
  for (auto v = view; v; v = v->superview()) {
    if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
  }
  return nullptr;
}

// ---- layout files ----
// The first top-level object of layout `name` that is a T; none for an unknown layout or no match.
template <class T>
std::shared_ptr<T> firstObjectFromNib(const std::string& name) {
  auto objects = platform::LayoutRegistry::load(name);
  return objects ? objects->template firstObjectOfClass<T>() : nullptr;
}

// The same from the layout named like the class (its kLayoutName).
template <class T>
  requires requires { T::kLayoutName; }
std::shared_ptr<T> firstObjectOfClass() {
  return firstObjectFromNib<T>(std::string(T::kLayoutName));
}

// ---- attributed text ----
// Adds the colour and font (each when given) over the UTF-16 `range`, only when it lies inside
// the text; otherwise changes nothing. Returns whether it applied.
bool setAttributedStringColorFontAndRange(platform::AttributedString& s, std::optional<platform::Color> color,
                                          std::optional<platform::Font> font, platform::TextRange range);
// `text` with the colour and the font (each when given) over the UTF-16 `range`; a range that does
// not lie inside the text styles nothing.
platform::AttributedString convertStrToAttributedString(const std::string& text, platform::TextRange range,
                                                        std::optional<platform::Color> color,
                                                        std::optional<platform::Font> font);
// One paragraph style over the whole text. `afterSpace` is accepted for the callers' symmetry and
// has no effect: the spacing after a paragraph is `paragraphSpacing`.
void setAttributedStringParagraphBeforeSpace(platform::AttributedString& s, double beforeSpace, double afterSpace,
                                             double paragraphSpacing, double lineSpacing);

// ---- images ----
// Fills `target` keeping the proportions and crops the rest, centred; the result has scale 1.
// Pixels are sampled nearest-neighbour; a picture given as encoded bytes is decoded for it (one
// that does not decode comes back as it is). An image without pixels or bytes keeps its name
// (the stand-in cannot give a named image another size; see the .cpp).
platform::Image imageByScalingAndCroppingForSize(const platform::Image& image, platform::Size target);
// `image` stretched into `size` (proportions not kept); the result has scale 1. Encoded pictures,
// images without pixels and unusable sizes are handled as above.
platform::Image scaleToSize(const platform::Image& image, platform::Size size);

}  // namespace app
