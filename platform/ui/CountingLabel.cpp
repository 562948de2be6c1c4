/*
 * Counts a label's text from one number to another by working out each value from the time elapsed
 * since the start, so a late tick skips ahead instead of lengthening the count. Setting a value or
 * starting a count first drops the running timer, then goes through show(), which keeps value_ and
 * the text in step.
 */
#include "platform/ui/CountingLabel.h"

#include <cmath>

#include "platform/foundation/Json.h"

namespace platform {

CountingLabel::CountingLabel() = default;
CountingLabel::CountingLabel(Rect frame) : Label(frame) {}
CountingLabel::~CountingLabel() { stop(); }

void CountingLabel::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void CountingLabel::show(double value) {
  value_ = value;
  setText(formatter_ ? formatter_(value) : std::to_string(saturatingInteger(value)));
}

void CountingLabel::setValue(double value) {
  stop();
  show(value);
}

void CountingLabel::countFrom(double from, double to, Seconds duration) {
  stop();
  from_ = from;
  to_ = to;
  if (duration <= 0) {
    show(to);
    return;
  }
  start_ = now();
  length_ = duration;
  show(from);
  // The timer holds the label weakly: a label that goes stops counting.
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = Timer::scheduled(
      kTickInterval, true,
      [weak](Timer& timer) {
        auto self = std::static_pointer_cast<CountingLabel>(weak.lock());
        if (!self) {
          timer.invalidate();
          return;
        }
        // Counting from 0 to 100 over 2 seconds, a tick at 0.5 s shows 25. The cap keeps a late
        // last tick from running past to_.
        const double progress = std::min(1.0, (now() - self->start_) / self->length_);
        self->show(self->from_ + (self->to_ - self->from_) * progress);
        if (progress >= 1.0) self->stop();
      },
      TimerModes::Common);
}

}  // namespace platform
