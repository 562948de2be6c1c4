/*
 * Pins down how the simulated scheduler runs work: which task comes next, what the clock reads
 * while it runs, how sync behaves and what happens to exceptions. Everything runs on the test's
 * own thread and only when a test asks for it, by draining what is due, advancing the clock,
 * jumping to the next delayed task or stepping one queue. Tasks therefore write plain locals
 * without locks. The last two tests work without the fixture, because they destroy or uninstall
 * the scheduler themselves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "tests/platform/dispatch/SimulatedFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using ::testing::ElementsAre;

using SimulatedSchedulerTest = SimulatedTest;

// Two tasks share the due time 0.2 to show that ties go by posting order, while the one posted
// first of all, due at 0.5, still runs last.
TEST_F(SimulatedSchedulerTest, MainTasksRunByDueTimeThenPostingOrder) {
  std::vector<std::string> order;
  auto& main = mainQueue();
  after(0.5, main, [&] { order.push_back("late"); });
  after(0.2, main, [&] { order.push_back("early-1"); });
  main.async([&] { order.push_back("now-1"); });
  after(0.2, main, [&] { order.push_back("early-2"); });
  main.async([&] {
    order.push_back("now-2");
    // Posted from inside a task for "now": runs in the same runUntilIdle.
    mainQueue().async([&] { order.push_back("nested"); });
  });

  // Counts the nested task as well: now-1, now-2, nested. The three delayed ones stay pending
  // because the clock has not moved.
  EXPECT_EQ(sim_->runUntilIdle(), 3u);
  EXPECT_THAT(order, ElementsAre("now-1", "now-2", "nested"));
  EXPECT_EQ(sim_->pendingCount(), 3u);

  sim_->advance(0.2);
  EXPECT_THAT(order, ElementsAre("now-1", "now-2", "nested", "early-1", "early-2"));
  EXPECT_DOUBLE_EQ(sim_->now(), 0.2);

  // Jumps the clock straight to the next due time, 0.5, and runs that task; once nothing is left
  // it returns false.
  EXPECT_TRUE(sim_->runNextDelayed());
  EXPECT_DOUBLE_EQ(sim_->now(), 0.5);
  EXPECT_EQ(order.back(), "late");
  EXPECT_FALSE(sim_->runNextDelayed());
}

TEST_F(SimulatedSchedulerTest, AdvanceRunsEachTaskAtItsOwnTime) {
  std::vector<Seconds> seen;
  after(1.0, mainQueue(), [&] {
    seen.push_back(now());
    // Posted while the clock reads 1.0, so it is due at 1.5 and still falls inside the same
    // advance(2.0).
    after(0.5, mainQueue(), [&] { seen.push_back(now()); });
  });
  after(3.0, mainQueue(), [&] { seen.push_back(now()); });

  sim_->advance(2.0);
  EXPECT_THAT(seen, ElementsAre(1.0, 1.5));
  // The clock ends at the full span asked for, not at the last task's time.
  EXPECT_DOUBLE_EQ(sim_->now(), 2.0);
  sim_->advance(5.0);
  EXPECT_THAT(seen, ElementsAre(1.0, 1.5, 3.0));
  EXPECT_DOUBLE_EQ(sim_->now(), 7.0);
}

// A race between two serial queues replayed in a chosen order; each queue keeps its own order.
TEST_F(SimulatedSchedulerTest, StepInterleavesTwoSerialQueuesDeterministically) {
  auto a = makeSerialQueue("com.test.a");
  auto b = makeSerialQueue("com.test.b");
  std::vector<std::string> order;
  for (int i = 1; i <= 2; ++i) {
    a->async([&order, i] { order.push_back("a" + std::to_string(i)); });
    b->async([&order, i] { order.push_back("b" + std::to_string(i)); });
  }
  EXPECT_EQ(sim_->readyCount(*a), 2u);
  EXPECT_EQ(sim_->readyCount(*b), 2u);

  EXPECT_TRUE(sim_->step(*b));
  EXPECT_TRUE(sim_->step(*b));
  EXPECT_TRUE(sim_->step(*a));
  // Queue b is empty by now, and step must say so rather than run the task that a still holds.
  EXPECT_FALSE(sim_->step(*b));
  EXPECT_THAT(order, ElementsAre("b1", "b2", "a1"));
  EXPECT_EQ(sim_->readyCount(*a), 1u);

  // A delayed task is not ready for step() until its time.
  a->after(1.0, [&] { order.push_back("a-late"); });
  // Runs a2, the last ready task; a-late is queued but due only a second later, so the next step
  // finds nothing.
  EXPECT_TRUE(sim_->step(*a));
  EXPECT_FALSE(sim_->step(*a));
  sim_->advance(1.0);
  EXPECT_THAT(order, ElementsAre("b1", "b2", "a1", "a2", "a-late"));
}

TEST_F(SimulatedSchedulerTest, MainIsCurrentExceptInsideAnotherQueuesTask) {
  auto serial = makeSerialQueue("com.test.serial");
  EXPECT_TRUE(isMainThread());
  // Each flag starts at the opposite of what is expected, so a task that never ran fails the test
  // too.
  bool mainSeenFromSerial = true;
  bool serialSeenFromSerial = false;
  bool mainSeenFromMain = false;
  serial->async([&] {
    mainSeenFromSerial = isMainThread();
    serialSeenFromSerial = serial->isCurrent();
  });
  mainQueue().async([&] { mainSeenFromMain = isMainThread() && !serial->isCurrent(); });
  sim_->runUntilIdle();
  EXPECT_FALSE(mainSeenFromSerial);
  EXPECT_TRUE(serialSeenFromSerial);
  EXPECT_TRUE(mainSeenFromMain);
}

TEST_F(SimulatedSchedulerTest, SyncToMainFromMainRunsInline) {
  std::vector<std::string> order;
  mainQueue().async([&] {
    order.push_back("task start");
    // Waiting for the main queue from its own task could never end, so the call has to run in
    // place, between start and end.
    mainQueue().sync([&] { order.push_back("inline"); });
    order.push_back("task end");
  });
  // The test body counts as main as well, so this runs at once, ahead of the task already queued,
  // and does not drain the queue.
  mainQueue().sync([&] { order.push_back("from test body"); });
  EXPECT_THAT(order, ElementsAre("from test body"));
  sim_->runUntilIdle();
  EXPECT_THAT(order, ElementsAre("from test body", "task start", "inline", "task end"));
}

// A synchronous read on a serial queue sees the writes posted to it before.
TEST_F(SimulatedSchedulerTest, SyncToSerialQueueRunsWhatItAlreadyHoldsFirst) {
  auto db = makeSerialQueue("com.test.db");
  std::vector<int> store;
  db->async([&] { store.push_back(1); });
  db->async([&] { store.push_back(2); });
  std::vector<int> read;
  bool ranOnQueue = false;
  // Unlike sync to main, this first drains the two writes queued before it, then runs as a task of
  // the queue itself. After it returns, main is current again and nothing is left pending.
  db->sync([&] {
    read = store;
    ranOnQueue = db->isCurrent();
  });
  EXPECT_THAT(read, ElementsAre(1, 2));
  EXPECT_TRUE(ranOnQueue);
  EXPECT_TRUE(isMainThread());
  EXPECT_EQ(sim_->pendingCount(), 0u);
}

TEST_F(SimulatedSchedulerTest, ThrowingTaskDoesNotStopTheQueueButFailsTheRun) {
  int ran = 0;
  mainQueue().async([] { throw std::runtime_error("boom"); });
  // Not a std::exception: the scheduler must survive any thrown type. As the second failure it is
  // not the one handed to the caller.
  mainQueue().async([] { throw 42; });
  mainQueue().async([&] { ++ran; });
  // The run goes on to the end, then hands the first exception to the caller (the test).
  try {
    sim_->runUntilIdle();
    // Reached only if the run returned normally, which would mean the exception was swallowed.
    ADD_FAILURE() << "a throwing task did not fail the run";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom");
  }
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(sim_->pendingCount(), 0u);
  // Kept once: the next run has nothing to report.
  EXPECT_NO_THROW(sim_->runUntilIdle());
  // A synchronous call from the test body runs inline and only logs.
  EXPECT_NO_THROW(mainQueue().sync([] { throw std::runtime_error("inline"); }));
}

// Each case posts one throwing task and then drives the scheduler in a different way. The cases
// share one clock, which works because their delays are relative to the current time.
TEST_F(SimulatedSchedulerTest, EveryWayOfRunningReportsAThrowingTask) {
  struct Case {
    const char* name;
    std::function<void(SimulatedScheduler&)> post;
    std::function<void(SimulatedScheduler&)> run;
  };
  auto throwNow = [](SimulatedScheduler&) { mainQueue().async([] { throw std::logic_error("page"); }); };
  auto throwLater = [](SimulatedScheduler&) { after(2, mainQueue(), [] { throw std::logic_error("page"); }); };
  const Case cases[] = {
      {"advance past a delayed task", throwLater, [](SimulatedScheduler& s) { s.advance(5); }},
      {"advance by nothing", throwNow, [](SimulatedScheduler& s) { s.advance(0); }},
      {"next delayed", throwLater, [](SimulatedScheduler& s) { s.runNextDelayed(); }},
      {"one step of main", throwNow, [](SimulatedScheduler& s) { s.step(mainQueue()); }},
      {"a timer on the run loop", [](SimulatedScheduler&) {
         Timer::scheduled(1, false, [](Timer&) { throw std::logic_error("page"); });
       },
       [](SimulatedScheduler& s) { s.advance(1); }},
      {"a task from a serial queue", [](SimulatedScheduler&) {
         // The queue's handle is a temporary that is gone before the run; its pending task must
         // still be executed.
         makeSerialQueue("worker")->async([] { throw std::logic_error("page"); });
       },
       [](SimulatedScheduler& s) { s.runUntilIdle(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.post(*sim_);
    EXPECT_THROW(c.run(*sim_), std::logic_error);
    // The failure was reported once, so a further run must be quiet. Ten seconds also covers
    // anything a case might have left behind.
    EXPECT_NO_THROW(sim_->advance(10));
  }
}

TEST_F(SimulatedSchedulerTest, RunUntilIdleStopsAtItsLimit) {
  bool stop = false;
  // Each run posts the task once more, so the queue never empties by itself while stop is false.
  std::function<void()> again = [&] {
    if (!stop) mainQueue().async(again);
  };
  mainQueue().async(again);
  // A hundred runs leave exactly one task pending, the copy posted by the last of them.
  EXPECT_EQ(sim_->runUntilIdle(100), 100u);
  EXPECT_EQ(sim_->pendingCount(), 1u);
  stop = true;  // the task still queued refers to `again`: let it end before the case does
  sim_->runUntilIdle();
}

// Priority does not change the order here: the Low task posted first runs before the High one, and
// main and global tasks share one sequence. Global queues still report themselves as not serial.
TEST_F(SimulatedSchedulerTest, GlobalQueuesRunInPostingOrder) {
  std::vector<int> order;
  globalQueue(QueuePriority::Low).async([&] { order.push_back(1); });
  globalQueue(QueuePriority::High).async([&] { order.push_back(2); });
  mainQueue().async([&] { order.push_back(3); });
  globalQueue().async([&] { order.push_back(4); });
  sim_->runUntilIdle();
  EXPECT_THAT(order, ElementsAre(1, 2, 3, 4));
  EXPECT_FALSE(globalQueue().isSerial());
}

// The queue handle may outlive its scheduler, but the work may not.
TEST(SimulatedSchedulerLifetime, QueueOutlivingItsSchedulerDropsWhatItIsGiven) {
  auto sim = SimulatedScheduler::make();
  auto serial = sim->makeSerialQueue("com.test.orphan");
  auto canary = std::make_shared<int>(0);
  serial->async([canary] {});  // still pending when the scheduler goes
  sim.reset();
  // Only the local reference remains, so the pending task was destroyed with the scheduler
  // although the queue still exists.
  EXPECT_EQ(canary.use_count(), 1);
  bool ran = false;
  serial->async([&] { ran = true; });
  // With no scheduler left, sync must return without running the task instead of waiting for it.
  serial->sync([&] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(DefaultScheduler, IsSimulatedUntilOneIsInstalled) {
  // Removes the installed scheduler, so the next use has to create a default one, whose clock
  // starts at 0.
  auto previous = setScheduler(nullptr);
  EXPECT_NE(dynamic_cast<SimulatedScheduler*>(&scheduler()), nullptr);
  EXPECT_DOUBLE_EQ(now(), 0.0);
  // Puts the earlier scheduler back, since the setting is shared by the whole process.
  setScheduler(previous);
}

}  // namespace
}  // namespace app::test
