// The coupon page on virtual time: the header's proportions on each screen, what it asks for as it
// opens, the banners (none, one, three; swiping and tapping), the log-in coupon box in its three
// forms with the dots placed for it, the take with its guard and each outcome, a take cut short
// by leaving, the tabs over the three lists, the lists' loading overlay leaving with the page, and
// the help page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KDMWebViewController.h"
#include "core/PageTitle.h"
#include "money/CouponListViewController.h"
#include "money/CouponViewController.h"
#include "money/LoginGetCoupon.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "tests/money/MoneyFixture.h"
#include "ui/KDMAlertView.h"

namespace app::test {
namespace {

using nlohmann::json;

// Drives the coupon page against scripted replies and a virtual clock, then checks its frames,
// texts, requests and pictures. The fixture sets a reply for the banners, the log-in coupon box
// and the lists, a test replaces those it cares about, and open() builds the page that asks for
// them. The box and the take share one path and differ only in the codeIndex they send, so a test
// that taps the take button has to swap that path's reply after open() and before the tap. The
// fixture keeps the page and its navigation controller, so a page can still be questioned after it
// is covered or popped.
constexpr char kPageBannerPath[] = "/Activity/GetActivityIndex.ashx";
constexpr char kPageVoucherPath[] = "Activity/VoucherManager.ashx";
constexpr char kPageListPath[] = "/php/api/api_activity/my_coupons";

json pageAccepted(json data) { return {{"result", "0"}, {"message", ""}, {"data", std::move(data)}}; }
// The box's reply: number is the days needed and loginTimes the days so far, so "5" and "2" leave
// 3 days to go. limitnum is fixed at 1, so own = 1 already reaches the limit.
json pageProgress(const std::string& number, const std::string& loginTimes, int remain = 5, int own = 0) {
  return pageAccepted({{"aid", "LA9"}, {"number", number}, {"loginTimes", loginTimes}, {"total_money", "50"},
                   {"remain", remain}, {"limitnum", 1}, {"own_num", own}});
}
// Banners are numbered from 1 while the page's tags and dots count from 0, so the banner at index
// 2 carries the title 活动3 and id=3. A count of 0 gives an accepted reply with an empty list.
json bannerReply(int count) {
  json list = json::array();
  for (int i = 1; i <= count; ++i) {
    list.push_back({{"action", "web"}, {"bannerTitel", "活动" + std::to_string(i)},
                    {"data", "http://127.0.0.1:8100/m/Activity/CouponActivity.aspx?id=" + std::to_string(i)},
                    {"picURL", "http://127.0.0.1:8100/images/coupon-banner-" + std::to_string(i) + ".jpg"}});
  }
  return pageAccepted({{"innerBanner", list}});
}
// The lists' reply marks success with code "1", unlike the result "0" of the other two. Face
// values cycle through 50, 100, 150 and 200, so six rows end with 50 and 100.
json couponListReply(const std::string& method, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"couponId", "DJQ" + std::to_string(2000 + i)}, {"datePoint", "2017-06-3" + std::to_string(i % 2)},
                    {"faceValue", std::to_string(50 * (1 + i % 4))}, {"getMethod", method},
                    {"useCarName", "大众 速腾 2013款 1.4TSI 豪华型"}});
  }
  return {{"code", "1"}, {"message", "成功"}, {"data", list}};
}

class CouponPageTest : public MoneyTest {
 protected:
  // The screen goes to MoneyTest at construction, so a fixture for another size passes it here
  // instead of changing it in a test body.
  explicit CouponPageTest(platform::ScreenMetrics screen = platform::ScreenMetrics{375, 667, 2}) : MoneyTest(screen) {}
  void SetUp() override {
    MoneyTest::SetUp();
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Php,
                                        std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/php/"));
    // Defaults that hold until a test replaces them: six coupons in each list, no banner, and one
    // of three days counted. They must stand before open(), which sends the requests.
    reply(kPageListPath, couponListReply("登录有礼", 6));
    reply(kPageBannerPath, bannerReply(0));
    reply(kPageVoucherPath, pageProgress("3", "1"));
  }

