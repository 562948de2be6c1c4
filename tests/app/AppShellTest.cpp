#include <gtest/gtest.h>

#include <map>

#include "account/APNsShare.h"
#include "app/AppDelegate.h"
#include "core/Application.h"
#include "core/LaunchParticipant.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "login/LoginViewController.h"
#include "core/session/UserManager.h"
#include "core/PushLikePresentation.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "discovery/YouLikeListViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "money/LoginGetCoupon.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ServiceStandIns.h"
#include "core/util/ScopedAppContext.h"
#include "tests/core/ShellFixture.h"
#include "tests/support/TestPictures.h"
#include "ui/KDMAlertView.h"

namespace app::test {
namespace {

class AppShellTest : public ShellTest {
 protected:
  // The observer reads the page type from the navigator while the notification is being delivered,
  // so posted_ holds the type at each change, not just the last one.
  void SetUp() override {
    // Calls logged earlier would shift the order that serviceCalls() reports.
    platform::serviceCallLog().clear();
    pageTypes_ = platform::NotificationCenter::defaultCenter().addObserver(
        kMainPageTypeChangedNotification, nullptr,
        [this](const platform::Notification&) { posted_.push_back(MainNavigator::sharedInstance().currentPageType()); });
  }
  void TearDown() override {
    // Long enough for a splash still showing to end by itself while the fixture is whole.
    advance(5);
    // The observer captures this, so it must stop before the fixture is taken apart.
    pageTypes_.cancel();
    ShellTest::TearDown();
  }
  void launch(const nlohmann::json& options = nlohmann::json::object()) {
    delegate_ = std::make_shared<AppDelegate>(window_);
    // Registered before the launch steps run, so that code asking the application for its delegate
    // during launch finds this one.
    Application::sharedApplication().setDelegate(delegate_);
    delegate_->didFinishLaunchingWithOptions(options);
  }
  // Called before launch(), this makes home the page beneath the splash.
  void storeUser() {
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "s-1";
    UserManager::sharedInstance().setUser(user);
  }
  std::vector<std::string> serviceCalls() {
    std::vector<std::string> names;
    for (auto& c : platform::serviceCallLog().calls()) {
      // Page-view logging depends on which pages happen to appear and would break up the sequence
      // of service starts.
      if (c.operation != "beginLogPageView" && c.operation != "endLogPageView") names.push_back(c.service + "." + c.operation);
    }
    return names;
  }
  std::int64_t pageType() { return MainNavigator::sharedInstance().currentPageType(); }

  platform::ServiceStandIns& services_ = services();
  std::shared_ptr<AppDelegate> delegate_;
  std::vector<std::int64_t> posted_;
  platform::Subscription pageTypes_;
};

TEST_F(AppShellTest, LaunchWithoutUserShowsLoginUnderSplashThenLogin) {
  launch();
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(MainNavigator::sharedInstance().topViewController()));
  EXPECT_TRUE(SplashViewController::showingSplash());
  // The login page (2) is put in place first and the splash (0) is then laid over it.
  EXPECT_EQ(posted_, (std::vector<std::int64_t>{2, 0}));
  // At 2.0 s the splash begins to fade and the type returns to the page beneath, before the splash
  // itself has gone; the fade takes the remaining half second.
  advance(2.0);
  EXPECT_EQ(posted_, (std::vector<std::int64_t>{2, 0, 2}));
  advance(0.5);
  EXPECT_FALSE(SplashViewController::showingSplash());
}

TEST_F(AppShellTest, LaunchWithStoredUserShowsHomeAndStartsServicesInOrder) {
  storeUser();
  launch();
  ASSERT_TRUE(MainNavigator::sharedInstance().mainTabbarController());
  // Home (5) first, then the splash (0) over it.
  EXPECT_EQ(posted_, (std::vector<std::int64_t>{5, 0}));
  const std::vector<std::string> expected = {"performance.setOptionValue", "performance.start", "share.registerApp",
                                             "analytics.start", "analytics.setAppVersion",
                                             "analytics.setCrashReportEnabled", "map.start", "push.start"};
  auto calls = serviceCalls();
  // Guards the iterator arithmetic below, which would run past the end of a shorter list. Only the
  // first eight calls are compared, so later ones may follow freely.
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
  for (auto& c : calls) EXPECT_NE(c, "push.reportNotificationOpened");
  advance(2.5);
  EXPECT_EQ(pageType(), kMainPageTypeHome);
}

TEST_F(AppShellTest, PushPayloadAtLaunchReachesThePushHandlerOnceAfterTheServices) {
  launch({{kLaunchOptionsRemoteNotificationKey, {{"type", "1"}}}});
  auto calls = serviceCalls();
  ASSERT_FALSE(calls.empty());
  // Being last shows that the payload is handled after the services have started; the count below
  // shows that it is handled once.
  EXPECT_EQ(calls.back(), "push.reportNotificationOpened");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "push.reportNotificationOpened"), 1);
}

