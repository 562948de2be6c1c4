#include "ui/TaviProgressHUD.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>

#include "platform/ui/Control.h"
#include "tests/ui/UiComponentsFixture.h"

namespace app::test {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;
using HUD = TaviProgressHUD;
using Mask = TaviProgressHUDMaskType;

class TaviProgressHUDTest : public UiComponentsTest {
 protected:
  // The page in front that the loadings are shown for.
  void SetUp() override {
    UiComponentsTest::SetUp();
    window_->setRootViewController(page_);
    runUntilIdle();
  }
  std::shared_ptr<HUD> hud() { return HUD::sharedView(); }
  // The overlay is on screen: in the window, with the box drawn.
  bool onScreen() {
    auto overlay = hud()->currentOverlayView();
    auto box = hud()->currentHudView();
    return overlay && overlay->window() == window_ && box && box->alpha() == 1 && hud()->alpha() == 1;
  }
  const std::shared_ptr<platform::ViewController> page_ = std::make_shared<platform::ViewController>();
};

TEST_F(TaviProgressHUDTest, MessageStaysForItsDisplayTimeThenHides) {
  struct Case {
    std::string text;
    double seconds;
  };
  const std::string emoji = "\xF0\x9F\x9A\x97";  // two UTF-16 units
  std::string forty, hundred, twentyFive, seventyFive, emojis;
  for (int i = 0; i < 40; ++i) forty += "车";
  for (int i = 0; i < 100; ++i) hundred += "x";
  for (int i = 0; i < 25; ++i) twentyFive += "a";
  for (int i = 0; i < 75; ++i) seventyFive += "a";
  for (int i = 0; i < 20; ++i) emojis += emoji;  // 40 units
  const std::vector<Case> cases = {
      {"", 2.0},           {"网络不给力呀网络不给力", 2.0}, {twentyFive, 2.0}, {forty, 2.9},
      {emojis, 2.9},       {seventyFive, 5.0},               {hundred, 5.0},
  };
  HUD::applyLaunchStyle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(HUD::displayDurationForString(c.text), c.seconds);
    HUD::showErrorWithStatus(c.text);
    advance(c.seconds - 0.02);
    EXPECT_TRUE(onScreen());
    advance(0.04);  // the timer fires and the 0.15 s hide starts
    EXPECT_FALSE(HUD::isVisible() && hud()->currentHudView()->alpha() == 1);
    advance(0.15);
    EXPECT_EQ(hud()->currentOverlayView(), nullptr);
    EXPECT_EQ(window_->subviewCount(), 1u);
  }
}

TEST_F(TaviProgressHUDTest, MessageTimerFiresWhileAScrollViewIsDragged) {
  HUD::showInfoWithStatus("已提交");
  platform::mainRunLoop().setTracking(true);
  advance(2.2);
  EXPECT_EQ(hud()->currentOverlayView(), nullptr);
  platform::mainRunLoop().setTracking(false);
}

TEST_F(TaviProgressHUDTest, ActivitiesAreCountedAcrossShowsAndEndedByPopOrDismiss) {
  HUD::showWithStatus("努力加载中...", *page_);
  HUD::showWithStatus("努力加载中...", *page_);
  EXPECT_EQ(hud()->activityCount(), 2u);
  HUD::popActivity();
  advance(1);
  EXPECT_TRUE(onScreen());
  EXPECT_EQ(hud()->activityCount(), 1u);
  HUD::popActivity();
  advance(0.15);
  EXPECT_FALSE(onScreen());
  EXPECT_EQ(hud()->currentOverlayView(), nullptr);

  HUD::show(*page_);
  HUD::show(*page_);
  HUD::show(*page_);
  advance(0.2);
  HUD::dismiss();
  EXPECT_EQ(hud()->activityCount(), 0u);
  advance(0.15);
  EXPECT_EQ(hud()->currentOverlayView(), nullptr);

  // Nothing shown: dismiss does nothing, popActivity stays at 0.
  NotificationLog events({TaviProgressHUDWillDisappearNotification});
  HUD::dismiss();
  EXPECT_TRUE(events.entries.empty());
  HUD::popActivity();
  advance(1);
  EXPECT_EQ(hud()->activityCount(), 0u);
  EXPECT_EQ(window_->subviewCount(), 1u);
}