  // Each call builds a new page and replaces the kept one, so a loop can open one page per case.
  // Tests read the effects of the replies right after it returns.
  std::shared_ptr<CouponViewController> open() {
    page_ = std::make_shared<CouponViewController>();
    nav_ = show(page_);
    return page_;
  }
  std::string lastField(const std::string& path, const std::string& name) const {
    auto request = client_->lastRequest(path);
    return request ? field(*request, name) : "<none>";
  }
  json lastStep() const { return json::parse(lastField(kPageVoucherPath, "req"), nullptr, false); }
  // A null view counts as not showing. Only the view's own hidden flag is read, so a label inside
  // a hidden box may still count as shown.
  bool shows(const std::shared_ptr<platform::View>& view) const { return view && !view->isHidden(); }
  // Lets a second pass for the presentation, then takes the page presented last. Returns null
  // unless that is a navigation controller with a web page on top, so callers must assert before
  // using it.
  std::shared_ptr<KDMWebViewController> openedWebPage() {
    advance(1);
    auto presented = driver_->presentedPages();
    if (presented.empty()) return nullptr;
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(presented.back());
    return nav ? std::dynamic_pointer_cast<KDMWebViewController>(nav->topViewController()) : nullptr;
  }
  double dotsTop() const { return page_->scrollView()->pageControl()->frame().origin.y; }

  std::shared_ptr<CouponViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(CouponPageTest, TheHeaderKeepsItsProportionsOnEveryScreen) {
  struct Case {
    double width, height;
    // Expected bar and box heights. The box is 0.184375 of the width: 59 at 320 and 69.140625 at
    // 375. At 414 it is 5 less than that share, 76.33125 - 5 = 71.33125.
    double bar, box;
  } cases[] = {{320, 568, 45, 59}, {375, 667, 45, 69.140625}, {414, 736, 50, 71.33125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // The size must change before open(), because the new page is laid out for the screen it
    // finds.
    platform::environment().setScreen({c.width, c.height, 2});
    open();
    // At width 320 the banner is 152 high, the tab bar starts 10 below it at 162, and the box of
    // 59 starts at 93.
    const double banner = 0.475 * c.width;
    EXPECT_DOUBLE_EQ(page_->scrollView()->frame().size.height, banner);
    EXPECT_DOUBLE_EQ(page_->barView()->frame().origin.y, banner + 0.03125 * c.width);
    EXPECT_DOUBLE_EQ(page_->barView()->frame().size.height, c.bar);
    const auto box = page_->couponInfoView()->frame();
    EXPECT_NEAR(box.size.height, c.box, 1e-9);
    EXPECT_DOUBLE_EQ(box.origin.y + box.size.height, banner) << "the box sits on the banner's bottom";
    EXPECT_DOUBLE_EQ(page_->headerView()->frame().size.height, CouponViewController::headerHeight());
    // The list starts where the header ends and reaches the bottom of the page, so the two leave
    // no gap and do not overlap.
    const auto list = page_->listOfTab(0)->view()->frame();
    EXPECT_DOUBLE_EQ(list.origin.y, CouponViewController::headerHeight());
    EXPECT_DOUBLE_EQ(list.origin.y + list.size.height, page_->view()->bounds().size.height);
  }
}

class CouponPageTallScreenTest : public CouponPageTest {
 protected:
  CouponPageTallScreenTest() : CouponPageTest(platform::ScreenMetrics{414, 736, 3}) {}
};

// Three banners and a full count of days put the dots and the take button into the compared
// picture.
TEST_F(CouponPageTallScreenTest, TheBoxIsShorterAndTheTabsTaller) {
  reply(kPageBannerPath, bannerReply(3));
  reply(kPageVoucherPath, pageProgress("3", "3"));
  open();
  EXPECT_DOUBLE_EQ(page_->barView()->frame().size.height, 50);
  EXPECT_NEAR(page_->couponInfoView()->frame().size.height, 0.184375 * 414 - 5, 1e-9);
  EXPECT_TRUE(picture("coupon-page-736"));
}

TEST_F(CouponPageTest, OpeningAsksForBannersOfTheCentreCitiesTheBoxAndEveryList) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> cities;  // none: no source installed
    const char* req;
  } cases[] = {{"no source", std::nullopt, "0"},
               {"every city", std::vector<std::string>{"0"}, "0"},
               {"two cities", std::vector<std::string>{"201", "2401"}, "201,2401"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cities) {
      // The source captures its own copy of the ids, so it does not depend on the case table
      // staying alive.
      CouponViewController::setCityIdsSource([ids = *c.cities] { return ids; });
    } else {
      // The source belongs to the class, not to a page, so one set earlier would otherwise still
      // answer in this case.
      CouponViewController::setCityIdsSource(nullptr);
    }
    // The client's count runs on across the cases, so each case compares with the count taken just
    // before its own page opens.
    const auto listsBefore = requestsTo(kPageListPath);
    open();
    EXPECT_EQ(lastField(kPageBannerPath, "req"), c.req);
    EXPECT_EQ(lastField(kPageBannerPath, "sessionId"), kSessionId);
    EXPECT_EQ(lastStep(), (json{{"aid", "0"}, {"codeIndex", 1}}));
    EXPECT_EQ(requestsTo(kPageListPath), listsBefore + 3) << "each list loads its first page at once";
  }
  EXPECT_EQ(pageTitleLabel(*page_)->text(), "代金券");
  EXPECT_TRUE(showing("使用帮助"));
}