TEST_F(AppShellTest, SessionExpiryAnswersOnlyOnPagesPastTheLogin) {
  struct Case {
    std::int64_t type;
    bool logsOut;
  } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true}};
  for (const auto& c : cases) {
    storeUser();
    launch();
    // Past the 2.5 s of the splash; otherwise its end would overwrite the page type set on the
    // next line.
    advance(2.5);
    MainNavigator::sharedInstance().setCurrentPageType(c.type);
    // Three posts, as when several requests fail together, must still give a single alert.
    for (int i = 0; i < 3; ++i) platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
    run();
    EXPECT_EQ(!UserManager::sharedInstance().currentUser(), c.logsOut) << c.type;
    auto alerts = driver_->findAll<KDMAlertView>();
    EXPECT_EQ(alerts.size(), c.logsOut ? 1u : 0u) << c.type;
    if (c.logsOut) {
      EXPECT_EQ(pageType(), kMainPageTypeLogin);
      EXPECT_TRUE(driver_->findByText("您的账号已在其他设备登录"));
      EXPECT_TRUE(driver_->findByText("重新登录"));
    }
    // Left on the window, the alert would be counted again in the next case.
    for (auto& a : alerts) a->removeFromSuperview();
  }
}

// A subsystem's participant hears the launch after the delegate's own steps, a session expiry only
// when the shell acts on it (once for repeated posts), and each return to the active state.
TEST_F(AppShellTest, LaunchParticipantsHearTheShellsMoments) {
  struct Recorder : LaunchParticipant {
    // Points to a list of the test, which must outlive the recorder.
    std::vector<std::string>* heard;
    explicit Recorder(std::vector<std::string>* h) : heard(h) {}
    void applicationDidFinishLaunching(const nlohmann::json& options) override {
      heard->push_back("launch " + options.value("k", std::string()));
    }
    void sessionDidExpire() override { heard->push_back("expired"); }
    void applicationDidBecomeActive() override { heard->push_back("active"); }
  };
  std::vector<std::string> heard, second;
  storeUser();
  delegate_ = std::make_shared<AppDelegate>(window_);
  delegate_->addLaunchParticipant(std::make_shared<Recorder>(&heard));
  // A null participant must not keep the one added after it from hearing the events.
  delegate_->addLaunchParticipant(nullptr);
  delegate_->addLaunchParticipant(std::make_shared<Recorder>(&second));
  Application::sharedApplication().setDelegate(delegate_);
  delegate_->didFinishLaunchingWithOptions({{"k", "v"}});
  EXPECT_FALSE(serviceCalls().empty());  // the delegate's own services started first
  // Still on the splash: the expiry is not acted on, so nobody hears it.
  platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
  advance(2.5);
  ASSERT_EQ(pageType(), kMainPageTypeHome);
  for (int i = 0; i < 3; ++i) platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
  Application::sharedApplication().becomeActive();
  // No "expired" for the post made on the splash, and one for the three made on home.
  const std::vector<std::string> expected{"launch v", "expired", "active"};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(second, expected);
  // The expiry on home put up an alert; it is removed before the fixture is torn down.
  for (auto& a : driver_->findAll<KDMAlertView>()) a->removeFromSuperview();
}

TEST_F(AppShellTest, CouponCheckNeedsACityAndAPagePastTheCovers) {
  struct Case {
    bool city;
    std::int64_t type;
    // Checks started by one return to the active state. Types 0 and 1 hold the check back even
    // with a city; the login page (2) does not.
    int checks;
  } cases[] = {{false, 5, 0}, {true, 0, 0}, {true, 1, 0}, {true, 2, 1}, {true, 5, 1}};
  launch();
  for (const auto& c : cases) {
    LocationManager::sharedInstance().centerCityModel().setSelectedCenterCities(c.city ? std::vector<std::string>{"北京"}
                                                                                   : std::vector<std::string>{});
    MainNavigator::sharedInstance().setCurrentPageType(c.type);
    // Read after the city and the page type are set, so that a check set off by those changes is
    // not counted as the work of becomeActive().
    const int before = LoginGetCoupon::startedChecks();
    Application::sharedApplication().becomeActive();
    EXPECT_EQ(LoginGetCoupon::startedChecks() - before, c.checks) << c.city << " " << c.type;
  }
}

