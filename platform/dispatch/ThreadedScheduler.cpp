#include "platform/dispatch/ThreadedScheduler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dispatch/QueueBase.h"
#include "platform/dispatch/RunLoop.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

class ThreadQueue;

// Threads and the task lists they share. Queues hold it weakly: a queue that outlives its
// scheduler drops what it is given.
struct ThreadCore {
  const Clock::time_point start = Clock::now();
  std::atomic<bool> shuttingDown{false};
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};

  // Worker pool: global-queue tasks and serial-queue turns.
  std::mutex poolMutex;
  std::condition_variable poolCv;
  std::deque<Task> jobs;

  // Delayed tasks, handed to their queue by the timer thread when they come due.
  struct Delayed {
    std::shared_ptr<ThreadQueue> queue;
    Task task;
  };
  using Key = detail::TimedEntries<Delayed>::Key;
  std::mutex timerMutex;
  std::condition_variable timerCv;
  detail::TimedEntries<Delayed> delayed;

  // The main queue, run by whoever calls run().
  std::mutex mainMutex;
  std::condition_variable mainCv;
  std::deque<Task> mainTasks;
  bool stopRequested = false;
  std::shared_ptr<const std::function<void()>> mainWakeup;  // under mainMutex

  // Serial queues, so that shutdown can drop the tasks they still hold.
  std::mutex serialsMutex;
  std::vector<std::weak_ptr<ThreadQueue>> serials;

  std::vector<std::thread> threads;

  Seconds now() const { return std::chrono::duration<Seconds>(Clock::now() - start).count(); }
  Clock::time_point timeOf(Seconds t) const {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<Seconds>(t));
  }

  // False when the pool is shutting down (the job is then dropped).
  bool pushJob(Task job) {
    {
      std::lock_guard<std::mutex> lock(poolMutex);
      if (shuttingDown) return false;  // `job` is dropped after the lock
      jobs.push_back(std::move(job));
    }
    poolCv.notify_one();
    return true;
  }

  void pushMain(Task task) {
    std::shared_ptr<const std::function<void()>> wake;
    {
      std::lock_guard<std::mutex> lock(mainMutex);
      if (shuttingDown) return;
      mainTasks.push_back(std::move(task));
      wake = mainWakeup;
    }
    mainCv.notify_all();
    if (wake) (*wake)();
  }

  void workerLoop() {
    for (;;) {
      Task job;
      {
        std::unique_lock<std::mutex> lock(poolMutex);
        poolCv.wait(lock, [&] { return shuttingDown || !jobs.empty(); });
        if (shuttingDown) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      job();  // jobs guard their own tasks
    }
  }

  void timerLoop();
  std::uint64_t addDelayed(std::shared_ptr<ThreadQueue> queue, Seconds at, Task task);
  bool cancelDelayed(std::uint64_t id);
  void shutdown();
};

class ThreadQueue final : public detail::QueueBase, public std::enable_shared_from_this<ThreadQueue> {
 public:
  enum class Kind { Main, Global, Serial };

  ThreadQueue(std::weak_ptr<ThreadCore> core, std::string label, Kind kind)
      : core_(std::move(core)), label_(std::move(label)), kind_(kind) {}

  const std::string& label() const override { return label_; }
  bool isSerial() const override { return kind_ != Kind::Global; }
  bool isMain() const { return kind_ == Kind::Main; }

  void async(Task task) override {
    auto core = core_.lock();
    if (!core) return;
    switch (kind_) {
      case Kind::Main:
        core->pushMain([self = shared_from_this(), task = std::move(task)] {
          detail::CurrentQueueScope scope(self.get());
          detail::runGuarded(task);
        });
        break;
      case Kind::Global:
        core->pushJob([self = shared_from_this(), task = std::move(task)] {
          detail::CurrentQueueScope scope(self.get());
          detail::runGuarded(task);
        });
        break;
      case Kind::Serial: {
        bool startTurn = false;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (closed_) break;  // `task` is dropped after the lock
          tasks_.push_back(std::move(task));
          startTurn = !draining_;
          draining_ = true;
        }
        if (startTurn && !core->pushJob([self = shared_from_this()] { self->runOne(); })) {
          dropTasks();
        }
        break;
      }
    }
  }

  void sync(Task task) override {
    if (isCurrent()) {
      detail::runGuarded(task);
    } else {
      detail::postAndWait(*this, task);
    }
  }

  bool isCurrent() const override {
    if (kind_ == Kind::Main) {
      auto core = core_.lock();
      return core && std::this_thread::get_id() == core->mainThread.load();
    }
    return detail::tCurrentQueue == this;
  }

  Seconds clockNow() const override {
    auto core = core_.lock();
    return core ? core->now() : 0;
  }

  std::uint64_t schedule(Seconds at, Task task) override {
    auto core = core_.lock();
    if (!core) return 0;
    if (at <= core->now()) {
      async(std::move(task));
      return 0;
    }
    return core->addDelayed(shared_from_this(), at, std::move(task));
  }

  bool cancelScheduled(std::uint64_t id) override {
    auto core = core_.lock();
    return core && id != 0 && core->cancelDelayed(id);
  }

  // One task per turn on the pool, so a busy serial queue does not hold a worker for ever.
  void runOne() {
    Task task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tasks_.empty()) {
        draining_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    {
      detail::CurrentQueueScope scope(this);
      detail::runGuarded(task);
    }
    task = nullptr;
    bool more = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      more = !tasks_.empty();
      draining_ = more;
    }
    if (!more) return;
    auto core = core_.lock();
    if (!core || !core->pushJob([self = shared_from_this()] { self->runOne(); })) dropTasks();
  }

  // The scheduler is going: drop what is queued and whatever comes later, so nothing waits in
  // sync() on a task that can no longer run.
  void dropTasks() {
    std::deque<Task> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(tasks_);
    draining_ = false;
    closed_ = true;
    // `dropped` is destroyed after the lock (declared first, destroyed last).
  }

 private:
  std::weak_ptr<ThreadCore> core_;
  std::string label_;
  Kind kind_;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool draining_ = false;
  bool closed_ = false;
};

