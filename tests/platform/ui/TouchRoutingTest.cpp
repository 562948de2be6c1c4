// Where a finger's drag goes when it starts on something inside a scroll view: a control keeps a
// tap, the scroll view takes a drag, and a pan above the scroll view leaves it the axis it moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace app::test {
using namespace ::platform;
namespace {

// A page (with a pan like a presented page's swipe-to-close) holding a list that scrolls
// vertically, with a button on the list and plain content beside it, and a strip of the page
// below the list.
class TouchRoutingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
    page_ = makeView<View>(Rect::make(0, 0, 320, 568));
    window_->addSubview(page_);
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->addTarget(this, [this](GestureRecognizer& g) {
      if (g.state() == GestureState::Began) log_.push_back("pan began");
    });
    page_->addGestureRecognizer(pan_);
    list_ = makeView<ScrollView>(Rect::make(0, 0, 320, 400));
    list_->setContentSize({320, 1000});
    page_->addSubview(list_);
    button_ = makeView<Control>(Rect::make(0, 100, 320, 44));
    button_->addTarget(this, ControlEventTouchUpInside, [this](Control&) { log_.push_back("button tapped"); });
    button_->addTarget(this, ControlEventTouchCancel, [this](Control&) { log_.push_back("button cancelled"); });
    list_->addSubview(button_);
    list_->addSubview(makeView<View>(Rect::make(0, 200, 320, 100)));
    moves_ = list_->observeContentOffset([this](const Point& p) { moved_ = moved_ || p.y != 0; });
  }

  // A finger down at `from`, moved there in steps of at most 5 points, and lifted.
  void drag(Point from, Point to) {
    window_->touchDown(from);
    const double steps = std::max(1.0, std::ceil(std::hypot(to.x - from.x, to.y - from.y) / 5));
    for (int i = 1; i <= steps; ++i) {
      window_->touchMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    window_->touchUp(to);
    settle();
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<View> page_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<ScrollView> list_;
  std::shared_ptr<Control> button_;
  std::vector<std::string> log_;
  bool moved_ = false;
  Subscription moves_;
};

struct RouteCase {
  const char* name;
  Point from, to;
  bool scrollEnabled;
  bool listMoves;
  std::vector<std::string> expected;
};

TEST_F(TouchRoutingTest, ADragGoesToTheListItMovesATapStaysTheControls) {
  const RouteCase cases[] = {
      {"a tap on the button, the finger trembling", {160, 122}, {163, 118}, true, false, {"button tapped"}},
      {"an upward drag begun on the button scrolls the list", {160, 122}, {160, 42}, true, true, {"button cancelled"}},
      {"a downward drag begun on the button pulls the list", {160, 122}, {160, 182}, true, true, {"button cancelled"}},
      {"a sideways drag on the button: the list cannot move that way, the page's pan takes it",
       {160, 122}, {260, 122}, true, false, {"button cancelled", "pan began"}},
      {"a drag on the list's own content scrolls it, the pan stays out", {160, 250}, {160, 150}, true, true, {}},
      {"a drag below the list is the page's pan", {160, 480}, {160, 380}, true, false, {"pan began"}},
      {"a list that does not scroll leaves the drag to the pan", {160, 122}, {160, 42}, false, false,
       {"button cancelled", "pan began"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    list_->setContentOffset({0, 0});
    list_->setScrollEnabled(c.scrollEnabled);
    moved_ = false;
    drag(c.from, c.to);
    EXPECT_EQ(log_, c.expected);
    EXPECT_EQ(moved_, c.listMoves);
    EXPECT_FALSE(list_->isDragging());
    EXPECT_FALSE(button_->isHighlighted());
  }
}

// After a drag taken from the button the list follows the finger all the way (the travel before
// the take-over is not lost) and the button takes the next tap again.
TEST_F(TouchRoutingTest, TheListFollowsTheWholeTravelAndTheButtonTapsAgainAfter) {
  window_->touchDown({160, 122});
  for (double y = 117; y >= 62; y -= 5) window_->touchMove({160, y});
  EXPECT_TRUE(list_->isDragging());
  EXPECT_EQ(list_->contentOffset().y, 60);
  window_->touchUp({160, 62});
  settle();
  list_->setContentOffset({0, 0});
  log_.clear();
  drag({160, 122}, {160, 122});
  EXPECT_EQ(log_, (std::vector<std::string>{"button tapped"}));
}

// A photo browser: a paging strip of photos, each in a zoom view of its own. A sideways drag on a
// photo that is not zoomed in (or zoomed in and already at its edge that way) pages the strip; on a
// zoomed-in photo with room that way it moves the photo, and the strip stays.
TEST_F(TouchRoutingTest, AZoomViewPassesASidewaysDragItCannotTakeToThePagesAroundIt) {
  auto pages = makeView<ScrollView>(Rect::make(0, 0, 320, 568));
  pages->setPagingEnabled(true);
  pages->setContentSize({3 * 320, 568});
  window_->addSubview(pages);
  auto zoom = makeView<ScrollView>(Rect::make(320, 0, 320, 568));
  zoom->setMinimumZoomScale(1);
  zoom->setMaximumZoomScale(3);
  pages->addSubview(zoom);
  auto photo = makeView<View>(Rect::make(0, 0, 320, 568));
  zoom->addSubview(photo);
  struct Case {
    const char* name;
    double zoomedWidth;  // the photo's width at its zoom; 320: not zoomed in
    double zoomOffset;
    Point from, to;
    double pageOffset;   // where the strip settles
    bool photoMoves;
  };
  const Case cases[] = {
      {"not zoomed in: a drag to the left shows the next photo", 320, 0, {260, 300}, {60, 300}, 640, false},
      {"not zoomed in: a drag to the right shows the one before", 320, 0, {60, 300}, {260, 300}, 0, false},
      {"zoomed in: the drag moves the photo", 960, 300, {260, 300}, {60, 300}, 320, true},
      {"zoomed in at its right edge: a drag to the left pages on", 960, 640, {260, 300}, {60, 300}, 640, false},
      {"zoomed in at its left edge: a drag to the right pages back", 960, 0, {60, 300}, {260, 300}, 0, false},
      {"not zoomed in, a drag down: nothing pages", 320, 0, {160, 200}, {160, 450}, 320, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pages->setContentOffset({320, 0});
    zoom->setContentSize({c.zoomedWidth, 568});
    zoom->setContentOffset({c.zoomOffset, 0});
    drag(c.from, c.to);
    for (int i = 0; i < 200 && (pages->isDecelerating() || zoom->isDecelerating()); ++i) sched_->advance(0.05);
    EXPECT_EQ(pages->contentOffset().x, c.pageOffset);
    if (c.photoMoves) {
      EXPECT_GE(zoom->contentOffset().x, c.zoomOffset + 190);
    } else {
      EXPECT_EQ(zoom->contentOffset().x, c.zoomOffset);
    }
  }
}

}  // namespace
}  // namespace app::test