TEST_F(AppShellTest, CouponCheckFollowsTheApplicationWideNotifications) {
  struct Case {
    const char* notification;
    std::int64_t typeBefore;  // the page type while the notification is posted
    // How many checks the post itself starts, compared as a difference because startedChecks() is
    // a running total.
    int checks;
  } cases[] = {
      {kCenterCitySelectionChangedNotification, kMainPageTypeHome, 1},
      {kLoginSuccessNotification, kMainPageTypeHome, 1},
      // The navigator leaves the welcome type first, so the check sees the page beneath.
      {kWelcomeViewDismissNotification, kMainPageTypeWelcome, 1},
      {kLoginGetCouponInfoFinishedNotification, kMainPageTypeHome, 0},
      {kSplashViewDismissNotification, kMainPageTypeSplash, 0},
  };
  launch();
  // The splash has to be over, or its own dismissal would fall among the posts below.
  advance(2.5);
  LocationManager::sharedInstance().centerCityModel().setSelectedCenterCities({"北京"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notification);
    // Set anew for each case, since handling the previous notification may have moved the type.
    MainNavigator::sharedInstance().setCurrentPageType(c.typeBefore);
    const int before = LoginGetCoupon::startedChecks();
    platform::NotificationCenter::defaultCenter().post(c.notification);
    EXPECT_EQ(LoginGetCoupon::startedChecks() - before, c.checks);
  }
}

// The day's recommendation pop-up is asked for when home comes up with a centre city chosen; its
// own conditions decide: switched on, not shown yet today, cars to show. Its 去看看 opens the
// recommended cars over the tab bar.
TEST_F(AppShellTest, TheDailyRecommendationsPopUpWhenHomeShowsWithACity) {
  struct Case {
    const char* name;
    bool switchedOn;
    bool shownToday;
    bool city;
    int cars;
    // Kept apart from shown because the two differ when the reply holds no cars: the question is
    // asked, and the answer brings up nothing. The other conditions stop the request itself.
    bool asked;  // the recommendations are asked for
    bool shown;
  };
  const Case cases[] = {
      {"switched off", false, false, true, 2, false, false},
      {"shown today", true, true, true, 2, false, false},
      {"no centre city", true, false, false, 2, false, false},
      {"no cars", true, false, true, 0, true, false},
      {"due", true, false, true, 2, true, true},
  };
  storeUser();
  launch();
  advance(5);  // past the splash, onto home
  ASSERT_EQ(pageType(), kMainPageTypeHome);
  auto& defaults = platform::UserDefaults::standard();
  auto& manager = GuessLikePopManager::sharedInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pop-up left by the previous case would pass for this one's.
    if (auto tips = manager.tipsView()) tips->removeFromSuperview();
    // Home without a city asks for one over the window.
    if (LocationSelectViewController::showing()) LocationSelectViewController::dismiss();
    manager.setIsGuessLikeEnabled(c.switchedOn);
    if (c.shownToday) {
      // Having been shown today is recorded as the time of showing, so storing the present moment
      // puts the last pop-up on this day; no stored value means not shown yet.
      defaults.setDouble(platform::environment().now(), kUserDefaultsGuessLikePopTimeKey);
    } else {
      defaults.removeObjectForKey(kUserDefaultsGuessLikePopTimeKey);
    }
    nlohmann::json cars = nlohmann::json::array();
    for (int i = 0; i < c.cars; ++i) {
      // With cars set to 0 the list stays empty but the reply is still a success, which separates
      // "no cars" from a failed request.
      cars.push_back({{"auctionTitle", "大众朗逸 2015款 1.6L " + std::to_string(i)}, {"year", "2015"}, {"kilometers", "3.2"}});
    }
    client_->clearRules();
    reply("Recommend.ashx", nlohmann::json{{"result", "0"}, {"message", ""}, {"data", {{"auctionListEntity", cars}}}}.dump());
    // Home comes up again, as after a sign-in, with the city chosen meanwhile.
    MainNavigator::sharedInstance().setCurrentPageType(kMainPageTypeLogin);
    auto& cities = LocationManager::sharedInstance().centerCityModel();
    cities.setSelectedCenterCities(c.city ? std::vector<std::string>{"北京"} : std::vector<std::string>{});
    // Lets whatever the change of city starts finish before the requests are counted.
    run();
    // Requests from here on belong to this case; the list keeps growing across the cases, and
    // other calls made by home are passed over by the address match below.
    const auto asksBefore = client_->requests().size();
    MainNavigator::sharedInstance().showHome();
    advance(1);
    const auto requests = client_->requests();
    std::size_t asks = 0;
    for (std::size_t i = asksBefore; i < requests.size(); ++i) {
      if (requests[i].absoluteUrl.find("Recommend.ashx") != std::string::npos) ++asks;
    }
    EXPECT_EQ(asks, c.asked ? 1u : 0u);
    auto tips = manager.tipsView();
    // The manager may still hold a view that was taken off the screen, so being in a window is
    // what counts as shown.
    EXPECT_EQ(tips && tips->window() != nullptr, c.shown);
  }

  // The last case's pop-up: 去看看 opens the recommended cars over the whole window, the tab bar
  // included.
  auto tips = manager.tipsView();
  // Relies on the "due" case standing last in the table: its pop-up is the one still up.
  ASSERT_TRUE(tips && tips->window());
  ASSERT_TRUE(driver_->tapText("去看看"));
  advance(2);
  auto top = MainNavigator::sharedInstance().topViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<YouLikeListViewController>(top));
  EXPECT_TRUE(useKDMPresentAnimation(*top->navigationController()));
  // A point low in the window, where the tab bar would take the touch if the list had been opened
  // inside a tab.
  auto bottom = window_->hitTest({187, 650});
  ASSERT_TRUE(bottom);
  EXPECT_TRUE(bottom->isDescendantOfView(*top->navigationController()->view())) << "the tab bar is covered";
}

