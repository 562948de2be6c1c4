// Queues and the clock every page, model and request callback runs on.
//
// One Scheduler owns the clock and runs the queues. The app installs a ThreadedScheduler (real
// threads, real clock); tests install a SimulatedScheduler (one thread, virtual clock) and drive
// it with runUntilIdle() and advance(). Code never talks to threads directly: it posts to
// mainQueue(), a globalQueue() or a SerialQueue, and reads time from now().
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

using Seconds = double;
using Task = std::function<void()>;

enum class QueuePriority { High, Default, Low, Background };

// A queue of tasks. The main queue and serial queues run one task at a time in the order posted;
// global queues are concurrent (no order between separate posts).
class Queue {
 public:
  virtual ~Queue() = default;
  virtual const std::string& label() const = 0;
  virtual bool isSerial() const = 0;
  // Runs `task` later on this queue.
  virtual void async(Task task) = 0;
  // Runs `task` on this queue `delay` seconds from now (delay <= 0: as async).
  virtual void after(Seconds delay, Task task) = 0;
  // Runs `task` on this queue and waits for it. When the caller is already running on this queue
  // the task runs inline (a synchronous dispatch to main from main must not deadlock).
  virtual void sync(Task task) = 0;
  // True while the calling code is running as a task of this queue (the main queue: on the main
  // thread).
  virtual bool isCurrent() const = 0;
};

class RunLoop;

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Monotonic seconds since the scheduler was made (virtual in the simulated scheduler).
  virtual Seconds now() const = 0;
  virtual std::shared_ptr<Queue> mainQueue() = 0;
  virtual std::shared_ptr<Queue> globalQueue(QueuePriority priority) = 0;
  virtual std::shared_ptr<Queue> makeSerialQueue(const std::string& label) = 0;
  // The main thread's run loop: timers with modes, delayed performs, tracking mode.
  virtual RunLoop& mainRunLoop() = 0;
};

// The process-wide scheduler. Until one is installed, a SimulatedScheduler is made on first use,
// so library code and tests that forget to install one stay deterministic.
Scheduler& scheduler();
// Installs `s` (tests: a fresh SimulatedScheduler per test). Returns the previous one.
std::shared_ptr<Scheduler> setScheduler(std::shared_ptr<Scheduler> s);

// Shortcuts on the current scheduler.
Seconds now();
Queue& mainQueue();
Queue& globalQueue(QueuePriority priority = QueuePriority::Default);
// A serial queue of the scheduler installed when it is first given work (or asked whether it is
// current), not of the one there when it is made: a queue a service makes before the program
// installs its scheduler runs on that scheduler.
std::shared_ptr<Queue> makeSerialQueue(const std::string& label);
void after(Seconds delay, Queue& queue, Task task);
bool isMainThread();  // the calling code runs on the main queue

// Named serial queue handle, for code that keeps one (a channel's queue, the image queue).
using SerialQueue = std::shared_ptr<Queue>;

// One-time initialisation (singletons are function-local statics; this covers the rest).
using OnceFlag = std::once_flag;
inline void once(OnceFlag& flag, const Task& task) { std::call_once(flag, task); }

}  // namespace platform
