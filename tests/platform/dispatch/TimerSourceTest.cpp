/*
 * Checks a timer source that ticks on a queue: when it ticks, how its handler can be replaced, and
 * how cancelling or releasing it ends the ticks. Most tests run it on the virtual clock, where the
 * first tick comes at time 0, so advancing n whole seconds at a 1 s interval gives n + 1 ticks.
 * The last test swaps in a queue that merely stores tasks, to catch a tick already handed over
 * when the source is cancelled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/dispatch/TimerSource.h"
#include "tests/platform/dispatch/SimulatedFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using ::testing::ElementsAre;

using TimerSourceTest = SimulatedTest;

TEST_F(TimerSourceTest, FirstTickAtOnceThenEveryInterval) {
  auto queue = makeSerialQueue("myqueue");
  std::vector<Seconds> ticks;
  bool onQueue = true;
  auto source = TimerSource::make(1.0, queue);
  source->setEventHandler([&] {
    ticks.push_back(now());
    // Accumulates over the ticks, so a single one off the queue leaves the flag false.
    onQueue = onQueue && queue->isCurrent();
  });
  // The clock stays at 0, so this shows the first tick does not wait for an interval.
  sim_->runUntilIdle();
  EXPECT_THAT(ticks, ElementsAre(0.0));
  sim_->advance(3.0);
  EXPECT_THAT(ticks, ElementsAre(0.0, 1.0, 2.0, 3.0));
  EXPECT_TRUE(onQueue);
  source->cancel();
}

TEST_F(TimerSourceTest, HandlerReplacedFromInsideServesTheNextTick) {
  std::vector<std::string> ticks;
  auto source = TimerSource::make(1.0, makeSerialQueue("com.dorvantel.socketqueque"));
  auto holder = std::make_shared<int>(0);
  std::weak_ptr<int> firstCapture = holder;
  // Captures the source as a raw pointer: a shared_ptr inside the source's own handler would be a
  // cycle that keeps it alive.
  source->setEventHandler([&, holder, s = source.get()] {
    ticks.push_back("first");
    // Replaces the closure that is running now. It serves the ticks at 1.0 and 2.0, while the
    // first one goes on using its captures.
    s->setEventHandler([&] { ticks.push_back("second"); });
    // This closure (and `holder`) must stay intact until it returns.
    ticks.push_back("first still running, holder " + std::to_string(*holder));
  });
  holder.reset();
  sim_->advance(2.0);
  EXPECT_THAT(ticks, ElementsAre("first", "first still running, holder 0", "second", "second"));
  // The old closure held the last reference to holder, so this shows it was freed after its tick
  // and not kept with the source.
  EXPECT_TRUE(firstCapture.expired());
  source->cancel();
}

TEST_F(TimerSourceTest, CancelIsFinalIdempotentAndRunsTheCancelHandlerOnce) {
  auto queue = makeSerialQueue("myqueue");
  int ticks = 0;
  int cancels = 0;
  auto source = TimerSource::make(1.0, queue);
  source->setEventHandler([&] { ++ticks; });
  source->setCancelHandler([&] { ++cancels; });
  sim_->advance(1.0);
  // Ticks at 0 and 1.0.
  EXPECT_EQ(ticks, 2);

  source->cancel();
  // A second cancel has no effect; the cancel handler count below stays at 1.
  source->cancel();
  EXPECT_TRUE(source->isCancelled());
  source->setEventHandler([&] { ticks += 100; });  // too late: ignored
  sim_->advance(5.0);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(cancels, 1);
  // No later tick may stay queued in the scheduler after cancelling.
  EXPECT_EQ(sim_->pendingCount(), 0u);
}

TEST_F(TimerSourceTest, CancelledBeforeItsFirstTickNeverTicks) {
  int ticks = 0;
  auto source = TimerSource::make(1.0, makeSerialQueue("myqueue"));
  source->setEventHandler([&] { ++ticks; });
  // The queue has not run anything yet, so even the tick due at time 0 must be suppressed.
  source->cancel();
  sim_->advance(3.0);
  EXPECT_EQ(ticks, 0);
}

TEST_F(TimerSourceTest, CancelFromInsideTheHandlerStopsLaterTicks) {
  int ticks = 0;
  auto source = TimerSource::make(1.0, makeSerialQueue("myqueue"));
  source->setEventHandler([&, s = source.get()] {
    // Cancels during the tick at 2.0; without it, 10 s would give eleven ticks.
    if (++ticks == 3) s->cancel();
  });
  sim_->advance(10.0);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerSourceTest, ReleasingTheSourceStopsIt) {
  int ticks = 0;
  auto source = TimerSource::make(1.0, makeSerialQueue("myqueue"));
  source->setEventHandler([&] { ++ticks; });
  sim_->advance(1.0);
  // Drops the only reference. The two ticks at 0 and 1.0 stay the total although nobody called
  // cancel.
  source.reset();
  sim_->advance(5.0);
  EXPECT_EQ(ticks, 2);
}

// A queue that only collects what it is given, so a tick can sit in it while the source is
// cancelled: the tick must then do nothing.
class CollectingQueue : public Queue {
 public:
  const std::string& label() const override { return label_; }
  bool isSerial() const override { return true; }
  void async(Task task) override { tasks.push_back(std::move(task)); }
  // The delay is ignored: delayed and immediate tasks land in the same list and wait for runAll.
  void after(Seconds, Task task) override { tasks.push_back(std::move(task)); }
  void sync(Task task) override { task(); }
  bool isCurrent() const override { return false; }

  void runAll() {
    while (!tasks.empty()) {
      // Taken off the list before it runs, so a task may add others; the loop then runs those too.
      Task t = std::move(tasks.front());
      tasks.pop_front();
      t();
    }
  }

  std::deque<Task> tasks;

 private:
  std::string label_ = "collecting";
};

TEST_F(TimerSourceTest, TickAlreadyQueuedBeforeCancelDoesNothing) {
  auto queue = std::make_shared<CollectingQueue>();
  int ticks = 0;
  auto source = TimerSource::make(1.0, queue);
  source->setEventHandler([&] { ++ticks; });
  // Guards the test itself: without a tick waiting in the queue, the zero below would prove
  // nothing.
  ASSERT_EQ(queue->tasks.size(), 1u);  // the first tick, handed over
  source->cancel();
  // The stored tick does run here, after the cancel, and has to notice that by itself.
  queue->runAll();
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace app::test
