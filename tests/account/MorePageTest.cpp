// The more page: the menu and what each row opens, the version row across its two checks, the
// feedback red dot, the customer-service call and sign-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "KdmConfig.h"
#include "login/LoginViewController.h"
#include "ui/NoInfoView.h"

#include "account/ChangePwdController.h"
#include "account/AdivceFeedBackViewController.h"
#include "account/MoreViewController.h"
#include "account/MoreViewSubCell.h"
#include "account/SetViewController.h"
#include "core/KDMWebViewController.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "core/SettingManager.h"
#include "core/util/ScopedAppContext.h"
#include "core/VersionMessageController.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/account/AccountFixture.h"
#include "tests/support/RecordingRootNavigation.h"

namespace app::test {
namespace {

using platform::IndexPath;

// Opens the menu in a navigation controller and works its rows by section and row. The pages
// behind the rows are presented over that controller, each in a controller of its own, which is
// why shownPage() looks one level further down.
class MorePageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Only the address is handed over, and root_ belongs to the fixture. TearDown takes it back
    // before the fixture is destroyed, or the app would keep a pointer to a dead object.
    setRootNavigation(&root_);
  }
  void TearDown() override {
    setRootNavigation(nullptr);
    AccountTest::TearDown();
  }
  std::shared_ptr<MoreViewController> open() {
    page_ = std::make_shared<MoreViewController>();
    nav_ = show(page_);
    page_->mainTableView()->layoutIfNeeded();
    return page_;
  }
  // Scrolls first, so that the row is laid out when its cell is asked for. The result is null if
  // the row has no cell or one of another class, and the callers use it unchecked, so section and
  // row must exist.
  std::shared_ptr<MoreViewSubCell> cell(int section, int row) {
    auto table = page_->mainTableView();
    table->scrollToRowAtIndexPath(IndexPath::forRow(row, section), platform::TableViewScrollPosition::None, false);
    table->layoutIfNeeded();
    return std::dynamic_pointer_cast<MoreViewSubCell>(table->cellForRowAtIndexPath(IndexPath::forRow(row, section)));
  }
  bool tapRow(int section, int row) {
    // Called only to bring the row into view; the cell itself is not needed.
    cell(section, row);
    const bool tapped = page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(row, section));
    run();
    advance(1);
    return tapped;
  }
  // Null when nothing is presented, and also when what is presented is not a navigation
  // controller.
  std::shared_ptr<platform::ViewController> shownPage() const {
    auto shown = std::dynamic_pointer_cast<platform::NavigationController>(nav_->presentedViewController());
    return shown ? shown->topViewController() : nullptr;
  }
  void closeShown() {
    if (auto shown = nav_->presentedViewController()) {
      dismissAsPushAndPopAnimation(*shown);
      run();
      advance(1);
    }
  }
  // Row 5 of section 2 is 版本信息. Moving rows in the menu means changing this and the other fixed
  // positions in the tests.
  std::string versionRowText() { return cell(2, 5)->expandMessageLabel()->text(); }

  RecordingRootNavigation root_;
  std::shared_ptr<MoreViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(MorePageTest, TheMenuHasElevenRowsInFourSections) {
  open();
  EXPECT_EQ(page_->title(), "更多");
  std::vector<std::vector<std::string>> titles;
  for (const auto& section : page_->cellTitles()) {
    titles.emplace_back();
    for (const auto& row : section) titles.back().push_back(row.titleKey);
  }
  // The sections hold 1, 2, 7 and 1 rows. The positions used all through these tests are those of
  // this list, counted from 0.
  EXPECT_EQ(titles, (std::vector<std::vector<std::string>>{
                        {"扫一扫"},
                        {"常见问题", "车况等级"},
                        {"设置", "修改密码", "推荐给好友", "意见反馈", "拨打客服电话", "版本信息", "关于我们"},
                        {"退出登录"}}));
  EXPECT_EQ(cell(0, 0)->expandMessageLabel()->text(), "扫码看车况并关注");
  EXPECT_EQ(cell(2, 0)->expandMessageLabel()->text(), "声音和振动");
  EXPECT_EQ(cell(2, 4)->expandMessageLabel()->text(), kdm_config::kCustomerServicePhone);
  EXPECT_EQ(page_->mainTableView()->numberOfSections(), 4);
}

