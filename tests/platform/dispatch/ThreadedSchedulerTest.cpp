#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/dispatch/TimerSource.h"

namespace app::test {
using namespace ::platform;
namespace {

// Every wait on real time in this file is bounded by this; nothing here measures speed, and a
// machine four times overloaded still finishes well within it.
constexpr Seconds kBound = 60.0;

class ThreadedSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = setScheduler(threaded_); }
  void TearDown() override { setScheduler(previous_); }

  // Runs the main queue on this thread until `done`, failing clearly when the bound runs out.
  // `done` is checked after each main task, so workers report back through the main queue.
  void runUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(threaded_->runUntil(done, kBound)) << "gave up waiting after " << kBound << " s";
  }

  std::shared_ptr<ThreadedScheduler> threaded_ = ThreadedScheduler::make(4);

 private:
  std::shared_ptr<Scheduler> previous_;
};

TEST_F(ThreadedSchedulerTest, MainTasksRunOnTheThreadThatRunsTheLoop) {
  const auto runThread = std::this_thread::get_id();
  std::atomic<bool> done{false};
  std::thread::id seenOn;
  bool mainCurrent = false;
  bool workerSawMain = true;
  globalQueue().async([&] {
    workerSawMain = isMainThread();
    mainQueue().async([&] {
      seenOn = std::this_thread::get_id();
      mainCurrent = isMainThread();
      done = true;
    });
  });
  runUntil([&] { return done.load(); });
  EXPECT_EQ(seenOn, runThread);
  EXPECT_TRUE(mainCurrent);
  EXPECT_FALSE(workerSawMain);
}