// A page's loading is ended by a message (an ended car says so and leaves); the page beneath then
// shows its own loading, and its one end must take the overlay away, not count the first page's.
TEST_F(TaviProgressHUDTest, AMessageEndsTheLoadingsCountedBeforeIt) {
  for (const bool hiddenFirst : {false, true}) {
    SCOPED_TRACE(hiddenFirst ? "message after the loading hid" : "message over the loading");
    HUD::showWithStatus("努力加载中...", *page_);
    if (hiddenFirst) {
      HUD::dismiss();
      advance(0.15);
    }
    HUD::showErrorWithStatus("当前拍品已结束");
    advance(0.5);
    HUD::showWithStatus("努力加载中...", Mask::None);
    advance(0.2);
    HUD::popActivity();
    EXPECT_FALSE(hud()->hasWaitingLoading());
    advance(1.5);  // the message's time is up
    EXPECT_FALSE(onScreen()) << "the overlay stays with count " << hud()->activityCount();
    EXPECT_EQ(hud()->activityCount(), 0u);
    advance(3);
  }
}

// A message tells the outcome of what the dealer did, wherever he is when it comes: a page that is
// covered or goes (its dismiss, its last popActivity) and a page in front that starts loading
// leave it its whole time. A loading started meanwhile shows when the time is up if it still
// runs and still has its page; a newer message takes the place at once.
TEST_F(TaviProgressHUDTest, AMessageIsToldItsWholeTimeWhateverComesAfterIt) {
  struct Case {
    const char* name;
    std::function<void(std::shared_ptr<platform::ViewController>& page)> after;
    const char* shownAtOnce;    // the text on the overlay just after
    const char* shownAfterTime;  // and once the message's time is up (null: the overlay has gone)
  };
  const std::vector<Case> cases = {
      {"its page is covered or goes and dismisses", [](auto&) { HUD::dismiss(); }, "充值成功", nullptr},
      {"its page ends a loading", [](auto&) { HUD::popActivity(); }, "充值成功", nullptr},
      {"the page in front starts loading",
       [](auto&) {
         HUD::dismiss();
         HUD::showWithStatus("努力加载中...", Mask::None);
       },
       "充值成功", "努力加载中..."},
      {"the page in front loads and ends",
       [this](auto&) {
         HUD::showWithStatus("努力加载中...", *page_);
         HUD::popActivity();
       },
       "充值成功", nullptr},
      {"the page in front loads twice and ends once",
       [this](auto&) {
         HUD::show(*page_);
         HUD::show(*page_);
         HUD::popActivity();
       },
       "充值成功", ""},
      {"the page in front loads, owning its wheel, and goes",
       [](auto& page) {
         HUD::showWithStatus("加载中", *page);
         page.reset();
       },
       "充值成功", nullptr},
      {"the page in front loads, owning its wheel, and stays",
       [](auto& page) {
         HUD::showWithStatus("加载中", *page);
       },
       "充值成功", "加载中"},
      {"a newer message", [](auto&) { HUD::showErrorWithStatus("网络不给力呀"); }, "网络不给力呀", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAppContext fresh;
    HUD::applyLaunchStyle();
    auto page = std::make_shared<platform::ViewController>();
    HUD::showInfoWithStatus("充值成功");
    advance(0.3);
    c.after(page);
    for (double t = 0; t < 1.6; t += 0.1) {
      ASSERT_TRUE(onScreen()) << t;
      ASSERT_EQ(hud()->stringLabel()->text(), c.shownAtOnce) << t;
      advance(0.1);
    }
    advance(3.5);
    if (c.shownAfterTime) {
      EXPECT_TRUE(onScreen());
      EXPECT_EQ(hud()->stringLabel()->text(), c.shownAfterTime);
      EXPECT_EQ(hud()->activityCount(), 1u);
      HUD::popActivity();
      advance(0.2);
    }
    EXPECT_FALSE(onScreen());
    EXPECT_EQ(hud()->currentOverlayView(), nullptr);
  }
}

TEST_F(TaviProgressHUDTest, AShowDuringTheHideKeepsTheOverlay) {
  struct Case {
    const char* name;
    Mask hideMask;
    std::function<void()> showAgain;
  };
  const std::vector<Case> cases = {
      {"wheel after clear", Mask::Clear, [this] { HUD::showWithStatus("努力加载中...", *page_, Mask::Clear); }},
      {"wheel after black", Mask::Black, [this] { HUD::showWithStatus("努力加载中...", *page_, Mask::Black); }},
      {"black after clear", Mask::Clear, [this] { HUD::showWithStatus("努力加载中...", *page_, Mask::Black); }},
      // A reply that fails: the page dismisses the wheel and shows the error at once.
      {"error after clear", Mask::Clear, [] { HUD::showErrorWithStatus("网络不给力呀", Mask::Clear); }},
      {"error after none", Mask::None, [] { HUD::showErrorWithStatus("网络不给力呀", Mask::None); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAppContext fresh;  // a new overlay for each case
    HUD::showWithStatus("努力加载中...", *page_, c.hideMask);
    advance(0.5);
    HUD::dismiss();
    advance(0.05);
    c.showAgain();
    advance(0.2);  // past the end of the hide
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(hud()->currentHudView()->transform(), platform::AffineTransform::identity());
    EXPECT_EQ(hud()->currentOverlayView()->superview(), window_);
  }
  // The error of the last case still hides itself after its time.
  advance(2);
  EXPECT_EQ(hud()->currentOverlayView(), nullptr);
}

TEST_F(TaviProgressHUDTest, MaskTypesDecideWhoTakesTheTouches) {
  struct Case {
    Mask mask;
    bool pageTakesTaps;
    TaviProgressHUD::Dim::Kind dim;
  };
  const std::vector<Case> cases = {
      {Mask::None, true, TaviProgressHUD::Dim::Kind::None},
      {Mask::Clear, false, TaviProgressHUD::Dim::Kind::None},
      {Mask::Black, false, TaviProgressHUD::Dim::Kind::Fill},
      {Mask::Gradient, false, TaviProgressHUD::Dim::Kind::RadialGradient},
  };
  auto pageButton = platform::makeView<platform::Button>(Rect::make(10, 500, 100, 44));
  window_->addSubview(pageButton);
  int pageTaps = 0;
  pageButton->addTarget(this, platform::ControlEventTouchUpInside, [&](platform::Control&) { ++pageTaps; });
  NotificationLog events({TaviProgressHUDDidReceiveTouchEventNotification, TaviProgressHUDDidTouchDownInsideNotification});

  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mask));
    ScopedAppContext fresh;  // a new overlay for each case
    pageTaps = 0;
    events.entries.clear();
    HUD::showWithStatus("努力加载中...", *page_, c.mask);
    advance(0.2);
    tap({50, 520});                  // on the page's button
    tap(hud()->currentHudView()->center());  // on the box
    EXPECT_EQ(pageTaps, c.pageTakesTaps ? 1 : 0);
    EXPECT_EQ(hud()->dim().kind, c.dim);
    if (c.pageTakesTaps) {
      EXPECT_TRUE(events.entries.empty());
    } else {
      EXPECT_THAT(events.entries, ::testing::ElementsAre(TaviProgressHUDDidReceiveTouchEventNotification,
                                                      TaviProgressHUDDidReceiveTouchEventNotification,
                                                      TaviProgressHUDDidTouchDownInsideNotification));
    }
    EXPECT_TRUE(onScreen());  // touches never hide it
    HUD::dismiss();
    advance(0.15);
    tap({50, 520});
    EXPECT_EQ(pageTaps, c.pageTakesTaps ? 2 : 1);
  }
  HUD::showWithStatus("", *page_, Mask::Gradient);
  EXPECT_EQ(hud()->dim().center, (Point{160, 284}));
  EXPECT_DOUBLE_EQ(hud()->dim().radius, 320);
}

