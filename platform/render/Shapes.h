// Private to platform/render: the cairo paths the renderer and the asset catalogue share.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Geometry.h"

namespace platform::render {

inline void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// A rectangle with round corners of `radius` (at most half the shorter side) as the current path.
inline void roundedRect(cairo_t* cr, Rect r, double radius) {
  radius = std::max(0.0, std::min(radius, std::min(r.width(), r.height()) / 2));
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace platform::render
