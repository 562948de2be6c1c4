// The whole app against the demo marketplace: a new dealer signs up from the login page and lands
// on home; a dealer resets the password by code and signs in with it; a signed-in dealer changes
// the password, signs in again and sends feedback.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/AdivceFeedBackViewController.h"
#include "account/ChangePwdController.h"
#include "account/ForgetPwdController.h"
#include "account/NewRegisterViewController.h"
#include "account/ApplyAuctionAuthorityViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "account/RegisterViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePicker.h"
#include "core/PageClassRegistry.h"
#include "core/session/UserManager.h"
#include "demo/AccountEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Each test works the real pages through driver_ and checks the outcome in two places: the app's
// own state (UserManager, MainNavigator) and the market objects, which show what the server took
// in. Almost each step waits on a condition before the next one, because replies and page changes
// arrive later on the main loop.
class AccountEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // The core market comes first because the account endpoints are built over it. A sign-up or
    // reset made through the account pages then changes the same dealers that dealerForLogin
    // returns and that sign-in is checked against.
    core_ = demo::installCoreEndpoints(server());
    account_ = demo::installAccountEndpoints(server(), core_);
    // Codes need no printing here, as the tests read them back with lastCode().
    account_->setCodePrinter(nullptr);
  }

  // The page on top of whatever the login page or home presented.
  template <class Page>
  std::shared_ptr<Page> presentedPage() const {
    // Looks just at the last presented page, and through a navigation controller to its top page.
    // Null means that nothing is presented or that the top page is of another type, so callers can
    // poll this until it gives a page.
    auto pages = driver_->presentedPages();
    if (pages.empty()) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back())) {
      return std::dynamic_pointer_cast<Page>(nav->topViewController());
    }
    return std::dynamic_pointer_cast<Page>(pages.back());
  }
  // Taps once the progress overlay has gone (it takes touches until its hide has ended).
  bool tap(const std::shared_ptr<platform::View>& view) {
    // The view was looked up by the caller before this wait, so it must exist already when tap()
    // is called. A null view gives false, which lets ASSERT_TRUE(tap(button(...))) fail cleanly
    // when no such button is found.
    if (!hudGone()) return false;
    return view && driver_->tap(*view);
  }
  bool hudGone() {
    if (!runMainUntil([] { return !TaviProgressHUD::isVisible(); }, 8)) return false;
    // isVisible() turns false before the hide has ended, and a touch in that gap would still go to
    // the overlay. The extra 0.4 is spent even when no overlay was showing.
    runMainFor(0.4);
    return true;
  }
  bool onHomeAs(const std::string& login) {
    // All three must hold in the same pass: home is the current page, a user is set, and it is the
    // expected one. The user is tested for null before its login is read, since there is none
    // while signed out.
    return runMainUntil([login] {
      auto user = UserManager::sharedInstance().currentUser();
      return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome && user &&
             user->loginUserName == login;
    });
  }

  // Kept so that tests can read the dealers, codes, feedback and applications behind the server's
  // replies.
  std::shared_ptr<demo::CoreMarket> core_;
  std::shared_ptr<demo::AccountMarket> account_;
};

