// The car list's bar of brand, filter and sort and the sort page: the bar's geometry at three
// screen widths, its taps and kept state, the count badge, the sort page's rows and the sort choice
// flowing into the next list request; against the demo marketplace, a sort by price orders the list.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/KDMChooseCarBarButtonView.h"
#include "discovery/LocationManager.h"
#include "discovery/SortViewController.h"
#include "platform/foundation/Text.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/discovery/DiscoveryLiveTest.h"
#include "tests/discovery/SentRequests.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;
using Bar = KDMChooseCarBarButtonView;

// Checks the bar from the bare view up to the list that uses it. The first fixture only measures a
// bar at a given width. The second opens the list over scripted HTTP: a test sets the reply,
// triggers an action, runs until idle, then compares the number of requests and the fields of the
// last one. Because the request count only grows, tests note it beforehand and compare the
// difference. The last test repeats the sort against a running demo marketplace, where the order
// of the served cars can be checked too.
const platform::Color kOrange = platform::Color::rgb(255, 132, 0);
// The titles rest in this grey and turn orange while their button is selected; the rows of the
// sort page rest in a different grey, 93.
const platform::Color kGrey = platform::Color::rgb(90, 90, 90);

// ---- the bar at three screen widths ----

class CarListBarGeometryTest : public PageTestBase, public ::testing::WithParamInterface<double> {
 protected:
  // The width under test is both the screen's and, in the test body, the bar's own.
  CarListBarGeometryTest() : PageTestBase({.screen = platform::ScreenMetrics{GetParam(), 667, 2}}) {}
};

