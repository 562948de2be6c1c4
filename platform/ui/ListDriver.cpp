/*
 * Plays a finger's begin, move and release calls on a scroll view, passing a release velocity at
 * the end, and advances the simulated clock on request.
 */
#include "platform/ui/ListDriver.h"

#include <algorithm>

#include "platform/dispatch/SimulatedScheduler.h"

namespace platform {

namespace {

// How long a swipe's finger travels; its release speed is the distance over this.
constexpr Seconds kSwipeDuration = 0.1;

bool dragAndRelease(ScrollView& s, double dx, double dy, int steps, Point velocity) {
  if (!s.beginDragging()) return false;
  steps = std::max(1, steps);
  // Each move passes the total travel so far, not a step: dy -100 in 4 steps gives -25, -50, -75,
  // -100.
  for (int i = 1; i <= steps; ++i) s.dragBy(dx * i / steps, dy * i / steps);
  return s.endDragging(velocity);
}

}  // namespace

bool ListDriver::drag(ScrollView& s, double fingerDx, double fingerDy, int steps) {
  return dragAndRelease(s, fingerDx, fingerDy, steps, {0, 0});
}

bool ListDriver::scrollPastEnd(ScrollView& s, double points) {
  const Size b = s.bounds().size, c = s.contentSize();
  const bool horizontal = c.width - b.width > c.height - b.height;
  const Point at = s.contentOffset(), end = s.maximumContentOffset();
  // The finger moves against the offset: at 200 with the end at 500, going 30 points past needs
  // -330.
  if (horizontal) return drag(s, -(end.x - at.x + points), 0);
  return drag(s, 0, -(end.y - at.y + points));
}

bool ListDriver::swipe(ScrollView& s, double fingerDx, double fingerDy) {
  return dragAndRelease(s, fingerDx, fingerDy, 2, {fingerDx / kSwipeDuration, fingerDy / kSwipeDuration});
}

bool ListDriver::runClock(Seconds seconds) {
  auto* simulated = dynamic_cast<SimulatedScheduler*>(&scheduler());
  if (!simulated) return false;
  simulated->advance(seconds);
  return true;
}

}  // namespace platform