TEST_F(AccountEndToEndTest, ANewDealerSignsUpFromTheLoginPageAndLandsOnHome) {
  launch();
  ASSERT_TRUE(waitOutSplash());
  ASSERT_TRUE(tap(button("注册")));
  std::shared_ptr<NewRegisterViewController> page;
  // The condition assigns page while it polls, so once the wait succeeds page is set and can be
  // used without a further check.
  ASSERT_TRUE(runMainUntil([&] { return (page = presentedPage<NewRegisterViewController>()) != nullptr; }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->type(*page->nameTextField(), "孙新"));
  ASSERT_TRUE(driver_->type(*page->phoneTextField(), "13912345678"));
  ASSERT_TRUE(tap(page->verifyCodeButton()));
  // The countdown starts once the request for a code has succeeded, so waiting for it ensures that
  // lastCode() has a code to give.
  ASSERT_TRUE(runMainUntil([&] { return page->countdown()->isRunning(); }));
  auto code = account_->lastCode("13912345678");
  ASSERT_TRUE(code);
  ASSERT_TRUE(driver_->type(*page->verifyCodeTextField(), *code));
  ASSERT_TRUE(driver_->type(*page->passwordTextField(), "xin888"));
  page->clickSelectCityButton();
  // The rows come with a reply, so the row for the city can be searched for only after the full
  // list of 12 has arrived.
  ASSERT_TRUE(runMainUntil([&] { return page->cityDataArray().size() == 12; }));
  runMainFor(0.5);
  auto row = driver_->findByText("杭州");
  // This tap goes straight to the driver and not through the tap() helper, so the null check and
  // the wait for the overlay are made here.
  ASSERT_TRUE(row && hudGone());
  driver_->tap(*row);  // lands on the row's cell, which shows the label
  ASSERT_TRUE(runMainUntil([&] { return page->citynameTextField()->text() == "杭州"; }));
  ASSERT_TRUE(tap(page->agreeButton()));
  ASSERT_TRUE(tap(page->confirmButton()));
  // Nobody calls signIn here: a finished registration signs the dealer in by itself, with the
  // phone number as the login name.
  ASSERT_TRUE(onHomeAs("13912345678"));
  EXPECT_EQ(UserManager::sharedInstance().currentUser()->userName, "孙新");
  EXPECT_EQ(UserManager::sharedInstance().currentUser()->cityName, "杭州");
  // The form went with the login page: home takes the taps.
  runMainFor(1);
  // The test still holds page, so the object lives on whatever the app does. Having no window is
  // what shows that its view has left the screen.
  EXPECT_FALSE(page->view()->window());
  EXPECT_FALSE(presentedPage<NewRegisterViewController>());
}

TEST_F(AccountEndToEndTest, ADealerResetsThePasswordByCodeAndSignsInWithIt) {
  launch();
  ASSERT_TRUE(waitOutSplash());
  ASSERT_TRUE(tap(button("忘记密码?")));
  std::shared_ptr<ForgetPwdController> page;
  ASSERT_TRUE(runMainUntil([&] { return (page = presentedPage<ForgetPwdController>()) != nullptr; }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->type(*page->phoneTextField(), demo::kDemoDealerLogin));
  ASSERT_TRUE(tap(page->verifyCodeButton()));
  ASSERT_TRUE(runMainUntil([&] { return page->countdown()->isRunning(); }));
  // The message masks the number typed above: the first three digits and the last four stay, and
  // four stars take the place of the middle, as in 138****8000.
  EXPECT_EQ(TaviProgressHUD::sharedView()->stringLabel()->text(), "验证码已成功发送到您138****8000的手机上。");
  auto code = account_->lastCode(demo::kDemoDealerLogin);
  ASSERT_TRUE(code);
  ASSERT_TRUE(driver_->type(*page->verifyCodeTextField(), *code));
  ASSERT_TRUE(driver_->type(*page->passwordTextField(), "new246"));
  ASSERT_TRUE(driver_->type(*page->passwordTextField2(), "new246"));
  ASSERT_TRUE(tap(page->confirmButton()));
  // The form closes itself after a successful reset, so an empty list means that the login page is
  // uncovered again.
  ASSERT_TRUE(runMainUntil([&] { return driver_->presentedPages().empty(); }));
  // Checked in the market before signing in, so a reset that never reached the server shows up
  // here and not as a puzzling sign-in failure.
  EXPECT_EQ(core_->dealerForLogin(demo::kDemoDealerLogin)->password, "new246");
  ASSERT_TRUE(hudGone());
  // A fatal failure inside signIn() only returns from signIn(). This wrapper is what stops the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(signIn(demo::kDemoDealerLogin, "new246"));
  EXPECT_TRUE(onHomeAs(demo::kDemoDealerLogin));
}

TEST_F(AccountEndToEndTest, ADealerChangesThePasswordSignsInAgainAndSendsFeedback) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // The page is made by its class name and presented directly, without going through the app's
  // menus. The navigation controller around it is the one presentedPage() looks through.
  MainNavigator::sharedInstance().presentViewController(
      platform::NavigationController::make(makePageOfClass("ChangePwdController")));
  std::shared_ptr<ChangePwdController> change;
  ASSERT_TRUE(runMainUntil([&] { return (change = presentedPage<ChangePwdController>()) != nullptr; }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->type(*change->oldPwdField(), demo::kDemoDealerPassword));
  ASSERT_TRUE(driver_->type(*change->currentPwdField(), "chg135"));
  ASSERT_TRUE(driver_->type(*change->currentPwdField2(), "chg135"));
  ASSERT_TRUE(tap(change->confirmButton()));
  // A changed password ends the session: the app goes back to the login page and the current user
  // is cleared, so the test has to sign in again with the new one.
  ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeLogin; }));
  EXPECT_EQ(UserManager::sharedInstance().currentUser(), nullptr);
  // Text and visibility are tested together, because the label's text alone does not show that the
  // overlay is up.
  ASSERT_TRUE(runMainUntil([] {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "密码修改成功";
  }));
  ASSERT_TRUE(hudGone());
  ASSERT_NO_FATAL_FAILURE(signIn(demo::kDemoDealerLogin, "chg135"));
  ASSERT_TRUE(onHomeAs(demo::kDemoDealerLogin));
  // Whatever the sign-in left over the page has to go before the next page is presented and
  // tapped.
  ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }, 5));

  MainNavigator::sharedInstance().presentViewController(
      platform::NavigationController::make(makePageOfClass("AdivceFeedBackViewController")));
  std::shared_ptr<AdivceFeedBackViewController> feedback;
  ASSERT_TRUE(runMainUntil([&] { return (feedback = presentedPage<AdivceFeedBackViewController>()) != nullptr; }));
  runMainFor(0.5);
  ASSERT_TRUE(tap(feedback->topicButton(2)));
  ASSERT_TRUE(driver_->type(*feedback->inputTextView(), "报价两天没变"));
  ASSERT_TRUE(tap(feedback->sendButton()));
  ASSERT_TRUE(runMainUntil([&] { return account_->feedback().size() == 1; }));
  // The stored entry joins the title of topic 2 and the typed text with nothing between them:
  // "价格不更新" and "报价两天没变", after the "demo: " prefix.
  EXPECT_EQ(account_->feedback()[0], "demo: 价格不更新报价两天没变");
  EXPECT_TRUE(runMainUntil([&] { return driver_->presentedPages().empty(); }));
}

