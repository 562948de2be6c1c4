// The photo strips: the version 2 tiles, the version 3 strip's item-to-photo mapping, settling on
// the page a drag ends at, group buttons (empty groups included), following a browser, and the
// damage markers' placement and states.
#include <gtest/gtest.h>

#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/DamageImageModel.h"
#include "cardetail/ImageCollectionViewCell.h"
#include "cardetail/ImageCollectionViewCellV3.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

// The default test set-up on a 375 x 667 screen.
AppTestOptions stripOnScreen() {
  auto options = defaultAppTestOptions();
  options.screen = platform::ScreenMetrics{375, 667, 2};
  return options;
}

// Page size the expected numbers are worked out from. kW equals the screen width set above, and a
// strip page is one kW wide, so offsets, drags and marker positions all have to change together
// with it.
constexpr double kW = 375;
constexpr double kH = 250;

// The name doubles as the caption (imageDetail), which lets tests recognise a photo by its caption
// text. The four vectors run in parallel: entry i of each describes point i, and a shorter vector
// leaves the later points without that value.
std::shared_ptr<DamageImageModel> photo(const std::string& name, std::vector<std::string> colours = {},
                                        std::vector<std::vector<std::string>> positions = {},
                                        std::vector<std::string> texts = {}, std::vector<std::string> sides = {}) {
  auto model = std::make_shared<DamageImageModel>();
  model->imageUrl = "http://pictures.test/" + name + ".jpg";
  model->imageDetail = name;
  model->pointColorArray = std::move(colours);
  model->pointPositionArray = std::move(positions);
  model->pointDetailArray = std::move(texts);
  model->pointDirectionArray = std::move(sides);
  return model;
}

class PhotoStripTest : public PageTestBase {
 protected:
  PhotoStripTest() : PageTestBase(stripOnScreen()) {}

  // A strip of `procedures` procedure photos, a main photo, `conditions` condition photos (each
  // with one point, state "close") and `configs` configuration photos, on screen at its main photo.
  std::shared_ptr<CarPhotoCellV3> strip(int procedures, int conditions, int configs) {
    auto cell = std::make_shared<CarPhotoCellV3>();
    CarPhotoCellV3::Models procedure, condition, config, combined;
    std::vector<std::string> flags;
    for (int i = 0; i < procedures; ++i) procedure.push_back(photo("proc" + std::to_string(i)));
    for (int i = 0; i < conditions; ++i) condition.push_back(photo("cond" + std::to_string(i), {"1"}, {{"0.5", "0.5"}}, {"划痕"}));
    auto main = photo("main");
    // Procedure photos go in back to front, so number 0 ends up directly left of the main photo.
    // With three of them the order is proc2, proc1, proc0, main, which puts the main photo at item
    // 3, the number of procedure photos.
    for (int i = procedures - 1; i >= 0; --i) {
      combined.push_back(procedure[static_cast<std::size_t>(i)]);
      flags.push_back("hidden");
    }
    // The same model object stands in the combined list and at the head of the configuration list.
    combined.push_back(main);
    flags.push_back("hidden");
    // One flag is pushed per combined photo, in the same order, because flag i belongs to item i.
    // With strip(3, 2, 2) the condition photos are items 4 and 5.
    for (auto& c : condition) {
      combined.push_back(c);
      flags.push_back("close");
    }
    // The main photo leads the configuration list, so configuration photo i is item i + 1 and the
    // list is one longer than the count shown on its button.
    config.push_back(main);
    for (int i = 0; i < configs; ++i) config.push_back(photo("conf" + std::to_string(i)));
    cell->setProcedurePicArray(procedure);
    cell->setConditionPicArray(condition);
    cell->setConfigPicArray(config);
    cell->setProcedureAndConditionArray(combined);
    cell->setCloseWordFlagArray(flags);
    cell->setCarLevel("A级");
    cell->setIsWater(true);
    // The callback keeps a pointer to the fixture, so it may only run while the test object is
    // alive.
    cell->setChangeCollectionType([this](unsigned long type) { reportedTypes.push_back(type); });
    cell->setFrame({0, 0, kW, kH});
    window().addSubview(cell);
    // Requested before the layout and reload that follow; once strip() returns the request has
    // been used up and the getter reads false.
    cell->setIsNeedPutMainPicCenter(true);
    cell->layoutIfNeeded();
    cell->reloadCollectionView();
    cell->updateFunctionButtonTitle();
    cell->updateCarLevelAndWater();
    runUntilIdle();
    return cell;
  }

