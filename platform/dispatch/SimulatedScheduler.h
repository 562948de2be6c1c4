// The test scheduler: one thread, a virtual clock. Nothing runs until the test pumps it.
// Tasks run in the order of their due time, then of posting; each serial queue keeps its order.
// step(queue) runs the next ready task of one queue, so a test can replay a chosen interleaving.
// A task that throws does not stop the others: the run goes on, and the first exception thrown is
// rethrown from the call that ran it (runUntilIdle, advance, runNextDelayed, step), so a page that
// throws fails its test instead of only logging as the threaded scheduler does.
#pragma once

#include <memory>

#include "platform/dispatch/Dispatch.h"

namespace platform {

class SimulatedScheduler : public Scheduler, public std::enable_shared_from_this<SimulatedScheduler> {
 public:
  static std::shared_ptr<SimulatedScheduler> make();
  ~SimulatedScheduler() override;

  Seconds now() const override;
  std::shared_ptr<Queue> mainQueue() override;
  std::shared_ptr<Queue> globalQueue(QueuePriority priority) override;
  std::shared_ptr<Queue> makeSerialQueue(const std::string& label) override;
  RunLoop& mainRunLoop() override;

  // Runs every task that is due now, including the ones those tasks post for now; the clock does
  // not move. Returns the number of tasks run. Stops after `limit` tasks (a runaway loop).
  std::size_t runUntilIdle(std::size_t limit = 1000000);
  // Moves the clock forward by `seconds`, running everything that comes due on the way at its
  // own time, then runUntilIdle() at the end time.
  void advance(Seconds seconds);
  // Advances to the next due task and runs what is due then; false when nothing is pending.
  bool runNextDelayed();
  // Runs the next ready task of `queue` only. False when it has none.
  bool step(Queue& queue);
  std::size_t pendingCount() const;            // every task not yet run, due or not
  std::size_t readyCount(const Queue& queue) const;  // due tasks of one queue

  struct Impl;

 private:
  SimulatedScheduler();
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
