// The sign-up, find-password and change-password pages: their check orders, their replies and
// their code buttons.
#include <gtest/gtest.h>

#include "KdmConfig.h"

#include "account/ChangePwdController.h"
#include "account/ForgetPwdController.h"
#include "account/NewRegisterViewController.h"
#include "core/PushLikePresentation.h"
#include "platform/foundation/Crypto.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

// Reply of the city request. Row 1 is 上海 with id 310100, which the registration test expects to
// find in its request, and the chooser test counts on exactly two rows. The result is the string
// "0", not a number, as in the other replies here.
const nlohmann::json kCities = {{"result", "0"},
                                {"data", {{"CityList", {{{"CityName", "北京"}, {"CityId", "110100"}},
                                                        {{"CityName", "上海"}, {"CityId", "310100"}}}}}}};

// A page with a code button whose count a page opened over it stops.
struct CodePage {
  std::shared_ptr<platform::ViewController> page;
  std::shared_ptr<platform::Button> button;
  std::shared_ptr<VerifyCodeCountdown> countdown;
};

// Shared by the two pages that have a code button. A derived test hands in a lambda that sets the
// server's reply, opens its page and taps the button, so the same timing check runs against both.
// ChangePwdTest derives straight from AccountTest because it asks for no code.
class CodeFormTest : public AccountTest {
 protected:
  // `openAndSend` opens the page and asks for a code that the server sends. Another page then
  // shows over it for a while: on return the count goes on from the sending, or the button is
  // ready once the count is over.
  void expectCodeButtonComesBack(const std::function<CodePage()>& openAndSend) {
    // Ties wall-clock time to the test scheduler, so that advance(70) moves both by 70 seconds. A
    // deadline kept in wall-clock time then passes together with the timers; with the real clock
    // it would hardly move during the test.
    platform::environment().setNowProvider([s = scheduler_] { return 1.8e9 + s->now(); });
    struct Case {
      double away;         // seconds the other page shows
      bool readyOnReturn;  // the deadline has passed by the return
    };
    // The count shows 59 when the code is sent and is over 59 seconds later. Returns after 10 and
    // 30 seconds fall inside it, a return after 70 seconds falls behind it. Every round opens a
    // new page, so no count is carried over from the round before.
    for (const Case& c : {Case{10, false}, Case{30, false}, Case{70, true}}) {
      SCOPED_TRACE("away " + std::to_string(c.away) + " s");
      const CodePage code = openAndSend();
      run();
      // Read after run() has delivered the reply, when the title already shows 59. The later steps
      // measure from this moment, not from the return to the page.
      const double sent = scheduler_->now();
      ASSERT_EQ(code.button->currentTitle(), "重新发送(59)");

      auto other = std::make_shared<platform::ViewController>();
      // The other page has a navigation controller of its own and covers the form without
      // destroying it, so the same button and countdown can be looked at again after the
      // dismissal.
      presentAsPushAndPopAnimation(*code.page, platform::NavigationController::make(other));
      advance(c.away);
      ASSERT_FALSE(code.countdown->isRunning()) << "a page away does not count";
      dismissAsPushAndPopAnimation(*other);
      // Gives the dismissal time to finish and the form to take up its button again. This second
      // counts too: after 10 seconds away the button is looked at about 11 seconds after the
      // sending.
      advance(1);

      if (c.readyOnReturn) {
        EXPECT_TRUE(code.button->isEnabled());
        EXPECT_EQ(code.button->currentTitle(), "重发验证码");
        continue;
      }
      EXPECT_FALSE(code.button->isEnabled());
      const std::string shown = code.button->currentTitle();
      // rfind with position 0 tests for a prefix. The seconds are left open here, because the
      // exact value is checked further down at a moment that does not depend on how long the other
      // page showed.
      EXPECT_EQ(shown.rfind("重新发送(", 0), 0u) << shown;
      EXPECT_NE(shown, "重新发送(59)") << "the count goes on from the sending";
      // Goes to 57.5 seconds after the sending, whatever the time away: after 30 seconds away plus
      // 1, that is 26.5 more. 59 - 57 leaves 2 on the title, and the half second keeps the check
      // clear of a tick. A count restarted on return would still show about 30 here.
      advance(sent + 57.5 - scheduler_->now());
      EXPECT_FALSE(code.button->isEnabled());
      EXPECT_EQ(code.button->currentTitle(), "重新发送(2)");
      // 59.5 seconds after the sending the count has passed zero, so the button must be ready
      // without another tap or another visit to the page.
      advance(2);
      EXPECT_TRUE(code.button->isEnabled());
      EXPECT_EQ(code.button->currentTitle(), "重发验证码");
    }
  }
};