// No banner still fills one page width with the placeholder, hence max(count, 1). A single banner
// gets no dots, and three give three dots and three widths.
TEST_F(CouponPageTest, BannersShowAsPicturesWithDotsOnTheRightOrTheNoActivityPicture) {
  struct Case {
    int count;
    std::size_t dots;
  } cases[] = {{0, 0}, {1, 0}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    reply(kPageBannerPath, bannerReply(c.count));
    open();
    auto scroll = page_->scrollView()->scrollView();
    auto first = scroll->viewWithTag(ActivityScrollView::kImageTagBase);
    ASSERT_TRUE(first);
    EXPECT_EQ(page_->scrollView()->pageControl()->dots().size(), c.dots);
    const double width = scroll->bounds().size.width;
    EXPECT_DOUBLE_EQ(scroll->contentSize().width, width * std::max(c.count, 1));
    if (c.count == 0) {
      auto picture = std::dynamic_pointer_cast<platform::ImageView>(first);
      ASSERT_TRUE(picture && picture->image());
      EXPECT_EQ(picture->image()->name(), ActivityScrollView::kNoActivityImage);
      EXPECT_FALSE(scroll->viewWithTag(ActivityScrollView::kButtonTagBase)) << "nothing to tap";
    }
    for (int i = 0; i < c.count; ++i) {
      EXPECT_TRUE(scroll->viewWithTag(ActivityScrollView::kImageTagBase + i));
      EXPECT_TRUE(scroll->viewWithTag(ActivityScrollView::kButtonTagBase + i));
    }
    // dots.back() needs at least one dot, so the alignment is checked only for the case that has
    // them.
    if (c.dots) {
      const auto& dots = page_->scrollView()->pageControl()->dots();
      const double right = dots.back()->frame().origin.x + dots.back()->frame().size.width;
      EXPECT_NEAR(page_->scrollView()->pageControl()->bounds().size.width - right, 4.5, 1e-9) << "right-aligned";
      EXPECT_TRUE(picture("coupon-page-banners"));
    }
  }
}

