#include "platform/dispatch/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/dispatch/QueueBase.h"

namespace platform {

namespace {

// A repeating timer asked for a zero or negative interval still needs time to pass between two
// fires, or it would fire forever at one instant.
constexpr Seconds kMinimumRepeatInterval = 0.0001;

}  // namespace

class RunLoopCore;

struct Timer::State {
  std::shared_ptr<RunLoopCore> loop;  // empty: the timer was never on a loop
  Seconds interval = 0;
  bool repeats = false;
  TimerModes modes = TimerModes::Default;
  // Guarded by the loop's mutex.
  Seconds fireDate = kDistantFuture;
  bool valid = false;
  bool firing = false;  // a one-shot timer inside its handler: not due again
  std::uint64_t seq = 0;
  std::shared_ptr<TimerHandler> handler;
};

// The run loop itself. It keeps one wake-up on the main queue at the earliest moment something
// that may fire in the current mode comes due; each change of timers, performs or mode moves it.
class RunLoopCore : public std::enable_shared_from_this<RunLoopCore> {
 public:
  explicit RunLoopCore(std::shared_ptr<detail::QueueBase> main) : main_(std::move(main)) {}

  Seconds now() const { return main_->clockNow(); }

  RunLoopMode currentMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tracking_ ? RunLoopMode::Tracking : RunLoopMode::Default;
  }

  void setTracking(bool tracking) {
    std::lock_guard<std::mutex> lock(mutex_);
    tracking_ = tracking;
    rescheduleLocked();
  }

  void addTimer(const std::shared_ptr<Timer>& timer, const std::shared_ptr<Timer::State>& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    state->valid = true;
    state->seq = nextSeq_++;
    timers_.push_back({timer, state});
    rescheduleLocked();
  }

