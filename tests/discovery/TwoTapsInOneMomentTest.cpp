// Two taps in one moment of the main queue, through the window's hit test as a finger gives them,
// on the app's own pages against the demo marketplace: the first tap opens its page and the second
// reaches nothing while that page comes; once it has come, the page answers the next tap (its
// back button takes the dealer back).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MainNavigator.h"
#include "core/BackButtonHandling.h"
#include "core/session/UserManager.h"
#include "demo/Server.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/HomeBannerCell.h"
#include "discovery/HomeButtonContainer.h"
#include "discovery/HomeButtonsCell.h"
#include "discovery/HomeViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

class TwoTapsInOneMomentTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    ASSERT_TRUE(demo::applySeed(server(), "default"));
  }
  std::shared_ptr<platform::Window> window() const { return delegate_->window(); }
  // Where a finger reaches `v` now.
  std::optional<platform::Point> at(const platform::View& v) const {
    window()->layoutIfNeeded();  // as the screen's next frame lays it out
    return driver_->reachablePoint(v);
  }
  // The page on top of what is shown, once every transition has ended.
  std::shared_ptr<platform::ViewController> settled() {
    bool taking = false;
    window()->whenTakingTouches([&] { taking = true; });
    EXPECT_TRUE(runMainUntil([&] { return taking; })) << "the window never took touches again";
    runMainFor(0.2);
    return driver_->visiblePage();
  }
  // Taps the back button of the page shown, through the hit test, and waits until `back` shows.
  void goBackTo(const std::shared_ptr<platform::ViewController>& back) {
    auto page = settled();
    ASSERT_TRUE(page && page->navigationController());
    auto left = page->navigationController()->navigationBar()->leftViews();
    ASSERT_FALSE(left.empty()) << page->className() << " shows no back button";
    ASSERT_TRUE(driver_->tap(*left.front())) << "the page that came takes no tap";
    ASSERT_TRUE(runMainUntil([&] { return driver_->visiblePage() == back; })) << "back did not lead back";
    settled();
  }
};

TEST_F(TwoTapsInOneMomentTest, OnlyTheFirstOfTwoTapsOpensItsPage) {
  launchAndSignIn();
  UserManager::sharedInstance().setHasReadEmissionTips(true);
  auto home = std::dynamic_pointer_cast<HomeViewController>(MainNavigator::sharedInstance().topViewController());
  ASSERT_TRUE(home);
  ASSERT_TRUE(runMainUntil([&] { return !home->banners().empty(); })) << "the banners never came";
  settled();
  auto buttons = home->buttonCell();
  const auto banner = [&] { return at(*home->bannerCell()->scrollView()); };
  const auto button = [&](const std::shared_ptr<HomeButtonContainer>& c) { return at(*c->titleLabel()); };

  struct Case {
    const char* name;
    std::function<std::optional<platform::Point>()> first, second;
    const char* opens;
  } cases[] = {
      {"车辆估价, then the banner", [&] { return button(buttons->evaluateContainer()); }, banner,
       "CarValuationController"},
      {"the banner, then 拍卖", banner, [&] { return button(buttons->auctionContainer()); }, "KDMWebViewController"},
      {"违章查询 (opened over the whole app), then 选车", [&] { return button(buttons->illegalContainer()); },
       [&] { return button(buttons->selectCarContainer()); }, "IllegalHomeViewController"},
      {"排放标准 (once accepted), then 车辆估价", [&] { return button(buttons->emissionContainer()); },
       [&] { return button(buttons->evaluateContainer()); }, "EmissionHomeViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = c.first(), second = c.second();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(driver_->tapAt(*first));
    EXPECT_FALSE(driver_->tapAt(*second)) << "the second tap reached something";
    auto page = settled();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), c.opens);
    EXPECT_EQ(driver_->presentedPages().size(), 1u) << "more than one page opened";
    ASSERT_NO_FATAL_FAILURE(goBackTo(home));
    EXPECT_TRUE(driver_->presentedPages().empty());
  }

  // A list: a row opens its car page; another row tapped in the same moment opens none.
  ASSERT_TRUE(driver_->tapAt(*button(buttons->selectCarContainer())));
  auto list = std::dynamic_pointer_cast<ChooseCarViewController>(settled());
  ASSERT_TRUE(list);
  const auto row = [&](int r) { return list->tableView()->visibleCellAt(platform::IndexPath::forRow(r, 0)); };
  ASSERT_TRUE(runMainUntil([&] { return row(0) && row(1) && driver_->overlays().empty(); }))
      << "the list never showed two cars";
  settled();
  const auto row0 = at(*row(0)), row1 = at(*row(1));
  ASSERT_TRUE(row0 && row1);
  ASSERT_TRUE(driver_->tapAt(*row0));
  EXPECT_FALSE(driver_->tapAt(*row1)) << "the second row took the tap";
  auto car = settled();
  ASSERT_TRUE(car);
  EXPECT_EQ(car->className(), "AuctionViewController");
  EXPECT_EQ(list->navigationController()->viewControllers().size(), 2u) << "more than one car page opened";
  // The car page may lay its first-visit guide over the window: back as the page's own back does.
  backButtonPressed(*car);
  ASSERT_TRUE(runMainUntil([&] { return driver_->visiblePage() == list; })) << "back did not lead back";
  settled();
  // The list answers again: the second row opens its car.
  ASSERT_TRUE(runMainUntil([&] { return row(1) && at(*row(1)) && driver_->overlays().empty(); }));
  ASSERT_TRUE(driver_->tapAt(*at(*row(1))));
  EXPECT_EQ(settled()->className(), "AuctionViewController");
}

}  // namespace
}  // namespace app::test