TEST_P(CarListBarGeometryTest, ButtonsLabelsLinesAndTheArrowJustRightOfTheText) {
  const double w = GetParam();
  const double segment = w / 3;
  auto bar = platform::makeView<Bar>(platform::Rect{0, 0, w, 46});
  // The titles have to be set before the layout, which builds one button for each of them.
  bar->setTitleArr({"品牌", "筛选", "排序"});
  bar->layoutIfNeeded();
  // Text widths: two wide glyphs at 16 points are 32; ten are 160, beyond the per-button cap.
  struct Case {
    const char* title;
    double textWidth;
  };
  // The third title is cut to the button's width less 20: about 86.7 points on a 320 screen and
  // 118 on a 414 one.
  const Case cases[] = {{"品牌", 32}, {"由低到高", 64}, {"奔驰S级AMG双门轿跑", std::min(platform::text::width("奔驰S级AMG双门轿跑", platform::Font::system(16)), segment - 20)}};
  for (long i = 0; i < 3; ++i) {
    auto button = bar->buttonAtIndex(i);
    auto label = bar->labelAtIndex(i);
    ASSERT_TRUE(button && label && bar->arrowAtIndex(i)) << i;
    EXPECT_DOUBLE_EQ(button->frame().minX(), segment * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(button->frame().width(), segment);
    EXPECT_DOUBLE_EQ(button->frame().height(), 43.5);
    // The label is 10 points narrower than its button, which leaves room for the arrow. Even a
    // title at the cap fits: in a 125-point button the arrow starts at 52.5 + 57.5 + 2 = 112 and,
    // being 9 wide, ends at 121.
    EXPECT_DOUBLE_EQ(label->frame().width(), segment - 10);
    EXPECT_EQ(label->textColor(), kGrey);
    for (const auto& c : cases) {
      bar->setBarViewTitle(c.title, i);
      const auto arrow = bar->arrowAtIndex(i)->frame();
      // The title is centred in the label, so its right edge is half the label plus half the text,
      // and the arrow follows 2 points later. For 品牌 on the second button at width 375 that is 16
      // + 57.5 + 2 + 125 = 200.5. The tolerance absorbs rounding from dividing the width by three.
      EXPECT_NEAR(arrow.minX(), c.textWidth * 0.5 + (segment - 10) * 0.5 + 2 + segment * static_cast<double>(i), 1e-9)
          << w << " " << c.title;
      EXPECT_EQ(arrow.minY(), 19);
      EXPECT_EQ(arrow.width(), 9);
      EXPECT_EQ(label->text(), c.title);
    }
  }
  // The long title is capped by the button, not by the 160-point limit.
  EXPECT_LT(segment - 20, 160);
}

INSTANTIATE_TEST_SUITE_P(Widths, CarListBarGeometryTest, ::testing::Values(320.0, 375.0, 414.0));

class CarListBarTest : public PageTestBase {
 protected:
  CarListBarTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-discovery-bar", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    LocationManager::saveSelectedCityNames({"北京"});
    std::filesystem::create_directories("discovery-pictures");
  }
  // Builds a list reply with the given number of cars, each with its own id from 5001 on. Tests
  // choose different counts so that the length of the list tells which reply it shows. The cursor
  // "-1" says that no further page follows.
  static std::string page(int count) {
    json cars = json::array();
    for (int i = 0; i < count; ++i) {
      cars.push_back({{"id", std::to_string(5001 + i)}, {"auctionTitle", "丰田卡罗拉 2014款 1.6L"}, {"pricesStart", "6.50"},
                      {"conditionGradeSmall", "B级"}, {"carPlaceCity", "京N"}, {"seatsNumber", "5"}, {"year", "2014"},
                      {"kilometers", "5.20"}, {"auctionStatus", "0"}, {"channelName", "今日场"}, {"channelType", "0"},
                      {"promotionFee", "0"}, {"isLottery", 0}, {"isAttention", "0"}, {"isBid", "0"},
                      {"carSourceID", std::to_string(9001 + i)}});
    }
    return json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", cars}}}}.dump();
  }
  void open() {
    // The reply is set before the list is presented, because showing the list already sends the
    // first request.
    reply("GetAuctionList.ashx", page(6));
    list_ = std::make_shared<ChooseCarViewController>();
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
  }
  std::size_t listRequests() { return countRequests(http(), "GetAuctionList.ashx"); }
  json lastReq() { return lastReqOf(http(), "GetAuctionList.ashx"); }
  // The title as drawn (the bar builds its buttons when it lays out).
  std::string barTitle(long index) {
    list_->barView()->layoutIfNeeded();
    auto label = list_->barView()->labelAtIndex(index);
    return label ? label->text() : "<none>";
  }
  // Being the current selection is not enough: the page's view must also sit inside the list's
  // view. isViewLoaded is asked first, as calling view() could itself load the view.
  bool sortShown() {
    auto sort = list_->sortViewController();
    return list_->currentSelectionController() == sort && sort->isViewLoaded() &&
           sort->view()->superview() == list_->view();
  }
  std::shared_ptr<ChooseCarViewController> list_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(CarListBarTest, TapsFlipTheTappedButtonClearTheOthersAndReportTheNewState) {
  auto bar = platform::makeView<Bar>(platform::Rect{0, 0, 375, 46});
  bar->setTitleArr({"品牌", "筛选", "排序"});
  std::vector<std::pair<long, bool>> calls;
  bar->setBarButtonClicked([&](long i, bool on) { calls.emplace_back(i, on); });
  bar->clickedButtonAtIndex(0);
  bar->clickedButtonAtIndex(1);
  bar->clickedButtonAtIndex(1);
  bar->clickedButtonAtIndex(7);  // no such button
  // Tapping 1 also clears 0, yet only the tapped button is reported, so button 0 never appears
  // with false. The second tap on 1 turns it off, and index 7 leaves no entry.
  EXPECT_EQ(calls, (std::vector<std::pair<long, bool>>{{0, true}, {1, true}, {1, false}}));
  bar->clickedButtonAtIndex(2);
  EXPECT_FALSE(bar->buttonAtIndex(0)->isSelected());
  EXPECT_EQ(bar->labelAtIndex(2)->textColor(), kOrange);
  EXPECT_EQ(bar->labelAtIndex(0)->textColor(), kGrey);
  bar->setButtonSelectedStatus(2, false);
  // The three calls so far plus the tap on button 2 make four; switching a button from code must
  // not run the callback, or the list would react as if the dealer had tapped.
  EXPECT_EQ(calls.size(), 4u) << "setting the state is no tap";

  // A title set and a selection survive the bar rebuilding itself.
  bar->setBarViewTitle("由低到高", 2);
  bar->setButtonSelectedStatus(1, true);
  // The x of 149.5 is 375 * 0.5 - 38, the place where the list puts its count badge.
  auto badge = platform::makeView<platform::Label>(platform::Rect{149.5, 15, 16, 16});
  bar->addSubview(badge);
  // Forces the rebuild: the bar has to restore its titles and selection from what it remembers,
  // and must remove only the views it made itself.
  bar->setNeedsLayout();
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->labelAtIndex(2)->text(), "由低到高");
  EXPECT_TRUE(bar->buttonAtIndex(1)->isSelected());
  EXPECT_EQ(bar->labelAtIndex(1)->textColor(), kOrange);
  EXPECT_EQ(badge->superview(), bar) << "a view added by the list stays";
  // The last subview is drawn on top, so rebuilt buttons have to go in below the badge or they
  // would cover it.
  EXPECT_EQ(bar->subviews().back(), badge) << "and stays on top";
}