  void invalidate(Timer::State& state) {
    std::shared_ptr<TimerHandler> handler;
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!state.valid) return;
      state.valid = false;
      handler = std::move(state.handler);
      auto it = std::find_if(timers_.begin(), timers_.end(),
                             [&](const TimerEntry& e) { return e.state.get() == &state; });
      if (it != timers_.end()) {
        timer = std::move(it->timer);
        timers_.erase(it);
      }
      rescheduleLocked();
    }
    // The handler's captures and the loop's reference to the timer go here, outside the lock:
    // their destructors may call back into the loop.
  }

  void setFireDate(Timer::State& state, Seconds date) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!state.valid) return;
    state.fireDate = std::isnan(date) ? kDistantFuture : date;
    rescheduleLocked();
  }

  // Runs the handler now, outside the schedule.
  void fire(Timer& timer, Timer::State& state) {
    std::shared_ptr<TimerHandler> handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!state.valid) return;
      handler = state.handler;
      if (!state.repeats) state.firing = true;
    }
    if (handler && *handler) detail::runGuarded([&] { (*handler)(timer); });
    if (!state.repeats) invalidate(state);
  }

  template <typename F>
  auto withLock(F f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return f();
  }

  void performAfterDelay(std::shared_ptr<void> target, const std::string& selector, Seconds delay,
                         Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;  // target and task are released by the caller's copies, after the lock
    const Seconds due = now() + (delay > 0 ? delay : 0);
    performs_.push_back({nextSeq_++, std::move(target), selector, due, std::move(task)});
    rescheduleLocked();
  }

  void cancelPerforms(const void* target, const std::optional<std::string>& selector) {
    std::vector<Perform> cancelled;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto keep = std::stable_partition(performs_.begin(), performs_.end(), [&](const Perform& p) {
        return p.target.get() != target || (selector && p.selector != *selector);
      });
      std::move(keep, performs_.end(), std::back_inserter(cancelled));
      performs_.erase(keep, performs_.end());
      rescheduleLocked();
    }
  }

  std::size_t performCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return performs_.size();
  }

  std::size_t timerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.size();
  }

  // Releases everything still registered; nothing fires afterwards.
  void shutdown() {
    std::vector<TimerEntry> timers;
    std::vector<Perform> performs;
    std::vector<std::shared_ptr<TimerHandler>> handlers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      timers.swap(timers_);
      performs.swap(performs_);
      for (auto& t : timers) {
        t.state->valid = false;
        handlers.push_back(std::move(t.state->handler));
      }
      if (wakeId_ != 0) main_->cancelScheduled(wakeId_);
      wakeId_ = 0;
    }
  }

 private:
  struct TimerEntry {
    std::shared_ptr<Timer> timer;
    std::shared_ptr<Timer::State> state;
  };
  struct Perform {
    std::uint64_t seq;
    std::shared_ptr<void> target;
    std::string selector;
    Seconds due;
    Task task;
  };
  struct DueItem {
    Seconds due;
    std::uint64_t seq;
    std::shared_ptr<Timer> timer;  // empty for a perform
    std::shared_ptr<Timer::State> state;
  };

  bool timerMayFireLocked(const Timer::State& s) const {
    return s.valid && !s.firing && (s.modes == TimerModes::Common || !tracking_);
  }

  void rescheduleLocked() {
    if (closed_) return;
    Seconds next = kDistantFuture;
    for (const auto& t : timers_) {
      if (timerMayFireLocked(*t.state)) next = std::min(next, t.state->fireDate);
    }
    if (!tracking_) {
      for (const auto& p : performs_) next = std::min(next, p.due);
    }
    if (wakeId_ != 0 && next == wakeAt_) return;
    if (wakeId_ != 0) main_->cancelScheduled(wakeId_);
    wakeId_ = 0;
    if (next >= kDistantFuture) return;
    wakeAt_ = next;
    const std::uint64_t gen = ++wakeGen_;
    std::weak_ptr<RunLoopCore> weak = weak_from_this();
    wakeId_ = main_->schedule(next, [weak, gen] {
      if (auto self = weak.lock()) self->onWake(gen);
    });
  }

  void onWake(std::uint64_t gen) {
    std::vector<DueItem> due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return;
      if (gen == wakeGen_) wakeId_ = 0;
      const Seconds t = now();
      for (const auto& e : timers_) {
        if (timerMayFireLocked(*e.state) && e.state->fireDate <= t) {
          due.push_back({e.state->fireDate, e.state->seq, e.timer, e.state});
        }
      }
      if (!tracking_) {
        for (const auto& p : performs_) {
          if (p.due <= t) due.push_back({p.due, p.seq, nullptr, nullptr});
        }
      }
    }
    std::sort(due.begin(), due.end(), [](const DueItem& a, const DueItem& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // What comes due while these run (a handler's new timer, a perform with no delay) waits for
    // the next wake-up, so a handler that re-arms itself cannot spin inside one turn.
    for (const auto& item : due) {
      if (item.timer) {
        fireScheduled(*item.timer, *item.state);
      } else {
        runPerform(item.seq);
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    rescheduleLocked();
  }

  void fireScheduled(Timer& timer, Timer::State& state) {
    std::shared_ptr<TimerHandler> handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const Seconds t = now();
      // A handler that ran before this one may have invalidated, paused or moved this timer, or
      // entered tracking mode.
      if (!timerMayFireLocked(state) || state.fireDate > t) return;
      if (state.repeats) {
        // One fire for however many intervals were missed (held by tracking, or a late wake),
        // then back on the original schedule.
        const Seconds missed = std::floor((t - state.fireDate) / state.interval);
        Seconds next = state.fireDate + (missed + 1) * state.interval;
        if (next <= t) next = t + state.interval;
        state.fireDate = next;
      } else {
        state.firing = true;
      }
      handler = state.handler;
    }
    if (handler && *handler) detail::runGuarded([&] { (*handler)(timer); });
    if (!state.repeats) invalidate(state);
  }

  void runPerform(std::uint64_t seq) {
    Perform perform;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tracking_) return;
      auto it = std::find_if(performs_.begin(), performs_.end(),
                             [&](const Perform& p) { return p.seq == seq; });
      if (it == performs_.end()) return;  // cancelled by an earlier handler
      perform = std::move(*it);
      performs_.erase(it);
    }
    detail::runGuarded(perform.task);
    // The target is released only now, after the call.
  }

  mutable std::mutex mutex_;
  std::shared_ptr<detail::QueueBase> main_;
  bool tracking_ = false;
  bool closed_ = false;
  std::uint64_t nextSeq_ = 1;
  std::vector<TimerEntry> timers_;
  std::vector<Perform> performs_;
  std::uint64_t wakeId_ = 0;
  std::uint64_t wakeGen_ = 0;
  Seconds wakeAt_ = 0;
};