// Drives the sign-up page through its own click methods. open() replaces page_ with a fresh page,
// so each round of a loop starts with an empty form, while logins_ goes on collecting over all
// pages of one test.
class SignUpTest : public CodeFormTest {
 protected:
  std::shared_ptr<NewRegisterViewController> open() {
    page_ = std::make_shared<NewRegisterViewController>();
    // Stands in for the login page: the page hands over a name and a password after a
    // registration, and the block only notes them as "name/password". Nobody is signed in by it.
    page_->setLoginBlock([this](const std::string& name, const std::string& password) {
      logins_.push_back(name + "/" + password);
    });
    show(page_);
    return page_;
  }
  // Needs a reply with a city list set beforehand, since run() is what delivers the list and the
  // row is then looked up in it. The selection goes straight to the table's delegate method, in
  // section 0, and the last second lets the chooser close.
  void chooseCity(int row) {
    page_->clickSelectCityButton();
    run();
    page_->didSelectRowAtIndexPath(*page_->cityTable(), {0, row});
    advance(1);
  }
  void fill(const std::string& name, const std::string& phone, const std::string& code, const std::string& password) {
    setText(page_->nameTextField(), name);
    setText(page_->phoneTextField(), phone);
    setText(page_->verifyCodeTextField(), code);
    setText(page_->passwordTextField(), password);
  }

  // The page opened last. Holding it here keeps it alive after it has left the window, which the
  // countdown test relies on.
  std::shared_ptr<NewRegisterViewController> page_;
  std::vector<std::string> logins_;
};