  // A finger drag of `pages` pages (positive: towards later items), let settle.
  void swipe(CarPhotoCellV3& cell, double pages) {
    auto view = cell.imageCollectionView();
    view->beginDragging();
    // Moving to later items means dragging the content left, hence the minus sign. One page is a
    // drag of -225 points (375 * 0.6), past the middle of the page, and the release velocity
    // points the same way.
    view->dragBy(-pages * kW * 0.6, 0);
    view->endDragging({-pages * 2000, 0});
    // The strip goes on moving after the finger lifts; the current item and caption are read only
    // once that has ended.
    advance(2);
  }

  // Types the strip has reported, oldest first. Set-up may already have added some, so a test that
  // expects silence clears the list first.
  std::vector<unsigned long> reportedTypes;
};

TEST_F(PhotoStripTest, OpensOnTheMainPhotoWithGroupCountsAndBadges) {
  auto cell = strip(3, 2, 2);
  EXPECT_EQ(cell->getCurrentImageItem(), 3);
  EXPECT_EQ(cell->leftProcedureButton()->titleForState(platform::ControlState::Normal), "手续(3)");
  EXPECT_EQ(cell->rightConditionButton()->titleForState(platform::ControlState::Normal), "车况(2)");
  EXPECT_EQ(cell->upConfigButton()->titleForState(platform::ControlState::Normal), "配置(2)");
  EXPECT_FALSE(cell->levelView()->isHidden());
  EXPECT_EQ(cell->levelView()->titleForState(platform::ControlState::Disabled), "A级");
  EXPECT_FALSE(cell->waterView()->isHidden());
  EXPECT_TRUE(cell->backToHomeButton()->isHidden());
  EXPECT_FALSE(cell->isNeedPutMainPicCenter()) << "the centring is used once";
}

TEST_F(PhotoStripTest, SettlesCaptionAndCounterOnThePageADragEndsAt) {
  auto cell = strip(3, 2, 2);
  struct Step {
    double pages;
    long item;
    const char* caption;  // empty: home, the group buttons instead of a caption
    const char* counter;
    bool markerButton;
  };
  // From the main photo (item 3), one page a drag: left onto the procedure photos, back right
  // past the main photo onto the condition photos.
  const Step steps[] = {{-1, 2, "proc0", "1/3", false}, {-1, 1, "proc1", "2/3", false},
                        {1, 2, "proc0", "1/3", false},  {1, 3, "", "", false},
                        {1, 4, "cond0", "1/2", true},   {1, 5, "cond1", "2/2", true}};
  // The steps share one strip and build on each other: 3, 2, 1, 2, 3, 4, 5. Counters run outwards
  // from the main photo, so item 2 is "1/3" and item 1 is "2/3", while item 4 starts again at
  // "1/2".
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    swipe(*cell, step.pages);
    EXPECT_EQ(cell->getCurrentImageItem(), step.item);
    const bool home = std::string(step.caption).empty();
    EXPECT_EQ(cell->bottumView()->isHidden(), home);
    EXPECT_EQ(cell->upConfigButton()->isHidden(), !home);
    EXPECT_EQ(cell->levelView()->isHidden(), !home);
    // Only the condition photos carry the flag "close"; the others are "hidden" and must not offer
    // the button.
    EXPECT_EQ(!cell->closeAllWordButton()->isHidden(), step.markerButton);
    if (home) continue;
    EXPECT_EQ(cell->bottumDetailLabel()->text(), step.caption);
    EXPECT_EQ(cell->bottumNumLabel()->text(), step.counter);
  }
  // The last step leaves the strip on item 5, whose flag is still "close", the state in which the
  // marker texts are showing.
  EXPECT_EQ(cell->closeAllWordButton()->currentTitle(), "关文字");
}