TEST_F(AppShellTest, UnreadBadgeIsAppliedWhenHomeIsRebuilt) {
  launch();
  // Set while no tab bar exists, so the bar built by showHome() has to read the present count and
  // cannot wait for a change. The later set(0) then shows that the new bar follows changes too.
  LocationManager::sharedInstance().centerCityModel().unReadMsgNum().set(3);  // login page is the root
  MainNavigator::sharedInstance().showHome();
  auto bar = MainNavigator::sharedInstance().mainTabbarController()->customTabbar();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->personBadgeView()->isHidden());
  LocationManager::sharedInstance().centerCityModel().unReadMsgNum().set(0);
  EXPECT_TRUE(bar->personBadgeView()->isHidden());
}

TEST_F(AppShellTest, SplashPictureReArmsTheDismissal) {
  struct Case {
    const char* name;
    std::string file;         // on the picture host
    std::string body;         // the picture server's reply, 1.5 s after launch
    // A picture arriving at 1.5 s starts the 2.0 s of showing again, hence 3.5; an unusable one
    // leaves the first deadline of 2.0.
    double fadeStartsAt;      // seconds after launch
  } cases[] = {
      {"a picture", "start.png", solidPng(75, 133), 3.5},
      {"no usable picture", "broken.png", std::string("\x89PNG", 4), 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAppContext process;  // each case launches a new app
    client_->clearRules();
    reply("Orther/StartBanner.ashx", nlohmann::json{{"data", "127.0.0.1:9/" + c.file}}.dump());
    client_->replyTo("http://127.0.0.1:9/" + c.file, platform::ScriptedReply::withBody(c.body).after(1.5));
    posted_.clear();
    launch();
    // The page beneath and the splash; the third entry will mark the start of the fade.
    ASSERT_EQ(posted_.size(), 2u);
    auto splash = SplashViewController::showingSplash();
    ASSERT_TRUE(splash);
    // A tenth of a second after the picture server's reply.
    advance(1.6);
    const bool pictureShown = splash->imageButton()->backgroundImageForState(platform::ControlState::Normal).has_value();
    // Only the case with the later fade is expected to show a picture.
    EXPECT_EQ(pictureShown, c.fadeStartsAt > 2.0);
    // Stops 0.05 s short of the fade: 1.6 + 1.85 = 3.45 s with a picture, 1.6 + 0.35 = 1.95 s
    // without. The 0.1 s below then steps just over the moment, to 3.55 or 2.05.
    advance(c.fadeStartsAt - 1.6 - 0.05);
    EXPECT_EQ(posted_.size(), 2u) << "the splash began to go too early";
    advance(0.1);
    EXPECT_EQ(posted_.size(), 3u) << "the splash did not begin to go on time";
    EXPECT_TRUE(SplashViewController::showingSplash());
    // Carries the clock past the end of the half-second fade.
    advance(0.5);
    EXPECT_FALSE(SplashViewController::showingSplash());
    splash.reset();
    advance(5);
    // delegate_ belongs to the fixture and would otherwise outlive the context this case made for
    // its launch.
    delegate_.reset();
  }
}

TEST_F(AppShellTest, SplashShowsAPictureFetchedAtAnEarlierLaunchWhenItsHostIsDown) {
  const std::string address = "http://127.0.0.1:9/start.png";
  auto fetches = [&] {
    std::size_t n = 0;
    // Adds 1 for each request to exactly this address, over all launches so far.
    for (const auto& r : client_->requests()) n += r.absoluteUrl == address;
    return n;
  };
  auto splashPicture = [&]() -> std::optional<platform::Image> {
    auto splash = SplashViewController::showingSplash();
    if (!splash) return std::nullopt;
    return splash->imageButton()->backgroundImageForState(platform::ControlState::Normal);
  };
  // Each launch is a new process: a context of its own over the same stored data.
  std::optional<ScopedAppContext> process;
  // The delegate goes before the context it was launched in, and the rules are cleared so that the
  // next launch meets only its own replies.
  auto endLaunch = [&] {
    advance(5);
    delegate_.reset();
    process.reset();
    client_->clearRules();
  };
  struct Launch {
    const char* name;
    bool bannerAnswers;  // the start-up reply names the address
    bool hostAnswers;    // the picture host serves it
    bool pictureShows;
    // A running total, not the fetches of one launch: it stays at 1 when the second launch takes
    // the picture from the disk, and when the third never learns an address.
    std::size_t fetchesAfter;
  };
  const Launch launches[] = {
      {"first launch", true, true, true, 1},
      {"host down: from the disk cache", true, false, true, 1},
      {"no network at all: the built-in picture", false, false, false, 1},
  };
  for (const auto& l : launches) {
    SCOPED_TRACE(l.name);
    process.emplace();
    const auto failure = platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect);
    if (l.bannerAnswers) {
      reply("Orther/StartBanner.ashx", R"({"data":"127.0.0.1:9/start.png"})");
    } else {
      client_->replyTo("Orther/StartBanner.ashx", failure);
    }
    client_->replyTo(address, l.hostAnswers ? platform::ScriptedReply::withBody(solidPng(75, 133)) : failure);
    launch();
    // Enough for replies scripted without delay, and well before the splash begins to fade.
    advance(0.1);
    const auto picture = splashPicture();
    ASSERT_EQ(picture.has_value(), l.pictureShows);
    if (picture) {
      EXPECT_EQ(picture->pixelWidth(), 75);
    }
    // The built-in picture stays in its own view in all three launches; a fetched one is set as
    // the button's background instead.
    EXPECT_EQ(SplashViewController::showingSplash()->defaultImageView()->image()->name(), "LaunchImage");
    EXPECT_EQ(fetches(), l.fetchesAfter);
    endLaunch();
  }
}

