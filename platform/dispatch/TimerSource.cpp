#include "platform/dispatch/TimerSource.h"

#include <cmath>
#include <mutex>

#include "platform/dispatch/QueueBase.h"

namespace platform {

namespace {

// A zero interval would tick for ever at one instant.
constexpr Seconds kMinimumInterval = 0.001;

}  // namespace

struct TimerSource::State : std::enable_shared_from_this<TimerSource::State> {
  Seconds interval = 0;
  std::shared_ptr<Queue> queue;
  detail::QueueBase* ownQueue = nullptr;  // set when the queue can take a scheduled tick back

  std::mutex mutex;
  std::shared_ptr<Task> handler;
  Task cancelHandler;
  bool cancelled = false;
  bool running = false;
  Seconds nextDue = 0;
  std::uint64_t pendingTick = 0;

  Seconds clock() const { return ownQueue ? ownQueue->clockNow() : platform::now(); }

  void postTickLocked(Seconds at) {
    auto self = shared_from_this();
    Task tick = [self] { self->tick(); };
    if (ownQueue) {
      pendingTick = ownQueue->schedule(at, std::move(tick));
    } else {
      pendingTick = 0;
      queue->after(at - clock(), std::move(tick));
    }
  }

  void tick() {
    std::shared_ptr<Task> current;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A tick handed to the queue before cancel() arrives here and must do nothing.
      if (cancelled) return;
      const Seconds t = clock();
      // Missed ticks (a busy queue) fold into this one; the schedule keeps its phase.
      nextDue += interval;
      if (nextDue <= t) nextDue += (std::floor((t - nextDue) / interval) + 1) * interval;
      postTickLocked(nextDue);
      // On a concurrent queue the previous tick may still be running: ticks never overlap, so
      // this one is skipped.
      if (running) return;
      running = true;
      current = handler;  // a handler replaced from inside itself stays alive until it returns
    }
    if (current) detail::runGuarded(*current);
    std::lock_guard<std::mutex> lock(mutex);
    running = false;
  }
};

std::shared_ptr<TimerSource> TimerSource::make(Seconds interval, std::shared_ptr<Queue> queue) {
  auto state = std::make_shared<State>();
  state->interval = (std::isnan(interval) || interval < kMinimumInterval) ? kMinimumInterval
                                                                           : interval;
  state->queue = queue ? std::move(queue) : scheduler().globalQueue(QueuePriority::Default);
  state->ownQueue = dynamic_cast<detail::QueueBase*>(state->queue.get());
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->nextDue = state->clock();
    state->postTickLocked(state->nextDue);  // the first tick comes at once
  }
  return std::make_shared<TimerSource>(state);
}

TimerSource::TimerSource(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Nobody can reach a source once its owner lets go of it, so it stops.
TimerSource::~TimerSource() { cancel(); }

void TimerSource::setEventHandler(Task handler) {
  if (!state_) return;
  auto next = std::make_shared<Task>(std::move(handler));
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->cancelled) return;  // `next` goes with its captures after the lock
  state_->handler.swap(next);
}

void TimerSource::setCancelHandler(Task handler) {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->cancelled) return;
  state_->cancelHandler.swap(handler);
}

void TimerSource::cancel() {
  if (!state_) return;
  std::shared_ptr<Task> handler;
  Task cancelHandler;
  std::uint64_t pending = 0;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->cancelled) return;
    state_->cancelled = true;
    handler.swap(state_->handler);
    cancelHandler.swap(state_->cancelHandler);
    pending = state_->pendingTick;
    state_->pendingTick = 0;
  }
  if (pending != 0 && state_->ownQueue) state_->ownQueue->cancelScheduled(pending);
  // Runs on the source's queue, after a tick that may be running now.
  if (cancelHandler) state_->queue->async(std::move(cancelHandler));
}

bool TimerSource::isCancelled() const {
  if (!state_) return true;
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->cancelled;
}

Seconds TimerSource::interval() const { return state_ ? state_->interval : 0; }

}  // namespace platform