TEST_F(PhotoStripTest, GroupButtonsAndTheReturnFromTheConfigurationList) {
  auto cell = strip(3, 2, 2);
  cell->rightConditionButtonClicked();
  advance(1);
  EXPECT_EQ(cell->getCurrentImageItem(), 4);
  // The button goes to the procedure photo nearest the main photo, item 2, and not to the start of
  // the strip.
  cell->leftProcedureButtonClicked();
  advance(1);
  EXPECT_EQ(cell->getCurrentImageItem(), 2);
  cell->backToHomeButtonClicked();
  advance(1);
  EXPECT_EQ(cell->getCurrentImageItem(), 3);

  cell->upConfigButtonClicked();
  runUntilIdle();
  EXPECT_EQ(cell->collectionType(), 2u);
  // Offset 375 is item 1: the list opens past the main photo at its head.
  EXPECT_EQ(cell->imageCollectionView()->contentOffset().x, kW) << "the first configuration photo";
  EXPECT_TRUE(cell->closeAllWordButton()->isHidden());
  swipe(*cell, 1);
  EXPECT_EQ(cell->bottumDetailLabel()->text(), "conf1");
  // The page is item 2 of three, but the counter leaves out the main photo.
  EXPECT_EQ(cell->bottumNumLabel()->text(), "2/2");
  cell->scrollToImageAtIndex(0);
  EXPECT_EQ(cell->getCurrentImageItem(), 1) << "a browser's page i is configuration item i + 1";
  swipe(*cell, -1);  // back onto the main photo at the head of the list
  // Reaching item 0 of the configuration list switches back to the combined list, so the current
  // item becomes 3 again, the main photo's place there.
  EXPECT_EQ(cell->collectionType(), 0u);
  EXPECT_EQ(cell->getCurrentImageItem(), 3);
  EXPECT_FALSE(cell->upConfigButton()->isHidden());
  EXPECT_EQ(reportedTypes.back(), 0u);
  EXPECT_NE(std::find(reportedTypes.begin(), reportedTypes.end(), 2u), reportedTypes.end());
}

TEST_F(PhotoStripTest, FollowsABrowserByTheSideOfTheMainPhoto) {
  auto cell = strip(3, 2, 2);
  cell->scrollToImageAtIndex(2);
  // While the main photo or one to its left is current, a browser page counts procedure photos
  // leftwards: 3 - 1 - 2 = 0.
  EXPECT_EQ(cell->getCurrentImageItem(), 0) << "procedure photo 2 is the leftmost";
  cell->rightConditionButtonClicked();
  advance(1);
  // Now a condition photo is current, so the page counts to the right of the main photo: 3 + 1 + 1
  // = 5.
  cell->scrollToImageAtIndex(1);
  EXPECT_EQ(cell->getCurrentImageItem(), 5) << "condition photo 1";
  // Page 9 would be item 13, but the list ends at item 5.
  cell->scrollToImageAtIndex(9);
  EXPECT_EQ(cell->getCurrentImageItem(), 5) << "a page past the group stays";
}

TEST_F(PhotoStripTest, ButtonsOfEmptyGroupsDoNothing) {
  auto cell = strip(0, 0, 0);
  EXPECT_EQ(cell->getCurrentImageItem(), 0) << "without procedure photos the main photo is item 0";
  EXPECT_EQ(cell->leftProcedureButton()->titleForState(platform::ControlState::Normal), "手续(0)");
  EXPECT_EQ(cell->upConfigButton()->titleForState(platform::ControlState::Normal), "配置(0)");
  // Drops whatever set-up reported, so the check below covers the three clicks alone.
  reportedTypes.clear();
  cell->leftProcedureButtonClicked();
  cell->rightConditionButtonClicked();
  // The configuration list still holds the main photo here, so the button has to go by the count
  // without it.
  cell->upConfigButtonClicked();
  advance(1);
  EXPECT_EQ(cell->getCurrentImageItem(), 0);
  EXPECT_EQ(cell->collectionType(), 0u);
  EXPECT_TRUE(reportedTypes.empty());
  EXPECT_FALSE(cell->levelView()->isHidden()) << "the main photo stays with its badges";
}

