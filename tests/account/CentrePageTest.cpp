// The personal centre: the figures a reply gives (the deposit shortfall below 2000), a failure
// after a success, the notices dot, what each figure and row opens, the U-coin shop's address,
// the request per appearance and the header picture.
#include <gtest/gtest.h>

#include "account/MyCenterViewController.h"
#include "account/NoticeListController.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/SettingManager.h"
#include "core/util/ScopedAppContext.h"
#include "core/net/NetworkResponseBase.h"
#include "discovery/LocationManager.h"
#include "money/DepositViewController.h"
#include "mycars/MyCarViewController.h"
#include "core/session/UserManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

using platform::IndexPath;
// The one request path these tests script answers for and count.
constexpr char kInfoPath[] = "GetVendorInfo.ashx";

// Fills each byte with 90, then raises every fourth one, the alpha, to 255, so the picture is an
// opaque dark grey: 40 by 40 gives 6400 bytes. The result of withPixels is dereferenced unchecked,
// so pass only positive sizes. The width is what later checks use to tell one picture from
// another.
platform::Image photo(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 90);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return *platform::Image::withPixels(width, height, std::move(rgba));
}

// Wraps figures in the envelope of an accepted reply. A result of "0" is taken as success; the
// failure test below sends "3" for a refusal.
nlohmann::json figures(nlohmann::json data) { return {{"result", "0"}, {"data", std::move(data)}}; }

// Fixture holding the centre now on screen and the navigation controller it was shown in. Both are
// replaced by each open(), so read them afresh after it. Replies have to be scripted before open()
// or reappear(), because the page sends its request as it appears.
class CentrePageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The scripted replies carry no dealer name, so the name the header shows can only come from
    // this stored user.
    UserManager::sharedInstance().currentUser()->userName = "张建国";
  }
  // Puts a new page on screen, gives its first request a virtual second to be answered, then lays
  // the table out so that countText() finds its cells.
  std::shared_ptr<MyCenterViewController> open() {
    page_ = std::make_shared<MyCenterViewController>();
    nav_ = show(page_);
    advance(1);
    page_->mainTableView()->layoutIfNeeded();
    return page_;
  }
  // The page leaves the screen and comes back.
  void reappear() {
    // Each begin needs its matching end, and leaving comes before returning: the request belongs
    // to the appearance. The second that follows lets the answer arrive, as in open().
    page_->beginAppearanceTransition(false, false);
    page_->endAppearanceTransition();
    page_->beginAppearanceTransition(true, false);
    page_->endAppearanceTransition();
    run();
    advance(1);
  }
  // The centre presents its pages inside a navigation controller of their own, so the page wanted
  // is the top one in there. Null means that nothing is presented, or that what is presented is no
  // navigation controller.
  std::shared_ptr<platform::ViewController> shownPage() const {
    auto shown = std::dynamic_pointer_cast<platform::NavigationController>(nav_->presentedViewController());
    return shown ? shown->topViewController() : nullptr;
  }
  // Does nothing when no page is shown. Otherwise it waits for the dismissal to finish, so that
  // the next tap falls on the centre and shownPage() no longer finds the old page.
  void closeShown() {
    if (auto shown = nav_->presentedViewController()) {
      dismissAsPushAndPopAnimation(*shown);
      run();
      advance(1);
    }
  }
  // Looks at the first character only, which in the deposit label belongs to the figure. A run
  // without a colour of its own takes the label's. The label must hold attributed text.
  static platform::Color colourOf(const platform::Label& label) {
    return label.attributedText()->attributesAt(0).color.value_or(label.textColor());
  }
  // Reads a row of section 1, where the car lists are; section 0 holds the money row. A missing
  // cell gives a marker text instead of "", because an empty count is a valid expectation before
  // the first reply.
  std::string countText(int row) {
    auto cell = std::dynamic_pointer_cast<MyAllKindsCarListCell>(
        page_->mainTableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 1)));
    return cell ? cell->carCountLable()->text() : "<no cell>";
  }

  std::shared_ptr<MyCenterViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