TEST_F(ThreadedSchedulerTest, SerialQueuesKeepOrderAndNeverOverlap) {
  constexpr int kQueues = 3;
  constexpr int kTasks = 300;
  struct Lane {
    SerialQueue queue;
    std::vector<int> seen;  // written only by the queue's own tasks
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
  };
  std::vector<Lane> lanes(kQueues);
  std::atomic<int> finished{0};
  for (int q = 0; q < kQueues; ++q) lanes[q].queue = makeSerialQueue("com.test.lane");
  for (int i = 0; i < kTasks; ++i) {
    for (auto& lane : lanes) {
      lane.queue->async([&lane, &finished, i] {
        if (lane.inside.fetch_add(1) != 0) lane.overlapped = true;
        lane.seen.push_back(i);
        std::this_thread::yield();
        lane.inside.fetch_sub(1);
        if (i == kTasks - 1) mainQueue().async([&finished] { ++finished; });
      });
    }
    globalQueue().async([] { std::this_thread::yield(); });  // noise on the same pool
  }
  runUntil([&] { return finished.load() == kQueues; });
  for (auto& lane : lanes) {
    lane.queue->sync([] {});  // orders our read after the lane's writes
    EXPECT_FALSE(lane.overlapped);
    ASSERT_EQ(lane.seen.size(), static_cast<std::size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(lane.seen[i], i);
  }
}

TEST_F(ThreadedSchedulerTest, AfterRunsOnItsQueueNoEarlierThanItsDelay) {
  const Seconds start = now();
  Seconds ranAt = -1;
  bool onMain = false;
  after(0.05, mainQueue(), [&] {
    ranAt = now();
    onMain = isMainThread();
  });
  auto serial = makeSerialQueue("com.test.delayed");
  std::atomic<bool> serialRan{false};
  serial->after(0.02, [&] { serialRan = serial->isCurrent(); });
  runUntil([&] { return ranAt >= 0 && serialRan.load(); });
  EXPECT_GE(ranAt - start, 0.05);
  EXPECT_TRUE(onMain);
}

TEST_F(ThreadedSchedulerTest, ADelayedTaskAddedBeforeTheOnesWaitingRunsAtItsOwnTime) {
  // The timer thread sleeps until its first task; each earlier one added must wake it, one added
  // later must not hold back the others. Added latest first, run earliest first, none after the
  // long one (due long after the bound).
  std::mutex mutex;
  std::vector<int> order;
  bool longRan = false;
  after(60.0, mainQueue(), [&] { longRan = true; });
  auto serial = makeSerialQueue("com.test.delayed.order");
  for (int i : {4, 3, 2, 1}) {
    serial->after(0.03 * i, [&, i] {
      {
        std::lock_guard lock(mutex);
        order.push_back(i);
      }
      mainQueue().async([] {});  // has the wait look again
    });
  }
  after(0.01, mainQueue(), [] {});  // also earlier than all of them
  runUntil([&] {
    std::lock_guard lock(mutex);
    return order.size() == 4;
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(longRan);
}

TEST_F(ThreadedSchedulerTest, SyncWaitsForTheTaskAndRunsInlineOnItsOwnQueue) {
  std::atomic<bool> done{false};
  bool ranOnMain = false;
  bool seenAfterSync = false;
  int inlineOrder = 0;
  auto serial = makeSerialQueue("com.test.sync");
  globalQueue().async([&] {
    bool set = false;
    mainQueue().sync([&] {
      ranOnMain = isMainThread();
      set = true;
    });
    seenAfterSync = set;
    serial->sync([&] {
      serial->sync([&] { inlineOrder = 1; });  // to its own queue: inline, no deadlock
      if (inlineOrder == 1) inlineOrder = 2;
    });
    mainQueue().async([&] { done = true; });
  });
  runUntil([&] { return done.load(); });
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(seenAfterSync);
  EXPECT_EQ(inlineOrder, 2);
  bool inlineOnMain = false;
  mainQueue().sync([&] { inlineOnMain = true; });
  EXPECT_TRUE(inlineOnMain);
}

TEST_F(ThreadedSchedulerTest, StopFromAnotherThreadEndsRun) {
  std::atomic<bool> watchdogFired{false};
  std::promise<void> finished;
  std::thread watchdog([&, f = finished.get_future()] {
    if (f.wait_for(std::chrono::duration<double>(kBound)) == std::future_status::timeout) {
      watchdogFired = true;
      threaded_->stop();
    }
  });
  globalQueue().async([&] { threaded_->stop(); });
  threaded_->run();
  finished.set_value();
  watchdog.join();
  EXPECT_FALSE(watchdogFired) << "run() did not return after stop()";
}

TEST_F(ThreadedSchedulerTest, RepeatingTimerAndTimerSourceTickOnRealTime) {
  std::atomic<int> sourceTicks{0};
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  auto queue = makeSerialQueue("myqueue");
  auto source = TimerSource::make(0.005, queue);
  source->setEventHandler([&] {
    if (inside.fetch_add(1) != 0) overlapped = true;
    ++sourceTicks;
    inside.fetch_sub(1);
  });
  int timerTicks = 0;
  auto timer = Timer::scheduled(0.005, true, [&](Timer&) { ++timerTicks; }, TimerModes::Common);
  runUntil([&] { return timerTicks >= 3 && sourceTicks.load() >= 3; });
  timer->invalidate();
  source->cancel();
  // Like a dispatch source, cancel stops further ticks but does not wait for one already running
  // on the queue; its handler uses this test's locals, so wait for the queue to be idle.
  queue->sync([] {});
  EXPECT_FALSE(overlapped);
}

// A program makes some of its queues before it installs its scheduler (a service set up first):
// such a queue runs on the scheduler that is there when it is given work, never on the stand-in
// made for whoever asked first, which nothing runs. Each way of giving it work, on a queue made
// while no scheduler was installed and on one made under the stand-in already in place.
TEST(ThreadedSchedulerLifetime, AQueueMadeBeforeTheSchedulerIsSetRunsOnIt) {
  const std::function<void(const SerialQueue&, Task, std::shared_ptr<TimerSource>&)> ways[] = {
      [](const SerialQueue& q, Task t, auto&) { q->async(std::move(t)); },
      [](const SerialQueue& q, Task t, auto&) { q->after(0.01, std::move(t)); },
      [](const SerialQueue& q, Task t, auto& timer) {
        timer = TimerSource::make(0.01, q);
        timer->setEventHandler(std::move(t));
      },
  };
  for (bool standInFirst : {false, true}) {
    for (std::size_t way = 0; way < std::size(ways); ++way) {
      SCOPED_TRACE(testing::Message() << "way " << way << (standInFirst ? ", the stand-in made first" : ""));
      auto previous = setScheduler(nullptr);
      if (standInFirst) (void)now();  // someone asked the time: the stand-in is made
      auto early = makeSerialQueue("com.test.early");
      auto threaded = ThreadedScheduler::make(2);
      setScheduler(threaded);
      std::atomic<bool> ran{false}, onItsQueue{false};
      std::shared_ptr<TimerSource> timer;
      ways[way](
          early,
          [&, queue = early.get()] {
            if (ran.exchange(true)) return;
            onItsQueue = queue->isCurrent();
            threaded->mainQueue()->async([] {});  // wakes the loop below to look again
          },
          timer);
      EXPECT_TRUE(threaded->runUntil([&] { return ran.load(); }, kBound)) << "the queue's work never ran";
      EXPECT_TRUE(onItsQueue);
      if (timer) timer->cancel();
      threaded->shutdown();
      setScheduler(previous);
    }
  }
}

TEST(ThreadedSchedulerLifetime, DestroyWithPendingTasksDropsThemAndFreesWaiters) {
  auto threaded = ThreadedScheduler::make(2);
  auto canary = std::make_shared<int>(0);
  auto serial = threaded->makeSerialQueue("com.test.pending");
  std::promise<void> blockerStarted;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Keeps one worker busy so the serial queue's later tasks stay queued.
  serial->async([&blockerStarted, released] {
    blockerStarted.set_value();
    released.wait();
  });
  for (int i = 0; i < 50; ++i) {
    serial->async([canary] {});
    threaded->mainQueue()->async([canary] {});
    threaded->mainQueue()->after(60.0, [canary] {});
    // A queue that holds itself through its own pending task.
    serial->after(60.0, [canary, serial] {});
  }
  // A thread blocked in sync() to a main queue nobody runs must come back when the scheduler goes.
  std::thread waiter([q = threaded->mainQueue(), canary] { q->sync([canary] {}); });
  blockerStarted.get_future().wait();
  std::thread releaser([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
  });
  threaded.reset();
  releaser.join();
  waiter.join();
  serial.reset();
  EXPECT_EQ(canary.use_count(), 1);
}

// Destroying the scheduler joins its workers; one of them waiting in sync() on a main queue that
// nobody runs must be let go rather than deadlock the destructor.
TEST(ThreadedSchedulerLifetime, DestroyWhileAWorkerWaitsInSyncToMain) {
  auto threaded = ThreadedScheduler::make(2);
  std::promise<void> waiting;
  std::atomic<bool> syncReturned{false};
  threaded->globalQueue(QueuePriority::Default)->async(
      [&waiting, &syncReturned, main = threaded->mainQueue()] {
        waiting.set_value();
        main->sync([] {});
        syncReturned = true;
      });
  waiting.get_future().wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // let it enter sync()
  auto destroyed = std::make_shared<std::promise<void>>();
  auto destroyedFuture = destroyed->get_future();
  std::thread([threaded = std::move(threaded), destroyed]() mutable {
    threaded.reset();
    destroyed->set_value();
  }).detach();
  ASSERT_EQ(destroyedFuture.wait_for(std::chrono::duration<double>(kBound)),
            std::future_status::ready)
      << "the scheduler's destructor hung";
  EXPECT_TRUE(syncReturned);
}

TEST(ThreadedSchedulerLifetime, LastOwnerLettingGoFromAWorkerTask) {
  auto threaded = ThreadedScheduler::make(2);
  auto global = threaded->globalQueue(QueuePriority::Default);
  std::promise<void> gone;
  global->async([owner = threaded, &gone]() mutable {
    owner.reset();
    gone.set_value();
  });
  threaded.reset();
  ASSERT_EQ(gone.get_future().wait_for(std::chrono::duration<double>(kBound)),
            std::future_status::ready);
}

// Quitting with work still queued (a page's slide, a delayed perform): what the work holds goes
// on the quitting thread, with the run loop still there for what it asks on its way out (a page
// cancelling its delayed performs), then the scheduler goes quietly.
TEST(ThreadedSchedulerLifetime, QuittingDropsQueuedWorkWhileTheRunLoopStands) {
  auto threaded = ThreadedScheduler::make(2);
  // Asks the run loop on its way out, as a refresh control does, and says where it went.
  struct Page {
    ThreadedScheduler* scheduler;
    std::thread::id* goneOn;
    ~Page() {
      scheduler->mainRunLoop().cancelPreviousPerformRequests(this);
      *goneOn = std::this_thread::get_id();
    }
  };
  std::vector<std::thread::id> goneOn(4);
  auto page = [&](std::size_t i) { return std::make_shared<Page>(Page{threaded.get(), &goneOn[i]}); };
  threaded->mainQueue()->async([held = page(0)] {});
  threaded->mainQueue()->after(60, [held = page(1)] {});
  threaded->mainRunLoop().performAfterDelay(page(2), "endRefreshing", 60, [] {});
  // Coming due just as the quit starts: handed to the main queue, never dropped by the timer.
  threaded->mainQueue()->after(0.001, [held = page(3)] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  threaded->shutdown();
  for (const auto& where : goneOn) EXPECT_EQ(where, std::this_thread::get_id());
  // Posted afterwards: dropped at once, here.
  std::thread::id late;
  threaded->mainQueue()->after(1, [held = std::make_shared<Page>(Page{threaded.get(), &late})] {});
  EXPECT_EQ(late, std::this_thread::get_id());
  threaded.reset();
}

}  // namespace
}  // namespace app::test