TEST_F(AppShellTest, SplashAsksForThePictureOfTheScreenInPixels) {
  launch();
  auto record = client_->lastRequest("Orther/StartBanner.ashx");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->request.method, "POST");
  // rfind with position 0 matches only at the start: the request must go to the host of the
  // delegate's own engine.
  EXPECT_EQ(record->absoluteUrl.rfind(AppDelegate::shared()->enginNet()->hostName(), 0), 0u) << record->absoluteUrl;
  std::map<std::string, std::string> fields(record->request.fields.begin(), record->request.fields.end());
  // The sizes travel as decimal texts with six places, and nothing else is sent.
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"width", "750.000000"}, {"height", "1334.000000"}}));
}

// An existing scheme is recognised in capitals too and left as written. A missing address gives
// the bare prefix, not an empty string.
TEST(SplashAddress, OnlySchemeLessAddressesGetHttp) {
  EXPECT_EQ(SplashViewController::pictureAddress("a.com/p.png"), "http://a.com/p.png");
  EXPECT_EQ(SplashViewController::pictureAddress("http://a.com/p.png"), "http://a.com/p.png");
  EXPECT_EQ(SplashViewController::pictureAddress("HTTPS://a.com/p.png"), "HTTPS://a.com/p.png");
  EXPECT_EQ(SplashViewController::pictureAddress(std::nullopt), "http://");
}

}  // namespace
}  // namespace app::test