// The cases share one page and one stored user, so their order matters: the case without a fund is
// checked against what the case before it left behind.
TEST_F(CentrePageTest, TheDepositFigureMarksAShortfallBelow2000) {
  const platform::Color red = platform::Color::rgb(231, 20, 20);
  struct Case {
    nlohmann::json fund;  // null: no "fund" in the reply
    const char* text;
    bool low;
  } cases[] = {
      {"1999", "1999元\n保证金不足", true},
      {"2000", "2000元\n可用保证金", false},
      {"1999.99", "1999.99元\n保证金不足", true},
      {nullptr, "0元\n保证金不足", true},
      {25000, "25000元\n可用保证金", false},
  };
  // The figure the stored user should hold, starting from the fixture's own. It goes "1999",
  // "2000", "1999.99", stays "1999.99" for the reply without a fund although the label then reads
  // 0, and ends as "25000".
  std::optional<std::string> learnt = UserManager::sharedInstance().currentUser()->fund;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Drops the previous case's answer, so that the one scripted below is the one the page gets.
    client_->clearRules();
    // Counts come both as numbers and as strings, and buyNum is left out on purpose: row 2 must
    // then read 0.
    nlohmann::json data = {{"levelName", "金牌车商"}, {"corpName", "建国车行有限公司"}, {"shortCorpName", "建国车行"},
                           {"attentionNum", 12}, {"bidNum", "27"}, {"saleNum", 2}};
    // Leaves the key out altogether; storing the null would test a reply with a null fund instead.
    if (!c.fund.is_null()) data["fund"] = c.fund;
    reply(kInfoPath, figures(data));
    // The first case opens the page and later ones bring it back. The cast to void gives both
    // branches the same type, since open() returns the page and reappear() returns nothing.
    page_ ? reappear() : (void)open();
    EXPECT_EQ(page_->depositLable()->text(), c.text);
    EXPECT_EQ(colourOf(*page_->depositLable()), c.low ? red : platform::Color::white());
    // The dot and the top-up label go with the red figure. The limit itself is enough: 2000 hides
    // them, 1999.99 shows them.
    EXPECT_EQ(page_->redDotImage()->isHidden(), !c.low);
    EXPECT_EQ(page_->chargeDepositeLab()->isHidden(), !c.low);
    // The car page's deposit checks read the stored figure: it follows every figure the centre
    // learns, in the saved user too (a restart keeps it); a reply without one leaves it as it was.
    if (!c.fund.is_null()) learnt = c.fund.is_string() ? c.fund.get<std::string>() : "25000";
    EXPECT_EQ(UserManager::sharedInstance().currentUser()->fund, learnt);
    const auto saved = platform::UserDefaults::standard().dataForKey(kUserDefaultsKeyUserInfo);
    const auto savedUser = saved ? platform::unarchiveObjectWithData<KDMUser>(*saved) : std::nullopt;
    // Stops here if nothing was saved or it cannot be decoded, since the next check dereferences
    // the user.
    ASSERT_TRUE(savedUser);
    EXPECT_EQ(savedUser->fund, learnt);
  }
  // No coupons or U-coins in the reply read as 0; a missing count as 0 cars.
  EXPECT_EQ(page_->couponLable()->text(), "0张\n代金券");
  EXPECT_EQ(page_->ucoinLable()->text(), "0个\nU币");
  EXPECT_EQ(page_->userNameLable()->text(), "张建国");
  EXPECT_EQ(page_->userLevelLable()->text(), "金牌车商");
  EXPECT_EQ(page_->userProfessionLevelLable()->text(), "建国车行有限公司");
  EXPECT_EQ(page_->userCompanyLable()->text(), "建国车行");
  // The rows run in the order attentionNum, bidNum, buyNum, saleNum, which gives 12, 27, the
  // missing 0, and 2.
  EXPECT_EQ(countText(0), "12辆");
  EXPECT_EQ(countText(1), "27辆");
  EXPECT_EQ(countText(2), "0辆");
  EXPECT_EQ(countText(3), "2辆");
}

