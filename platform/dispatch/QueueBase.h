// Private to platform/dispatch: what the schedulers, the run loop and timer sources share.
// Other folders include Dispatch.h, RunLoop.h and TimerSource.h only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/dispatch/Dispatch.h"

namespace platform::detail {

// Our own queues can also schedule at an absolute time and take a scheduled task back before it
// runs, which lets the run loop keep exactly one wake-up pending and lets a cancelled timer
// source leave nothing behind.
class QueueBase : public Queue {
 public:
  // The owning scheduler's clock (the last value when the scheduler is gone).
  virtual Seconds clockNow() const = 0;
  // Runs `task` on this queue at `at` (or at once when `at` has passed). Returns an id for
  // cancelScheduled(), 0 when the task can no longer be taken back (already handed to the
  // queue, or dropped because the scheduler is gone).
  virtual std::uint64_t schedule(Seconds at, Task task) = 0;
  // Takes a scheduled task back; false when it already ran or was handed over.
  virtual bool cancelScheduled(std::uint64_t id) = 0;

  void after(Seconds delay, Task task) final {
    schedule(clockNow() + (delay > 0 ? delay : 0), std::move(task));
  }
};

// The queue whose task the calling thread is running (nullptr between tasks).
inline thread_local const Queue* tCurrentQueue = nullptr;

class CurrentQueueScope {
 public:
  explicit CurrentQueueScope(const Queue* q) : saved_(tCurrentQueue) { tCurrentQueue = q; }
  ~CurrentQueueScope() { tCurrentQueue = saved_; }
  CurrentQueueScope(const CurrentQueueScope&) = delete;
  CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

 private:
  const Queue* saved_;
};

// Runs a task so that nothing it throws leaves the queue that runs it.
void runGuarded(const Task& task) noexcept;

// Posts `task` to `queue` and blocks until it has run, or until the queue has dropped it (its
// scheduler went away), so a waiting thread is never left hanging.
void postAndWait(Queue& queue, const Task& task);

// The main run loop both schedulers own, built on their main queue. Its destructor releases the
// timers and delayed performs still registered (and what they keep alive).
std::unique_ptr<RunLoop> makeMainRunLoop(std::shared_ptr<QueueBase> mainQueue);

}  // namespace platform::detail