TEST_F(CouponPageTest, SwipingToTheThirdBannerMovesTheDotsAndItsTapOpensItsPage) {
  reply(kPageBannerPath, bannerReply(3));
  open();
  auto banner = page_->scrollView();
  const double width = banner->scrollView()->bounds().size.width;
  // Moving the offset by two widths lands on the third page, which is index 2 for the dots and for
  // the button tag.
  banner->scrollView()->setContentOffset({2 * width, 0});
  EXPECT_EQ(banner->pageControl()->currentPage(), 2);
  EXPECT_FALSE(banner->isTimerRunning()) << "the banner never moves by itself here";
  auto button = std::dynamic_pointer_cast<platform::Button>(banner->scrollView()->viewWithTag(ActivityScrollView::kButtonTagBase + 2));
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver_->tap(*button));
  auto web = openedWebPage();
  ASSERT_TRUE(web);
  EXPECT_TRUE(web->url().ends_with("CouponActivity.aspx?id=3")) << web->url();
  EXPECT_EQ(pageTitleLabel(*web)->text(), "活动3");
}

// A refusal is silent, while a transport failure shows the weak-network text. In both cases the
// picture at the first tag stays.
TEST_F(CouponPageTest, ARefusedOrFailedBannerRequestKeepsThePlaceholder) {
  reply(kPageBannerPath, json{{"result", "3"}, {"message", "系统繁忙"}});
  open();
  advance(0.5);  // the list's loading overlay has faded
  EXPECT_TRUE(page_->scrollView()->scrollView()->viewWithTag(ActivityScrollView::kImageTagBase));
  EXPECT_EQ(hudText(), "");
  replyFailure(kPageBannerPath);
  open();
  EXPECT_EQ(hudText(), CouponViewController::kNetworkWeakText);
  EXPECT_TRUE(page_->scrollView()->scrollView()->viewWithTag(ActivityScrollView::kImageTagBase));
}

// The form follows from the days: 0 of 5 gives the single line, 2 of 5 gives two lines with 5 - 2
// = 3 days left, and 5 of 5 adds the take button. Even with all days reached, the box hides when
// none remain or the limit is met.
TEST_F(CouponPageTest, TheBoxTakesOneOfThreeFormsAndTheDotsMakeRoomForIt) {
  struct Case {
    const char* name;
    json info;
    bool box;
    const char* days;     // the first line, or "" when hidden
    const char* money;    // the second line, or "" when hidden
    const char* again;    // the single line, or "" when hidden
    bool takeButton;
  } cases[] = {
      {"no day yet", pageProgress("5", "0"), true, "", "", "再登录5天可继续领取50元的代金券！", false},
      {"days counted", pageProgress("5", "2"), true, "您已登录2天啦！", "再登录3天即可获得50元的代金券！", "", false},
      {"can take", pageProgress("5", "5"), true, "您已登录5天啦！", "可以领取50元的代金券！", "", true},
      {"none remain", pageProgress("5", "5", 0), false, "", "", "", false},
      {"own at the limit", pageProgress("5", "5", 5, 1), false, "", "", "", false},
      {"refused", json{{"result", "3"}, {"message", "x"}}, false, "", "", "", false},
  };
  reply(kPageBannerPath, bannerReply(3));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply(kPageVoucherPath, c.info);
    open();
    EXPECT_EQ(shows(page_->couponInfoView()), c.box);
    const double bannerHeight = CouponViewController::bannerHeight();
    const double boxTop = bannerHeight - CouponViewController::couponBoxHeight();
    // With a box the dots stand 17 above its top, otherwise 20 above the banner's bottom. At width
    // 375 that is 178.125 - 69.140625 - 17 = 91.984375 against 158.125.
    EXPECT_DOUBLE_EQ(dotsTop(), c.box ? boxTop - 17 : bannerHeight - 20);
    if (!c.box) continue;
    // A hidden label reads as "", so one comparison covers both its visibility and its text.
    auto text = [&](const std::shared_ptr<platform::Label>& label) { return shows(label) ? label->text() : ""; };
    EXPECT_EQ(text(page_->loginDaysLabel()), c.days);
    EXPECT_EQ(text(page_->moneyLabel()), c.money);
    EXPECT_EQ(text(page_->continueGetCouponLabel()), c.again);
    EXPECT_EQ(shows(page_->takeButton()), c.takeButton);
    EXPECT_TRUE(picture(std::string("coupon-page-box-") + (c.takeButton ? "take" : c.again[0] ? "again" : "days")));
  }
}