TEST_F(PhotoStripTest, MarkerTextButtonHidesAndShowsThePhotosMarkers) {
  auto cell = strip(1, 1, 0);
  std::vector<std::pair<long, unsigned long>> flips;
  cell->setCloseWordBlock([&flips](long item, unsigned long type) { flips.emplace_back(item, type); });
  swipe(*cell, 1);
  // One procedure photo puts the main photo at item 1 and the condition photo at item 2. The page
  // cell is fetched after the swipe, when it is on screen.
  ASSERT_EQ(cell->getCurrentImageItem(), 2);
  auto page = std::dynamic_pointer_cast<ImageCollectionViewCellV3>(
      cell->imageCollectionView()->cellForItemAtIndexPath(platform::IndexPath::forItem(2, 0)));
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->damagePointArray()[0]->isHidden());
  cell->closeAllWordButtonClicked();
  EXPECT_TRUE(page->damagePointArray()[0]->isHidden());
  // One click gives exactly one report, the item followed by type 0.
  EXPECT_EQ(flips, (std::vector<std::pair<long, unsigned long>>{{2, 0}}));
}

TEST_F(PhotoStripTest, MarkersArePlacedAtTheirPointsAtMostFive) {
  // The page gets no frame and no strip, yet its markers are placed for a picture of 375 x 250.
  ImageCollectionViewCellV3 page;
  const std::vector<std::vector<std::string>> positions = {{"0.5", "0.5"}, {"0", "0"}, {"1", "1"}, {"0.2", "0.8"},
                                                           {"0.1", "0.1"}, {"0.3", "0.3"}, {"0.4", "0.4"}};
  page.setCircleImageWithColorArray({"1", "2", "1", "2", "1", "1", "1"}, {"划痕"}, {"R"}, positions);
  const auto& markers = page.damagePointArray();
  ASSERT_EQ(markers.size(), 5u);
  // A marker's origin lies 156 left of and 16 above its point: (0.5, 0.5) gives 187.5 - 156 = 31.5
  // and 125 - 16 = 109. Points on the edge are not pulled inwards, so (0, 0) gives a negative
  // origin.
  const platform::Rect expected[] = {{kW * 0.5 - 156, kH * 0.5 - 16, 320, 32}, {-156, -16, 320, 32},
                                     {kW - 156, kH - 16, 320, 32}, {kW * 0.2 - 156, kH * 0.8 - 16, 320, 32},
                                     {kW * 0.1 - 156, kH * 0.1 - 16, 320, 32}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(markers[i]->isHidden());
    EXPECT_NEAR(markers[i]->frame().x(), expected[i].x(), 1e-6);
    EXPECT_NEAR(markers[i]->frame().y(), expected[i].y(), 1e-6);
  }
  // Point 0 has its own text and side; the others read the defaults, to the right of the point.
  EXPECT_FALSE(markers[0]->damageDetailLeftBgView()->isHidden());
  EXPECT_EQ(markers[0]->damageDetailLeftLabel()->text(), "划痕");
  EXPECT_EQ(markers[1]->damageDetailRightLabel()->text(), "后台异常空数据");
  EXPECT_FALSE(markers[1]->damageDetailRightBgView()->isHidden());
  EXPECT_EQ(markers[0]->damagePointImageView()->image()->name(), "bg_red_damage_circle");
  EXPECT_EQ(markers[1]->damagePointImageView()->image()->name(), "bg_yellow_damage_circle");

  // The state words read the other way round from what one expects: "open" hides the markers and
  // "close" shows them.
  page.showDamagePoint("open");
  for (const auto& marker : markers) EXPECT_TRUE(marker->isHidden());
  page.showDamagePoint("close");
  for (const auto& marker : markers) EXPECT_FALSE(marker->isHidden());
}

