// Test-driver functions for scroll views, tables and collections: drag and release, pull past the
// end, swipe, select a row or item as a tap would, and run the clock so decelerations and
// animations finish.
#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"

namespace platform {

class ListDriver {
 public:
  // A finger drags the content by (fingerDx, fingerDy) in `steps` moves (offsets arrive with
  // dragging true), then lifts at rest: the post-release offsets follow on the clock.
  static bool drag(ScrollView& s, double fingerDx, double fingerDy, int steps = 4);
  // Pulls the content `points` past its bottom (right, for content wider than tall) and releases.
  static bool scrollPastEnd(ScrollView& s, double points);
  // A quick drag released at speed: the content carries on (or settles on a page).
  static bool swipe(ScrollView& s, double fingerDx, double fingerDy);
  // A tap on the row or item (it must be on screen).
  static bool selectRow(TableView& t, IndexPath path) { return t.tapRowAtIndexPath(path); }
  static bool selectItem(CollectionView& c, IndexPath path) { return c.tapItemAtIndexPath(path); }
  // Moves the simulated clock on by `seconds` (false when the scheduler is not simulated).
  static bool runClock(Seconds seconds);
};

}  // namespace platform
