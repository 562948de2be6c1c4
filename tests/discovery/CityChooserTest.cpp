// The city chooser over the window and the city button of the navigation bar.
#include <gtest/gtest.h>

#include <filesystem>

#include "discovery/LocationEntryButton.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Render.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Drives the city chooser through its static show and dismiss calls and checks two results: the
// boxes on screen and the names that LocationManager stores. A test opens the chooser, clicks
// boxes or the closing buttons, lets the closing finish, then reads the stored names back. Ticks
// live in the boxes until the chooser is confirmed or dismissed, so the tests look at the store
// both before and after that step. The city button is checked as a second reader of the same
// store, and its text rule is tested without a page.
const std::vector<std::string> kAll = {"北京", "上海", "天津", "杭州", "成都", "广州", "武汉", "深圳"};

class CityChooserTest : public PageTestBase {
 protected:
  CityChooserTest() : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-discovery", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
  }
  // Returns null when no chooser came up, so callers assert on the result before using it.
  std::shared_ptr<LocationSelectViewController> open() {
    LocationSelectViewController::show();
    runUntilIdle();
    return LocationSelectViewController::showing();
  }
  // Closes nothing itself: the caller dismisses, confirms or toggles first, and this moves the
  // test clock on and drains the work left over from that.
  void close() {
    advance(1);
    runUntilIdle();
  }
  // Gives null when no box has the title. Callers dereference the result at once, so the city must
  // be one the chooser currently shows.
  std::shared_ptr<LocationCityCheckView> box(const LocationSelectViewController& chooser, const std::string& city) {
    for (const auto& b : chooser.buttons())
      if (b->title() == city) return b;
    return nullptr;
  }
};

TEST_F(CityChooserTest, TheGridFollowsTheScreenWidth) {
  struct Case {
    double width;
    double boxWidth;
    std::vector<double> xs;
  };
  // Four boxes share the width with five gaps of 13, rounded down: (375 - 65) / 4 = 77.5 gives 77,
  // and the left edges then step by 77 + 13 = 90, as 13, 103, 193, 283.
  const std::vector<Case> cases = {{320, 63, {13, 89, 165, 241}}, {375, 77, {13, 103, 193, 283}}, {414, 87, {13, 113, 213, 313}}};
  for (const auto& c : cases) {
    // The screen has to change before the chooser opens, because the width is worked out from the
    // environment.
    platform::environment().setScreen({c.width, 667, 2});
    EXPECT_EQ(LocationSelectViewController::buttonWidth(), c.boxWidth) << c.width;
    auto chooser = open();
    ASSERT_TRUE(chooser);
    ASSERT_EQ(chooser->buttons().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      const auto frame = chooser->buttons()[i]->frame();
      EXPECT_EQ(frame.origin.x, c.xs[i % 4]) << c.width << " box " << i;
      // Rows are 50 apart: a box 30 high and a gap of 20.
      EXPECT_EQ(frame.origin.y, i < 4 ? 116 : 166) << c.width << " box " << i;
      EXPECT_EQ(frame.size.width, c.boxWidth);
      EXPECT_EQ(frame.size.height, 30);
    }
    EXPECT_EQ(chooser->cityButtonsContainer()->frame().size.height, 285);
    EXPECT_EQ(chooser->allButton()->frame().origin.y, 72);
    // Without this the next pass would get the old chooser back, laid out for the previous width,
    // since a show does nothing while one is up.
    LocationSelectViewController::dismiss();
    close();
  }
  // Height is 235 for one row plus 50 for each further row: nine boxes make three rows, 235 + 2 *
  // 50 = 335.
  EXPECT_EQ(LocationSelectViewController::containerHeightForBoxes(9), 335);
  EXPECT_EQ(LocationSelectViewController::containerHeightForBoxes(4), 235);
}

TEST_F(CityChooserTest, OneChooserAtATimeAndClosingWithNothingSelectedSelectsAll) {
  int shows = 0;
  // Registered before the first open so that this show is counted too.
  auto counted = platform::NotificationCenter::defaultCenter().addObserver(
      kLocationViewWillShowNotification, nullptr, [&](const platform::Notification&) { ++shows; });
  auto chooser = open();
  ASSERT_TRUE(chooser);
  LocationSelectViewController::show();
  EXPECT_EQ(shows, 1) << "a second show does nothing";
  EXPECT_EQ(LocationSelectViewController::showing(), chooser);
  for (const auto& b : chooser->buttons()) EXPECT_FALSE(b->isSelected());
  EXPECT_FALSE(chooser->allButton()->isSelected());
  std::filesystem::create_directories("discovery-pictures");
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/chooser-first.png"));
  // Dismissing with no tick stores all the cities, whereas confirming with no tick stores nothing
  // and leaves the chooser open.
  chooser->clickDismissButton();
  close();
  EXPECT_EQ(LocationManager::selectedCityNames(), kAll);
  EXPECT_FALSE(LocationSelectViewController::showing());
  // The test still holds the chooser, so its view can be checked after it has left the window.
  EXPECT_FALSE(chooser->view()->superview());
}

