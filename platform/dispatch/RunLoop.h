// The main run loop: repeating and one-shot timers with fire-date control and run-loop modes, and
// delayed performs that can be cancelled by target.
//
// Modes: while a scroll view is being dragged the loop is in tracking mode. Timers and delayed
// performs registered for the default mode that come due during tracking wait until tracking
// ends; common-mode timers fire in both. Main-queue tasks (async/after) run in every mode.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/Dispatch.h"

namespace platform {

enum class RunLoopMode { Default, Tracking };
enum class TimerModes { Default, Common };

inline constexpr Seconds kDistantFuture = 1e18;

class Timer;
using TimerHandler = std::function<void(Timer&)>;

class Timer : public std::enable_shared_from_this<Timer> {
 public:
  // Makes a timer and adds it to the main run loop. The loop keeps the timer (and through the
  // handler whatever it captures) alive until it is invalidated or, if not repeating, has fired.
  static std::shared_ptr<Timer> scheduled(Seconds interval, bool repeats, TimerHandler handler,
                                          TimerModes modes = TimerModes::Default);

  // Stops the timer for good and releases its handler.
  void invalidate();
  bool isValid() const;
  // Absolute time (scheduler clock) of the next fire. kDistantFuture pauses the timer.
  Seconds fireDate() const;
  void setFireDate(Seconds date);
  Seconds interval() const;
  bool repeats() const;
  TimerModes modes() const;
  // Fires now, outside the schedule (a non-repeating timer is then invalidated).
  void fire();

  struct State;  // private to the run loop
  explicit Timer(std::shared_ptr<State> state);

 private:
  std::shared_ptr<State> state_;
};

class RunLoop {
 public:
  virtual ~RunLoop() = default;
  virtual RunLoopMode currentMode() const = 0;
  // Entered when a drag begins, left when it ends (the loop then fires what was held).
  virtual void setTracking(bool tracking) = 0;

  // `performSelector:afterDelay:`: runs `task` after `delay` in the default mode. The target is
  // kept alive until the call runs or is cancelled.
  virtual void performAfterDelay(std::shared_ptr<void> target, const std::string& selector,
                                 Seconds delay, Task task) = 0;
  // Cancels every pending perform of `target` (with `selector` only those of that selector).
  virtual void cancelPreviousPerformRequests(const void* target,
                                             std::optional<std::string> selector = {}) = 0;
  virtual std::size_t pendingPerformCount() const = 0;
  virtual std::size_t validTimerCount() const = 0;
};

RunLoop& mainRunLoop();

}  // namespace platform