TEST_F(PhotoStripTest, TheStripAndTheBrowserReadASeverityByItsIntegerValue) {
  struct Case {
    const char* colour;
    bool important;
  };
  // Leading spaces, zeros and a plus sign are accepted and text after the digits is ignored, so
  // "1x" counts as 1; no digits at all means not important. 4294967297 is 2^32 + 1 and would turn
  // into 1 if cut to 32 bits.
  const Case cases[] = {{"1", true},   {" 1", true},  {"01", true}, {"+1", true}, {"1 ", true},
                        {"2", false},  {"0", false},  {"", false},  {"x", false}, {"11", false},
                        {"-1", false}, {"1x", true}, {"4294967297", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.colour + "\"");
    // A colour text of two points splits at ",", so its pieces keep their spaces.
    DamageImageModel model(platform::Json{{"FileName", "C1"}, {"color", std::string(c.colour) + ",2"}, {"Point", "0.5,0.5"}});
    // Makes sure the text came through the split unchanged, the empty one included; otherwise the
    // case would test a different string.
    ASSERT_EQ(model.pointColorArray.front(), c.colour);
    EXPECT_EQ(model.isImportantPointAt(0), c.important) << "the browser";
    ImageCollectionViewCellV3 page;
    page.setCircleImageWithColorArray(model.pointColorArray, {"划痕"}, {"R"}, model.pointPositionArray);
    EXPECT_EQ(page.damagePointArray()[0]->damagePointImageView()->image()->name(),
              c.important ? "bg_red_damage_circle" : "bg_yellow_damage_circle")
        << "the strip";
  }
}

TEST_F(PhotoStripTest, PointsWithoutAPlaceAreNotDrawn) {
  ImageCollectionViewCellV3 page;
  // Colour codes for four points; point 1 has a position of one number, points 2 and 3 none.
  page.setCircleImageWithColorArray({"1", "1", "2", "2"}, {"a", "b", "c", "d"}, {}, {{"0.5", "0.5"}, {"0.2"}});
  const auto& markers = page.damagePointArray();
  EXPECT_FALSE(markers[0]->isHidden());
  // There are five markers however many points are given, so marker 4, which has no colour code
  // either, must stay hidden too.
  for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(markers[i]->isHidden()) << i;
  // Showing the texts again must not bring up markers that have no place.
  page.showDamagePoint("close");
  EXPECT_FALSE(markers[0]->isHidden());
  EXPECT_TRUE(markers[1]->isHidden());
  // Filling the same page again has to hide markers left over from the previous photo.
  page.setCircleImageWithColorArray({}, {}, {}, {{"0.5", "0.5"}});
  EXPECT_TRUE(markers[0]->isHidden()) << "a position without a colour code is no point";
}

TEST_F(PhotoStripTest, MarkerTextOnTheLeftEndsBesideThePulsingDot) {
  ImageCollectionViewCellV3 page;
  page.setCircleImageWithColorArray({"2"}, {"凹陷"}, {"R"}, {{"0.5", "0.5"}});
  auto marker = page.damagePointArray()[0];
  // The dot's centre is at x = 160, the middle of the 320 wide marker.
  EXPECT_EQ(marker->blackPointImageView()->frame(), (platform::Rect{144, 0, 32, 32}));
  const auto left = marker->damageDetailLeftBgView()->frame();
  // The text box ends at 153, which is 9 points inside the dot's frame and 7 short of its centre.
  EXPECT_DOUBLE_EQ(left.maxX(), 153);
  advance(1);
  EXPECT_EQ(marker->blackPointImageView()->frame(), (platform::Rect{144, 0, 32, 32})) << "the next round started";
}

TEST_F(PhotoStripTest, Version2StripShowsFourPlaceholdersWithoutPhotosAndReportsTaps) {
  auto cell = std::make_shared<CarPhotoCell>();
  std::vector<int> taps;
  cell->setTapImageBlock([&taps](int index) { taps.push_back(index); });
  cell->setFrame({0, 0, kW, CarPhotoCell::cellHeight()});
  window().addSubview(cell);
  cell->layoutIfNeeded();
  cell->reloadCollectionView();
  auto strip = cell->imageCollectionView();
  // No image array has been set yet, so the four items are all placeholders.
  EXPECT_EQ(strip->numberOfItemsInSection(0), 4);
  auto tile = std::dynamic_pointer_cast<ImageCollectionViewCell>(strip->cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->imageView()->image()->name(), "CarListImgDefault");
  // The braces give section then item, the reverse of forItem; the block receives the item, 1.
  strip->tapItemAtIndexPath({0, 1});
  EXPECT_EQ(taps, std::vector<int>{1});

  cell->setImageArray({"http://pictures.test/a.jpg", "http://pictures.test/b.jpg"});
  cell->reloadCollectionView();
  // Two photos replace the placeholders; the strip is not filled up to four.
  EXPECT_EQ(strip->numberOfItemsInSection(0), 2);
}

}  // namespace
}  // namespace app::test