TEST_F(CarListBarTest, SortPageRowsHaveNoMarkAndHighlightOrange) {
  auto sort = std::make_shared<SortViewController>();
  (void)sort->view();
  // "-1" stands for no choice yet, which keeps it apart from the first row.
  EXPECT_EQ(sort->model().sortID, "-1");
  // The page starts below the 46-point bar and is 667 - 110 = 557 high, so it ends at 603.
  EXPECT_EQ(sort->view()->frame(), (platform::Rect{0, 46, 375, 667 - 110}));
  auto table = sort->tableView();
  ASSERT_TRUE(table);
  table->layoutIfNeeded();
  ASSERT_EQ(table->numberOfRowsInSection(0), 6);
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    auto cell = table->cellForRowAtIndexPath(platform::IndexPath::forRow(i, 0));
    ASSERT_TRUE(cell) << i;
    names.push_back(cell->textLabel()->text());
    EXPECT_EQ(cell->frame().height(), 55);
  }
  EXPECT_EQ(names, ChooseCarHelper::arraySortType());

  // Without a callback a tap only deselects.
  EXPECT_TRUE(table->tapRowAtIndexPath(platform::IndexPath::forRow(2, 0)));
  EXPECT_EQ(sort->model().sortID, "-1");
  // The row must not stay selected after the tap, whether or not anyone listens for the choice.
  EXPECT_FALSE(table->indexPathForSelectedRow());

  std::vector<std::string> chosen;
  sort->setSelectionOfSort([&](const std::string& name) { chosen.push_back(name); });
  const auto path = platform::IndexPath::forRow(3, 0);
  // The highlight methods are called directly to play a finger that goes down and then slides
  // away, which a full tap cannot show.
  sort->didHighlightRowAtIndexPath(*table, path);
  EXPECT_EQ(table->cellForRowAtIndexPath(path)->textLabel()->textColor(), kOrange);
  sort->didUnhighlightRowAtIndexPath(*table, path);
  EXPECT_EQ(table->cellForRowAtIndexPath(path)->textLabel()->textColor(), platform::Color::rgb(93, 93, 93));
  EXPECT_TRUE(chosen.empty()) << "a highlight that ends without lifting chooses nothing";
  EXPECT_TRUE(table->tapRowAtIndexPath(path));
  // The callback gets the full name of the row, and a single entry shows that one tap reports
  // once.
  EXPECT_EQ(chosen, std::vector<std::string>{"车价由高到低"});
  EXPECT_EQ(sort->model().sortID, "3");
  EXPECT_EQ(sort->model().sortName, "车价由高到低");
}

TEST_F(CarListBarTest, ChoosingASortTitlesTheButtonSendsItsCodeAndClosesThePage) {
  open();
  auto bar = list_->barView();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->frame(), (platform::Rect{0, 0, 375, 46}));
  EXPECT_EQ(list_->tableView()->frame().minY(), 46) << "the rows start under the bar";
  struct Case {
    int row;
    const char* title;
    const char* code;
  };
  // The button shows a shorter title than the row, and the code sent is not the row number: row 0
  // sends "10". Choosing the same sort again still sends a request.
  const Case cases[] = {{2, "由低到高", "2"}, {0, "最快开始", "10"}, {0, "最快开始", "10"} /* the same again */};
  for (const auto& c : cases) {
    // Counted before the page opens, so the later + 1 also proves that opening it asks for
    // nothing.
    const auto before = listRequests();
    bar->clickedButtonAtIndex(2);
    runUntilIdle();
    ASSERT_TRUE(sortShown()) << c.row;
    EXPECT_TRUE(bar->buttonAtIndex(2)->isSelected());
    if (c.row == 2) {
      EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/car-list-sort.png"));
    }
    // The list opened with six cars; ending with three shows that the new reply replaced the old
    // rows and was not added to them.
    reply("GetAuctionList.ashx", page(3));
    ASSERT_TRUE(list_->sortViewController()->tableView()->tapRowAtIndexPath(platform::IndexPath::forRow(c.row, 0)));
    runUntilIdle();
    EXPECT_FALSE(list_->currentSelectionController());
    // The page's view leaves the list, but the list keeps the sort controller and can still be
    // asked for it.
    EXPECT_FALSE(list_->sortViewController()->view()->superview());
    EXPECT_FALSE(bar->buttonAtIndex(2)->isSelected());
    EXPECT_EQ(bar->labelAtIndex(2)->text(), c.title);
    EXPECT_EQ(listRequests(), before + 1);
    EXPECT_EQ(lastReq()["orderNum"], json::array({c.code}));
    EXPECT_EQ(list_->dataArr().size(), 3u);
  }
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/car-list-bar.png"));
}

