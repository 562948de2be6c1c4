// The app's scheduler: real threads and the real monotonic clock. The main queue runs on the
// thread that calls run(); global queues share a small thread pool; each serial queue runs its
// tasks one at a time on that pool.
#pragma once

#include <memory>

#include "platform/dispatch/Dispatch.h"

namespace platform {

class ThreadedScheduler : public Scheduler, public std::enable_shared_from_this<ThreadedScheduler> {
 public:
  static std::shared_ptr<ThreadedScheduler> make(unsigned workerThreads = 4);
  ~ThreadedScheduler() override;  // shutdown(), then the run loop goes

  Seconds now() const override;
  std::shared_ptr<Queue> mainQueue() override;
  std::shared_ptr<Queue> globalQueue(QueuePriority priority) override;
  std::shared_ptr<Queue> makeSerialQueue(const std::string& label) override;
  RunLoop& mainRunLoop() override;

  // Runs the main queue and the main run loop on the calling thread until stop() is called.
  void run();
  // Like run(), but returns once `predicate` is true (checked after each main task) or `timeout`
  // seconds have passed; returns the predicate's last value. For tests with a real-time bound.
  bool runUntil(const std::function<bool()>& predicate, Seconds timeout);
  // Thread-safe; makes run() return after the task in progress.
  void stop();
  // Quitting (main thread, after the loop has returned): stops the threads and drops every task
  // not yet run, then the run loop's timers and delayed performs, here on the calling thread while
  // the run loop is still there for what their captures' destructors ask of it (pages cancelling
  // their performs); a main-queue task coming due meanwhile is among them, never dropped on the
  // timer's thread. Whatever is posted afterwards is dropped. The destructor does it too; call it
  // earlier when what the tasks hold needs what goes before the scheduler does.
  void shutdown();

  // For a front end whose own loop runs the main thread (a desktop window's): `wake` is called,
  // on whichever thread posts, each time a task reaches the main queue, so that loop can call
  // runPendingMainTasks() soon. Pass nullptr to stop.
  void setMainQueueWakeup(std::function<void()> wake);
  // Runs, on the calling thread, the main-queue tasks that are ready now (at most 256; call again
  // when it returns 256); returns how many ran.
  std::size_t runPendingMainTasks();

  struct Impl;

 private:
  ThreadedScheduler(unsigned workerThreads);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