TEST_F(TaviProgressHUDTest, BoxGeometryFollowsTextAndIndicator) {
  struct Case {
    const char* name;
    std::function<void()> show;
    Rect box;  // bounds size only
    Rect label;
    Point indicator;
  };
  const std::vector<Case> cases = {
      {"wheel without text", [this] { HUD::show(*page_); }, Rect::make(0, 0, 100, 100), Rect{}, {50, 50}},
      {"wheel with the loading text", [this] { HUD::showWithStatus("努力加载中...", *page_); }, Rect::make(0, 0, 124, 98),
       Rect::make(0, 68, 124, 18), {62, 36}},
      {"wheel with two lines", [this] { HUD::showWithStatus("服务器返回异常服务器返回异常", *page_); },
       Rect::make(0, 0, 220, 116), Rect::make(12, 68, 196, 36), {110, 36}},
      {"text-only message", [] { HUD::showErrorWithStatus("网络不给力呀"); }, Rect::make(0, 0, 124, 38),
       Rect::make(0, 9, 124, 18), {62, 36}},
      {"wide text-only message", [] { HUD::showErrorWithStatus("服务器返回异常服务器"); },
       Rect::make(0, 0, 174, 38), Rect::make(0, 9, 174, 18), {87, 36}},
      {"message without text", [] { HUD::showErrorWithStatus(""); }, Rect::make(0, 0, 100, 100), Rect{},
       {50, 50}},
      {"message with an image", [] { HUD::showImage(platform::Image::named("success"), "已提交"); },
       Rect::make(0, 0, 124, 98), Rect::make(0, 68, 124, 18), {62, 36}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAppContext fresh;  // a new overlay for each case
    HUD::applyLaunchStyle();
    c.show();
    auto box = hud()->currentHudView();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->bounds(), c.box);
    EXPECT_EQ(hud()->stringLabel()->frame(), c.label);
    EXPECT_EQ(hud()->imageView()->center(), c.indicator);
    EXPECT_EQ(box->center(), (Point{160, 255}));  // floor(568 x 0.45)
  }
}

