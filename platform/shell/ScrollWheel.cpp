#include "platform/shell/ScrollWheel.h"

#include <utility>

#include "platform/dispatch/Dispatch.h"

namespace platform {

namespace {

bool differs(Point a, Point b) { return a.x != b.x || a.y != b.y; }

// Whether the content of `list` can be pulled past its end that way: it bounces and lies at its
// end (or beyond, already pulled) in the wheel's direction.
bool atEnd(const ScrollView& list, double dx, double dy) {
  if (!list.isScrollEnabled() || !list.bounces() || (dx <= 0 && dy <= 0)) return false;
  const Point at = list.contentOffset(), end = list.maximumContentOffset();
  return (dy > 0 && at.y >= end.y) || (dx > 0 && at.x >= end.x);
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
  return pull(*end, dx, dy);
}

bool ScrollWheel::pull(ScrollView& list, double dx, double dy) {
  travel_ = {travel_.x + dx, travel_.y + dy};
  list.dragBy(-travel_.x, -travel_.y);  // the finger moves against the content
  const std::uint64_t generation = ++generation_;
  mainQueue().after(kRelease, [this, alive = alive_, generation] {
    if (*alive && generation == generation_) letGo();
  });
  return true;
}

void ScrollWheel::letGo() {
  auto list = pulled_.lock();
  pulled_.reset();
  travel_ = {};
  if (list && list->isDragging()) list->endDragging({0, 0});
}

}  // namespace platform
