// The resend countdown of the code buttons, on virtual time.
#include <gtest/gtest.h>

#include "account/VerifyCodeCountdown.h"
#include "core/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

// Gives each test a button with its ordinary title and a wall clock tied to the virtual one.
class CountdownTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    button_ = platform::Button::make();
    button_->setTitle("获取验证码", platform::ControlState::Normal);
    // The wall clock follows the virtual one, so a deadline and the ticks agree.
    platform::environment().setNowProvider([s = scheduler_] { return 1.8e9 + s->now(); });
  }
  std::string title() const { return button_->currentTitle(); }

  std::shared_ptr<platform::Button> button_;
};

TEST_F(CountdownTest, ResendTicksCountFiftyNineSecondsThenOfferToResend) {
  auto countdown = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ResendTicks, button_);
  countdown->start();
  EXPECT_FALSE(button_->isEnabled());
  // No time passes here; this only delivers the tick that is due at the start. With 59 shown at 0
  // s, 1 is shown at 58 s and the button is free at 59 s.
  run();
  EXPECT_EQ(title(), "重新发送(59)") << "the first tick comes at once";
  EXPECT_EQ(countdown->queue()->label(), "myqueue");
  advance(58);
  EXPECT_EQ(title(), "重新发送(1)");
  EXPECT_FALSE(button_->isEnabled());
  advance(1);
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_EQ(title(), "重发验证码");
  EXPECT_FALSE(countdown->isRunning());
  advance(5);
  EXPECT_EQ(title(), "重发验证码");
}

TEST_F(CountdownTest, NormalDoesNotStopARunningCountdownButStopDoes) {
  auto countdown = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ResendTicks, button_);
  countdown->start();
  advance(10);
  // Resets the button but leaves the timer alone, so the tick at 11 s takes it over again with 59
  // - 11 = 48.
  countdown->makeNormal();
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_EQ(title(), "获取验证码");
  advance(1);
  EXPECT_FALSE(button_->isEnabled()) << "the next tick disables it again";
  EXPECT_EQ(title(), "重新发送(48)");
  // Stopping comes first, so no later tick can undo the reset. The 70 s below outlast a full
  // count.
  countdown->stop();
  countdown->makeNormal();
  advance(70);
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_EQ(title(), "获取验证码");
}

TEST_F(CountdownTest, ATickHandedOverBeforeAStopOrARestartIsDropped) {
  auto countdown = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ResendTicks, button_);
  countdown->start();
  // Runs a single step on the countdown's own queue, leaving the tick's second half waiting on the
  // main queue while the restart happens.
  ASSERT_TRUE(scheduler().step(*countdown->queue())) << "the first tick hops to the main queue";
  countdown->start();
  run();
  EXPECT_EQ(countdown->count(), 1) << "the old timer's tick did not count";


  auto stopped = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ResendTicks, button_);
  // A known text to compare with afterwards: a late tick that wrote its count here would show. The
  // clock stands still from here on, so the first countdown adds no tick to the shared button.
  button_->setTitle("获取验证码", platform::ControlState::Disabled);
  stopped->start();
  ASSERT_TRUE(scheduler().step(*stopped->queue()));
  stopped->stop();
  run();
  EXPECT_EQ(stopped->count(), 0);
  EXPECT_EQ(button_->titleForState(platform::ControlState::Disabled), "获取验证码");
}

TEST_F(CountdownTest, TheSharedDeadlineSurvivesThePageAndIsRecomputedOnComingBack) {
  {
    auto first = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ProcessDeadline, button_);
    first->start();
    // Read without run(): under these rules start() sets the title itself.
    EXPECT_EQ(title(), "59秒") << "ticks once at once";
    advance(5);
    EXPECT_EQ(title(), "54秒");
    first->stop();  // the page disappears
  }
  advance(15);
  auto again = platform::Button::make();
  auto second = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ProcessDeadline, again);
  // Picks up the deadline left by the first countdown, 59 - 20 = 39; start() would set a new one.
  second->resume();
  EXPECT_EQ(again->currentTitle(), "39秒") << "20 s after the start";
  EXPECT_FALSE(again->isEnabled());
  advance(40);
  EXPECT_TRUE(again->isEnabled());
  EXPECT_EQ(again->currentTitle(), "重发验证码");

  second->start();
  second->stop();
  // Passes the new deadline with no countdown running, so resume() finds no time left and starts
  // nothing.
  advance(61);
  auto late = platform::Button::make();
  late->setTitle("获取验证码", platform::ControlState::Normal);
  auto third = VerifyCodeCountdown::make(VerifyCodeCountdown::Rules::ProcessDeadline, late);
  third->resume();
  EXPECT_FALSE(third->isRunning()) << "past the deadline the button is ready";
  EXPECT_TRUE(late->isEnabled());
  EXPECT_EQ(third->secondsLeft(), 0);
}

}  // namespace
}  // namespace app::test