TEST_F(MorePageTest, EachRowOpensItsPage) {
  open();
  struct Case {
    int section, row;
    std::string className;
    // Rows 2/4 and 3/0 are missing here because they open no page: one calls customer service, the
    // other asks about signing out. They have tests of their own.
    std::string address;  // web pages only
  } cases[] = {
      {0, 0, "QRCodeAppleOwnViewController", ""},
      {1, 0, "KDMWebViewController", "HtmlPage/CommonProblems.html"},
      {1, 1, "KDMWebViewController", "HtmlPage/Condition.html"},
      {2, 0, "SetViewController", ""},
      {2, 1, "ChangePwdController", ""},
      {2, 2, "RecommendToFriendController", ""},
      {2, 3, "AdivceFeedBackViewController", ""},
      {2, 5, "VersionMessageController", ""},
      {2, 6, "KDMWebViewController", "HtmlPage/About.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className + " " + c.address);
    ASSERT_TRUE(tapRow(c.section, c.row));
    auto shown = shownPage();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->className(), c.className);
    if (auto web = std::dynamic_pointer_cast<KDMWebViewController>(shown)) {
      // Only the end of the address is given, so the test holds for any server in front of it. The
      // page's title must be the title of the row that opened it.
      EXPECT_NE(web->url().find(c.address), std::string::npos) << web->url();
      EXPECT_EQ(web->title(), page_->cellTitles()[c.section][c.row].titleKey);
    }
    closeShown();
  }
  // The page can run a method by its name, and a name such as dealloc must be answered with false.
  EXPECT_FALSE(page_->performSelectorNamed("dealloc"));
}

TEST_F(MorePageTest, TheVersionRowAcrossBothChecks) {
  auto& defaults = platform::UserDefaults::standard();
  // No answer: the row keeps its first text and nothing is stored.
  replyFailure("update.json");
  open();
  run();
  EXPECT_EQ(versionRowText(), kVersionRowLatest);
  EXPECT_FALSE(defaults.stringForKey(kVersionHaveNewVersionKey));

  // A newer release: the text turns and the answer is stored for the version page.
  client_->clearRules();
  reply("update.json", {{"version", "9.0"}, {"updateInfo", "新功能"}, {"size", "12M"}, {"lastVersion", "2.0"}});
  // Appearing again is what starts the next check. Calling it on the same page keeps the row's
  // text from the check before, which the last step depends on.
  page_->viewWillAppear(false);
  run();
  EXPECT_EQ(versionRowText(), kVersionRowNewer);
  EXPECT_EQ(defaults.stringForKey(kVersionHaveNewVersionKey), "1");
  EXPECT_EQ(defaults.stringForKey(kVersionVersionKey), "9.0");
  EXPECT_EQ(defaults.stringForKey(kVersionSizeKey), "12M");

  // A later answer without a newer release is stored, but the row keeps saying there is one.
  client_->clearRules();
  reply("update.json", {{"version", "0.1"}, {"updateInfo", "旧"}});
  page_->viewWillAppear(false);
  run();
  EXPECT_EQ(defaults.stringForKey(kVersionHaveNewVersionKey), "0");
  EXPECT_EQ(defaults.stringForKey(kVersionVersionKey), "0.1");
  EXPECT_EQ(versionRowText(), kVersionRowNewer);
}

TEST_F(MorePageTest, TheFeedbackDotGoesAfterOneTapAndStaysGone) {
  auto& settings = SettingManager::sharedInstance();
  settings.setIsShowFeedbackRedDot(true);
  std::vector<bool> told;
  // Subscribed after the dot was switched on. The list must hold a single false after the tap, so
  // neither subscribing nor opening the page may report anything.
  auto subscription = settings.observeIsShowFeedbackRedDot([&](const bool& on) { told.push_back(on); });
  open();
  // All seven rows of the section are looked at: the dot belongs to row 3, 意见反馈, alone.
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(cell(2, row)->redDotView()->isHidden(), row != 3) << row;
  }
  EXPECT_TRUE(cell(0, 0)->redDotView()->isHidden());
  ASSERT_TRUE(tapRow(2, 3));
  EXPECT_EQ(shownPage()->className(), "AdivceFeedBackViewController");
  EXPECT_TRUE(cell(2, 3)->redDotView()->isHidden());
  EXPECT_FALSE(settings.isShowFeedbackRedDot());
  EXPECT_EQ(told, std::vector<bool>{false});  // the tab bar badge follows this
  closeShown();

  // A second tap opens the page without touching the setting; a new page shows no dot.
  ASSERT_TRUE(tapRow(2, 3));
  EXPECT_EQ(told.size(), 1u);
  closeShown();
  open();
  EXPECT_TRUE(cell(2, 3)->redDotView()->isHidden());
}

