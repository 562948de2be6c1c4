#include "platform/shell/ScrollWheel.h"

#include <utility>

namespace platform {

ScrollWheel::ScrollWheel(std::shared_ptr<Window> window) : window_(std::move(window)) {}

bool ScrollWheel::turn(Point pointer, double dx, double dy) {
  auto window = window_.lock();
  if (!window) return false;
  window->layoutIfNeeded();
  if (window->keyboardFrame().contains(pointer)) return false;  // the keyboard lies over the page
  for (auto v = window->hitTest(pointer); v; v = v->superview()) {
    auto list = std::dynamic_pointer_cast<ScrollView>(v);
    if (!list || !list->isScrollEnabled()) continue;
    const Point from = list->contentOffset();
    const Point to = list->clampedContentOffset({from.x + dx, from.y + dy});
    if (to.x == from.x && to.y == from.y) continue;
    list->setContentOffset(to);
    return true;
  }
  return false;
}

}  // namespace platform
