// The mouse wheel (or a touchpad's scrolling) over the phone's screen: it moves the content of the
// innermost list under the pointer that can move that way (40 points a notch), as far as its
// content allows.
#pragma once

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace platform {

class ScrollWheel {
 public:
  // Points one notch of a wheel moves the content.
  static constexpr double kNotch = 40;

  explicit ScrollWheel(std::shared_ptr<Window> window);

  // The wheel turns by (dx, dy) points of content (positive: towards the end) with the pointer at
  // `pointer` in window points. Returns whether a list took it.
  bool turn(Point pointer, double dx, double dy);
  // The wheel turns by whole notches.
  bool turnNotches(Point pointer, double dx, double dy) { return turn(pointer, dx * kNotch, dy * kNotch); }

 private:
  std::weak_ptr<Window> window_;
};

}  // namespace platform