TEST_F(MorePageTest, EveryPageShowsAndDialsTheOneConfiguredCustomerServiceNumber) {
  const std::string number = kdm_config::kCustomerServicePhone;
  // Texts and links may be punctuated differently, so numbers are compared by their digits only.
  auto digits = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c >= '0' && c <= '9') out += c;
    }
    return out;
  };
  // Without digits in the configured number, the comparisons below would hold an empty string
  // against another and prove nothing.
  ASSERT_FALSE(digits(number).empty());
  struct Place {
    const char* name;
    std::function<std::string()> shown;   // the text naming the number, "" where none shows
    std::function<std::string()> dialled;  // the link opened to call
  };
  // The login page shows no number but dials it, the text for a missing customer manager shows it
  // but cannot dial, and the more tab does both. An empty function stands for a place that cannot
  // dial and is skipped in the loop.
  const Place places[] = {
      {"login page", [] { return std::string(); },
       [] {
         auto login = std::make_shared<LoginViewController>();
         login->clickCallButton();
         const auto urls = platform::environment().openedURLs();
         return urls.empty() ? std::string() : urls.back();
       }},
      {"more tab",
       [this] {
         open();
         return cell(2, 4)->expandMessageLabel()->text();
       },
       [this] {
         open();
         // Returns an empty link if any step fails. The check for the tel: prefix then reports it,
         // and no null pointer is followed.
         if (!tapRow(2, 4) || !page_->phoneCallWebView() || !page_->phoneCallWebView()->request()) return std::string();
         return page_->phoneCallWebView()->request()->url;
       }},
      {"no customer manager", [] { return noInfoContentOfType(11).message; }, nullptr},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    const std::string shown = place.shown();
    if (!shown.empty()) {
      // The number must stand at the end of the text. Taking the smaller of the two sizes keeps
      // the start from going below zero: a text shorter than the number is compared as a whole and
      // fails.
      EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), number.size())), number);
    }
    if (place.dialled) {
      const std::string link = place.dialled();
      EXPECT_EQ(link.rfind("tel:", 0), 0u) << link;
      EXPECT_EQ(digits(link), digits(number)) << link;
    }
  }
}

TEST_F(MorePageTest, TheCallDialsOnlyDialableCharacters) {
  // Blanks, brackets and letters are dropped, while digits and the signs + - , # are kept. "+86
  // (10) 8888,123#" thus becomes "tel:+86108888,123#". At least one digit must remain, so "+-#"
  // gives no link although each of its characters could stay.
  struct Case {
    const char* number;
    std::optional<std::string> link;
  } cases[] = {
      {"400-810-0000", "tel:400-810-0000"},
      {"+86 (10) 8888,123#", "tel:+86108888,123#"},
      {"javascript:alert(1)", "tel:1"},
      {"客服", std::nullopt},
      {"+-#", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(telephoneLink(c.number), c.link) << c.number;

  open();
  ASSERT_TRUE(tapRow(2, 4));
  auto web = page_->phoneCallWebView();
  ASSERT_TRUE(web);
  // The web view has to sit in the page's view for the call, but its width of 0 keeps it out of
  // sight.
  EXPECT_TRUE(web->superview() && web->superview().get() == &*page_->view());
  EXPECT_EQ(web->frame().width(), 0);
  ASSERT_TRUE(web->request());
  EXPECT_EQ(web->request()->url, "tel:400-810-0000");
  // Calling again replaces the web view rather than piling them up.
  ASSERT_TRUE(tapRow(2, 4));
  int webViews = 0;
  // Each comparison adds 0 or 1, so the sum is the number of web views left in the page after two
  // calls.
  for (const auto& v : page_->view()->subviews()) webViews += std::dynamic_pointer_cast<platform::WebView>(v) != nullptr;
  EXPECT_EQ(webViews, 1);
}

// The page acts on the index of the button, so the order of the two buttons matters: swapping them
// would turn a cancel into a sign-out.
TEST_F(MorePageTest, SignOutAsksFirstAndConfirmIsIndexZero) {
  open();
  ASSERT_TRUE(tapRow(3, 0));
  auto alert = page_->signOutAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), kSignOutMessage);
  EXPECT_EQ(alert->buttonAtIndex(0)->currentTitle(), "确认");
  EXPECT_EQ(alert->buttonAtIndex(1)->currentTitle(), "取消");

  // Stored before the sign-out to show that signing out clears the user but leaves the other
  // stored values in place. The value comes first in this call, then the key.
  platform::UserDefaults::standard().setString("kept", "version_updateInfo");
  alert->dismissWithClickedButtonIndex(1);
  run();
  EXPECT_TRUE(UserManager::sharedInstance().currentUser());
  EXPECT_EQ(root_.logins, 0);

  // The cancelled alert is gone, so the row is tapped again and the new alert is fetched from the
  // page.
  ASSERT_TRUE(tapRow(3, 0));
  page_->signOutAlert()->dismissWithClickedButtonIndex(0);
  run();
  advance(1);
  EXPECT_FALSE(UserManager::sharedInstance().currentUser());
  EXPECT_EQ(root_.logins, 1);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("version_updateInfo"), "kept");
}

