#include "platform/ui/ShapeLayer.h"

#include <algorithm>
#include <cmath>

namespace platform {

Point ShapePath::pointAtFraction(double fraction) const {
  if (kind != Kind::Oval) return rect.origin;
  // Clockwise on a screen whose y grows downwards: the angle grows from three o'clock.
  const double angle = 2 * M_PI * std::clamp(fraction, 0.0, 1.0);
  return {rect.midX() + rect.width() / 2 * std::cos(angle), rect.midY() + rect.height() / 2 * std::sin(angle)};
}

}  // namespace platform
