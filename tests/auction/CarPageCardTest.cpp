// The deal card over the car page on the virtual clock: what it shows, its slide and bounce, the
// four seconds it stays, its button, and a second card while one is still showing.
#include <gtest/gtest.h>

#include "auction/AuctionViewController.h"
#include "auction/CongratulationViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

AppTestOptions onScreen() {
  auto options = defaultAppTestOptions();
  options.screen = platform::ScreenMetrics{375, 667, 2};
  return options;
}

// The page goes to the caller and is not stored here, so a test can drop the last reference it
// holds; the navigation controller is kept so that a test can pop the page.
class CarPageCardTest : public PageTestBase {
 protected:
  CarPageCardTest() : PageTestBase(onScreen()) {}

  std::shared_ptr<AuctionViewController> showPage() {
    auto page = std::make_shared<AuctionViewController>();
    page->setControllerType(99);  // nothing loads
    list_ = std::make_shared<platform::ViewController>();
    // The plain root under the page gives a later pop something to return to.
    navigation_ = platform::NavigationController::make(list_);
    present(navigation_);
    navigation_->pushViewController(page, false);
    runUntilIdle();
    return page;
  }

  // Asking viewIfLoaded keeps the check from loading a view itself. A null card, a view not yet
  // loaded and a view off the window all count as not shown.
  static bool onWindow(const std::shared_ptr<CongratulationViewController>& card) {
    auto v = card ? card->viewIfLoaded() : nullptr;
    return v && v->window();
  }

  std::shared_ptr<platform::ViewController> list_;
  std::shared_ptr<platform::NavigationController> navigation_;
};

TEST_F(CarPageCardTest, TheCardSlidesOverTheWindowWithTheAmountAndGoesFourSecondsLater) {
  auto page = showPage();
  page->presentCongratulationControllerWithPrice("12.53");
  auto card = page->congratulationVC();
  ASSERT_TRUE(card);
  ASSERT_TRUE(onWindow(card));
  EXPECT_EQ(card->view()->superview(), windowPtr()) << "over the navigation bar too";
  EXPECT_EQ(card->view()->frame(), (platform::Rect{0, 0, 375, 667}));
  EXPECT_EQ(card->totalPriceLabel()->text(), "应付总计：12.53万元");
  EXPECT_DOUBLE_EQ(card->bgView()->layer().cornerRadius(), 2);
  ASSERT_TRUE(driver().findByText("应付总计：12.53万元"));

  // The stay is counted after the 0.3 second slide, so the card is due to go at about 4.3 seconds:
  // still there at 4.2, gone at 4.4.
  advance(0.3 + 3.9);
  EXPECT_TRUE(onWindow(card));
  advance(0.2);
  EXPECT_FALSE(onWindow(card));
  EXPECT_FALSE(page->congratulationVC());
  const auto views = services().analytics->callTexts();
  EXPECT_EQ(views.back(), R"(analytics.endLogPageView("CongratulationViewController"))");
}

TEST_F(CarPageCardTest, TheCarBouncesInThreeSteps) {
  auto page = showPage();
  page->presentCongratulationControllerWithPrice("12.53");
  auto card = page->congratulationVC();
  ASSERT_TRUE(card);
  struct Step {
    double at;
    double side;
  };
  // Times are seconds since the card was presented. The picture's side is 100, dips to 95 and
  // returns to 100, width and height together.
  const Step steps[] = {{0.25, 100}, {0.55, 95}, {0.65, 100}};
  double now = 0;
  for (const auto& step : steps) {
    // The clock takes a span, not a moment, so the table's times become steps of 0.25, 0.30 and
    // 0.10.
    advance(step.at - now);
    now = step.at;
    SCOPED_TRACE(step.at);
    EXPECT_DOUBLE_EQ(card->carImageWidthContraint()->constant(), step.side);
    EXPECT_DOUBLE_EQ(card->carImageHeightContraint()->constant(), step.side);
    EXPECT_DOUBLE_EQ(card->carImageView()->frame().size.width, step.side);
  }
  EXPECT_DOUBLE_EQ(card->congratulationTopContraint()->constant(), 24);
}

TEST_F(CarPageCardTest, TheButtonTakesTheCardOffAtOnceAndTheLaterTimeFindsNothing) {
  auto page = showPage();
  page->presentCongratulationControllerWithPrice("12.53");
  auto first = page->congratulationVC();
  advance(0.1);  // still sliding in
  ASSERT_TRUE(driver().tapText("我知道了"));
  runUntilIdle();
  EXPECT_FALSE(onWindow(first));
  EXPECT_FALSE(page->congratulationVC());

  // A card shown afterwards stays its own four seconds: the first card's time does not take it.
  advance(2.0);
  page->presentCongratulationControllerWithPrice("20.00");
  // This card starts at about 2.1 seconds and is due to go near 6.4. The first one's time, near
  // 4.3, has passed at the 5.1 second check, and by 6.6 the second is gone as well.
  auto second = page->congratulationVC();
  advance(3.0);  // the first card's time has come and gone
  EXPECT_TRUE(onWindow(second));
  EXPECT_EQ(page->congratulationVC(), second);
  advance(1.5);
  EXPECT_FALSE(onWindow(second));
  page->dismissCongratulationVC();  // none shown: nothing
}

TEST_F(CarPageCardTest, ASecondCardTakesTheFirstOffTheWindow) {
  auto page = showPage();
  page->presentCongratulationControllerWithPrice("12.53");
  auto first = page->congratulationVC();
  advance(1.0);
  page->presentCongratulationControllerWithPrice("13.00");
  auto second = page->congratulationVC();
  EXPECT_NE(first, second);
  EXPECT_FALSE(onWindow(first)) << "no card is left behind";
  // The button's text is counted because a first card left under the second would make it two.
  EXPECT_EQ(driver().findAllByText("我知道了").size(), 1u);
  // The clock stands at 4.5, past the first card's 4.3; the second, shown at 1.0, is due near 5.3
  // and is gone at 5.5.
  advance(3.5);  // the first card's four seconds end
  EXPECT_TRUE(onWindow(second));
  advance(1.0);
  EXPECT_FALSE(onWindow(second));
}

TEST_F(CarPageCardTest, LeavingThePageLeavesTheCardItsFourSeconds) {
  auto page = showPage();
  page->presentCongratulationControllerWithPrice("12.53");
  auto card = page->congratulationVC();
  // Held weakly, since a strong reference here would itself keep the page alive and defeat the
  // last check.
  std::weak_ptr<AuctionViewController> weakPage = page;
  navigation_->popViewControllerAnimated(false);
  // After the pop, this drops the test's own reference to the page, yet the card must still finish
  // its stay and be taken off.
  page.reset();
  runUntilIdle();
  EXPECT_TRUE(onWindow(card));
  advance(4.5);
  EXPECT_FALSE(onWindow(card));
  // The card object is still held by this test, so the page can only expire if the card does not
  // own it.
  EXPECT_TRUE(weakPage.expired()) << "nothing keeps the page once the card is gone";
}

}  // namespace
}  // namespace app::test
