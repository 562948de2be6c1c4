// A layer that draws a path: a clear or filled oval, stroked from a start fraction to an end
// fraction of its length, as a countdown ring does.
//
// In this view tree a layer with geometry of its own is a view that takes no touches: it has a
// frame, a transform (a rotation turns where the stroke begins) and a place among its siblings,
// so whatever is added after it draws above it. Its properties take their values at once (the
// model values); an animation of them is recorded on its layer() by key like any other.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace platform {

// The outline a shape layer draws, in the layer's own coordinates.
struct ShapePath {
  enum class Kind { None, Oval };
  Kind kind = Kind::None;
  Rect rect;

  // The ellipse inscribed in `rect`. Its stroke begins at the rightmost point (three o'clock) and
  // runs clockwise on the screen, as the platform's oval path does.
  static ShapePath oval(Rect rect) { return {Kind::Oval, rect}; }
  bool isEmpty() const { return kind == Kind::None || rect.isEmpty(); }
  // The point at `fraction` (0...1) of the way along the path, from where it begins.
  Point pointAtFraction(double fraction) const;
  friend bool operator==(const ShapePath&, const ShapePath&) = default;
};

class ShapeLayer : public View {
 public:
  ShapeLayer() { setUserInteractionEnabled(false); }
  std::string className() const override { return "ShapeLayer"; }

  const ShapePath& path() const { return path_; }
  void setPath(ShapePath p) { path_ = p; }
  // No fill colour: the inside stays clear. No stroke colour: no outline.
  std::optional<Color> fillColor() const { return fillColor_; }
  void setFillColor(std::optional<Color> c) { fillColor_ = c; }
  std::optional<Color> strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<Color> c) { strokeColor_ = c; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w < 0 ? 0 : w; }
  // The part of the path that is stroked, as fractions of its length; each is kept to 0...1 (the
  // values set stay readable as set, as the platform's do).
  double strokeStart() const { return strokeStart_; }
  void setStrokeStart(double s) { strokeStart_ = s; }
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double e) { strokeEnd_ = e; }
  // The stroked fractions the layer draws: both clamped to 0...1; nothing when start >= end.
  // Inline, so the renderer's library (loaded at run time) has them even in a program that uses
  // no shape layer of its own.
  double drawnStrokeStart() const { return std::clamp(strokeStart_, 0.0, 1.0); }
  double drawnStrokeEnd() const { return std::clamp(strokeEnd_, 0.0, 1.0); }

  // Takes no touches, whatever is set.
  bool acceptsTouches() const override { return false; }

 private:
  ShapePath path_;
  std::optional<Color> fillColor_ = Color::black();
  std::optional<Color> strokeColor_;
  double lineWidth_ = 1;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
};

}  // namespace platform