TEST_F(AccountEndToEndTest, AFaultyCodeEndpointLeavesTheButtonReadyAndTheFormKept) {
  // The fault covers this one path, so launching the app and opening the form work as usual and
  // only the request for a code fails.
  server().setFault("/LogIn/GetVerCode.ashx", demo::Fault::of(demo::Fault::Kind::NotJson));
  launch();
  ASSERT_TRUE(waitOutSplash());
  ASSERT_TRUE(tap(button("忘记密码?")));
  std::shared_ptr<ForgetPwdController> page;
  ASSERT_TRUE(runMainUntil([&] { return (page = presentedPage<ForgetPwdController>()) != nullptr; }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->type(*page->phoneTextField(), demo::kDemoDealerLogin));
  ASSERT_TRUE(tap(page->verifyCodeButton()));
  ASSERT_TRUE(runMainUntil([] {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "网络不给力";
  }));
  // A failed request must not start the countdown or disable the button, so the dealer can ask
  // again at once without retyping the number.
  EXPECT_TRUE(page->verifyCodeButton()->isEnabled());
  EXPECT_EQ(page->phoneTextField()->text(), demo::kDemoDealerLogin);
  // Replaces the first fault on the same path, so the second tap meets a reply that breaks off
  // instead of one that is not JSON.
  server().setFault("/LogIn/GetVerCode.ashx", demo::Fault::of(demo::Fault::Kind::CutShort));
  ASSERT_TRUE(tap(page->verifyCodeButton()));
  EXPECT_TRUE(runMainUntil([&] { return page->verifyCodeButton()->isEnabled() && !page->countdown()->isRunning(); }));
}

platform::Image documentPhoto(int width, int height) {
  // Four bytes for each pixel, all set to 150, which gives a flat grey picture. At 960 x 720 that
  // is 2,764,800 bytes.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 150);
  return *platform::Image::withPixels(width, height, std::move(rgba));
}

// The earlier registration page is opened by nothing; the console's "open" reaches it, as here.
TEST_F(AccountEndToEndTest, AnApplicationFromTheRegistrationSuccessPageReachesTheCompletionPage) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // Pushed on home's stack: the slide-in of the success page replaces the root, and a page
  // presented over the old root would stay over it.
  MainNavigator::sharedInstance().pushViewController(makePageOfClass("RegisterViewController"));
  std::shared_ptr<RegisterViewController> registration;
  ASSERT_TRUE(runMainUntil([&] {
    // The page was pushed and not presented, so presentedPage() would not find it. The navigation
    // stack is searched by type instead.
    for (auto& page : driver_->navigationStack())
      if (auto found = std::dynamic_pointer_cast<RegisterViewController>(page)) registration = found;
    return registration != nullptr;
  }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->type(*registration->nameTextField(), "周申"));
  ASSERT_TRUE(driver_->type(*registration->identityTextField(), "11010119900307123X"));
  ASSERT_TRUE(driver_->type(*registration->phoneTextField(), "13712345678"));
  ASSERT_TRUE(driver_->type(*registration->passwordTextField(), "zs2016"));
  ASSERT_TRUE(tap(registration->verifyCodeButton()));
  ASSERT_TRUE(runMainUntil([&] { return registration->countdown()->isRunning(); }));
  ASSERT_TRUE(driver_->type(*registration->verifyCodeTextField(), *account_->lastCode("13712345678")));
  ASSERT_TRUE(tap(registration->agreeButton()));
  ASSERT_TRUE(tap(registration->confirmButton()));
  // Unlike the newer form, this registration leads to a success page and not to home.
  ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeRegisterSuccess; }));
  EXPECT_TRUE(core_->dealerForLogin("13712345678"));

  runMainFor(1);
  ASSERT_TRUE(tap(button("申请竞拍权限")));
  std::shared_ptr<ApplyAuctionAuthorityViewController> apply;
  ASSERT_TRUE(runMainUntil([&] {
    for (auto& page : driver_->navigationStack())
      if (auto found = std::dynamic_pointer_cast<ApplyAuctionAuthorityViewController>(page)) apply = found;
    return apply != nullptr;
  }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->type(*apply->personIdentityTextField(), "11010119900307123X"));
  // Each photo goes through the whole round of button, sheet, picker and pick. The round ends only
  // when the picker has gone, since it would otherwise cover the next button.
  for (auto place : {ApplyAuctionAuthorityViewController::PersonFront, ApplyAuctionAuthorityViewController::PersonBack,
                     ApplyAuctionAuthorityViewController::PersonGroup}) {
    // The place holds its button weakly. If the button no longer exists, lock() gives null and
    // tap() returns false.
    ASSERT_TRUE(tap(apply->photoPlace(place).addButton.lock()));
    std::shared_ptr<platform::ActionSheet> sheet;
    ASSERT_TRUE(runMainUntil([&] { return (sheet = driver_->find<platform::ActionSheet>()) != nullptr; }));
    // The album entry is taken by its title if it comes first; otherwise the second button is
    // tapped, so it has to be one of the first two.
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->buttonTitleAtIndex(0) == "相册" ? 0 : 1));
    std::shared_ptr<platform::ImagePickerController> picker;
    ASSERT_TRUE(runMainUntil([&] {
      // The navigation controller presents the picker, not the page itself, so both its arrival
      // and its departure are watched there.
      picker = std::dynamic_pointer_cast<platform::ImagePickerController>(apply->navigationController()->presentedViewController());
      return picker != nullptr;
    }));
    // The pick comes once the picker has come up, as a person's would.
    ASSERT_TRUE(runMainUntil([&] { return !picker->isBeingPresented(); }));
    ASSERT_TRUE(picker->pickImage(documentPhoto(960, 720)));
    ASSERT_TRUE(runMainUntil([&] { return apply->navigationController()->presentedViewController() == nullptr; }));
  }
  ASSERT_TRUE(tap(apply->agreeButton()));
  ASSERT_TRUE(tap(apply->submitButton()));
  ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeApplyComplete; }));
  // Fatal on purpose, because the next two checks index the first application.
  ASSERT_EQ(account_->applications().size(), 1u);
  // The number is that of the dealer signed in at the start, not the 13712345678 just registered:
  // registering here did not change the session.
  EXPECT_EQ(account_->applications()[0]["mobilephone"], "13800138000");
  EXPECT_EQ(account_->applications()[0]["type"], "1");

  runMainFor(1);
  ASSERT_TRUE(tap(button("返回首页")));
  EXPECT_TRUE(onHomeAs(demo::kDemoDealerLogin));
}

}  // namespace
}  // namespace app::test