// A failed refresh says so and keeps the name, figures and counts the page showed: never zeros.
TEST_F(CentrePageTest, AFailedRefreshKeepsWhatThePageShowed) {
  const platform::Color red = platform::Color::rgb(231, 20, 20);
  // A first good reply with figures that are mostly not zero, so that a reset to zero by the
  // failures below would be seen.
  reply(kInfoPath, figures({{"fund", "800"}, {"couponNum", "3"}, {"currUCoins", 40}, {"levelName", "银牌车商"},
                            {"attentionNum", 4}, {"bidNum", 1}, {"buyNum", 1}, {"saleNum", 0}}));
  open();
  ASSERT_FALSE(page_->redDotImage()->isHidden());
  EXPECT_EQ(page_->couponLable()->text(), "3张\n代金券");
  EXPECT_TRUE(picture("centre-shortfall"));
  // Both ways to fail are tried on the same page: first a reply that refuses, then a request that
  // gets no reply. They show the same message; the refusal's own words are not used.
  for (const bool transport : {false, true}) {
    SCOPED_TRACE(transport);
    client_->clearRules();
    transport ? replyFailure(kInfoPath) : reply(kInfoPath, {{"result", "3"}, {"message", "无数据"}});
    reappear();
    EXPECT_EQ(hudText(), "网络不给力");
    EXPECT_EQ(page_->depositLable()->text(), "800元\n保证金不足");
    EXPECT_EQ(colourOf(*page_->depositLable()), red);
    EXPECT_FALSE(page_->redDotImage()->isHidden());
    EXPECT_FALSE(page_->chargeDepositeLab()->isHidden());
    EXPECT_EQ(page_->couponLable()->text(), "3张\n代金券");
    EXPECT_EQ(page_->ucoinLable()->text(), "40个\nU币");
    EXPECT_EQ(page_->userNameLable()->text(), "张建国");
    EXPECT_EQ(page_->userLevelLable()->text(), "银牌车商");
    EXPECT_EQ(countText(0), "4辆");
    EXPECT_EQ(countText(2), "1辆");
    // Waits until the message is gone, in case its disappearance redraws the page with other
    // figures.
    advance(5);
    EXPECT_EQ(page_->depositLable()->text(), "800元\n保证金不足") << "after the message has gone";
  }
}

// Before any reply the deposit is the figure the app holds for the dealer (none: no number), and
// no other figure or count shows a number; a failed first refresh leaves it so.
TEST_F(CentrePageTest, BeforeAnyReplyOnlyTheStoredDepositShowsAFigure) {
  // With nothing stored the label keeps its two lines and leaves the first one empty. That does
  // not count as a shortfall: the caption is the ordinary one and the dot stays hidden.
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    const char* deposit;
    bool low;
  } cases[] = {
      {"stored 24000", "24000", "24000元\n可用保证金", false},
      {"stored 1500", "1500", "1500元\n保证金不足", true},
      {"nothing stored", std::nullopt, "\n可用保证金", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (page_) {
      // The page before goes first: its leaving cancels the centre's one running request.
      page_->beginAppearanceTransition(false, false);
      page_->endAppearanceTransition();
    }
    client_->clearRules();
    // Has to be set before open(), as the request fails and the stored figure is the only one the
    // page can show.
    UserManager::sharedInstance().currentUser()->fund = c.stored;
    replyFailure(kInfoPath);
    open();
    EXPECT_EQ(hudText(), "网络不给力");
    EXPECT_EQ(page_->depositLable()->text(), c.deposit);
    EXPECT_EQ(page_->redDotImage()->isHidden(), !c.low);
    EXPECT_EQ(page_->couponLable()->text(), "\n代金券");
    EXPECT_EQ(page_->ucoinLable()->text(), "\nU币");
    // The expected text is empty, neither "0辆" nor the marker for a missing cell, so each row is
    // there and just has no count yet.
    for (int row = 0; row < static_cast<int>(page_->carsTypeArray().size()); ++row) EXPECT_EQ(countText(row), "") << row;
    // Lets the failure message go, so that the next case reads its own message and not this one.
    advance(5);
  }
}

TEST_F(CentrePageTest, EachAppearanceAsksAgainAndALeavingPageTakesNoAnswer) {
  reply(kInfoPath, figures({{"fund", "5000"}}));
  open();
  EXPECT_EQ(requestsTo(kInfoPath), 1u);
  EXPECT_EQ(field(*lastRequestTo(kInfoPath), "sessionId"), kAccountSession);
  // Leaving before the answer: the answer is dropped, the figures stay as they were.
  client_->clearRules();
  // The lambda is called on the spot, only to set a delay on the reply. Two seconds leave room for
  // the page to go away while the request is still running.
  client_->replyTo(kInfoPath, [] {
    auto late = platform::ScriptedReply::withBody(figures({{"fund", "100"}}).dump());
    late.delay = 2;
    return late;
  }());
  page_->beginAppearanceTransition(false, false);
  page_->endAppearanceTransition();
  page_->beginAppearanceTransition(true, false);
  page_->endAppearanceTransition();
  // Sends the second request without moving the clock, so its answer is still two seconds off when
  // the page leaves again.
  run();
  page_->beginAppearanceTransition(false, false);
  page_->endAppearanceTransition();
  // Goes well past the delay: an answer that was still accepted would have turned the label into
  // 100 by now.
  advance(5);
  // Shows that the second request really went out, so the unchanged figure below comes from
  // dropping its answer and not from never asking.
  EXPECT_EQ(requestsTo(kInfoPath), 2u);
  EXPECT_EQ(page_->depositLable()->text(), "5000元\n可用保证金");
}