// Most rows leave the later fields wrong as well, so the text shown proves which check came first
// and that the others did not add theirs.
TEST_F(SignUpTest, ChecksRunInOrderAndStopAtTheFirstFailure) {
  reply("RegistService.ashx", kCities);
  struct Case {
    const char* name;
    const char* phone;
    const char* code;
    const char* password;
    bool city;
    bool agree;
    const char* text;
  };
  // Each row gets one step further than an earlier one. Eleven characters are too long a name, ten
  // pass and lead on to the phone check; ten digits fail there, and so do eleven that start with
  // 2. The code 12345 and six blanks both fail, and the password 12345 fails where 12345a gets
  // through to the city check.
  const std::vector<Case> cases = {
      {"   ", "1391234567", "1", "1", false, false, "姓名不为空，最多10个字符。"},
      {"一二三四五六七八九十壹", "", "", "", false, false, "姓名最多10个字符。"},
      {"一二三四五六七八九十", "   ", "", "", false, false, "请输入11位有效手机号码。"},
      {"张三", "1391234567", "", "", false, false, "手机号码输入有误，请输入11位有效手机号码。"},
      {"张三", "23912345678", "", "", false, false, "手机号码输入有误，请输入11位有效手机号码。"},
      {"张三", "13912345678", "12345", "", false, false, "验证码错误，请重新输入。"},
      {"张三", "13912345678", "      ", "", false, false, "验证码错误，请重新输入。"},
      {"张三", "13912345678", "123456", "12345", false, false, "密码不合规范，请输入6位数字密码。"},
      {"张三", "13912345678", "123456", "12345a", false, false, "请选择您要购车的城市。"},
      {"张三", "13912345678", "123456", "12345a", true, false, "请同意并勾选《多凡特买家用户使用协议》"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open();
    fill(c.name, c.phone, c.code, c.password);
    if (c.city) chooseCity(1);
    if (c.agree) page_->clickAgreebutton();
    page_->clickConfirmButton();
    EXPECT_EQ(hudText(), c.text);
    // The search is for the operation and not for RegistService.ashx, because choosing a city in
    // the last row asks the same address for the list and would be counted too.
    EXPECT_EQ(requestsTo("op=regist"), 0u);
  }
}

TEST_F(SignUpTest, RegistersWithTheChosenCityAndSignsInThroughTheLoginPage) {
  reply("RegistService.ashx", kCities);
  open();
  fill("张三", "13912345678", "123456", "12345a");
  chooseCity(1);
  EXPECT_EQ(page_->citynameTextField()->text(), "上海");
  EXPECT_EQ(page_->cityContentView()->superview(), nullptr) << "the chooser closed";
  page_->clickAgreebutton();
  // The city list and the registration come from the same address. The rule for the list has to go
  // once the city is chosen, or it could answer the registration as well.
  client_->clearRules();
  reply("RegistService.ashx", {{"result", "0"}, {"data", {{"Msg", "注册成功"}}}});
  page_->clickConfirmButton();
  // Checked before run(), while the request is still unanswered: the waiting text must be up as
  // soon as the button is tapped.
  EXPECT_EQ(hudText(), "正在注册");
  run();
  auto sent = lastRequestTo("RegistService.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "op"), "regist");
  const auto json = platform::convertStringToJson(field(*sent, "json")).value_or(nlohmann::json());
  // The id belonging to row 1 of kCities is sent, not the city's name that the text field shows.
  EXPECT_EQ(json["cityid"], "310100");
  EXPECT_EQ(json["rcode"], "");
  EXPECT_EQ(json["source"], "ios");
  // The sign-in uses the phone number as its name, not 张三, together with the password just typed.
  // The block above does nothing more, so the text for signing in stays up as the last one.
  EXPECT_EQ(logins_, std::vector<std::string>{"13912345678/12345a"});
  EXPECT_EQ(hudText(), "正在登陆");
}

TEST_F(SignUpTest, ARefusedRegistrationShowsTheServersTextAndKeepsTheForm) {
  reply("RegistService.ashx", kCities);
  open();
  fill("张三", "13912345678", "123456", "12345a");
  chooseCity(0);
  page_->clickAgreebutton();
  client_->clearRules();
  // The result is "0" here just as for an accepted registration. Only Msg differs, so it is the
  // text that tells the page whether the dealer was registered.
  reply("RegistService.ashx", {{"result", "0"}, {"data", {{"Msg", "验证码错误"}}}});
  page_->clickConfirmButton();
  run();
  EXPECT_EQ(hudText(), "验证码错误");
  EXPECT_TRUE(logins_.empty());
  EXPECT_EQ(page_->nameTextField()->text(), "张三");
  client_->clearRules();
  // A body that is not JSON is treated like a lost connection. The form is not filled in again
  // before this tap, which shows that the refusal left every field good enough to pass the checks.
  replyText("RegistService.ashx", "<html>busy</html>");
  page_->clickConfirmButton();
  run();
  EXPECT_EQ(hudText(), "网络不给力");
}

TEST_F(SignUpTest, TheCodeButtonCountsOnlyAfterExactlySent) {
  struct Case {
    const char* msg;
    bool counting;
  };
  // The page compares the whole message: 发送成功 starts the count, while the same words with a full
  // stop behind them do not, although the result is "0" in all three replies. The message itself
  // is shown in each case.
  for (const Case& c : {Case{"发送成功", true}, Case{"发送成功。", false}, Case{"该手机号已注册", false}}) {
    SCOPED_TRACE(c.msg);
    client_->clearRules();
    reply("RegistService.ashx", {{"result", "0"}, {"data", {{"Msg", c.msg}}}});
    open();
    setText(page_->phoneTextField(), "13912345678");
    page_->clickVerifyCodeButton();
    // The button goes off with the tap, before any answer, so a second tap cannot ask for another
    // code meanwhile. It comes on again below only if no count has started.
    EXPECT_FALSE(page_->verifyCodeButton()->isEnabled());
    run();
    EXPECT_EQ(hudText(), c.msg);
    EXPECT_EQ(page_->verifyCodeButton()->isEnabled(), !c.counting);
    EXPECT_EQ(page_->countdown()->isRunning(), c.counting);
    EXPECT_EQ(page_->verifyCodeButton()->currentTitle(), c.counting ? "重新发送(59)" : "获取验证码");
  }
  // A bad number never reaches the server.
  const auto before = requestsTo("RegistService.ashx");
  // The last round started no count, so its button is enabled and the tap is really handled. Ten
  // digits are one too few, and the request count must stay where it was.
  setText(page_->phoneTextField(), "1391234567");
  page_->clickVerifyCodeButton();
  EXPECT_EQ(hudText(), "手机号码输入有误，请输入11位有效手机号码。");
  EXPECT_EQ(requestsTo("RegistService.ashx"), before);
}

TEST_F(SignUpTest, LeavingThePageStopsTheCountdown) {
  reply("RegistService.ashx", {{"result", "0"}, {"data", {{"Msg", "发送成功"}}}});
  open();
  setText(page_->phoneTextField(), "13912345678");
  page_->clickVerifyCodeButton();
  run();
  ASSERT_TRUE(page_->countdown()->isRunning());
  // Taking the root away removes the page from the window while page_ still holds it. The count
  // must therefore stop because the page went away, not because it was destroyed.
  window_->setRootViewController(nullptr);
  run();
  EXPECT_FALSE(page_->countdown()->isRunning());
}

// Another page opened over sign-up (the agreement, a page from outside) stops the countdown; on
// return the button counts on towards the deadline set when the code was sent, or, when that
// has passed, offers to send again.
TEST_F(SignUpTest, TheCodeButtonComesBackAfterAnotherPage) {
  // Run once for each time away. It sets the reply afresh and opens a new page, and it returns
  // before the code is sent: the caller's run() delivers the reply.
  expectCodeButtonComesBack([this] {
    client_->clearRules();
    reply("RegistService.ashx", {{"result", "0"}, {"data", {{"Msg", "发送成功"}}}});
    open();
    setText(page_->phoneTextField(), "13912345678");
    page_->clickVerifyCodeButton();
    return CodePage{page_, page_->verifyCodeButton(), page_->countdown()};
  });
}

// The limit looks at how much the field holds before a change. Typing the twelfth digit finds 11
// and is refused; pasting eleven characters finds an empty field and passes, which is why the
// confirm button checks the name's length again. Deleting must work even from a text over the
// limit.
TEST_F(SignUpTest, TypingLimitsCompareTheLengthBeforeTheChange) {
  open();
  auto phone = page_->phoneTextField();
  EXPECT_FALSE(driver_->type(*phone, "139123456789"));
  EXPECT_EQ(phone->text(), "13912345678") << "the twelfth digit is refused";
  setText(page_->nameTextField(), "一二三四五六七八九十壹");
  EXPECT_EQ(page_->nameTextField()->text(), "一二三四五六七八九十壹") << "a paste may pass the limit";
  EXPECT_TRUE(driver_->clear(*page_->nameTextField())) << "deleting always works";
}

// The list is loaded when the chooser first opens. A failure leaves it empty, so the next opening
// asks again; once the two cities are there, a third opening sends nothing. The chooser is closed
// and given a second before each new opening.
TEST_F(SignUpTest, TheCityListIsAskedForOnceAndAFailureOffersAReload) {
  replyFailure("RegistService.ashx");
  open();
  page_->clickSelectCityButton();
  run();
  EXPECT_EQ(hudText(), "网络不给力");
  client_->clearRules();
  reply("RegistService.ashx", kCities);
  page_->clickHidenCityView();
  advance(1);
  page_->clickSelectCityButton();
  run();
  EXPECT_EQ(page_->cityDataArray().size(), 2u);
  const auto asked = requestsTo("RegistService.ashx");
  page_->clickHidenCityView();
  advance(1);
  page_->clickSelectCityButton();
  run();
  EXPECT_EQ(requestsTo("RegistService.ashx"), asked) << "later openings only reload";
  EXPECT_TRUE(picture("sign-up-cities"));
}

// Pins the edge: 110 still belongs to the part that does nothing, 111 is the first value that
// opens the agreement.
TEST_F(SignUpTest, OnlyTheRightPartOfTheAgreementLabelOpensTheAgreement) {
  open();
  page_->agreementLabelTapped(110);
  run();
  EXPECT_EQ(page_->presentedViewController(), nullptr);
  page_->agreementLabelTapped(111);
  run();
  EXPECT_NE(page_->navigationController()->presentedViewController(), nullptr);
}

TEST_F(SignUpTest, Picture) {
  open();
  fill("张三", "13912345678", "", "");
  EXPECT_TRUE(picture("sign-up"));
}

// ---- find password ----

TEST_F(SignUpTest, TheAgreementBoxIsDrawnOnceTickedOrNot) {
  open();
  auto agree = page_->agreeButton();
  ASSERT_TRUE(agree);
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "ticked" : "not ticked");
    // Taps only if the box is not yet in the wanted state, so the test does not depend on how a
    // new page starts.
    if (agree->isSelected() != ticked) page_->clickAgreebutton();
    ASSERT_EQ(agree->isSelected(), ticked);
    // A box picture, a drawn border and a tick title would each draw the box.
    const auto image = agree->currentImage();
    // Counts the ways in which the box could be drawn. The sum must be 1, and with the image
    // required below, that one is the picture; a border or a title added to the button would make
    // it 2 and draw the box twice.
    const int drawings = (image ? 1 : 0) + (agree->layer().borderWidth() > 0 ? 1 : 0) + (agree->currentTitle().empty() ? 0 : 1);
    EXPECT_EQ(drawings, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), ticked ? "register_agree_selected" : "register_agree_normal");
    EXPECT_TRUE(picture(ticked ? "sign-up-agreement-ticked" : "sign-up-agreement"));
  }
}

