// A bought car's lottery drawn as a person draws it, through the console on the demo marketplace's
// own pages: the bought list, the car, 点击抽奖, the lottery page fetched from the marketplace, a tap
// on its 抽奖 link, and back to the car page, which shows the prize and a paid total less by it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/MainNavigator.h"
#include "core/PushLikePresentation.h"
#include "core/util/Decimal.h"
#include "mycars/MyCarViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/DemoMarketShellTest.h"

namespace app::test {
namespace {

class ConsoleLotteryTest : public DemoMarketShellTest {
 protected:
  std::string perform(const std::string& line, double seconds = 3) {
    shell_->perform(line);
    advance(seconds);
    return shell_->screen();
  }

  // The figure printed after `caption` in a row's texts ("抽奖奖金(元) | -138 | ..."); empty if none.
  static std::string figureAfter(const std::string& screen, const std::string& caption) {
    const auto at = screen.find(caption + " | ");
    if (at == std::string::npos) return {};
    const auto start = at + caption.size() + 3;
    return screen.substr(start, screen.find_first_of(" \n", start) - start);
  }

  // Scrolls the page's first list down a screen at a time until `found` holds of the screen.
  std::string scrollUntil(const std::function<bool(const std::string&)>& found) {
    std::string screen = shell_->screen();
    for (int i = 0; i < 6 && !found(screen); ++i) {
      const std::string list = handleShowing(screen, "] table");
      if (list.empty()) break;
      screen = perform("scroll " + list + " down", 1);
    }
    return screen;
  }
};

TEST_F(ConsoleLotteryTest, ABoughtCarsLotteryIsDrawnByTappingTheLinkOnItsPage) {
  // The bought list, as the console's `mycars 2` opens it over home.
  auto top = MainNavigator::sharedInstance().topViewController();
  ASSERT_TRUE(top);
  auto list = std::make_shared<MyCarViewController>();
  list->setType(2);
  presentAsPushAndPopAnimation(*top, platform::NavigationController::make(list));
  advance(3);

  std::string screen = scrollUntil([](const std::string& s) { return !handleShowing(s, "丰田锐志 2012款").empty(); });
  const std::string car = handleShowing(screen, "丰田锐志 2012款");
  ASSERT_FALSE(car.empty()) << screen;
  screen = perform("tap " + car);
  // The photos' guide comes over the first car page the dealer opens.
  if (const std::string guide = handleShowing(screen, "(我知道了)"); !guide.empty()) screen = perform("tap " + guide, 1);
  screen = scrollUntil([](const std::string& s) { return !handleShowing(s, "(点击抽奖)").empty(); });
  const std::string draw = handleShowing(screen, "(点击抽奖)");
  ASSERT_FALSE(draw.empty()) << screen;
  const auto paidBefore = Decimal::parse(figureAfter(screen, "实付总计(万元)"));
  ASSERT_TRUE(paidBefore) << screen;

  // The lottery page as the marketplace serves it: its 抽奖 is a link a finger taps.
  screen = perform("tap " + draw);
  ASSERT_NE(screen.find("== 幸运大抽奖 =="), std::string::npos) << screen;
  const std::string link = handleShowing(screen, "(抽奖)");
  ASSERT_FALSE(link.empty()) << screen;
  screen = perform("tap " + link);
  const auto won = screen.find("恭喜您抽中");
  ASSERT_NE(won, std::string::npos) << screen;
  const std::string prize = screen.substr(won + std::string("恭喜您抽中").size(),
                                          screen.find("元", won) - won - std::string("恭喜您抽中").size());
  ASSERT_TRUE(Decimal::parse(prize)) << screen;
  EXPECT_TRUE(handleShowing(screen, "(抽奖)").empty()) << "drawn once only\n" << screen;

  // Back leaves the page: the car page asks for its order again.
  screen = perform("back");
  screen = scrollUntil([](const std::string& s) { return s.find("中奖") != std::string::npos; });
  EXPECT_NE(screen.find("(中奖" + prize + "元)"), std::string::npos) << screen;
  EXPECT_EQ(figureAfter(screen, "抽奖奖金(元)"), "-" + prize) << screen;
  const auto paidAfter = Decimal::parse(figureAfter(screen, "实付总计(万元)"));
  ASSERT_TRUE(paidAfter) << screen;
  // The paid total is in 万元, the prize in 元.
  EXPECT_EQ(*paidAfter * 10000, *paidBefore * 10000 - *Decimal::parse(prize)) << screen;
}

}  // namespace
}  // namespace app::test