TEST_F(CentrePageTest, TheNoticesDotFollowsTheUnreadCountOnlyOnAppearance) {
  reply(kInfoPath, figures({{"fund", "5000"}}));
  // A reference into the shared city model, so each set() below changes what the page reads when
  // it next appears.
  auto& unread = LocationManager::sharedInstance().centerCityModel().unReadMsgNum();
  unread.set(2);
  open();
  EXPECT_FALSE(page_->noticeRedDotImageView()->isHidden());
  // Changing the count while the page is up does not move the dot; the next appearance does.
  unread.set(0);
  EXPECT_FALSE(page_->noticeRedDotImageView()->isHidden());
  reappear();
  EXPECT_TRUE(page_->noticeRedDotImageView()->isHidden());
  // A negative count is treated like none: the dot needs a count above zero.
  unread.set(-1);
  reappear();
  EXPECT_TRUE(page_->noticeRedDotImageView()->isHidden());
  page_->noticeButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  run();
  advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<NoticeListController>(shownPage()));
}

// A page type of the test's own, so that the cast after the tap proves the registered factory made
// the page shown.
class CouponStub : public platform::ViewController {
 public:
  std::string className() const override { return "CouponViewController"; }
};

TEST_F(CentrePageTest, FiguresAndRowsOpenTheirPages) {
  reply(kInfoPath, figures({{"fund", "5000"}}));
  open();
  // The row number doubles as the list type the car page is opened with, 0 to 3. Each page is
  // closed before the next row is tapped.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(row, 1)));
    run();
    advance(1);
    auto list = std::dynamic_pointer_cast<MyCarViewController>(shownPage());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type(), row);
    closeShown();
  }
  // The money row itself opens nothing.
  page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(0, 0));
  run();
  EXPECT_FALSE(nav_->presentedViewController());
  page_->depositButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  run();
  advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<DepositViewController>(shownPage()));
  closeShown();
  // The coupon page comes from whoever registered it; without one the button opens nothing.
  page_->couponButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  run();
  EXPECT_FALSE(nav_->presentedViewController());
  // Registered only after the first tap has opened nothing. The same centre then finds the page,
  // so the lookup happens at the tap and not when the centre is built.
  registerPageClass("CouponViewController", [] { return std::make_shared<CouponStub>(); });
  page_->couponButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  run();
  advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<CouponStub>(shownPage()));
}

TEST_F(CentrePageTest, TheUCoinShopNeedsASessionAndCarriesItEscaped) {
  reply(kInfoPath, figures({{"fund", "5000"}}));
  open();
  int invalidations = 0;
  // The handler writes to the counter by reference. Declared after the counter, the subscription
  // is destroyed before it.
  auto subscription = platform::NotificationCenter::defaultCenter().addObserver(
      KDMNetworkSessionInvalidNotification, nullptr, [&](const platform::Notification&) { ++invalidations; });
  // With an empty session the button announces the invalid session once and opens no page.
  UserManager::sharedInstance().currentUser()->sessionId = "";
  page_->clickUCoinButton();
  run();
  EXPECT_EQ(invalidations, 1);
  EXPECT_FALSE(nav_->presentedViewController());
  // Holds characters with a meaning in a query. Unescaped, the & would end the value and start a
  // parameter named x; escaped, + becomes %2B, & becomes %26 and = becomes %3D.
  UserManager::sharedInstance().currentUser()->sessionId = "S+1&x=2";
  page_->clickUCoinButton();
  run();
  advance(1);
  auto shop = std::dynamic_pointer_cast<KDMWebViewController>(shownPage());
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->url(), KDMNetworkEngines::hostForRole(KDMNetworkEngines::Role::WXBack) +
                             "m/Default.aspx?sessionId=S%2B1%26x%3D2");
  EXPECT_EQ(shop->title(), "U币商城");
  EXPECT_TRUE(shop->shouldShowCloseButton());
  EXPECT_EQ(invalidations, 1);
}