// This page is presented over the root page in a navigation controller of its own. A test that
// opens it more than once has to dismiss the last one first, so that the root page is free to
// present again.
class ForgetPwdTest : public CodeFormTest {
 protected:
  std::shared_ptr<ForgetPwdController> open() {
    page_ = std::make_shared<ForgetPwdController>();
    nav_ = platform::NavigationController::make(page_);
    presentAsPushAndPopAnimation(*rootPage(), nav_);
    advance(1);
    return page_;
  }
  void fill(const std::string& name, const std::string& code, const std::string& p1, const std::string& p2) {
    setText(page_->phoneTextField(), name);
    setText(page_->verifyCodeTextField(), code);
    setText(page_->passwordTextField(), p1);
    setText(page_->passwordTextField2(), p2);
  }
  std::shared_ptr<ForgetPwdController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(ForgetPwdTest, ChecksRunInOrder) {
  struct Case {
    const char* name;
    const char* code;
    const char* p1;
    const char* p2;
    const char* text;
  };
  // The first row has every field wrong and must still complain about the name alone. Six blanks
  // are long enough for a password and are refused all the same. The last row gets past the length
  // check on both passwords and differs in one letter only.
  for (const Case& c : std::vector<Case>{{"  ", "12", "1", "2", "请输入用户名。"},
                                         {"demo", "12345", "", "", "验证码错误，请重新输入。"},
                                         {"demo", "123456", "12345", "", "密码不合规范，请输入6位数字新密码。"},
                                         {"demo", "123456", "      ", "", "密码不合规范，请输入6位数字新密码。"},
                                         {"demo", "123456", "abcdef", "abcdeg", "两次输入的密码不一致，请重新输入。"}}) {
    SCOPED_TRACE(c.text);
    open();
    fill(c.name, c.code, c.p1, c.p2);
    page_->confirmButtonAction();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(requestsTo("RetrievePwd"), 0u);
    // Uncovers the root page for the next round's open(), and the second after it lets the
    // dismissal finish.
    dismissAsPushAndPopAnimation(*page_);
    advance(1);
  }
}

// Twelve letters leave eleven, seven digits leave six. An emoji takes two UTF-16 units, so four of
// them are eight units and are cut to six, which is three whole ones.
TEST_F(ForgetPwdTest, FieldsAreCutToTheirLengthsWhileTyping) {
  open();
  driver_->type(*page_->phoneTextField(), "abcdefghijkl");
  EXPECT_EQ(page_->phoneTextField()->text(), "abcdefghijk");
  driver_->type(*page_->verifyCodeTextField(), "1234567");
  EXPECT_EQ(page_->verifyCodeTextField()->text(), "123456");
  setText(page_->passwordTextField2(), "😀😀😀😀");
  EXPECT_EQ(page_->passwordTextField2()->text(), "😀😀😀") << "six UTF-16 units, no pair split";
}

TEST_F(ForgetPwdTest, CodeRepliesTellWhereTheCodeWentOrWhyNot) {
  // The customer-service number is the one configured for every page.
  const std::string unbound = std::string("发送失败,账户未绑定手机,请联系客服") + kdm_config::kCustomerServicePhone;
  const std::string busy = std::string("发送失败,通道忙,请联系客服") + kdm_config::kCustomerServicePhone;
  // The cases keep bare pointers, so the two strings they point into must live until the loop
  // below is done. Building them inside the table would leave the pointers dangling.
  const char* kUnboundText = unbound.c_str();
  const char* kBusyText = busy.c_str();
  struct Case {
    nlohmann::json reply;
    const char* text;
    bool counting;
  };
  // A full number is masked to its first three and last four digits; one as short as 138, or none
  // at all, gives the text without a number. Results 2 and 99 get the customer-service number
  // added, 3 and 7 show the server's words as they are, and a reply without words gets a general
  // text. Only result 0 starts the count.
  const std::vector<Case> cases = {
      {{{"result", "0"}, {"data", {{"mobile", "13800138000"}}}}, "验证码已成功发送到您138****8000的手机上。", true},
      {{{"result", "0"}, {"data", {{"mobile", "138"}}}}, "验证码已成功发送到您的手机上。", true},
      {{{"result", "0"}, {"data", {{"mesaage", "发送成功"}}}}, "验证码已成功发送到您的手机上。", true},
      {{{"result", "2"}, {"mesaage", "账户未绑定手机"}}, kUnboundText, false},
      {{{"result", "99"}, {"mesaage", "通道忙"}}, kBusyText, false},
      {{{"result", "3"}, {"mesaage", "用户名不存在"}}, "用户名不存在", false},
      {{{"result", "7"}, {"mesaage", "未知错误"}}, "未知错误", false},
      {{{"result", "-1"}}, "服务器返回异常", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    client_->clearRules();
    reply("GetVerCode.ashx", c.reply);
    open();
    setText(page_->phoneTextField(), "demo");
    page_->verifyCodeButtonAction();
    run();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(page_->verifyCodeButton()->isEnabled(), !c.counting);
    EXPECT_EQ(page_->countdown()->isRunning(), c.counting);
    dismissAsPushAndPopAnimation(*page_);
    advance(1);
  }
}

TEST_F(ForgetPwdTest, TheCodeButtonComesBackAfterAnotherPage) {
  // On the first call page_ is still null and there is nothing to dismiss. On later calls the page
  // of the round before still covers the root page and has to go before open() presents another.
  expectCodeButtonComesBack([this] {
    client_->clearRules();
    reply("GetVerCode.ashx", {{"result", "0"}, {"data", {{"mobile", "13800138000"}}}});
    if (page_) {  // the last case's page goes first
      dismissAsPushAndPopAnimation(*page_);
      advance(1);
    }
    open();
    setText(page_->phoneTextField(), "demo");
    page_->verifyCodeButtonAction();
    return CodePage{page_, page_->verifyCodeButton(), page_->countdown()};
  });
}

// Sends the same form twice. The refusal must leave the page and its fields in place, since the
// second tap goes out without filling anything in again.
TEST_F(ForgetPwdTest, AnAcceptedResetClosesThePageAndARefusedOneKeepsIt) {
  reply("RetrievePwd.ashx", {{"result", "3"}, {"mesaage", "验证码错误"}});
  open();
  fill("demo", "123456", "654321", "654321");
  page_->confirmButtonAction();
  EXPECT_EQ(hudText(), "正在请求");
  run();
  EXPECT_EQ(hudText(), "验证码错误");
  EXPECT_TRUE(page_->verifyCodeButton()->isEnabled());
  auto sent = lastRequestTo("RetrievePwd.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->request.method, "GET");
  const auto req = platform::convertStringToJson(field(*sent, "req")).value_or(nlohmann::json());
  // The request carries the new password encrypted, with the key in its own rand field. Decrypting
  // with that key must give back what was typed, whatever rand was drawn.
  EXPECT_EQ(platform::decryptWithKey(req["newPwd"].get<std::string>(), req["rand"].get<std::string>()), "654321");

  client_->clearRules();
  reply("RetrievePwd.ashx", {{"result", "0"}, {"data", {{"mesaage", "ok"}}}});
  page_->confirmButtonAction();
  run();
  EXPECT_EQ(hudText(), "密码修改成功");
  // The page closes by itself after the success text; the second lets the dismissal end before the
  // root page is looked at.
  advance(1);
  EXPECT_EQ(rootPage()->presentedViewController(), nullptr) << "the login page is uncovered";
}

TEST_F(ForgetPwdTest, Picture) {
  open();
  fill("demo", "", "", "");
  EXPECT_TRUE(picture("find-password"));
}

// ---- change password ----

class ChangePwdTest : public AccountTest {
 protected:
  std::shared_ptr<ChangePwdController> open() {
    page_ = std::make_shared<ChangePwdController>();
    show(page_);
    return page_;
  }
  // The old password that the page accepts in these tests is kdm123. Any other, such as kdm124, is
  // turned down on the spot.
  void fill(const std::string& old, const std::string& p1, const std::string& p2) {
    setText(page_->oldPwdField(), old);
    setText(page_->currentPwdField(), p1);
    setText(page_->currentPwdField2(), p2);
  }
  std::shared_ptr<ChangePwdController> page_;
};

TEST_F(ChangePwdTest, ChecksRunInOrder) {
  struct Case {
    const char* old;
    const char* p1;
    const char* p2;
    const char* text;
  };
  // The old password is checked before the new ones, and without asking the server. In the fifth
  // row the new password equals the old one and also differs from its repetition: the repetition
  // is checked first, so that text wins. Only the last row, with all three alike, reaches the
  // final check.
  for (const Case& c : std::vector<Case>{{" ", "", "", "请输入原始密码。"},
                                         {"kdm124", "", "", "亲，原始密码不对哦！"},
                                         {"kdm123", "12345", "", "密码不合规范，请输入6位数字新密码。"},
                                         {"kdm123", "123456", "1234", "密码不合规范，请输入6位数字确认密码。"},
                                         {"kdm123", "kdm123", "123456", "两次输入的密码不一致，请重新输入。"},
                                         {"kdm123", "kdm123", "kdm123", "和原始密码相同，请使用新的密码。"}}) {
    SCOPED_TRACE(c.text);
    open();
    fill(c.old, c.p1, c.p2);
    page_->confirmButtonAction();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(requestsTo("ChangePwd"), 0u);
  }
}

// A refusal that gives no message of its own still ends its text: the server answered amiss.
TEST_F(ChangePwdTest, ARefusalWithoutAMessageSaysTheServerAnsweredAmiss) {
  struct Case {
    const char* name;
    // Three ways to be refused without a reason: the message is missing, it is empty, or the outer
    // result is "0" while the record inside carries another one. One form serves all three rounds,
    // as a refusal leaves it filled in.
    nlohmann::json reply;
  } cases[] = {
      {"no message", {{"result", "3"}}},
      {"empty message", {{"result", "3"}, {"mesaage", ""}}},
      {"unlisted result", {{"result", "0"}, {"data", {{"result", "7"}}}}},
  };
  open();
  fill("kdm123", "654321", "654321");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    reply("ChangePwd.ashx", c.reply);
    page_->confirmButtonAction();
    run();
    EXPECT_EQ(hudText(), "密码修改失败,服务器返回异常");
    EXPECT_NE(UserManager::sharedInstance().currentUser(), nullptr);
  }
}

TEST_F(ChangePwdTest, AnAcceptedChangeSignsOutAndARefusedOneSaysWhy) {
  reply("ChangePwd.ashx", {{"result", "3"}, {"mesaage", "原始密码错误"}});
  open();
  // Typing stops at six characters, so the seventh is dropped. The fill() below then replaces what
  // was typed.
  driver_->type(*page_->currentPwdField(), "6543210");
  EXPECT_EQ(page_->currentPwdField()->text(), "654321");
  fill("kdm123", "654321", "654321");
  page_->confirmButtonAction();
  EXPECT_EQ(hudText(), "正在修改");
  run();
  EXPECT_EQ(hudText(), "密码修改失败,原始密码错误");
  auto sent = lastRequestTo("ChangePwd.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "sessionId"), kAccountSession);
  const auto req = platform::convertStringToJson(field(*sent, "req")).value_or(nlohmann::json());
  // The old password travels as a lower-case MD5 of the password followed by the request's own
  // rand. The expected value is worked out from the rand found in the request, as it is not known
  // beforehand.
  EXPECT_EQ(req["oldPwd"], platform::md5Lower(std::string("kdm123") + req["rand"].get<std::string>()));
  EXPECT_EQ(field(*sent, "req").find("kdm123"), std::string::npos) << "never in the clear";

  client_->clearRules();
  reply("ChangePwd.ashx", {{"result", "0"}, {"data", {{"mesaage", "修改成功"}}}});
  page_->confirmButtonAction();
  run();
  EXPECT_EQ(hudText(), "密码修改失败,修改成功") << "a record without its own result is refused";
  client_->clearRules();
  // Both results must be "0", the outer one and the one in the record. Only then is the password
  // changed for the page, and the dealer is signed out.
  reply("ChangePwd.ashx", {{"result", "0"}, {"data", {{"result", "0"}}}});
  page_->confirmButtonAction();
  run();
  EXPECT_EQ(UserManager::sharedInstance().currentUser(), nullptr);
}

TEST_F(ChangePwdTest, Picture) {
  open();
  fill("kdm123", "", "");
  EXPECT_TRUE(picture("change-password"));
}

}  // namespace
}  // namespace app::test
