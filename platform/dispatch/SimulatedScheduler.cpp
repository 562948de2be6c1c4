#include "platform/dispatch/SimulatedScheduler.h"

#include <array>
#include <cstdio>
#include <map>
#include <thread>
#include <utility>

#include "platform/dispatch/QueueBase.h"
#include "platform/dispatch/RunLoop.h"

namespace platform {

namespace {

class SimQueue;

// Every pending task of every queue, in one map ordered by due time and then by posting order.
// Keeping one order for all queues keeps each serial queue's own order as well.
struct SimCore {
  struct Entry {
    std::shared_ptr<SimQueue> queue;
    Task task;
  };
  using Key = detail::TimedEntries<Entry>::Key;

  mutable std::mutex mutex;
  Seconds now = 0;
  detail::TimedEntries<Entry> entries;
  bool closed = false;
  std::thread::id owner = std::this_thread::get_id();

  std::uint64_t post(std::shared_ptr<SimQueue> queue, Seconds at, Task task) {
    std::lock_guard<std::mutex> lock(mutex);
    if (closed) return 0;
    if (!(at > now)) at = now;  // an overdue task still queues behind what was posted before
    return entries.add(at, Entry{std::move(queue), std::move(task)});
  }

  bool cancel(std::uint64_t id) {
    Entry taken;
    std::lock_guard<std::mutex> lock(mutex);
    return entries.take(id, taken);
    // `taken` (declared first) is destroyed after the lock is released.
  }

  // Takes the first ready task that `accept` agrees to, if any.
  template <typename Accept>
  bool takeReady(Accept accept, Entry& out) {
    std::lock_guard<std::mutex> lock(mutex);
    return entries.takeFirstDue(now, accept, out);
  }

  void run(Entry& entry);

  bool onOwnerThread() const { return std::this_thread::get_id() == owner; }
};

class SimQueue final : public detail::QueueBase, public std::enable_shared_from_this<SimQueue> {
 public:
  SimQueue(std::weak_ptr<SimCore> core, std::string label, bool serial, bool isMain)
      : core_(std::move(core)), label_(std::move(label)), serial_(serial), isMain_(isMain) {}

  const std::string& label() const override { return label_; }
  bool isSerial() const override { return serial_; }

  void async(Task task) override { schedule(clockNow(), std::move(task)); }

  void sync(Task task) override {
    auto core = core_.lock();
    if (!core) return;
    if (isCurrent()) {
      detail::runGuarded(task);
      return;
    }
    if (!core->onOwnerThread()) {
      // Another thread waits until the test's thread pumps this task.
      detail::postAndWait(*this, task);
      return;
    }
    if (serial_) {
      // One thread can only wait by running: first what this queue already holds, in order.
      std::uint64_t before = 0;
      {
        std::lock_guard<std::mutex> lock(core->mutex);
        before = core->entries.nextId();
      }
      SimCore::Entry entry;
      while (core->takeReady(
          [&](const SimCore::Key& key, const SimCore::Entry& e) {
            return e.queue.get() == this && key.second < before;
          },
          entry)) {
        core->run(entry);
      }
    }
    detail::CurrentQueueScope scope(this);
    detail::runGuarded(task);
  }

  bool isCurrent() const override {
    if (!isMain_) return detail::tCurrentQueue == this;
    auto core = core_.lock();
    if (core && !core->onOwnerThread()) return false;
    // Test bodies count as main-thread code: main is current unless another queue's task runs.
    return detail::tCurrentQueue == nullptr || detail::tCurrentQueue == this;
  }

  Seconds clockNow() const override {
    auto core = core_.lock();
    if (!core) return 0;  // the scheduler is gone; nothing will run any more
    std::lock_guard<std::mutex> lock(core->mutex);
    return core->now;
  }

  std::uint64_t schedule(Seconds at, Task task) override {
    auto core = core_.lock();
    if (!core) return 0;
    return core->post(shared_from_this(), at, std::move(task));
  }

  bool cancelScheduled(std::uint64_t id) override {
    auto core = core_.lock();
    return core && id != 0 && core->cancel(id);
  }

 private:
  std::weak_ptr<SimCore> core_;
  std::string label_;
  bool serial_;
  bool isMain_;
};

void SimCore::run(Entry& entry) {
  {
    detail::CurrentQueueScope scope(entry.queue.get());
    detail::runGuarded(entry.task);
  }
  entry = Entry{};  // the task's captures go before the next task runs
}

// Stops advance() from spinning for ever on a task that keeps posting itself.
constexpr std::size_t kAdvanceTaskLimit = 50'000'000;

}  // namespace

struct SimulatedScheduler::Impl {
  std::shared_ptr<SimCore> core = std::make_shared<SimCore>();
  std::shared_ptr<SimQueue> main;
  std::array<std::shared_ptr<SimQueue>, 4> globals;
  std::unique_ptr<RunLoop> runLoop;

