// Points, sizes, rectangles, insets, affine transforms and colours of the view tree. Plain values.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
  bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

// Width and height may be negative. The min and max accessors put the edges in order, while x(),
// y(), width() and height() return the stored numbers: x 10 with width -4 has minX 6, maxX 10 and
// midX 8.
struct Rect {
  Point origin;
  Size size;

  static Rect make(double x, double y, double w, double h) { return Rect{{x, y}, {w, h}}; }
  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  // Empty means a side of exactly zero; a negative side still spans an area.
  bool isEmpty() const { return size.width == 0 || size.height == 0; }
  // A point on the right or bottom edge is outside, as on the platform.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // The comparisons are strict, so rectangles that only share an edge do not intersect: x from 0
  // to 10 and x from 10 to 20 give false.
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
           o.minY() < maxY();
  }
  // Grows (negative insets) or shrinks the rectangle.
  Rect inset(const EdgeInsets& in) const {
    // The origin moves by left and top only, so the size must lose both sides for the far edges to
    // move in by right and bottom. The result is not clamped: width 10 with 6 on each side becomes
    // -2.
    return make(origin.x + in.left, origin.y + in.top, size.width - in.left - in.right,
                size.height - in.top - in.bottom);
  }
  Rect offset(double dx, double dy) const { return make(origin.x + dx, origin.y + dy, size.width, size.height); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// [a b 0; c d 0; tx ty 1], applied as the platform does: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  // The defaults form the identity, so {} stands for it in identity(), isIdentity() and
  // inverted().
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // A quarter turn takes (1, 0) to (0, 1), up to rounding.
  static AffineTransform rotation(double radians) {
    const double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

  // Compares exactly, so rounding matters: a rotation by a full turn leaves a tiny sine and is not
  // the identity.
  bool isIdentity() const { return *this == AffineTransform{}; }
  // This transform followed by `t`.
  AffineTransform concat(const AffineTransform& t) const {
    // The matrix product with this transform on the left, so order matters: scale(2, 2) followed
    // by translation(10, 0) has tx 10, while the reverse order has tx 20.
    return {a * t.a + b * t.c,        a * t.b + b * t.d,        c * t.a + d * t.c,
            c * t.b + d * t.d,        tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
  }
  // The new step goes in front, so it acts on a point before what this transform already does;
  // rotated() and translated() work the same way. translation(10, 0).scaled(2, 2) takes (1, 0) to
  // (12, 0).
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
  AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // A singular transform has no inverse; the identity is returned then.
  AffineTransform inverted() const {
    const double det = a * d - b * c;
    if (det == 0) return {};
    // Undoes apply(), up to rounding. A scale of 2 with tx 10 has det 4 and inverts to a scale of
    // 0.5 with tx -5.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// Components 0...1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // Components 0...255, alpha 0...1.
  static Color rgb(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color white(double a = 1) { return {1, 1, 1, a}; }
  static Color black(double a = 1) { return {0, 0, 0, a}; }
  static Color gray(double level, double a = 1) { return {level, level, level, a}; }
  static Color clear() { return {0, 0, 0, 0}; }
  Color withAlpha(double a) const { return {red, green, blue, a}; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform
