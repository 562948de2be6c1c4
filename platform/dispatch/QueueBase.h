// Private to platform/dispatch: what the schedulers, the run loop and timer sources share.
// Other folders include Dispatch.h, RunLoop.h and TimerSource.h only.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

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

  // The queue whose tasks this one's really are: itself, or for a queue that stands for a
  // scheduler's queue until it is first used, that queue once it is there.
  virtual const Queue& target() const { return *this; }
};

// The queue `queue`'s tasks are posted to (see QueueBase::target).
inline const Queue& targetOf(const Queue& queue) {
  const auto* own = dynamic_cast<const QueueBase*>(&queue);
  return own ? own->target() : queue;
}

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

// Runs a task so that nothing it throws leaves the queue that runs it. What it throws is logged
// and, while a FirstExceptionScope is open on this thread, kept there.
void runGuarded(const Task& task) noexcept;

// Keeps the first exception a task run on this thread throws while the scope is open: the
// simulated scheduler opens one around each run and rethrows what it kept, so a task that throws
// fails the test that ran it. Scopes nest; the innermost one keeps.
class FirstExceptionScope {
 public:
  FirstExceptionScope();
  ~FirstExceptionScope();
  FirstExceptionScope(const FirstExceptionScope&) = delete;
  FirstExceptionScope& operator=(const FirstExceptionScope&) = delete;

  // Throws the kept exception, if any, and forgets it.
  void rethrowIfAny();

 private:
  friend void runGuarded(const Task& task) noexcept;
  static thread_local FirstExceptionScope* tInnermost;

  std::exception_ptr first_;
  FirstExceptionScope* outer_;
};

// Posts `task` to `queue` and blocks until it has run, or until the queue has dropped it (its
// scheduler went away), so a waiting thread is never left hanging.
void postAndWait(Queue& queue, const Task& task);

// Tasks waiting for their time, ordered by due time and then by the order they were added, each
// with an id to take it back by. Not locked: its owner holds its own lock.
template <typename Entry>
class TimedEntries {
 public:
  using Key = std::pair<Seconds, std::uint64_t>;

  std::uint64_t add(Seconds at, Entry entry) {
    const std::uint64_t id = nextId_++;
    entries_.emplace(Key{at, id}, std::move(entry));
    dueOf_.emplace(id, at);
    return id;
  }

  // Moves the entry `id` into `out`; false when it is no longer here.
  bool take(std::uint64_t id, Entry& out) {
    auto due = dueOf_.find(id);
    if (due == dueOf_.end()) return false;
    auto it = entries_.find(Key{due->second, id});
    out = std::move(it->second);
    entries_.erase(it);
    dueOf_.erase(due);
    return true;
  }

  // Moves the first entry due by `until` that `accept(key, entry)` agrees to into `out`.
  template <typename Accept>
  bool takeFirstDue(Seconds until, Accept accept, Entry& out) {
    for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= until; ++it) {
      if (!accept(it->first, it->second)) continue;
      out = std::move(it->second);
      dueOf_.erase(it->first.second);
      entries_.erase(it);
      return true;
    }
    return false;
  }

  // Empties the list into `out`, for the owner to destroy after it lets go of its lock.
  void takeAll(std::map<Key, Entry>& out) {
    out.swap(entries_);
    dueOf_.clear();
  }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  Seconds firstDue() const { return entries_.begin()->first.first; }
  std::uint64_t nextId() const { return nextId_; }
  const std::map<Key, Entry>& entries() const { return entries_; }

 private:
  std::map<Key, Entry> entries_;
  std::unordered_map<std::uint64_t, Seconds> dueOf_;
  std::uint64_t nextId_ = 1;
};

// Labels of the four global queues, by QueuePriority.
const std::string& globalQueueLabel(QueuePriority priority);

// The main run loop both schedulers own, built on their main queue. Its destructor releases the
// timers and delayed performs still registered (and what they keep alive).
std::unique_ptr<RunLoop> makeMainRunLoop(std::shared_ptr<QueueBase> mainQueue);
// Releases those now, with the loop still in place for what their destructors ask of it; the loop
// then takes nothing more. For a loop made by makeMainRunLoop.
void closeMainRunLoop(RunLoop& loop);

}  // namespace platform::detail
