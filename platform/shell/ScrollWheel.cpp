#include "platform/shell/ScrollWheel.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/PickerView.h"

namespace platform {

namespace {

bool differs(Point a, Point b) { return a.x != b.x || a.y != b.y; }

// Whether the list can be pulled along an axis at all: its content (with its insets) is longer
// than it shows, or it is made to bounce even so (a table, down). A banner of pictures side by
// side inside a list is not pulled down: the list around it is.
bool canPull(const ScrollView& list, bool vertical) {
  const Size b = list.bounds().size, c = list.contentSize();
  const EdgeInsets in = list.contentInset();
  return vertical ? c.height + in.top + in.bottom > b.height || list.alwaysBounceVertical()
                  : c.width + in.left + in.right > b.width || list.alwaysBounceHorizontal();
}

// Whether the content of `list` can be pulled past an end the wheel's way: it bounces and lies at
// that end (or beyond, already pulled), the top or left one when the wheel turns back, the bottom
// or right one when it turns on.
bool atEnd(const ScrollView& list, double dx, double dy) {
  if (!list.isScrollEnabled() || !list.bounces()) return false;
  const Point at = list.contentOffset(), start = list.minimumContentOffset(), end = list.maximumContentOffset();
  if (dy != 0 && canPull(list, true) && ((dy > 0 && at.y >= end.y) || (dy < 0 && at.y <= start.y))) return true;
  return dx != 0 && canPull(list, false) && ((dx > 0 && at.x >= end.x) || (dx < 0 && at.x <= start.x));
}

// Where the content stands after the wheel's `travel` from `from`: within the content it moves
// as far as the wheel, past an end half as far (as content under a finger does).
double pulledTo(double from, double travel, double lo, double hi) {
  const double to = from + travel;
  if (to > hi) return std::max(from, hi) + (to - std::max(from, hi)) / 2;
  if (to < lo) return std::min(from, lo) - (std::min(from, lo) - to) / 2;
  return to;
}

}  // namespace

ScrollWheel::ScrollWheel(std::shared_ptr<Window> window) : window_(std::move(window)) {}

ScrollWheel::~ScrollWheel() {
  *alive_ = false;
  letGo();
}

bool ScrollWheel::turn(Point pointer, double dx, double dy) {
  auto window = window_.lock();
  if (!window) return false;
  // A list being pulled takes every turn until it is let go, whichever way.
  if (auto list = pulled_.lock(); list && list->isDragging()) return pull(*list, dx, dy);
  pulled_.reset();
  window->layoutIfNeeded();
  if (window->keyboardFrame().contains(pointer)) return false;  // the keyboard lies over the page
  std::shared_ptr<ScrollView> end;
  for (auto v = window->hitTest(pointer); v; v = v->superview()) {
    if (auto picker = std::dynamic_pointer_cast<PickerView>(v)) return turnPicker(*picker, pointer, dy);
    auto list = std::dynamic_pointer_cast<ScrollView>(v);
    if (!list || !list->isScrollEnabled()) continue;
    const Point from = list->contentOffset();
    const Point to = list->clampedContentOffset({from.x + dx, from.y + dy});
    if (differs(to, from)) {
      list->setContentOffset(to);
      return true;
    }
    if (!end && atEnd(*list, dx, dy)) end = list;
  }
  // No list under the pointer can move that way: the innermost one at its end is pulled past it.
  if (!end || end->isDragging() || !end->beginDragging()) return false;
  pulled_ = end;
  travel_ = {};
  start_ = end->contentOffset();
  return pull(*end, dx, dy);
}

bool ScrollWheel::pull(ScrollView& list, double dx, double dy) {
  travel_ = {travel_.x + dx, travel_.y + dy};
  const Point lo = list.minimumContentOffset(), hi = list.maximumContentOffset();
  const Point to{pulledTo(start_.x, travel_.x, lo.x, hi.x), pulledTo(start_.y, travel_.y, lo.y, hi.y)};
  list.dragBy(start_.x - to.x, start_.y - to.y);  // the finger moves against the content
  const std::uint64_t generation = ++generation_;
  mainQueue().after(kRelease, [this, alive = alive_, generation] {
    if (*alive && generation == generation_) letGo();
  });
  return true;
}

bool ScrollWheel::turnPicker(PickerView& picker, Point pointer, double dy) {
  const Point at = picker.convertPointFromView(pointer, nullptr);
  int component = -1;
  for (int c = 0; c < picker.numberOfComponents() && component < 0; ++c) {
    const auto column = picker.columnOfComponent(c);
    if (column && at.x >= column->x && at.x < column->x + column->width) component = c;
  }
  if (component < 0 || picker.numberOfRowsInComponent(component) == 0) return false;
  // A notch is a row; a touchpad's smaller turns add up to one.
  if (auto last = turnedPicker_.lock(); last.get() != &picker || turnedComponent_ != component) pickerTravel_ = 0;
  turnedPicker_ = std::static_pointer_cast<PickerView>(picker.shared_from_this());
  turnedComponent_ = component;
  pickerTravel_ += dy;
  const int rows = static_cast<int>(pickerTravel_ / kNotch);
  if (rows == 0) return true;
  pickerTravel_ -= rows * kNotch;
  const int from = picker.selectedRowInComponent(component);
  const int to = std::clamp(from + rows, 0, picker.numberOfRowsInComponent(component) - 1);
  if (to != from) picker.userSelectRow(to, component);
  return true;
}

void ScrollWheel::letGo() {
  auto list = pulled_.lock();
  pulled_.reset();
  travel_ = {};
  if (list && list->isDragging()) list->endDragging({0, 0});
}

}  // namespace platform