TEST_F(CarListBarTest, SecondTapAndTheBackButtonCloseTheSortPageWithoutLeaving) {
  open();
  auto bar = list_->barView();
  bar->clickedButtonAtIndex(2);
  runUntilIdle();
  ASSERT_TRUE(sortShown());
  // Counted with the page already open, so only the closing tap is measured.
  auto before = listRequests();
  bar->clickedButtonAtIndex(2);
  runUntilIdle();
  EXPECT_FALSE(list_->currentSelectionController()) << "a second tap closes it";
  EXPECT_EQ(listRequests(), before) << "and asks for nothing";

  bar->clickedButtonAtIndex(2);
  runUntilIdle();
  ASSERT_TRUE(sortShown());
  before = listRequests();
  // With a selection page open, back closes that page and not the list. Unlike the second tap on
  // the button, it also reloads the list.
  list_->backButtonPressed();
  runUntilIdle();
  EXPECT_FALSE(list_->currentSelectionController());
  EXPECT_FALSE(bar->buttonAtIndex(2)->isSelected());
  EXPECT_EQ(nav_->viewControllers().size(), 1u) << "the list stays";
  EXPECT_TRUE(nav_->presentingViewController()) << "the list is still shown";
  EXPECT_EQ(listRequests(), before + 1) << "closing without a choice reloads the list";
  // Nothing was chosen, so the request carries the starting sort "0" and the button keeps its
  // original title.
  EXPECT_EQ(lastReq()["orderNum"], json::array({"0"}));
  EXPECT_EQ(bar->labelAtIndex(2)->text(), "排序");

  // The liked tab is not opened over the "全部" tab by a switch request.
  list_->headerButtonClicked(ChooseCarViewController::kLikedPage, true);
  EXPECT_FALSE(list_->currentSelectionController());
  EXPECT_FALSE(list_->isTransition());
}

TEST_F(CarListBarTest, ABrandChoiceTitlesTheButtonAndNarrowsTheNextRequest) {
  open();
  struct Case {
    BrandAndSeriesModel choice;
    const char* title;
  };
  // The title follows the most specific choice: a series by its name, the series code "0" by the
  // brand's name, and the brand code "0" by the original 品牌. The codes are sent as chosen,
  // including "0".
  const Case cases[] = {
      {{"9", "奥迪", "901", "A6L"}, "A6L"},
      {{"9", "奥迪", "0", "全部车系"}, "奥迪"},
      {{"0", "全部品牌", "0", "全部车系"}, "品牌"},
  };
  for (const auto& c : cases) {
    const auto before = listRequests();
    reply("GetAuctionList.ashx", page(2));
    // The handler is called as the brand picker would call it, so the picker itself need not load.
    list_->branchHandler(c.choice);
    runUntilIdle();
    EXPECT_EQ(barTitle(0), c.title);
    EXPECT_EQ(listRequests(), before + 1);
    EXPECT_EQ(lastReq()["brandSearch"], json::array({c.choice.brandID}));
    EXPECT_EQ(lastReq()["serialSearch"], json::array({c.choice.seriesID}));
  }
  // Closed without a choice: the title and codes stay, the list reloads.
  list_->branchHandler(cases[0].choice);
  runUntilIdle();
  // The first choice's own request has finished by now, so the difference below counts only the
  // close.
  const auto before = listRequests();
  list_->branchHandler(std::nullopt);
  runUntilIdle();
  EXPECT_EQ(barTitle(0), "A6L");
  EXPECT_EQ(listRequests(), before + 1);
  EXPECT_EQ(lastReq()["serialSearch"], json::array({"901"}));
}

