// The earlier registration page against the CRM host: its checks, its code and its shared
// countdown.
#include <gtest/gtest.h>

#include "account/AccountRootPages.h"
#include "account/ApplyAuctionAuthorityCompleteViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "account/RegisterViewController.h"
#include "core/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

// Drives the earlier registration page through its own buttons and text fields, with scripted
// replies and a clock that moves only when a test advances it. open() puts a fresh page on screen
// and fill() writes into that page, so open() has to come first. The resend countdown belongs to
// no single page: a page opened later picks up the deadline an earlier one set, so time left over
// from one step shows in the next. Successful registrations are not followed to another page but
// counted in successes_.
class RegisterPageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The page's code and registration requests go to the CRM role's engine, so it is set before a
    // test opens a page.
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Crm,
                                        std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/crm"));
    installAccountRootPageShowers({[this] { ++successes_; }, nullptr});
    // Wall time is tied to the scheduler, so advance() moves timers and the current time together.
    // Without this a deadline computed from the time of day would not agree with the ticks.
    platform::environment().setNowProvider([s = scheduler_] { return 1.8e9 + s->now(); });
  }
  std::shared_ptr<RegisterViewController> open() {
    // Each call replaces page_ with a new object whose fields are blank and whose agreement is not
    // ticked; anything a test entered before has to be entered again.
    page_ = std::make_shared<RegisterViewController>();
    show(page_);
    return page_;
  }
  void fill(const std::string& name, const std::string& id, const std::string& phone, const std::string& password,
            const std::string& code) {
    setText(page_->nameTextField(), name);
    setText(page_->identityTextField(), id);
    setText(page_->phoneTextField(), phone);
    setText(page_->passwordTextField(), password);
    setText(page_->verifyCodeTextField(), code);
  }
  std::shared_ptr<RegisterViewController> page_;
  int successes_ = 0;
};

TEST_F(RegisterPageTest, ChecksRunInOrder) {
  struct Case {
    const char* name;
    const char* phone;
    bool agree;
    const char* text;
  };
  // Each row breaks one rule and keeps the rest valid: an empty name, no agreement, a phone number
  // of 10 digits instead of 11, and a name of 9 characters against a limit of 8.
  for (const Case& c : std::vector<Case>{{"", "13912345678", true, "请输入完整信息"},
                                         {"张三", "13912345678", false, "您未同意《多凡特买家用户使用协议》"},
                                         {"张三", "1391234567", true, "手机号码输入有误，请输入11位有效手机号码。"},
                                         {"一二三四五六七八九", "13912345678", true, "姓名最多输入8个字。"}}) {
    SCOPED_TRACE(c.text);
    open();
    fill(c.name, "11010119900307123X", c.phone, "123456", "112233");
    if (c.agree) page_->clickAgreebutton();
    page_->clickConfirmButton();
    EXPECT_EQ(hudText(), c.text);
    // A failed check must stop the page before anything is sent, not merely show its message.
    EXPECT_EQ(requestsTo("registration"), 0u);
  }
}

TEST_F(RegisterPageTest, ACodeStartsTheSharedCountdownAndTheRegistrationSendsItsEncryptedCode) {
  // The plain code comes back empty; the page has to keep the encrypted one, which the
  // registration later sends back.
  reply("verification_code", {{"code", "1"}, {"data", {{"verification_code", ""}, {"verification_code_m", "enc42"}}}});
  open();
  fill("张三", "11010119900307123X", "13912345678", "123456", "");
  page_->clickVerifyCodeButton();
  run();
  EXPECT_EQ(hudText(), "验证码已发送到您的手机上");
  EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), "59秒");
  EXPECT_EQ(page_->encryptedVerifyCode(), "enc42");

  // Leaving and coming back 20 s later continues where the countdown is.
  window_->setRootViewController(nullptr);
  // No page is on screen while these 20 s pass, so the new page can show 59 - 20 = 39 only by
  // reading the shared countdown.
  advance(20);
  open();
  EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), "39秒");
  EXPECT_FALSE(page_->verifyCodeButton()->isEnabled());
  advance(60);
  EXPECT_TRUE(page_->verifyCodeButton()->isEnabled());
  EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), "重发验证码");

  struct Case {
    const char* msgtype;
    const char* text;
    int successes;
  };
  fill("张三", "11010119900307123X", "13912345678", "123456", "112233");
  page_->clickVerifyCodeButton();  // this page's own code
  run();
  page_->clickAgreebutton();
  // The third column is the running total of successes, not the count for the row. The accepted
  // registration comes last because it would leave the total at 1 for rows after it.
  for (const Case& c : {Case{"0", "手机号已经存在!", 0}, Case{"2", "注册失败，请重试!", 0}, Case{"1", "", 1}}) {
    SCOPED_TRACE(c.msgtype);
    client_->clearRules();
    TaviProgressHUD::sharedView()->hide();  // the last case's message goes before its time
    advance(1);
    // code is "1" in every row, so msgtype alone decides the outcome. The reply's "m" never shows:
    // the messages are the page's own texts.
    reply("registration", {{"code", "1"}, {"msgtype", c.msgtype}, {"msg", "m"}});
    page_->clickConfirmButton();
    run();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(successes_, c.successes);
  }
  EXPECT_EQ(field(*lastRequestTo("registration"), "verification_code_m"), "enc42");
}