TEST_F(CityChooserTest, TheAllBoxFollowsTheCityBoxes) {
  auto chooser = open();
  ASSERT_TRUE(chooser);
  chooser->allButton()->clickButton();
  for (const auto& b : chooser->buttons()) EXPECT_TRUE(b->isSelected());
  // One box off is enough to clear the all box, and ticking it again completes the set.
  box(*chooser, "上海")->clickButton();
  EXPECT_FALSE(chooser->allButton()->isSelected());
  box(*chooser, "上海")->clickButton();
  EXPECT_TRUE(chooser->allButton()->isSelected());
  // This goes through the test driver to the inner mark rather than calling the box directly. The
  // box was ticked, so the tap clears it.
  EXPECT_TRUE(driver().tap(*box(*chooser, "北京")->checkButton()));
  EXPECT_FALSE(box(*chooser, "北京")->isSelected()) << "a tap on the mark toggles the box";
  EXPECT_TRUE(LocationManager::selectedCityNames().empty()) << "ticking writes nothing";
}

TEST_F(CityChooserTest, ConfirmingStoresTheTickedCitiesInBoxOrder) {
  auto chooser = open();
  ASSERT_TRUE(chooser);
  chooser->clickConfirmButton();
  EXPECT_TRUE(LocationSelectViewController::showing()) << "nothing ticked: stays open";
  EXPECT_TRUE(LocationManager::selectedCityNames().empty());
  // Ticked in the reverse of box order, so a store that kept click order would give 上海 first and
  // fail below.
  box(*chooser, "上海")->clickButton();
  box(*chooser, "北京")->clickButton();
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/chooser-ticked.png"));
  chooser->clickConfirmButton();
  close();
  EXPECT_EQ(LocationManager::selectedCityNames(), (std::vector<std::string>{"北京", "上海"}));
  // A new chooser takes its ticks from the stored names, not from the one just closed.
  auto again = open();
  ASSERT_TRUE(again);
  EXPECT_TRUE(box(*again, "北京")->isSelected());
  EXPECT_FALSE(box(*again, "天津")->isSelected());
}

TEST_F(CityChooserTest, AListUpdateWhileShowingRebuildsTheBoxes) {
  // Stored before opening so that there is a tick to lose when the boxes are rebuilt.
  LocationManager::saveSelectedCityNames({"北京"});
  auto chooser = open();
  ASSERT_TRUE(chooser);
  reply("GetCenterCityList.ashx", R"({"result":"0","data":{"centerCityList":[
      {"cityName":"北京","cityID":"201","cityShortName":"京"},{"cityName":"西安","cityID":"2701","cityShortName":"西"}]}})");
  LocationManager::sharedInstance().centerCityModel().requestCenterCities();
  runUntilIdle();
  ASSERT_EQ(chooser->buttons().size(), 2u);
  EXPECT_TRUE(box(*chooser, "北京")->isSelected());
  // Two boxes need one row, so the container shrinks from 285 to 235.
  EXPECT_EQ(chooser->cityButtonsContainer()->frame().size.height, 235);
}

TEST(CityButtonTextTest, TheTextByTheNumberSelected) {
  const std::vector<std::string> shorts = {"京", "沪", "津", "杭", "成", "广", "武", "深"};
  // Takes the first n names and their short forms as a pair. n must not exceed 8, or the iterators
  // run past the end.
  auto first = [&](std::size_t n) {
    return std::pair(std::vector<std::string>(kAll.begin(), kAll.begin() + n),
                     std::vector<std::string>(shorts.begin(), shorts.begin() + n));
  };
  // None or all reads as the whole country, one or two use full names, three or four use short
  // names, and from five up to one below the total the first three short names get an ellipsis.
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {0, "全国"}, {1, "北京"}, {2, "北京上海"}, {3, "京沪津"}, {4, "京沪津杭"}, {5, "京沪津..."}, {7, "京沪津..."}, {8, "全国"}};
  for (const auto& [n, text] : cases) {
    auto [names, shortNames] = first(n);
    EXPECT_EQ(LocationEntryButton::statusText(names, shortNames, 8), text) << n;
  }
}

TEST_F(CityChooserTest, TheCityButtonOpensAndClosesTheChooserAndFollowsTheSelection) {
  auto button = platform::makeView<LocationEntryButton>(platform::Rect{0, 0, 80, 32});
  button->setRightIndent(0);
  window().addSubview(button);
  runUntilIdle();
  EXPECT_EQ(button->statusLabel()->text(), "全国");
  // With no right indent the arrow's centre lies 7.5 in from the edge, half of the 15 set aside
  // for it in the label check below.
  EXPECT_EQ(button->arrowImageView()->center().x, 80 - 7.5);
  // Saving is enough to change the label: no idle run comes between this and the check.
  LocationManager::saveSelectedCityNames({"北京", "上海", "天津"});
  EXPECT_EQ(button->statusLabel()->text(), "京沪津");
  // The label must end by 60, which leaves 15 for the arrow and 5 between them; 0.001 absorbs
  // rounding.
  EXPECT_LE(button->statusLabel()->frame().origin.x + button->statusLabel()->frame().size.width, 80 - 15 - 5 + 0.001);
  ASSERT_TRUE(driver().tap(*button));
  runUntilIdle();
  EXPECT_TRUE(LocationSelectViewController::showing());
  EXPECT_TRUE(button->isArrowOpen());
  button->toggleChooser();  // the chooser covers the bar now; its own notifications keep the arrow
  close();
  EXPECT_FALSE(LocationSelectViewController::showing());
  EXPECT_FALSE(button->isArrowOpen());
}

}  // namespace
}  // namespace app::test