TEST_F(CentrePageTest, TheHeaderPictureIsReadPerUserAndReplacedByAPick) {
  reply(kInfoPath, figures({{"fund", "5000"}}));
  // A stored file that is no picture leaves the default picture.
  ASSERT_TRUE(SettingManager::writeImageToLibrary(platform::Data{'n', 'o', 't'}, std::string("10086")));
  open();
  advance(1);
  // The three stored bytes do not decode, so the page holds no picture of its own and the view
  // shows the named default.
  EXPECT_FALSE(page_->headImage());
  EXPECT_EQ(page_->userHeadImageView()->image()->name(), "defaultVenderImage");
  page_->selectUserHeadImageGester();
  run();
  ASSERT_TRUE(tapSheetButton("相册"));
  advance(1);
  // The picker is looked for as the presented controller itself, not through shownPage(), which
  // returns the page inside.
  auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(nav_->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->allowsEditing());
  ASSERT_TRUE(picker->pickImage(photo(40, 40)));
  advance(1);
  ASSERT_TRUE(page_->headImage());
  EXPECT_EQ(page_->headImage()->size().width, 40);
  // A new page reads the stored picture back.
  auto stored = SettingManager::getUserImageWithUserId(std::string("10086"));
  ASSERT_TRUE(stored);
  // The stored bytes must now decode, which the three written at the start do not: the pick has
  // replaced them.
  EXPECT_TRUE(platform::Image::fromData(std::string(stored->begin(), stored->end())));
  // This page never saw the pick, so its header picture has to come from storage.
  open();
  advance(1);
  EXPECT_TRUE(page_->headImage());
  EXPECT_TRUE(picture("centre"));
}

// A picked picture the device cannot keep (a full or a read-only data folder) leaves the old one,
// on the page and on the disk, and the dealer is told; the next start shows the old one too.
TEST_F(CentrePageTest, APictureTheDeviceCannotKeepLeavesTheOldOneAndSaysSo) {
  using Storage = platform::Environment::Storage;
  reply(kInfoPath, figures({{"fund", "5000"}}));
  open();
  // Goes the dealer's way from the header to a square picture of the given width. It returns false
  // instead of asserting, because a fatal assertion needs a function that returns void; the
  // callers assert on the result.
  const auto pick = [&](int width) {
    EXPECT_TRUE(driver_->tap(*page_->userHeadImageView()));
    run();
    if (!tapSheetButton("相册")) return false;
    advance(1);
    auto picker = std::dynamic_pointer_cast<platform::ImagePickerController>(nav_->presentedViewController());
    if (!picker || !picker->pickImage(photo(width, width))) return false;
    advance(1);
    return true;
  };
  // Picked while storage still works: this is the old picture, 40 wide, that must outlive both
  // refused picks of 60.
  ASSERT_TRUE(pick(40));
  const auto stored = SettingManager::getUserImageWithUserId(std::string("10086"));
  ASSERT_TRUE(stored);
  for (const auto& [name, storage] : {std::pair{"full", Storage::Full}, std::pair{"read-only", Storage::ReadOnly}}) {
    SCOPED_TRACE(name);
    // Storage fails for the pick only and is set back before the restart below, which therefore
    // reads the disk under normal conditions.
    platform::environment().setStorage(storage);
    ASSERT_TRUE(pick(60));
    ASSERT_TRUE(page_->headImage());
    EXPECT_EQ(page_->headImage()->size().width, 40);
    // Compares the bytes on the disk, so a half-written or emptied file would fail even though the
    // page still shows the old picture.
    EXPECT_EQ(SettingManager::getUserImageWithUserId(std::string("10086")), stored);
    EXPECT_TRUE(driver_->findByText(MyCenterViewController::kAvatarNotSavedText));
    auto understood = driver_->findByText("确定");
    ASSERT_TRUE(understood);
    EXPECT_TRUE(driver_->tap(*understood));
    run();
    EXPECT_FALSE(driver_->findByText(MyCenterViewController::kAvatarNotSavedText));
    platform::environment().setStorage(Storage::Normal);
    {
      // Stands for one start of the app and ends with the block. The page is declared after the
      // context and so is destroyed before it.
      ScopedAppContext restarted;
      auto again = std::make_shared<MyCenterViewController>();
      show(again);
      advance(1);
      ASSERT_TRUE(again->headImage());
      EXPECT_EQ(again->headImage()->size().width, 40);
      window_->setRootViewController(nullptr);  // the page goes with the start it belongs to
      run();
    }
    // The restart took the window's root page away, so the next storage case needs a centre on
    // screen again.
    open();
  }
}

}  // namespace
}  // namespace app::test