  std::size_t runReady(std::size_t limit) {
    std::size_t count = 0;
    SimCore::Entry entry;
    while (count < limit &&
           core->takeReady([](const SimCore::Key&, const SimCore::Entry&) { return true; }, entry)) {
      core->run(entry);
      ++count;
    }
    return count;
  }
};

std::shared_ptr<SimulatedScheduler> SimulatedScheduler::make() {
  return std::shared_ptr<SimulatedScheduler>(new SimulatedScheduler());
}

SimulatedScheduler::SimulatedScheduler() : impl_(std::make_unique<Impl>()) {
  impl_->main = std::make_shared<SimQueue>(impl_->core, "main", true, true);
  for (std::size_t i = 0; i < impl_->globals.size(); ++i) {
    impl_->globals[i] = std::make_shared<SimQueue>(
        impl_->core, detail::globalQueueLabel(static_cast<QueuePriority>(i)), false, false);
  }
  impl_->runLoop = detail::makeMainRunLoop(impl_->main);
}

SimulatedScheduler::~SimulatedScheduler() {
  impl_->runLoop.reset();
  std::map<SimCore::Key, SimCore::Entry> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    impl_->core->closed = true;
    impl_->core->entries.takeAll(dropped);
  }
  // Unrun tasks are destroyed here; whatever they post while going is dropped.
}

Seconds SimulatedScheduler::now() const {
  std::lock_guard<std::mutex> lock(impl_->core->mutex);
  return impl_->core->now;
}

std::shared_ptr<Queue> SimulatedScheduler::mainQueue() { return impl_->main; }

std::shared_ptr<Queue> SimulatedScheduler::globalQueue(QueuePriority priority) {
  const auto index = static_cast<std::size_t>(priority);
  return impl_->globals[index < impl_->globals.size() ? index : 1];
}

std::shared_ptr<Queue> SimulatedScheduler::makeSerialQueue(const std::string& label) {
  return std::make_shared<SimQueue>(impl_->core, label, true, false);
}

RunLoop& SimulatedScheduler::mainRunLoop() { return *impl_->runLoop; }

std::size_t SimulatedScheduler::runUntilIdle(std::size_t limit) {
  detail::FirstExceptionScope exceptions;
  const auto count = impl_->runReady(limit);
  exceptions.rethrowIfAny();
  return count;
}

void SimulatedScheduler::advance(Seconds seconds) {
  detail::FirstExceptionScope exceptions;
  SimCore& core = *impl_->core;
  Seconds end = 0;
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    end = core.now + (seconds > 0 ? seconds : 0);
  }
  std::size_t count = 0;
  SimCore::Entry entry;
  while (count < kAdvanceTaskLimit) {
    {
      std::lock_guard<std::mutex> lock(core.mutex);
      if (core.entries.empty() || core.entries.firstDue() > end) break;
      // Each task runs at its own due time.
      if (core.entries.firstDue() > core.now) core.now = core.entries.firstDue();
    }
    if (!core.takeReady([](const SimCore::Key&, const SimCore::Entry&) { return true; }, entry)) {
      continue;
    }
    core.run(entry);
    ++count;
  }
  if (count == kAdvanceTaskLimit) {
    std::fprintf(stderr, "dispatch: advance() stopped after %zu tasks (a task keeps posting)\n",
                 count);
  }
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    if (end > core.now) core.now = end;
  }
  impl_->runReady(1000000);  // as runUntilIdle() would
  exceptions.rethrowIfAny();
}

bool SimulatedScheduler::runNextDelayed() {
  {
    std::lock_guard<std::mutex> lock(impl_->core->mutex);
    if (impl_->core->entries.empty()) return false;
    const Seconds due = impl_->core->entries.firstDue();
    if (due > impl_->core->now) impl_->core->now = due;
  }
  runUntilIdle();  // rethrows what a task threw
  return true;
}

bool SimulatedScheduler::step(Queue& queue) {
  const Queue* target = &detail::targetOf(queue);
  SimCore::Entry entry;
  if (!impl_->core->takeReady(
          [&](const SimCore::Key&, const SimCore::Entry& e) { return e.queue.get() == target; },
          entry)) {
    return false;
  }
  detail::FirstExceptionScope exceptions;
  impl_->core->run(entry);
  exceptions.rethrowIfAny();
  return true;
}

std::size_t SimulatedScheduler::pendingCount() const {
  std::lock_guard<std::mutex> lock(impl_->core->mutex);
  return impl_->core->entries.size();
}

std::size_t SimulatedScheduler::readyCount(const Queue& queue) const {
  const Queue* target = &detail::targetOf(queue);
  std::lock_guard<std::mutex> lock(impl_->core->mutex);
  std::size_t n = 0;
  for (const auto& [key, entry] : impl_->core->entries.entries()) {
    if (key.first > impl_->core->now) break;
    if (entry.queue.get() == target) ++n;
  }
  return n;
}

}  // namespace platform
