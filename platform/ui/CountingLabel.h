// A label that counts: from one number to another, linearly over a duration (2 seconds unless
// set), showing each value through its format (the value cut toward zero by default). The count
// ticks on a common-mode timer of the main run loop, so it keeps going while a list scrolls. A
// value set at once stops a running count.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Label.h"

namespace platform {

class CountingLabel : public Label {
 public:
  static constexpr Seconds kDefaultDuration = 2.0;
  static constexpr Seconds kTickInterval = 1.0 / 30;
  using Formatter = std::function<std::string(double value)>;

  CountingLabel();
  explicit CountingLabel(Rect frame);
  ~CountingLabel() override;
  std::string className() const override { return "CountingLabel"; }

  // Texts of the values; the default writes the whole part ("%ld").
  void setFormatBlock(Formatter formatter) { formatter_ = std::move(formatter); }
  Seconds animationDuration() const { return duration_; }
  void setAnimationDuration(Seconds duration) { duration_ = duration; }

  void countFrom(double from, double to) { countFrom(from, to, duration_); }
  void countFrom(double from, double to, Seconds duration);
  // Shows `value` at once.
  void setValue(double value);
  double currentValue() const { return value_; }
  bool isCounting() const { return timer_ && timer_->isValid(); }

 private:
  void show(double value);
  void stop();

  Formatter formatter_;
  Seconds duration_ = kDefaultDuration;
  double from_ = 0;
  double to_ = 0;
  double value_ = 0;
  Seconds start_ = 0;
  Seconds length_ = 0;
  std::shared_ptr<Timer> timer_;
};

}  // namespace platform
