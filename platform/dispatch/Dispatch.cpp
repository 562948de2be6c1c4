/*
 * Holds the process-wide scheduler and the free functions that forward to it, plus the helpers
 * queues use to run tasks and wait for them. A serial queue made here picks its scheduler late:
 * the first call that needs a real queue binds it, and a later setScheduler() doesn't move it.
 * Tasks run through runGuarded(), which hands a thrown exception to the innermost
 * FirstExceptionScope of the thread; postAndWait() builds on it to block until a posted task is
 * gone.
 */
#include "platform/dispatch/Dispatch.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <iterator>
#include <utility>

#include "platform/dispatch/QueueBase.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/SimulatedScheduler.h"

namespace platform {

namespace {

std::mutex gSchedulerMutex;
std::shared_ptr<Scheduler> gScheduler;

// Stands for a serial queue of the scheduler installed when it is first used, and passes
// everything on to that queue from then on.
class FirstUseSerialQueue final : public detail::QueueBase {
 public:
  explicit FirstUseSerialQueue(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  bool isSerial() const override { return true; }
  void async(Task task) override { bound().async(std::move(task)); }
  void sync(Task task) override { bound().sync(std::move(task)); }
  // Asking this doesn't bind the queue: one without a real queue behind it has run no task, so the
  // answer is false.
  bool isCurrent() const override {
    const auto* queue = boundIfAny();
    return queue && queue->isCurrent();
  }
  // This binds, and after() in the base class calls it before schedule(), so the due time is
  // computed on the clock of the queue that gets the task.
  Seconds clockNow() const override { return bound().clockNow(); }
  std::uint64_t schedule(Seconds at, Task task) override { return bound().schedule(at, std::move(task)); }
  bool cancelScheduled(std::uint64_t id) override {
    auto* queue = boundIfAny();
    return queue && queue->cancelScheduled(id);
  }
  const Queue& target() const override {
    const auto* queue = boundIfAny();
    return queue ? queue->target() : *this;
  }

 private:
  // Concurrent first callers wait in call_once, so they all get the same queue. The scheduler's
  // serial queues must derive from QueueBase, as the cast result is dereferenced.
  detail::QueueBase& bound() const {
    std::call_once(once_, [this] {
      queue_ = std::dynamic_pointer_cast<detail::QueueBase>(scheduler().makeSerialQueue(label_));
      // The release store pairs with the acquire load in boundIfAny(), which reads without
      // entering once_ and must see a fully built queue.
      bound_.store(queue_.get(), std::memory_order_release);
    });
    return *queue_;
  }
  detail::QueueBase* boundIfAny() const { return bound_.load(std::memory_order_acquire); }

  std::string label_;
  mutable std::once_flag once_;
  mutable std::shared_ptr<detail::QueueBase> queue_;  // set once, under once_
  mutable std::atomic<detail::QueueBase*> bound_{nullptr};
};

}  // namespace

Scheduler& scheduler() {
  std::lock_guard<std::mutex> lock(gSchedulerMutex);
  if (!gScheduler) gScheduler = SimulatedScheduler::make();
  return *gScheduler;
}

// After the swap `s` holds the previous scheduler. Installing null empties the slot, and the next
// scheduler() call makes a simulated one.
std::shared_ptr<Scheduler> setScheduler(std::shared_ptr<Scheduler> s) {
  std::lock_guard<std::mutex> lock(gSchedulerMutex);
  gScheduler.swap(s);
  return s;  // the caller decides when the previous one goes, outside our lock
}

Seconds now() { return scheduler().now(); }
Queue& mainQueue() { return *scheduler().mainQueue(); }
Queue& globalQueue(QueuePriority priority) { return *scheduler().globalQueue(priority); }
std::shared_ptr<Queue> makeSerialQueue(const std::string& label) {
  return std::make_shared<FirstUseSerialQueue>(label);
}
void after(Seconds delay, Queue& queue, Task task) { queue.after(delay, std::move(task)); }
bool isMainThread() { return scheduler().mainQueue()->isCurrent(); }
RunLoop& mainRunLoop() { return scheduler().mainRunLoop(); }

namespace detail {

const std::string& globalQueueLabel(QueuePriority priority) {
  static const std::string kLabels[] = {"global.high", "global.default", "global.low",
                                        "global.background"};
  const auto index = static_cast<std::size_t>(priority);
  // The labels follow the enum's order; a value outside it, such as 7, gets index 1,
  // "global.default".
  return kLabels[index < std::size(kLabels) ? index : 1];
}

thread_local FirstExceptionScope* FirstExceptionScope::tInnermost = nullptr;

FirstExceptionScope::FirstExceptionScope() : outer_(tInnermost) { tInnermost = this; }

// Restoring the outer scope relies on scopes closing in reverse order on the thread that opened
// them.
FirstExceptionScope::~FirstExceptionScope() { tInnermost = outer_; }

void FirstExceptionScope::rethrowIfAny() {
  if (!first_) return;
  // Emptied before the throw, so a second call does nothing and the scope can keep a new
  // exception.
  auto first = std::exchange(first_, nullptr);
  std::rethrow_exception(first);
}

void runGuarded(const Task& task) noexcept {
  if (!task) return;
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dispatch: a task threw: %s\n", e.what());
    // A later exception is logged but doesn't replace the first one kept.
    if (auto* scope = FirstExceptionScope::tInnermost; scope && !scope->first_) scope->first_ = std::current_exception();
  } catch (...) {
    std::fprintf(stderr, "dispatch: a task threw a non-standard exception\n");
    if (auto* scope = FirstExceptionScope::tInnermost; scope && !scope->first_) scope->first_ = std::current_exception();
  }
}

namespace {

struct Completion {
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
};

// Signals the waiter when the last copy of the posted task is gone: after it ran, or when the
// queue dropped it unrun.
class CompletionSignal {
 public:
  explicit CompletionSignal(std::shared_ptr<Completion> c) : c_(std::move(c)) {}
  ~CompletionSignal() {
    {
      // Setting the flag under the mutex keeps the waiter from missing the wake-up between its
      // check and its wait.
      std::lock_guard<std::mutex> lock(c_->mutex);
      c_->finished = true;
    }
    c_->cv.notify_all();
  }
  CompletionSignal(const CompletionSignal&) = delete;
  CompletionSignal& operator=(const CompletionSignal&) = delete;

 private:
  std::shared_ptr<Completion> c_;
};

}  // namespace

// There is no isCurrent() check here, so a task on a serial queue must not call this for its own
// queue: the new task could not start until the caller finished.
void postAndWait(Queue& queue, const Task& task) {
  auto completion = std::make_shared<Completion>();
  {
    // The inner block drops our own reference before the wait; held any longer, it would keep the
    // signal from ever firing. Sharing the signal also lets the lambda be copied into a Task.
    auto signal = std::make_shared<CompletionSignal>(completion);
    // `task` lives on our stack until we return, and we return only after every copy of this
    // lambda is gone.
    queue.async([signal, &task] { runGuarded(task); });
  }
  std::unique_lock<std::mutex> lock(completion->mutex);
  // The predicate covers a task that finished before the wait began, as well as spurious wake-ups.
  completion->cv.wait(lock, [&] { return completion->finished; });
}

}  // namespace detail

}  // namespace platform
