#include "account/VerifyCodeCountdown.h"

#include <algorithm>
#include <cmath>

#include "core/util/AppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

constexpr char kResendTitle[] = "重发验证码";
constexpr char kNormalTitle[] = "获取验证码";

// The deadline the earlier registration page shares with every later page of the process.
struct SharedCodeDeadline {
  double deadline = 0;  // seconds since 1970
  int64_t secondsLeft = 0;
};

SharedCodeDeadline& sharedDeadline() { return AppContext::current().shared<SharedCodeDeadline>(); }

}  // namespace

std::shared_ptr<VerifyCodeCountdown> VerifyCodeCountdown::make(Rules rules, std::weak_ptr<platform::Button> button) {
  return std::make_shared<VerifyCodeCountdown>(rules, std::move(button));
}

VerifyCodeCountdown::VerifyCodeCountdown(Rules rules, std::weak_ptr<platform::Button> button)
    : rules_(rules), button_(std::move(button)) {}

VerifyCodeCountdown::~VerifyCodeCountdown() {
  if (source_) source_->cancel();
  if (timer_) timer_->invalidate();
}

bool VerifyCodeCountdown::isRunning() const {
  return rules_ == Rules::ResendTicks ? (source_ != nullptr || resuming_) : (timer_ && timer_->isValid());
}

int64_t VerifyCodeCountdown::secondsLeft() const { return sharedDeadline().secondsLeft; }

void VerifyCodeCountdown::start() {
  if (rules_ == Rules::ProcessDeadline) {
    auto& shared = sharedDeadline();
    shared.deadline = platform::environment().now() + kDeadlineSeconds;
    shared.secondsLeft = kDeadlineSeconds;
    startDeadlineTimer();
    return;
  }
  if (auto button = button_.lock()) button->setEnabled(false);
  count_ = 0;
  stop();
  startedAt_ = platform::environment().now();
  startTicks();
}

void VerifyCodeCountdown::startTicks() {
  const std::uint64_t generation = generation_;
  queue_ = platform::makeSerialQueue("myqueue");
  source_ = platform::TimerSource::make(1, queue_);
  std::weak_ptr<VerifyCodeCountdown> weak = weak_from_this();
  source_->setEventHandler([weak, generation] {
    platform::mainQueue().async([weak, generation] {
      if (auto self = weak.lock()) self->tickResend(generation);
    });
  });
  source_->setCancelHandler([] {});
}

void VerifyCodeCountdown::stop() {
  ++generation_;
  resuming_ = false;
  if (source_) {
    source_->cancel();
    source_.reset();
  }
  queue_.reset();
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
}

void VerifyCodeCountdown::makeNormal() {
  auto button = button_.lock();
  if (!button) return;
  button->setEnabled(true);
  button->setTitle(kNormalTitle, platform::ControlState::Normal);
}

void VerifyCodeCountdown::tickResend(std::uint64_t generation) {
  // A tick handed over before the timer was stopped or replaced belongs to no countdown now.
  if (generation != generation_ || !source_) return;
  if (count_ < kResendTicks - 1) {
    ++count_;
    showCount();
    return;
  }
  stop();
  startedAt_ = 0;
  if (auto button = button_.lock()) {
    button->setEnabled(true);
    button->setTitle(kResendTitle, platform::ControlState::Normal);
  }
}

void VerifyCodeCountdown::showCount() {
  auto button = button_.lock();
  if (!button) return;
  button->setEnabled(false);
  button->setTitle(platform::format("重新发送(%zd)", kResendTicks - count_), platform::ControlState::Disabled);
}

void VerifyCodeCountdown::startDeadlineTimer() {
  if (timer_ && timer_->isValid()) return;
  std::weak_ptr<VerifyCodeCountdown> weak = weak_from_this();
  timer_ = platform::Timer::scheduled(
      1, true,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->tickDeadline();
      },
      platform::TimerModes::Common);
  tickDeadline();
}

void VerifyCodeCountdown::tickDeadline() {
  auto& shared = sharedDeadline();
  shared.secondsLeft -= 1;
  auto button = button_.lock();
  if (shared.secondsLeft >= 0) {
    if (button) {
      button->setEnabled(false);
      button->setTitle(platform::format("%ld秒", shared.secondsLeft), platform::ControlState::Disabled);
      showsCount_ = true;
    }
    return;
  }
  shared.secondsLeft = 0;
  shared.deadline = 0;
  stop();
  showResendReady();
}

void VerifyCodeCountdown::showResendReady() {
  showsCount_ = false;
  auto button = button_.lock();
  if (!button) return;
  button->setEnabled(true);
  button->setTitle(kResendTitle, platform::ControlState::Normal);
}

void VerifyCodeCountdown::resumeTicks() {
  // Nothing was sent, the count is over, or it still runs.
  if (startedAt_ <= 0 || isRunning()) return;
  const double elapsed = std::max(0.0, platform::environment().now() - startedAt_);
  // The ticks the countdown would have made by now: one at the start, then one a second.
  const int ticked = static_cast<int>(std::floor(elapsed)) + 1;
  if (ticked >= kResendTicks) {
    startedAt_ = 0;
    showResendReady();
    return;
  }
  count_ = ticked;
  showCount();
  // The next tick keeps the beat of the ticks since the start.
  resuming_ = true;
  const std::uint64_t generation = generation_;
  std::weak_ptr<VerifyCodeCountdown> weak = weak_from_this();
  platform::after(static_cast<double>(ticked) - elapsed, platform::mainQueue(), [weak, generation] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    self->resuming_ = false;
    self->startTicks();
  });
}

void VerifyCodeCountdown::resume() {
  if (rules_ == Rules::ResendTicks) {
    resumeTicks();
    return;
  }
  auto& shared = sharedDeadline();
  const double left = shared.deadline - platform::environment().now();
  if (left < 1) {
    shared.deadline = 0;
    shared.secondsLeft = 0;
    // The deadline passed while no tick ran (the page was away, the app in the background): a
    // button this countdown left counting is ready again. One it never touched keeps its state.
    stop();
    if (showsCount_) showResendReady();
    return;
  }
  shared.secondsLeft = static_cast<int64_t>(left);
  startDeadlineTimer();
}

}  // namespace app
