// The mouse wheel (or a touchpad's scrolling) over the phone's screen, turned into what a finger
// does to the list under the pointer. While the list can move that way, the wheel moves its content
// (40 points a notch). At either end of the list it pulls the content on past that end as a finger
// dragging would, with the list hearing a drag: past the end the content moves half the wheel's
// travel, and never more than the list's pull limit (a third of what it shows). When the wheel
// stops (a pause of kRelease), the finger lets go and the list springs back, so what a pull past an
// end does (reloading at the top, showing or loading more at the bottom) happens as it does for a
// finger. Over a picker wheel a notch turns the column under the pointer one row (the page hears
// the pick as it does a finger's).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace platform {

class ScrollWheel {
 public:
  // Points one notch of a wheel moves the content.
  static constexpr double kNotch = 40;
  // The pause after which a pull is let go.
  static constexpr Seconds kRelease = 0.3;

  explicit ScrollWheel(std::shared_ptr<Window> window);
  ~ScrollWheel();
  ScrollWheel(const ScrollWheel&) = delete;
  ScrollWheel& operator=(const ScrollWheel&) = delete;

  // The wheel turns by (dx, dy) points of content (positive: towards the end) with the pointer at
  // `pointer` in window points. Returns whether a list took it.
  bool turn(Point pointer, double dx, double dy);
  // The wheel turns by whole notches.
  bool turnNotches(Point pointer, double dx, double dy) { return turn(pointer, dx * kNotch, dy * kNotch); }

 private:
  bool pull(ScrollView& list, double dx, double dy);
  bool turnPicker(PickerView& picker, Point pointer, double dy);
  void letGo();

  std::weak_ptr<Window> window_;
  std::weak_ptr<ScrollView> pulled_;  // the list being pulled past its end, if any
  Point start_;                       // where the pulled list's content stood when the pull began
  Point travel_;                      // how far the wheel has turned since
  std::weak_ptr<PickerView> turnedPicker_;  // the picker column the last turns went to
  int turnedComponent_ = -1;
  double pickerTravel_ = 0;  // its turn short of a whole row
  std::uint64_t generation_ = 0;      // the latest turn, which a release waits behind
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