std::uint64_t ThreadCore::addDelayed(std::shared_ptr<ThreadQueue> queue, Seconds at, Task task) {
  std::uint64_t id = 0;
  bool earliest = false;
  {
    std::lock_guard<std::mutex> lock(timerMutex);
    if (shuttingDown) return 0;
    // The timer thread sleeps until the first due task; one due later needs no wake-up (each
    // animation's completion is one of these, and waking a thread costs the poster a system call).
    earliest = delayed.empty() || at < delayed.firstDue();
    id = delayed.add(at, Delayed{std::move(queue), std::move(task)});
  }
  if (earliest) timerCv.notify_all();
  return id;
}

bool ThreadCore::cancelDelayed(std::uint64_t id) {
  Delayed taken;
  std::lock_guard<std::mutex> lock(timerMutex);
  return delayed.take(id, taken);  // `taken` goes after the lock
}

void ThreadCore::timerLoop() {
  std::unique_lock<std::mutex> lock(timerMutex);
  while (!shuttingDown) {
    if (delayed.empty()) {
      timerCv.wait(lock);
      continue;
    }
    Delayed due;
    if (!delayed.takeFirstDue(now(), [](const Key&, const Delayed&) { return true; }, due)) {
      timerCv.wait_until(lock, timeOf(delayed.firstDue()));
      continue;
    }
    if (due.queue->isMain()) {
      // Handed over under the lock, so a shutdown starting now finds it on the main queue and
      // drops it on its own thread: what a main task holds (a page) never goes on this one.
      due.queue->async(std::move(due.task));
      due = Delayed{};
      continue;
    }
    lock.unlock();
    due.queue->async(std::move(due.task));
    due = Delayed{};
    lock.lock();
  }
}

void ThreadCore::shutdown() {
  {
    // Each flag change under the lock its waiters use, so no waiter misses the wake-up.
    std::lock_guard<std::mutex> pool(poolMutex);
    std::lock_guard<std::mutex> timer(timerMutex);
    std::lock_guard<std::mutex> main(mainMutex);
    shuttingDown = true;
  }
  poolCv.notify_all();
  timerCv.notify_all();
  mainCv.notify_all();
  // Drop what has not run before joining: a worker may be blocked in sync() on one of these
  // tasks, and dropping it is what lets that worker return.
  {
    std::deque<Task> jobsLeft;
    std::map<Key, Delayed> delayedLeft;
    std::deque<Task> mainLeft;
    std::vector<std::weak_ptr<ThreadQueue>> serialsLeft;
    {
      std::lock_guard<std::mutex> pool(poolMutex);
      std::lock_guard<std::mutex> timer(timerMutex);
      std::lock_guard<std::mutex> main(mainMutex);
      std::lock_guard<std::mutex> serial(serialsMutex);
      jobsLeft.swap(jobs);
      delayed.takeAll(delayedLeft);
      mainLeft.swap(mainTasks);
      serialsLeft.swap(serials);
    }
    for (auto& weak : serialsLeft) {
      if (auto q = weak.lock()) q->dropTasks();
    }
  }
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();  // the last owner let go from a task on this very thread
    } else if (t.joinable()) {
      t.join();
    }
  }
}

}  // namespace

struct ThreadedScheduler::Impl {
  std::shared_ptr<ThreadCore> core = std::make_shared<ThreadCore>();
  std::shared_ptr<ThreadQueue> main;
  std::array<std::shared_ptr<ThreadQueue>, 4> globals;
  std::unique_ptr<RunLoop> runLoop;