namespace {

class MainRunLoop final : public RunLoop {
 public:
  explicit MainRunLoop(std::shared_ptr<detail::QueueBase> main)
      : core_(std::make_shared<RunLoopCore>(std::move(main))) {}
  ~MainRunLoop() override { core_->shutdown(); }

  const std::shared_ptr<RunLoopCore>& core() const { return core_; }

  RunLoopMode currentMode() const override { return core_->currentMode(); }
  void setTracking(bool tracking) override { core_->setTracking(tracking); }
  void performAfterDelay(std::shared_ptr<void> target, const std::string& selector, Seconds delay,
                         Task task) override {
    core_->performAfterDelay(std::move(target), selector, delay, std::move(task));
  }
  void cancelPreviousPerformRequests(const void* target,
                                     std::optional<std::string> selector) override {
    core_->cancelPerforms(target, selector);
  }
  std::size_t pendingPerformCount() const override { return core_->performCount(); }
  std::size_t validTimerCount() const override { return core_->timerCount(); }

 private:
  std::shared_ptr<RunLoopCore> core_;
};

}  // namespace

namespace detail {

std::unique_ptr<RunLoop> makeMainRunLoop(std::shared_ptr<QueueBase> mainQueue) {
  return std::make_unique<MainRunLoop>(std::move(mainQueue));
}

void closeMainRunLoop(RunLoop& loop) {
  if (auto* main = dynamic_cast<MainRunLoop*>(&loop)) main->core()->shutdown();
}

}  // namespace detail

std::shared_ptr<Timer> Timer::scheduled(Seconds interval, bool repeats, TimerHandler handler,
                                        TimerModes modes) {
  auto state = std::make_shared<State>();
  if (std::isnan(interval) || interval < 0) interval = 0;
  if (repeats && interval < kMinimumRepeatInterval) interval = kMinimumRepeatInterval;
  state->interval = interval;
  state->repeats = repeats;
  state->modes = modes;
  state->handler = std::make_shared<TimerHandler>(std::move(handler));
  auto timer = std::make_shared<Timer>(state);
  // Only our own run loop can hold timers; on another, the timer stays invalid.
  if (auto* loop = dynamic_cast<MainRunLoop*>(&mainRunLoop())) {
    state->loop = loop->core();
    state->fireDate = state->loop->now() + interval;
    state->loop->addTimer(timer, state);
  } else {
    state->handler.reset();
  }
  return timer;
}

Timer::Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}

void Timer::invalidate() {
  if (state_ && state_->loop) state_->loop->invalidate(*state_);
}

bool Timer::isValid() const {
  if (!state_ || !state_->loop) return false;
  return state_->loop->withLock([&] { return state_->valid; });
}

Seconds Timer::fireDate() const {
  if (!state_) return kDistantFuture;
  if (!state_->loop) return state_->fireDate;
  return state_->loop->withLock([&] { return state_->fireDate; });
}

void Timer::setFireDate(Seconds date) {
  if (state_ && state_->loop) state_->loop->setFireDate(*state_, date);
}

Seconds Timer::interval() const { return state_ ? state_->interval : 0; }
bool Timer::repeats() const { return state_ && state_->repeats; }
TimerModes Timer::modes() const { return state_ ? state_->modes : TimerModes::Default; }

void Timer::fire() {
  if (state_ && state_->loop) state_->loop->fire(*this, *state_);
}

}  // namespace platform
