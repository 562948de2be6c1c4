// The plate province panel on two screen widths, its one-at-a-time holder, and the dealer's car
// counts request.
#include <gtest/gtest.h>

#include "core/net/Signatures.h"
#include "lookups/CarPlateAreaManager.h"
#include "lookups/CarPlateAreaPanelViewController.h"
#include "lookups/KDMGetCarCountAPI.h"
#include "tests/core/PagesFixture.h"

namespace app::test {
namespace {

// Checks the panel from its data up to its behaviour, then the counts request without sending it.
// The manager's list fixes the order of the buttons, so an index means the same mark in both: 1 is
// 沪. A shown panel sits in a static holder until its closing has run, and the tests move the clock
// on to get past opening and closing. Replies are given to the response object directly as JSON.
TEST(CarPlateAreaManagerTest, ListsTheThirtyOneMarksInGridOrder) {
  const auto& areas = CarPlateAreaManager::allAreas();
  ASSERT_EQ(areas.size(), 31u);
  EXPECT_EQ(areas.front(), "京");
  EXPECT_EQ(areas[8], "豫");  // second row starts
  EXPECT_EQ(areas.back(), "藏");
  EXPECT_EQ(&areas, &CarPlateAreaManager::allAreas());
}

// The holder outlives the fixture, so a panel still held from one case would make the next case's
// showView do nothing.
class PlatePanelTest : public PagesTest {
 protected:
  void TearDown() override {
    advance(2);  // every panel closes before the next case
    PagesTest::TearDown();
  }
};

TEST_F(PlatePanelTest, ButtonWidthsFollowTheScreenWidth) {
  // Eight buttons share a row with 8 at each side and seven gaps of 2: (320 - 16 - 14) / 8 = 36.25
  // and (375 - 16 - 14) / 8 = 43.125.
  for (auto [width, button] : {std::pair{320.0, 36.25}, std::pair{375.0, 43.125}}) {
    // The screen is set before the panel is made and its view loaded, as the frames follow from
    // the width.
    platform::environment().setScreen({width, 667, 2});
    auto panel = std::make_shared<CarPlateAreaPanelViewController>();
    panel->view();
    ASSERT_EQ(panel->areaButtons().size(), 31u);
    const auto& buttons = panel->areaButtons();
    EXPECT_DOUBLE_EQ(buttons[0]->frame().width(), button);
    EXPECT_DOUBLE_EQ(buttons[0]->frame().x(), 8);
    EXPECT_DOUBLE_EQ(buttons[1]->frame().x(), 8 + button + 2);
    EXPECT_DOUBLE_EQ(buttons[8]->frame().x(), 8);  // the ninth starts the second row
    EXPECT_DOUBLE_EQ(buttons[8]->frame().y(), 20 + 47 + 2);
    // Index 30 is 3 * 8 + 6, the seventh button of the fourth row; a row takes 49, which is 47 of
    // height and a gap of 2.
    EXPECT_DOUBLE_EQ(buttons[30]->frame().y(), 20 + 3 * 49);  // the fourth row holds seven
  }
}

TEST_F(PlatePanelTest, ATapHandsTheMarkBackAndASecondShowIsIgnored) {
  std::string chosen;
  auto first = std::make_shared<CarPlateAreaPanelViewController>();
  first->setSelectArea([&](const std::string& area) { chosen = area; });
  first->showView();
  advance(0.5);
  EXPECT_EQ(CarPlateAreaPanelViewController::shownPanel(), first);
  EXPECT_DOUBLE_EQ(first->view()->frame().y(), 0);
  EXPECT_DOUBLE_EQ(first->cancelButton()->alpha(), 1);

  auto second = std::make_shared<CarPlateAreaPanelViewController>();
  second->showView();
  // isViewLoaded is asked first, because calling view() on an unloaded controller would load the
  // view.
  EXPECT_FALSE(second->isViewLoaded() && second->view()->window());

  ASSERT_TRUE(driver_->tap(*first->areaButtons()[1]));
  // The mark arrives with the tap itself, before the closing has run.
  EXPECT_EQ(chosen, "沪");
  // While it closes the holder still keeps it, so a show is still ignored.
  auto third = std::make_shared<CarPlateAreaPanelViewController>();
  third->showView();
  EXPECT_EQ(CarPlateAreaPanelViewController::shownPanel(), first);
  advance(0.5);
  EXPECT_FALSE(CarPlateAreaPanelViewController::shownPanel());
  EXPECT_FALSE(first->view()->window());
}

TEST_F(PlatePanelTest, WithoutABlockATapOnlyCloses) {
  auto panel = std::make_shared<CarPlateAreaPanelViewController>();
  panel->showView();
  advance(0.5);
  ASSERT_TRUE(driver_->tap(*panel->areaButtons()[0]));
  advance(0.5);
  EXPECT_FALSE(CarPlateAreaPanelViewController::shownPanel());
}

TEST(GetCarCountAPITest, SignsTheDealerAndReadsEachCountAsText) {
  auto api = KDMGetCarCountAPI::forDealer("2001");
  EXPECT_EQ(api->classApiPath(), "/increment/GetCarCount.ashx");
  EXPECT_EQ(*api->params().at("token").text(), saltedToken({"2001"}));
  EXPECT_EQ(*api->params().at("dealer_id").text(), "2001");
  // Signed out: a well-formed request with "" rather than none.
  EXPECT_EQ(*KDMGetCarCountAPI::forDealer(std::nullopt)->params().at("dealer_id").text(), "");

  KDMGetCarCountResponse counts;
  // A number becomes text, text stays as it is, and both a null (bid_cnt) and an absent count
  // (selling) read as "0".
  counts.initWithDictionary(platform::Json{{"data", {{"attention_cnt", 12}, {"bought_cnt", "5"}, {"bid_cnt", nullptr}}}});
  EXPECT_EQ(counts.attentionCarCount, "12");
  EXPECT_EQ(counts.boughtCarCount, "5");
  EXPECT_EQ(counts.bidCarCount, "0");
  EXPECT_EQ(counts.sellingCarCount, "0");
  KDMGetCarCountResponse noData;
  // Text where the object should be counts as no data, so the count falls back to "0".
  noData.initWithDictionary(platform::Json{{"data", "busy"}});
  EXPECT_EQ(noData.attentionCarCount, "0");
}

}  // namespace
}  // namespace app::test