TEST_F(CarListBarTest, FilterCodesReloadWhileACountAloneOnlyMovesTheBadge) {
  open();
  auto before = listRequests();
  // No codes and an unconfirmed count: the list updates the badge but keeps its search as it was.
  list_->filterHandlerSelectionsArr(std::nullopt, 2, false);
  runUntilIdle();
  EXPECT_EQ(list_->filterNumber(), 2);
  EXPECT_EQ(list_->numberLabel()->text(), "2");
  EXPECT_EQ(listRequests(), before) << "ticking without confirming asks for nothing";

  reply("GetAuctionList.ashx", page(1));
  // The four lists are price, age, condition and auction type in that order, and each must land in
  // its own request key. An empty list is sent as an empty array; it is not turned into "0".
  list_->filterHandlerSelectionsArr(std::array<ChooseCarSelectionsModel::Codes, 4>{{{"1", "2"}, {"3"}, {}, {"0"}}}, 4, true);
  runUntilIdle();
  EXPECT_EQ(listRequests(), before + 1);
  const json req = lastReq();
  EXPECT_EQ(req["moneySearch"], json::array({"1", "2"}));
  EXPECT_EQ(req["yearSearch"], json::array({"3"}));
  EXPECT_EQ(req["conditionSearch"], json::array());
  EXPECT_EQ(req["onLineSearch"], json::array({"0"}));
  EXPECT_EQ(list_->numberLabel()->text(), "4");

  list_->filterHandlerSelectionsArr(std::nullopt, 0, true);
  // A count of zero hides the badge; it does not show "0".
  EXPECT_TRUE(list_->numberLabel()->isHidden());
  EXPECT_EQ(list_->filterNumber(), 0);
}

TEST_F(CarListBarTest, TheCountBadgeShowsFromOneAndHidesAtZero) {
  open();
  EXPECT_FALSE(list_->numberLabel()) << "made on first use";
  list_->addNumberLabel(3);
  auto badge = list_->numberLabel();
  ASSERT_TRUE(badge);
  // On the 375-point screen x is 187.5 - 38 = 149.5, which lies in the middle button, the one for
  // the filter.
  EXPECT_EQ(badge->frame(), (platform::Rect{375 * 0.5 - 38, 15, 16, 16}));
  EXPECT_EQ(badge->text(), "3");
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->superview(), list_->barView());
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/car-list-badge.png"));
  // Zero only hides the badge. The pointer taken above stays valid, and the next count shows up in
  // the same label.
  list_->addNumberLabel(0);
  EXPECT_TRUE(badge->isHidden());
  list_->addNumberLabel(12);
  EXPECT_EQ(list_->numberLabel(), badge) << "one badge for the page's life";
  EXPECT_EQ(badge->text(), "12");
}

// ---- against the demo marketplace ----

using CarListSortLiveTest = DiscoveryLiveTest;

TEST_F(CarListSortLiveTest, SortingByPriceOrdersTheServedList) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  LocationManager::saveSelectedCityNames({"北京", "上海"});
  auto list = std::make_shared<ChooseCarViewController>();
  auto top = MainNavigator::sharedInstance().topViewController();
  ASSERT_TRUE(top);
  // The list is presented straight from whatever page is on top, without going through the home
  // page.
  top->presentViewController(platform::NavigationController::make(list), false);
  // The cars are checked first: once there are some, a request has been made and the api can be
  // asked about it.
  ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty() && !list->api()->isRequesting(); }, 10));
  auto prices = [&] {
    std::vector<double> p;
    // Prices arrive as texts and are compared as numbers, since as text "10.00" would sort before
    // "6.50". A missing price counts as 0.
    for (const auto& item : list->dataArr()) p.push_back(platform::doubleValue(item->pricesStart.value_or("0")));
    return p;
  };
  struct Case {
    int row;
    bool ascending;
  };
  for (const Case c : {Case{2, true}, Case{3, false}}) {
    list->barView()->clickedButtonAtIndex(2);
    // Gives the sort page time to open before its table is tapped.
    runMainFor(0.2);
    ASSERT_TRUE(list->sortViewController()->tableView()->tapRowAtIndexPath(platform::IndexPath::forRow(c.row, 0)));
    ASSERT_TRUE(runMainUntil([&] { return !list->api()->isRequesting() && !list->dataArr().empty(); }, 10));
    const auto p = prices();
    EXPECT_GT(p.size(), 1u);
    if (c.ascending) {
      EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << c.row;
    } else {
      // Read from the back, a falling list is a rising one, so the same check serves both
      // directions.
      EXPECT_TRUE(std::is_sorted(p.rbegin(), p.rend())) << c.row;
    }
    // If all prices were equal, both directions would pass without any sorting; different ends
    // rule that out.
    EXPECT_NE(p.front(), p.back()) << "the seeded cars differ in price";
  }
}

}  // namespace
}  // namespace app::test