TEST_F(TaviProgressHUDTest, VeryLongTextIsCutAtThreeHundredPoints) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "长";
  HUD::applyLaunchStyle();
  HUD::showErrorWithStatus(text);
  auto box = hud()->currentHudView();
  EXPECT_EQ(box->bounds(), Rect::make(0, 0, 220, 16 * 18 + 20));  // 16 lines of 13 glyphs
  advance(5.2);
  EXPECT_EQ(hud()->currentOverlayView(), nullptr);
}

TEST_F(TaviProgressHUDTest, TheKeyboardMovesTheBoxUp) {
  HUD::showWithStatus("努力加载中...", *page_);
  window_->showKeyboard();  // 216 points, 20-point status bar
  EXPECT_EQ(hud()->currentHudView()->center().y, 176);  // floor((568 + 40 - 216) x 0.45)
  window_->hideKeyboard();
  EXPECT_EQ(hud()->currentHudView()->center().y, 255);
  HUD::dismiss();
  advance(0.2);

  window_->showKeyboard();  // already up when the overlay comes
  HUD::setOffsetFromCenter({0, -10});
  HUD::showWithStatus("努力加载中...", *page_);
  EXPECT_EQ(hud()->currentHudView()->center(), (Point{160, 166}));
}

TEST_F(TaviProgressHUDTest, StylesAndNotificationsAcrossAWheelAndAMessage) {
  HUD::applyLaunchStyle();
  NotificationLog events({TaviProgressHUDWillAppearNotification, TaviProgressHUDDidAppearNotification,
                       TaviProgressHUDWillDisappearNotification, TaviProgressHUDDidDisappearNotification});
  HUD::showWithStatus("努力加载中...", *page_);
  EXPECT_EQ(hud()->currentHudView()->backgroundColor(), Color::rgb(223, 223, 223, 0.7));
  EXPECT_EQ(hud()->stringLabel()->textColor(), Color::rgb(171, 171, 171));
  auto holder = hud()->currentIndefiniteAnimatedView();
  ASSERT_TRUE(holder && holder->currentWheelView());
  EXPECT_TRUE(holder->currentWheelView()->wheel()->layer().hasAnimation(KDMWheelLoadingView::kSpinAnimationKey));
  EXPECT_EQ(holder->currentWheelView()->frame(), Rect::make(-21.5, -21.5, 43, 43));
  advance(0.15);

  // The wheel turns into a dark message, which then hides itself.
  HUD::showErrorWithStatus("网络不给力呀");
  EXPECT_EQ(hud()->currentHudView()->backgroundColor(), Color::black(0.8));
  EXPECT_EQ(hud()->stringLabel()->textColor(), Color::white());
  EXPECT_EQ(holder->superview(), nullptr);
  EXPECT_EQ(holder->currentWheelView(), nullptr);
  auto timer = hud()->fadeOutTimer();
  ASSERT_TRUE(timer);

  // A wheel after the message waits for the message's time, then turns light and stays until
  // dismissed.
  HUD::showWithStatus("努力加载中...", *page_);
  EXPECT_TRUE(timer->isValid());
  EXPECT_EQ(hud()->stringLabel()->text(), "网络不给力呀");
  EXPECT_EQ(hud()->currentHudView()->backgroundColor(), Color::black(0.8));
  advance(10);
  EXPECT_TRUE(onScreen());
  EXPECT_EQ(hud()->stringLabel()->text(), "努力加载中...");
  EXPECT_EQ(hud()->currentHudView()->backgroundColor(), Color::rgb(223, 223, 223, 0.7));
  HUD::dismiss();
  advance(0.15);
  EXPECT_THAT(events.entries, ::testing::ElementsAre(std::string(TaviProgressHUDWillAppearNotification) + ":努力加载中...",
                                                  std::string(TaviProgressHUDDidAppearNotification) + ":努力加载中...",
                                                  std::string(TaviProgressHUDWillDisappearNotification) + ":努力加载中...",
                                                  std::string(TaviProgressHUDDidDisappearNotification) + ":努力加载中..."));
}

