// The resend countdown of a verification-code button, under one of two sets of rules:
//
//   ResendTicks      (sign-up, find password) a timer source on a new serial queue "myqueue"
//                    ticks at once and then every second, each tick handed to the main queue.
//                    Ticks 1 to 59 disable the button titled "重新发送(N)" with N = 60 - ticks;
//                    tick 60 (59 s after the start) stops and enables it titled "重发验证码".
//                    A tick of a timer already stopped or replaced is dropped. resume(), as
//                    the page appears again, goes on counting from the start as if no tick had
//                    been missed, or, past tick 60, enables the button titled "重发验证码".
//   ProcessDeadline  (the earlier registration page) a deadline and the seconds left shared by
//                    every page of the process; a one-second run-loop timer in the common modes
//                    ticks at once, titles "N秒" while the seconds left stay >= 0, then enables the
//                    button titled "重发验证码". resume() recomputes the seconds from the
//                    deadline, as the page does on appearing and on the app becoming active;
//                    past the deadline a button left counting becomes ready ("重发验证码").
//
// Main queue only; the button is held weakly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/ui/Control.h"

namespace app {

class VerifyCodeCountdown : public std::enable_shared_from_this<VerifyCodeCountdown> {
 public:
  enum class Rules { ResendTicks, ProcessDeadline };

  static constexpr int kResendTicks = 60;
  static constexpr int kDeadlineSeconds = 60;

  static std::shared_ptr<VerifyCodeCountdown> make(Rules rules, std::weak_ptr<platform::Button> button);
  ~VerifyCodeCountdown();

  // ResendTicks: disables the button, restarts from 0 ticks. ProcessDeadline: sets the deadline
  // 60 s from now and starts the timer when it is not running.
  void start();
  // Stops the timer (nothing when none runs); the button keeps its state.
  void stop();
  // Enabled, titled "获取验证码"; a running countdown goes on and disables it again at its next
  // tick.
  void makeNormal();
  // ProcessDeadline: seconds left from the deadline; under 1 clears both values, else restarts.
  // ResendTicks: after a stop, the count owed since the last start (see above).
  void resume();

  bool isRunning() const;
  int count() const { return count_; }
  // ResendTicks: the serial queue of the running timer source ("myqueue"), none when stopped.
  const std::shared_ptr<platform::Queue>& queue() const { return queue_; }
  // ProcessDeadline: the shared seconds left.
  int64_t secondsLeft() const;

  VerifyCodeCountdown(Rules rules, std::weak_ptr<platform::Button> button);

 private:
  void startTicks();
  void resumeTicks();
  void showCount();
  void tickResend(std::uint64_t generation);
  void tickDeadline();
  void startDeadlineTimer();
  void showResendReady();

  const Rules rules_;
  std::weak_ptr<platform::Button> button_;
  int count_ = 0;
  bool showsCount_ = false;  // ProcessDeadline: the button shows a count this countdown wrote
  std::uint64_t generation_ = 0;  // counts starts and stops; a tick of another generation is stale
  double startedAt_ = 0;          // ResendTicks: when the running or stopped count began; 0 when none is owed
  bool resuming_ = false;         // ResendTicks: a resumed count waits for its next beat
  std::shared_ptr<platform::Queue> queue_;
  std::shared_ptr<platform::TimerSource> source_;
  std::shared_ptr<platform::Timer> timer_;
};

}  // namespace app
