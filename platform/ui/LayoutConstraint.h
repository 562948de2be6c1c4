// A layout constant that a view's code changes by name: the width of a bar's filled part, a
// mark's distance from the left end. The owning view reads the constants in layoutSubviews, so a
// change marks the owner for layout and the next layoutIfNeeded places the views.
//
// Model semantics, like every animatable property here: a change made inside View::animate takes
// its final value at once, a layoutIfNeeded inside the same block lays the final frames out, and
// the animation's completion runs at its end time on the scheduler's clock.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

class LayoutConstraint {
 public:
  LayoutConstraint(std::string name, double constant) : name_(std::move(name)), constant_(constant) {}

  const std::string& name() const { return name_; }
  double constant() const { return constant_; }
  // Marks the owner for layout when the value changes.
  void setConstant(double c);
  // The view whose layout reads this constant (not owned).
  void setOwner(const std::shared_ptr<View>& owner) { owner_ = owner; }
  std::shared_ptr<View> owner() const { return owner_.lock(); }

 private:
  std::string name_;
  double constant_;
  std::weak_ptr<View> owner_;
};

// Visual-format placements a view's layout uses: a fixed length with a distance from one or both
// edges of the container, along one axis. Each gives {origin, length} in the container.
struct AxisPlacement {
  double origin = 0;
  double length = 0;
};
// "|-lead-[view]-trail-|": the length is what the two distances leave.
inline AxisPlacement pinnedBetween(double containerLength, double lead, double trail) {
  return {lead, containerLength - lead - trail};
}
// "|-lead-[view(==length)]".
inline AxisPlacement pinnedToStart(double lead, double length) { return {lead, length}; }
// "[view(==length)]-trail-|".
inline AxisPlacement pinnedToEnd(double containerLength, double length, double trail) {
  return {containerLength - trail - length, length};
}
inline Rect placed(AxisPlacement horizontal, AxisPlacement vertical) {
  return Rect::make(horizontal.origin, vertical.origin, horizontal.length, vertical.length);
}

}  // namespace platform