  // Runs main-queue tasks until stop(), `done` or `deadline`.
  template <typename Done>
  void runMain(Done done, std::optional<Clock::time_point> deadline, std::size_t* ran = nullptr) {
    core->mainThread = std::this_thread::get_id();
    for (;;) {
      if (done()) return;
      Task task;
      {
        std::unique_lock<std::mutex> lock(core->mainMutex);
        auto ready = [&] {
          return core->stopRequested || core->shuttingDown || !core->mainTasks.empty();
        };
        if (deadline) {
          if (!core->mainCv.wait_until(lock, *deadline, ready)) return;
        } else {
          core->mainCv.wait(lock, ready);
        }
        if (core->stopRequested || core->shuttingDown) {
          core->stopRequested = false;
          return;
        }
        task = std::move(core->mainTasks.front());
        core->mainTasks.pop_front();
      }
      task();  // the main queue's wrapper guards the task and marks the queue current
      if (ran) ++*ran;
    }
  }
};

std::shared_ptr<ThreadedScheduler> ThreadedScheduler::make(unsigned workerThreads) {
  return std::shared_ptr<ThreadedScheduler>(new ThreadedScheduler(workerThreads));
}

ThreadedScheduler::ThreadedScheduler(unsigned workerThreads) : impl_(std::make_unique<Impl>()) {
  auto& core = impl_->core;
  impl_->main = std::make_shared<ThreadQueue>(core, "main", ThreadQueue::Kind::Main);
  for (std::size_t i = 0; i < impl_->globals.size(); ++i) {
    impl_->globals[i] = std::make_shared<ThreadQueue>(
        core, detail::globalQueueLabel(static_cast<QueuePriority>(i)), ThreadQueue::Kind::Global);
  }
  impl_->runLoop = detail::makeMainRunLoop(impl_->main);
  const unsigned workers = std::max(1u, workerThreads);
  // The threads hold the core, so it outlives a scheduler destroyed from one of them.
  for (unsigned i = 0; i < workers; ++i) core->threads.emplace_back([core] { core->workerLoop(); });
  core->threads.emplace_back([core] { core->timerLoop(); });
}

ThreadedScheduler::~ThreadedScheduler() {
  shutdown();
  impl_->runLoop.reset();
}

void ThreadedScheduler::shutdown() {
  impl_->core->shutdown();
  detail::closeMainRunLoop(*impl_->runLoop);
}

Seconds ThreadedScheduler::now() const { return impl_->core->now(); }

std::shared_ptr<Queue> ThreadedScheduler::mainQueue() { return impl_->main; }

std::shared_ptr<Queue> ThreadedScheduler::globalQueue(QueuePriority priority) {
  const auto index = static_cast<std::size_t>(priority);
  return impl_->globals[index < impl_->globals.size() ? index : 1];
}

std::shared_ptr<Queue> ThreadedScheduler::makeSerialQueue(const std::string& label) {
  auto queue = std::make_shared<ThreadQueue>(impl_->core, label, ThreadQueue::Kind::Serial);
  std::lock_guard<std::mutex> lock(impl_->core->serialsMutex);
  auto& serials = impl_->core->serials;
  serials.erase(std::remove_if(serials.begin(), serials.end(),
                               [](const std::weak_ptr<ThreadQueue>& w) { return w.expired(); }),
                serials.end());
  serials.push_back(queue);
  return queue;
}

RunLoop& ThreadedScheduler::mainRunLoop() { return *impl_->runLoop; }

void ThreadedScheduler::run() {
  impl_->runMain([] { return false; }, std::nullopt);
}

bool ThreadedScheduler::runUntil(const std::function<bool()>& predicate, Seconds timeout) {
  const auto deadline = impl_->core->timeOf(impl_->core->now() + (timeout > 0 ? timeout : 0));
  impl_->runMain([&] { return predicate && predicate(); }, deadline);
  return predicate && predicate();
}

void ThreadedScheduler::setMainQueueWakeup(std::function<void()> wake) {
  auto shared = wake ? std::make_shared<const std::function<void()>>(std::move(wake)) : nullptr;
  std::lock_guard<std::mutex> lock(impl_->core->mainMutex);
  impl_->core->mainWakeup = std::move(shared);
}

std::size_t ThreadedScheduler::runPendingMainTasks() {
  std::size_t ran = 0;
  // A bounded batch, so a task that keeps posting another cannot hold the caller's loop.
  constexpr std::size_t kBatch = 256;
  impl_->runMain([&ran] { return ran >= kBatch; }, impl_->core->timeOf(impl_->core->now()), &ran);
  return ran;
}

void ThreadedScheduler::stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->core->mainMutex);
    impl_->core->stopRequested = true;
  }
  impl_->core->mainCv.notify_all();
}

}  // namespace platform