// Result "0" is a success only if vouchergainlist has an entry; an empty list is told like a
// server error. -2 and -3 raise the alert and reset the id to "0", while -4 and a transport
// failure keep LA9.
TEST_F(CouponPageTest, EachOutcomeOfATakeFromTheBox) {
  struct Case {
    const char* name;
    std::optional<json> take;  // none: the transport fails
    const char* overlay;
    bool overAlert;
    const char* aidAfter;
    bool askedAgain;  // step 1 sent again with "0"
  } cases[] = {
      {"taken", pageAccepted({{"vouchergainlist", json::array({1})}, {"total_money", "50"}}), "成功获得50元代金券！", false, "0", true},
      {"coupons gone (-3)", json{{"result", "-3"}, {"message", "已抢光"}}, "", true, "0", false},
      {"activity over (-2)", json{{"result", "-2"}, {"message", "已结束"}}, "", true, "0", false},
      {"taken before (-4)", json{{"result", "-4"}, {"message", "您已领取过"}}, "服务器返回异常", false, "LA9", false},
      {"no coupon given", pageAccepted({{"vouchergainlist", json::array()}}), "服务器返回异常", false, "LA9", false},
      {"transport failure", std::nullopt, CouponViewController::kNetworkWeakText, false, "LA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler_->advance(6);  // what the last case told has had its time
    reply(kPageVoucherPath, pageProgress("3", "3"));
    open();
    advance(0.5);  // the list's loading overlay has faded
    // The take needs the id that the box's reply delivered, so this must hold before the reply is
    // swapped.
    ASSERT_EQ(page_->aid(), "LA9");
    if (c.take) {
      reply(kPageVoucherPath, *c.take);
    } else {
      replyFailure(kPageVoucherPath);
    }
    const auto before = requestsTo(kPageVoucherPath);
    ASSERT_TRUE(driver_->tap(*page_->takeButton()));
    run();
    EXPECT_EQ(hudText(), c.overlay);
    EXPECT_EQ(page_->aid(), c.aidAfter);
    EXPECT_FALSE(page_->isGetting());
    EXPECT_TRUE(page_->takeButton()->isEnabled());
    // The take itself is one request. Only a success adds a second, which asks for the box again.
    EXPECT_EQ(requestsTo(kPageVoucherPath), before + (c.askedAgain ? 2 : 1));
    if (c.askedAgain) {
      EXPECT_EQ(lastStep(), (json{{"aid", "0"}, {"codeIndex", 1}}));
    }
    auto alerts = driver_->findAll<KDMAlertView>();
    EXPECT_EQ(alerts.size(), c.overAlert ? 1u : 0u);
    if (c.overAlert) {
      EXPECT_EQ(alerts.front()->messageLabel()->text(), LoginGetCoupon::kActivityOverText);
      // The alert has to go before the next case, which counts every alert it finds.
      alerts.front()->dismissWithClickedButtonIndex(0);
      run();
    }
  }
}

TEST_F(CouponPageTest, ASecondTapWhileATakeRunsSendsNothing) {
  reply(kPageVoucherPath, pageProgress("3", "3"));
  open();
  // Without rules the take gets no answer and stays pending, which keeps the page in the middle of
  // it.
  client_->clearRules();
  // The method is called directly, because the first call disables the button and a tap would not
  // test the guard itself.
  page_->getCouponButton();
  page_->getCouponButton();
  run();
  EXPECT_EQ(client_->pending().size(), 1u);
  EXPECT_EQ(lastStep(), (json{{"aid", "LA9"}, {"codeIndex", 2}}));
  EXPECT_TRUE(page_->isGetting());
  EXPECT_FALSE(page_->takeButton()->isEnabled());
}

TEST_F(CouponPageTest, LeavingDuringATakeFreesTheTakeButton) {
  reply(kPageVoucherPath, pageProgress("3", "3"));
  open();
  // The take stays unanswered, so leaving the page is the only thing that can free the button.
  client_->clearRules();
  page_->getCouponButton();
  run();
  ASSERT_TRUE(page_->isGetting());
  page_->helpButtonClicked();  // covers the page, which cancels its requests
  auto web = openedWebPage();
  ASSERT_TRUE(web);
  EXPECT_TRUE(web->url().ends_with("/m/HtmlPage/CommonProblemsVoucher.html")) << web->url();
  EXPECT_EQ(pageTitleLabel(*web)->text(), CouponViewController::kHelpTitle);
  EXPECT_FALSE(page_->loginGetCouponApi()->isRequesting());
  EXPECT_FALSE(page_->isGetting());
  EXPECT_TRUE(page_->takeButton()->isEnabled());
}

TEST_F(CouponPageTest, TheListsLoadingOverlayGoesWithThePage) {
  struct Case {
    const char* name;
    void (*leave)(platform::NavigationController& nav, CouponViewController& page);
  };
  const Case cases[] = {
      {"closed", [](platform::NavigationController& nav, CouponViewController&) { nav.popViewControllerAnimated(false); }},
      {"covered by its help page", [](platform::NavigationController&, CouponViewController& page) { page.helpButtonClicked(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();  // every request of the page waits unanswered
    // An empty page lies underneath, so that the closing case has something to pop back to.
    nav_ = show(std::make_shared<platform::ViewController>());
    page_ = std::make_shared<CouponViewController>();
    nav_->pushViewController(page_, false);
    run();
    ASSERT_EQ(hudText(), "努力加载中...");
    c.leave(*nav_, *page_);
    scheduler_->advance(2);  // the overlay fades out
    EXPECT_EQ(hudText(), "");
    // The kept pointer holds the popped page alive for this question. Unlike a take, the list's
    // request is not cancelled by leaving.
    EXPECT_TRUE(page_->listOfTab(0)->couponListApi()->isRequesting()) << "the load itself goes on";
  }
}

TEST_F(CouponPageTest, ATakeElsewhereAsksTheBoxAgainWithAnEmptyId) {
  open();
  // Set after opening, so only the request caused by the notification meets it. One coupon owned
  // at a limit of 1 then hides the box.
  reply(kPageVoucherPath, pageProgress("3", "3", 5, 1));
  platform::NotificationCenter::defaultCenter().post(kGetCouponSuccessNotification);
  run();
  EXPECT_EQ(lastStep(), (json{{"aid", ""}, {"codeIndex", 1}}));
  EXPECT_FALSE(shows(page_->couponInfoView()));
}

TEST_F(CouponPageTest, TabsShowOneListEachAlreadyLoaded) {
  open();
  // The unknown index 7 comes last, after tab 0, so list 0 must still be the one showing.
  for (long tab : {2L, 1L, 0L, 7L}) {
    SCOPED_TRACE(tab);
    page_->barView()->clickedButtonAtIndex(tab);
    run();
    const long shown = tab == 7 ? 0 : tab;  // an unknown index changes nothing
    for (long other = 0; other < 3; ++other) {
      EXPECT_EQ(shows(page_->listOfTab(other)->view()), other == shown) << other;
    }
    EXPECT_EQ(page_->listOfTab(shown)->dataArr().size(), 6u);
    if (tab != 7) {
      EXPECT_TRUE(picture("coupon-page-tab-" + std::to_string(tab)));
    }
  }
}

}  // namespace
}  // namespace app::test