// 更多 > 退出登录 > 确认 on a full data folder signs the dealer out for good; where the folder
// cannot be changed at all, the dealer is told that the next start will still be signed in.
TEST_F(MorePageTest, ASignOutOnAFullFolderIsForGoodAndOnAReadOnlyOneIsTold) {
  using Storage = platform::Environment::Storage;
  const struct {
    const char* name;
    Storage storage;
    // Serves two checks: whether the notice is shown, and whether the next start still finds a
    // user. The two must agree, or the dealer would be told something untrue.
    bool told;
  } cases[] = {{"full", Storage::Full, false}, {"read-only", Storage::ReadOnly, true}};
  // Kept aside because each round signs the dealer out, and the next one has to sign the same
  // dealer in again.
  const auto dealer = UserManager::sharedInstance().currentUser();
  auto& defaults = platform::UserDefaults::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before left the folder full. Writing must work again here, so that the signed-in
    // user really reaches the file before the folder is restricted.
    platform::environment().setStorage(Storage::Normal);
    UserManager::sharedInstance().setUser(dealer);
    UserManager::sharedInstance().setLastLoginUserName("dealer01");
    ASSERT_TRUE(defaults.synchronize());
    // root_ counts over both rounds, so each one looks for a rise of one.
    const int logins = root_.logins;

    platform::environment().setStorage(c.storage);
    open();
    ASSERT_TRUE(tapRow(3, 0));
    ASSERT_TRUE(driver_->tapText("确认"));
    run();
    advance(1);
    EXPECT_FALSE(UserManager::sharedInstance().currentUser());
    EXPECT_EQ(root_.logins, logins + 1);
    EXPECT_EQ(driver_->findByText(kSignOutNotStoredText) != nullptr, c.told);
    // The notice comes up in the read-only round only; it is closed before the restart is played
    // through.
    if (auto understood = driver_->findByText("知道了")) {
      EXPECT_TRUE(driver_->tap(*understood));
      run();
    }

    // The next start, on the same folder.
    platform::UserDefaults::reset(defaults.file());
    // Together with the defaults read again from their file, this stands for a new start of the
    // app until the round ends. What is found now must come from the folder and not from memory.
    ScopedAppContext restarted;
    EXPECT_EQ(UserManager::sharedInstance().currentUser() != nullptr, c.told);
    // The name for the login page outlasts the sign-out in both rounds; only the user is dropped.
    EXPECT_EQ(UserManager::sharedInstance().lastLoginUserName(), "dealer01");
  }
}

TEST_F(MorePageTest, Picture) {
  SettingManager::sharedInstance().setIsShowFeedbackRedDot(true);
  reply("update.json", {{"version", "9.0"}});
  open();
  // Lets the answer of the version check arrive first, so the picture shows the row with a newer
  // release as well as the feedback dot.
  run();
  EXPECT_TRUE(picture("more"));
}

}  // namespace
}  // namespace app::test