TEST_F(RegisterPageTest, ARefusedCodeReenablesTheButtonAndBecomingActiveRecomputesTheCountdown) {
  reply("verification_code", {{"code", "0"}, {"message", "发送过于频繁"}});
  open();
  setText(page_->phoneTextField(), "13912345678");
  page_->clickVerifyCodeButton();
  run();
  // The refusal's own message is not passed on; the page shows a fixed text, and no countdown
  // starts, so the dealer can ask again at once.
  EXPECT_EQ(hudText(), "获取验证码失败");
  EXPECT_TRUE(page_->verifyCodeButton()->isEnabled());

  client_->clearRules();
  reply("verification_code", {{"code", "1"}, {"data", {{"verification_code_m", "x"}}}});
  page_->clickVerifyCodeButton();
  run();
  page_->countdown()->stop();  // as while the app was in the background
  advance(30);
  // With the ticks stopped for 30 s the title would still read 59. Becoming active recomputes it
  // from the clock: 59 - 30 = 29.
  platform::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), "29秒");
  EXPECT_TRUE(picture("earlier-registration"));
}

TEST_F(RegisterPageTest, ComingBackAfterTheDeadlineShowsTheButtonReady) {
  struct Case {
    const char* way;
    bool background;  // else another page covers this one
    double away;
    const char* title;
    bool enabled;
  };
  // Both ways of being away must give the same result at 20 s, where 39 s remain, at 60 s, where
  // the countdown has just run out, and at 200 s, long after it, where the remaining time must not
  // show as negative.
  const Case cases[] = {
      {"a page over it", false, 20, "39秒", false},
      {"a page over it", false, 60, "重发验证码", true},
      {"a page over it", false, 200, "重发验证码", true},
      {"the background", true, 20, "39秒", false},
      {"the background", true, 60, "重发验证码", true},
      {"the background", true, 200, "重发验证码", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.way) + ", " + std::to_string(c.away) + " s");
    client_->clearRules();
    reply("verification_code", {{"code", "1"}, {"data", {{"verification_code_m", "x"}}}});
    open();
    auto nav = page_->navigationController();
    // The covering page is pushed on this navigation controller, so the case cannot go on without
    // one.
    ASSERT_TRUE(nav);
    setText(page_->phoneTextField(), "13912345678");
    page_->clickVerifyCodeButton();
    run();
    EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), "59秒");
    if (c.background) {
      page_->countdown()->stop();  // no tick runs in the background
      advance(c.away);
      platform::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
    } else {
      nav->pushViewController(std::make_shared<platform::ViewController>(), false);
      run();
      advance(c.away);
      nav->popViewControllerAnimated(false);
      run();
    }
    EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), c.title);
    EXPECT_EQ(page_->verifyCodeButton()->isEnabled(), c.enabled);
    advance(100);  // the shared deadline runs out before the next case
  }
}

TEST_F(RegisterPageTest, TheSuccessAndCompletionPagesOfferTheirWaysOn) {
  auto success = std::make_shared<RegisterSuccessViewController>();
  show(success);
  // Neither page lets the user go back to the form behind it through the navigation bar.
  EXPECT_TRUE(success->navigationItem().hidesBackButton());
  EXPECT_EQ(success->applyButton()->currentTitle(), "申请竞拍权限");
  EXPECT_TRUE(picture("registration-success"));
  auto complete = std::make_shared<ApplyAuctionAuthorityCompleteViewController>();
  show(complete);
  EXPECT_TRUE(complete->navigationItem().hidesBackButton());
  EXPECT_TRUE(picture("application-complete"));
}

}  // namespace
}  // namespace app::test