TEST_F(TaviProgressHUDTest, WithoutAWindowNothingShowsAndNothingBreaks) {
  window_->setHidden(true);
  HUD::showWithStatus("努力加载中...", *page_);
  EXPECT_EQ(hud()->currentOverlayView()->superview(), nullptr);
  EXPECT_EQ(hud()->activityCount(), 1u);
  HUD::showErrorWithStatus("网络不给力呀");
  advance(3);
  EXPECT_EQ(hud()->currentOverlayView(), nullptr);
  HUD::setStatus("");
  HUD::popActivity();
  HUD::dismiss();
  advance(1);
}

// A page that gives up its request ends its own loading, wherever it is (shown, or waiting behind a
// message), and nothing another page or the app shows.
TEST_F(TaviProgressHUDTest, APageEndsOnlyItsOwnLoading) {
  auto other = std::make_shared<platform::ViewController>();
  struct Case {
    const char* name;
    std::function<void()> show;
    bool ends;  // the page's dismiss takes the loading away
  };
  const std::vector<Case> cases = {
      {"its own loading", [this] { HUD::showWithStatus("正在注册", *page_); }, true},
      {"its own loading behind a message",
       [this] {
         HUD::showInfoWithStatus("充值成功");
         HUD::showWithStatus("正在注册", *page_);
       },
       true},
      {"another page's loading", [other] { HUD::showWithStatus("正在注册", *other); }, false},
      {"its loading replaced by the app's", [this] {
         HUD::showWithStatus("正在注册", *page_);
         HUD::showWithStatus("努力加载中...", Mask::None);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    advance(0.3);
    HUD::dismiss(*page_);
    advance(6);  // past any message's time
    EXPECT_EQ(onScreen(), !c.ends);
    HUD::dismiss();
    advance(1);
  }
}

}  // namespace
}  // namespace app::test
