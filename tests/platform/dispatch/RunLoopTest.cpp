/*
 * Drives the main run loop's delayed performs and timers on a virtual clock, so waiting for
 * seconds is one call to advance and each due time can be checked exactly. A test schedules work,
 * moves time through sim_, then compares what the handlers recorded with the loop's own counts and
 * with what is still queued in the scheduler beneath it. Handlers that capture locals by reference
 * must not run once the test body has returned, which is why repeating timers are invalidated
 * before the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "tests/platform/dispatch/SimulatedFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using RunLoopTest = SimulatedTest;

// Target for the performs. Requests are cancelled by its address, and a weak_ptr to it shows when
// the loop lets go.
struct Page {
  std::vector<std::string> calls;
};

TEST_F(RunLoopTest, DelayedPerformRunsAtItsTimeUnlessCancelled) {
  auto page = std::make_shared<Page>();
  auto& loop = mainRunLoop();
  auto perform = [&](const std::string& selector, Seconds delay) {
    // The closure holds only a raw pointer; the shared_ptr passed as the target is what keeps the
    // page alive until the perform runs.
    loop.performAfterDelay(page, selector, delay,
                           [p = page.get(), selector] { p->calls.push_back(selector); });
  };

  perform("dismissSplash", 2.0);
  // Stops short of the 2 s due time, so the request is still pending when it is cancelled.
  sim_->advance(1.5);
  // Cancelled and rescheduled: only the new one fires, 2 s after the reschedule.
  loop.cancelPreviousPerformRequests(page.get());
  EXPECT_EQ(loop.pendingPerformCount(), 0u);
  // Cancelling must also take the wake-up out of the scheduler, not just the entry out of the
  // loop.
  EXPECT_EQ(sim_->pendingCount(), 0u);
  perform("dismissSplash", 2.0);
  // The clock reads 2.5 here. The cancelled perform was due at 2.0, so an empty list shows it is
  // gone; the new one is due at 1.5 + 2.0 = 3.5.
  sim_->advance(1.0);
  EXPECT_THAT(page->calls, IsEmpty());
  sim_->advance(1.0);
  EXPECT_THAT(page->calls, ElementsAre("dismissSplash"));
  EXPECT_EQ(loop.pendingPerformCount(), 0u);
}

TEST_F(RunLoopTest, CancelBySelectorLeavesTheTargetsOtherPerforms) {
  auto page = std::make_shared<Page>();
  auto other = std::make_shared<Page>();
  auto& loop = mainRunLoop();
  for (const char* sel : {"runCarCountAnimation", "endPullDownRefreshing"}) {
    loop.performAfterDelay(page, sel, 1.0, [p = page.get(), sel] { p->calls.push_back(sel); });
  }
  // Same selector on a different target: the cancel below must match target and selector together,
  // not the selector alone.
  loop.performAfterDelay(other, "runCarCountAnimation", 1.0,
                         [o = other.get()] { o->calls.push_back("runCarCountAnimation"); });

  loop.cancelPreviousPerformRequests(page.get(), "runCarCountAnimation");
  // Three were scheduled and one matches both, so two remain.
  EXPECT_EQ(loop.pendingPerformCount(), 2u);
  sim_->advance(1.0);
  EXPECT_THAT(page->calls, ElementsAre("endPullDownRefreshing"));
  EXPECT_THAT(other->calls, ElementsAre("runCarCountAnimation"));
}

TEST_F(RunLoopTest, PendingPerformKeepsItsTargetAliveUntilItRuns) {
  auto page = std::make_shared<Page>();
  std::weak_ptr<Page> weak = page;
  // The closure is empty, so once page is reset only the loop's reference to the target can keep
  // the object alive.
  mainRunLoop().performAfterDelay(page, "dismissCongratulationVC", 4.0, [] {});
  page.reset();
  sim_->advance(3.9);
  EXPECT_FALSE(weak.expired());
  sim_->advance(0.1);
  EXPECT_TRUE(weak.expired());

  // Second round: a cancelled perform must release its target at once, with no time passing.
  page = std::make_shared<Page>();
  weak = page;
  mainRunLoop().performAfterDelay(page, "dismissCongratulationVC", 4.0, [] {});
  mainRunLoop().cancelPreviousPerformRequests(page.get());
  page.reset();
  EXPECT_TRUE(weak.expired());
}

// A drag holds default-mode timers and performs; common-mode timers and main-queue tasks go on.
TEST_F(RunLoopTest, TrackingHoldsDefaultModeWorkUntilTheDragEnds) {
  std::vector<std::string> events;
  auto log = [&](const std::string& what) { events.push_back(what + "@" + std::to_string(now())); };
  auto common = Timer::scheduled(1.0, true, [&](Timer&) { log("common"); }, TimerModes::Common);
  auto plain = Timer::scheduled(1.0, true, [&](Timer&) { log("default"); });
  // A perform may have no target; it still runs, and it is held by tracking like the others.
  mainRunLoop().performAfterDelay(nullptr, "endPullDownRefreshing", 1.5,
                                  [&] { log("perform"); });
  after(2.0, mainQueue(), [&] { log("main-after"); });

  mainRunLoop().setTracking(true);
  EXPECT_EQ(mainRunLoop().currentMode(), RunLoopMode::Tracking);
  // Held in this span are the default timer's ticks at 1.0 and 2.0 and the perform at 1.5. At 2.0
  // the main-queue task comes first, because it was posted before the common timer's second tick
  // was queued and equal due times run in posting order.
  sim_->advance(2.5);
  EXPECT_THAT(events, ElementsAre("common@1.000000", "main-after@2.000000", "common@2.000000"));

  events.clear();
  mainRunLoop().setTracking(false);
  // Time does not move here, so both released items log 2.5, the moment the drag ended, rather
  // than their due times.
  sim_->runUntilIdle();
  // Each held item fires once when released, in due order; the default timer then keeps its
  // schedule (3.0), with no burst for the ticks it missed.
  EXPECT_THAT(events, ElementsAre("default@2.500000", "perform@2.500000"));
  events.clear();
  sim_->advance(0.5);
  EXPECT_THAT(events, ElementsAre("common@3.000000", "default@3.000000"));
  common->invalidate();
  plain->invalidate();
}

TEST_F(RunLoopTest, FireDatePausesAndResumesOnlyAValidTimer) {
  int ticks = 0;
  auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
  sim_->advance(1.0);
  EXPECT_EQ(ticks, 1);

  // A paused timer stays valid but leaves nothing queued in the scheduler, which the pendingCount
  // check confirms.
  timer->setFireDate(kDistantFuture);  // pause
  sim_->advance(10.0);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(sim_->pendingCount(), 0u);

  // The clock reads 11.0, so the next tick is due at 12.0: none at 11.5, one after the second half
  // second.
  timer->setFireDate(now() + timer->interval());  // resume one interval from now
  sim_->advance(0.5);
  EXPECT_EQ(ticks, 1);
  sim_->advance(0.5);
  EXPECT_EQ(ticks, 2);
  timer->setFireDate(now());  // resume at once
  sim_->runUntilIdle();
  EXPECT_EQ(ticks, 3);

  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(mainRunLoop().validTimerCount(), 0u);
  // Neither a new fire date nor a direct fire() may bring an invalidated timer back.
  timer->setFireDate(now());
  timer->fire();
  sim_->advance(5.0);
  EXPECT_EQ(ticks, 3);
}

// The timer still counts as valid inside its own handler and turns invalid only afterwards.
// Advancing 5 s would also expose a wrong second firing at 4.0.
TEST_F(RunLoopTest, OneShotTimerFiresOnceAndIsThenInvalid) {
  std::vector<bool> validInside;
  auto timer = Timer::scheduled(2.0, false, [&](Timer& t) { validInside.push_back(t.isValid()); },
                                TimerModes::Common);
  EXPECT_EQ(mainRunLoop().validTimerCount(), 1u);
  sim_->advance(5.0);
  EXPECT_THAT(validInside, ElementsAre(true));
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(mainRunLoop().validTimerCount(), 0u);
}

TEST_F(RunLoopTest, FireRunsOutsideTheScheduleAndEndsAOneShot) {
  int repeating = 0;
  auto heartbeat = Timer::scheduled(1.0, true, [&](Timer&) { ++repeating; });
  // Fires at time 0 in addition to the tick due at 1.0, hence two calls after one second.
  heartbeat->fire();
  EXPECT_EQ(repeating, 1);
  sim_->advance(1.0);
  EXPECT_EQ(repeating, 2);  // the schedule did not move
  EXPECT_TRUE(heartbeat->isValid());
  heartbeat->invalidate();

  int oneShot = 0;
  auto message = Timer::scheduled(3.0, false, [&](Timer&) { ++oneShot; });
  // For a one-shot, firing by hand uses up its only firing: the one due at 3.0 must not follow.
  message->fire();
  EXPECT_EQ(oneShot, 1);
  EXPECT_FALSE(message->isValid());
  sim_->advance(5.0);
  EXPECT_EQ(oneShot, 1);
}

// The loop keeps a running timer's handler (and what it captures) until invalidate, also when
// the timer invalidates itself from inside the handler.
TEST_F(RunLoopTest, RunningTimerKeepsItsTargetUntilInvalidated) {
  auto page = std::make_shared<Page>();
  std::weak_ptr<Page> weak = page;
  // The returned timer is dropped, so the loop alone keeps it running, and its handler holds the
  // last reference to page after the reset below.
  Timer::scheduled(0.1, true, [page](Timer& t) {
    page->calls.push_back("tick");
    if (page->calls.size() == 3) {
      t.invalidate();
      page->calls.push_back("still usable after invalidate");
    }
  });
  page.reset();
  // Ticks at 0.1 and 0.2 only; the third, at 0.3, is the one that invalidates.
  sim_->advance(0.25);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(weak.lock()->calls.size(), 2u);
  sim_->advance(1.0);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(mainRunLoop().validTimerCount(), 0u);
  EXPECT_EQ(sim_->pendingCount(), 0u);
}

TEST_F(RunLoopTest, SchedulerGoingAwayReleasesTimersAndPerforms) {
  auto page = std::make_shared<Page>();
  std::weak_ptr<Page> weak = page;
  // A scheduler of the test's own, so that it can be destroyed halfway while the timer handle
  // lives on.
  auto sim = SimulatedScheduler::make();
  auto previous = setScheduler(sim);
  auto timer = Timer::scheduled(1.0, true, [page](Timer&) {});
  mainRunLoop().performAfterDelay(page, "x", 1.0, [] {});
  page.reset();
  // The scheduler must be uninstalled as well as released by the local pointer below before it can
  // go away.
  setScheduler(previous);
  sim.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(timer->isValid());
  timer->setFireDate(0);  // harmless on a timer whose loop is gone
  timer->invalidate();
}

}  // namespace
}  // namespace app::test
