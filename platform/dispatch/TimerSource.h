// A repeating timer source on a queue: the first tick comes at once, then one every interval.
// It is made without a handler; the handler can be replaced at any time, also from inside the
// running handler (the new one serves the next tick). Ticks never overlap. cancel() is final and
// may be called any number of times; a tick already handed to the queue before cancel still
// checks the flag and does nothing.
#pragma once

#include <memory>

#include "platform/dispatch/Dispatch.h"

namespace platform {

class TimerSource : public std::enable_shared_from_this<TimerSource> {
 public:
  static std::shared_ptr<TimerSource> make(Seconds interval, std::shared_ptr<Queue> queue);

  void setEventHandler(Task handler);
  void setCancelHandler(Task handler);
  void cancel();
  bool isCancelled() const;
  Seconds interval() const;

  struct State;
  explicit TimerSource(std::shared_ptr<State> state);
  ~TimerSource();

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
