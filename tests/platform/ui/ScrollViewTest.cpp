/*
 * Checks how a scroll view moves, settles and reports under drags, swipes, zooms and real touches.
 * The fixture's Recorder gathers delegate calls and observed offsets in one log, so tests can
 * compare their order as well as their values. ListDriver or the window's touch calls supply the
 * finger, and bounces, paging and animations then need the clock to be run before the resting
 * offset is read. With 1000 points of content in a view 400 high, offsets without insets rest
 * between 0 and 600.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ListDriver.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// Records delegate calls and observed offsets as one ordered log, each offset with the dragging
// flag as the observer saw it.
struct Recorder : ScrollViewDelegate {
  std::vector<std::string> log;
  // Null unless a test sets it, in which case the scroll view is given this view to zoom.
  std::shared_ptr<View> zoomView;
  void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    log.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("didEndScrollingAnimation"); }
  std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
  void scrollViewDidZoom(ScrollView&) override { log.push_back("didZoom"); }
};

class ScrollViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scroll = makeView<ScrollView>(Rect::make(0, 0, 320, 400));
    scroll->setContentSize({320, 1000});
    scroll->setDelegate(recorder);
    subscription = scroll->observeContentOffset([this](const Point& p) {
      // The cast cuts fractions towards zero, so an offset of -0.4 is logged as "offset 0".
      recorder->log.push_back("offset " + std::to_string(static_cast<int>(p.y)) +
                              (scroll->isDragging() ? " dragging" : ""));
    });
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<ScrollView> scroll;
  Subscription subscription;
};

TEST_F(ScrollViewTest, PullDownEmitsReleaseAndBounceOffsetsAfterTheDragThenDecelerationEnd) {
  ASSERT_TRUE(ListDriver::drag(*scroll, 0, 80, 2));
  // A finger going down 80 in two steps moves the offset to -40, then -80. The release reports -80
  // once more with dragging already off, and does so before didEndDragging.
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"willBeginDragging", "offset -40 dragging",
                                                     "offset -80 dragging", "offset -80", "didEndDragging(decelerate)",
                                                     "willBeginDecelerating"}));
  recorder->log.clear();
  ListDriver::runClock(1);
  // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a huge
  // number.
  ASSERT_GE(recorder->log.size(), 2u);
  EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
  EXPECT_EQ(recorder->log[recorder->log.size() - 2], "offset 0");
  for (std::size_t i = 0; i + 1 < recorder->log.size(); ++i) {
    // The search is case-sensitive, so it finds the flag that the observer adds to an offset. No
    // offset of the bounce may carry it.
    EXPECT_EQ(recorder->log[i].find("dragging"), std::string::npos) << recorder->log[i];
  }
  EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, BounceSettlesOnAnInsetSetDuringTheRelease) {
  // A refresh control reacts to the release offset by holding the content open with an inset.
  struct Holder : Recorder {
    // The inset arrives after the finger lifts, so the bounce has to work out its target after
    // this call. From -100 it then rests at -60; a target taken earlier would be 0.
    void scrollViewDidEndDragging(ScrollView& s, bool) override { s.setContentInset({60, 0, 0, 0}); }
  };
  auto holder = std::make_shared<Holder>();
  scroll->setDelegate(holder);
  ListDriver::drag(*scroll, 0, 100);
  ListDriver::runClock(1);
  EXPECT_EQ(scroll->contentOffset().y, -60);
}

TEST_F(ScrollViewTest, ReleaseInsideTheContentDoesNotDecelerate) {
  ListDriver::drag(*scroll, 0, -100);
  EXPECT_EQ(recorder->log.back(), "didEndDragging");
  EXPECT_EQ(scroll->contentOffset().y, 100);
  // An offset of 100 is already valid, so the release must leave no work waiting on the scheduler.
  EXPECT_EQ(sched_->pendingCount(), 0u);
}

TEST_F(ScrollViewTest, WithoutBouncesTheDragStopsAtTheEdges) {
  scroll->setBounces(false);
  ListDriver::drag(*scroll, 0, 50);
  EXPECT_EQ(scroll->contentOffset().y, 0);
  // The end is 1000 - 400 = 600; the 40 points beyond it are dropped.
  ListDriver::scrollPastEnd(*scroll, 40);
  EXPECT_EQ(scroll->contentOffset().y, 600);
}

TEST_F(ScrollViewTest, ScrollPastTheEndBouncesBackToTheLastValidOffset) {
  // The bottom inset moves the last valid offset to 1000 - 400 + 20 = 620, so going 50 past it
  // gives 670 before the bounce.
  scroll->setContentInset({0, 0, 20, 0});
  ListDriver::scrollPastEnd(*scroll, 50);
  EXPECT_EQ(scroll->contentOffset().y, 670);
  ListDriver::runClock(1);
  EXPECT_EQ(scroll->contentOffset().y, 620);
}

TEST_F(ScrollViewTest, DragHoldsDefaultModeTimersUntilRelease) {
  int defaultFires = 0, commonFires = 0;
  auto held = Timer::scheduled(0.1, false, [&](Timer&) { ++defaultFires; });
  auto common = Timer::scheduled(0.1, false, [&](Timer&) { ++commonFires; }, TimerModes::Common);
  ASSERT_TRUE(scroll->beginDragging());
  EXPECT_EQ(mainRunLoop().currentMode(), RunLoopMode::Tracking);
  scroll->dragBy(0, -30);
  // Both timers fall due at 0.1, but the run loop is in tracking mode, so just the common-mode one
  // fires. The other is held, not dropped, and fires once after the release.
  advance(0.5);
  EXPECT_EQ(defaultFires, 0);
  EXPECT_EQ(commonFires, 1);
  scroll->endDragging();
  EXPECT_EQ(mainRunLoop().currentMode(), RunLoopMode::Default);
  settle();
  EXPECT_EQ(defaultFires, 1);
}

TEST_F(ScrollViewTest, DestroyedWhileDraggedLeavesTrackingMode) {
  scroll->beginDragging();
  // Destroying the view has to end the drag's tracking mode, since no endDragging will follow;
  // otherwise default-mode timers would stay held.
  scroll.reset();
  EXPECT_EQ(mainRunLoop().currentMode(), RunLoopMode::Default);
}

TEST_F(ScrollViewTest, AnimatedOffsetChangeEndsAfterTheAnimationAndOnlyForTheLatest) {
  scroll->setContentOffset({0, 100}, true);
  EXPECT_EQ(scroll->contentOffset().y, 100);  // model semantics: the final value at once
  advance(0.1);
  scroll->setContentOffset({0, 200}, true);
  // Long enough for both animations to have ended, the first having started 0.1 earlier. A count
  // of one shows that the second change silenced the first one's end.
  advance(kScrollAnimationDuration);
  EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "didEndScrollingAnimation"), 1);
  scroll->setContentOffset({0, 300}, false);
  advance(1);
  EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "didEndScrollingAnimation"), 1);
}

TEST_F(ScrollViewTest, PagingSettlesOnTheNeighbouringPage) {
  auto pager = makeView<ScrollView>(Rect::make(0, 0, 320, 200));
  pager->setContentSize({960, 200});
  pager->setPagingEnabled(true);
  struct Case {
    double finger;
    bool swipe;
    // A drag settles on the nearest page: 100 of 320 falls back to 0, while 200 is past half and
    // goes to 320. A swipe turns one page whatever its length, so 60 is enough and 900 still stops
    // at 320.
    double page;
  } cases[] = {{-100, false, 0}, {-200, false, 320}, {-60, true, 320}, {-900, true, 320}};
  for (const auto& c : cases) {
    pager->setContentOffset({0, 0});
    c.swipe ? ListDriver::swipe(*pager, c.finger, 0) : ListDriver::drag(*pager, c.finger, 0);
    ListDriver::runClock(1);
    EXPECT_EQ(pager->contentOffset().x, c.page) << c.finger << (c.swipe ? " swipe" : " drag");
  }
}

TEST_F(ScrollViewTest, ZoomIsClampedScalesTheViewAndZoomToRectCentresIt) {
  recorder->zoomView = makeView<View>(Rect::make(0, 0, 320, 400));
  scroll->addSubview(recorder->zoomView);
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(3);
  scroll->setZoomScale(5);
  EXPECT_EQ(scroll->zoomScale(), 3);
  // The content size now follows the zoomed view, 320 x 3 by 400 x 3, and no longer the height of
  // 1000 given in SetUp.
  EXPECT_EQ(scroll->contentSize(), (Size{960, 1200}));
  EXPECT_EQ(recorder->zoomView->frame(), Rect::make(0, 0, 960, 1200));
  // The rectangle is in the view's unzoomed coordinates. Filling 320 by 400 with 160 by 200 takes
  // a scale of 2, which moves its corner from (100, 100) to (200, 200).
  scroll->zoomToRect(Rect::make(100, 100, 160, 200), false);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(scroll->contentOffset(), (Point{200, 200}));
  EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "didZoom"), 2);
}

TEST_F(ScrollViewTest, TouchesDragTheContentAndScrollingOffIgnoresThem) {
  auto window = Window::make();
  // The scroll view must be in a window for touches to reach it; the finger's 50 points up then
  // become an offset of 50.
  window->addSubview(scroll);
  window->touchDown({100, 300});
  window->touchMove({100, 250});
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_EQ(scroll->contentOffset().y, 50);
  window->touchUp({100, 250});
  EXPECT_FALSE(scroll->isDragging());

  scroll->setScrollEnabled(false);
  window->touchDown({100, 300});
  window->touchMove({100, 200});
  window->touchUp({100, 200});
  // With scrolling off, the second touch's 100 points change nothing and the earlier offset stays.
  EXPECT_EQ(scroll->contentOffset().y, 50);
}

}  // namespace
}  // namespace app::test
