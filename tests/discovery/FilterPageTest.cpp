// The filter page under the car list's "筛选" button: row heights and the source group shown only
// for the list over the centre cities, ticks moving only the badge, reset against confirm, the code
// lists handed to the list and its next request, and the page closing by the bar and the back key.
#include <gtest/gtest.h>

#include <filesystem>

#include "discovery/ChooseCarHelper.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/ClassifyViewController.h"
#include "discovery/FilterCircleTableViewCell.h"
#include "discovery/LocationManager.h"
#include "discovery/SortViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/discovery/SentRequests.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;
using platform::IndexPath;

// Checks the filter page at two levels. Alone, it is built directly and each call of its selection
// handler is recorded, so a test can tell a tick, a reset and a confirm apart by what they report.
// Inside the car list, scripted replies and request counts show which of those actions reach the
// server. The same rule runs through both: ticks and reset change the count, while codes are
// handed over on confirm.
const platform::Color kOrange = platform::Color::rgb(255, 132, 0);

// Keeps the handler's calls in order, so calls_.back() is the report of the latest action.
class FilterPageTest : public PageTestBase {
 protected:
  FilterPageTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-discovery-filter", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    LocationManager::saveSelectedCityNames({"北京"});
    std::filesystem::create_directories("discovery-pictures");
  }
  // The handler is set before the view loads. Asking for the view forces the load, and the layout
  // pass builds the rows that row() and tick() look up. The handler captures the fixture, so the
  // page must not be used after it.
  std::shared_ptr<ClassifyViewController> page(int64_t listType) {
    auto filter = std::make_shared<ClassifyViewController>();
    filter->setCarListType(listType);
    filter->setHandleSelections([this](const std::optional<ClassifyViewController::CodeLists>& codes, int64_t count, bool fold) {
      calls_.push_back({codes, count, fold});
    });
    (void)filter->view();
    filter->tableView()->layoutIfNeeded();
    return filter;
  }
  // A group is a section with a single row, so the group number is the section and the row is 0.
  // The result is null if there is no such cell or it is of another class.
  static std::shared_ptr<FilterCircleTableViewCell> row(ClassifyViewController& filter, int group) {
    return std::dynamic_pointer_cast<FilterCircleTableViewCell>(filter.tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, group)));
  }
  // Toggles an option through the same event as a tap, so a second call clears it. A failed
  // assertion here leaves this helper, not the calling test.
  static void tick(ClassifyViewController& filter, int group, std::size_t option) {
    auto cell = row(filter, group);
    ASSERT_TRUE(cell) << group;
    auto button = cell->buttonAtIndex(option);
    ASSERT_TRUE(button) << group << " " << option;
    button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  }
  // codes stays empty for ticks and reset, and is set on confirm, even when its lists are empty.
  // fold is true when the page should close.
  struct Call {
    std::optional<ClassifyViewController::CodeLists> codes;
    int64_t count;
    bool fold;
  };
  std::vector<Call> calls_;
};

TEST_F(FilterPageTest, RowHeightsButtonsAndTheSourceGroupOnlyOverTheCentreCities) {
  struct Case {
    int64_t listType;
    double sourceHeader, sourceRow;
  };
  // Type 2 has the source group and type 1 squeezes it to zero height. The section count stays 5
  // in both, so the indexes of the other sections do not move.
  for (const Case c : {Case{2, 45, 64}, Case{1, 0, 0}}) {
    auto filter = page(c.listType);
    auto& table = *filter->tableView();
    EXPECT_EQ(filter->view()->frame(), (platform::Rect{0, 46, 375, 667 - 110}));
    ASSERT_EQ(table.numberOfSections(), 5);
    // Five prices in lines of 3, four ages in lines of 2, five conditions in lines of 3.
    EXPECT_EQ(filter->heightForRowAtIndexPath(table, IndexPath::forRow(0, 0)), 113);
    EXPECT_EQ(filter->heightForRowAtIndexPath(table, IndexPath::forRow(0, 1)), 113);
    EXPECT_EQ(filter->heightForRowAtIndexPath(table, IndexPath::forRow(0, 2)), 113);
    EXPECT_EQ(filter->heightForRowAtIndexPath(table, IndexPath::forRow(0, 3)), c.sourceRow) << c.listType;
    EXPECT_EQ(filter->heightForHeaderInSection(table, 3), c.sourceHeader) << c.listType;
    EXPECT_EQ(filter->heightForFooterInSection(table, 3), 0.5) << "the line under the last group stays";
    EXPECT_EQ(filter->heightForRowAtIndexPath(table, IndexPath::forRow(0, 4)), 65);
    EXPECT_EQ(filter->heightForHeaderInSection(table, 4), 0);
    auto header = filter->viewForHeaderInSection(table, 0);
    ASSERT_TRUE(header);
    // One point wider than the 375 screen on either side, from -1 to 376.
    EXPECT_EQ(header->frame(), (platform::Rect{-1, 0, 377, 45}));
  }
  auto filter = page(2);
  auto ages = row(*filter, 1);
  ASSERT_TRUE(ages);
  // Two a line: (375 / 2 - 15) wide, lines 49 apart.
  const double width = 375.0 / 2 - 15;
  EXPECT_EQ(ages->buttonAtIndex(0)->frame(), (platform::Rect{15, 20, width, 24}));
  // The second column starts after the margin of 15, a button of 172.5 and a gap of 15, so at
  // 202.5.
  EXPECT_EQ(ages->buttonAtIndex(1)->frame(), (platform::Rect{width + 30, 20, width, 24}));
  EXPECT_EQ(ages->buttonAtIndex(3)->frame(), (platform::Rect{width + 30, 69, width, 24}));
  // The tag is not the bare option index: option 2 carries 1002.
  EXPECT_EQ(ages->buttonAtIndex(2)->tag(), 1002);
  EXPECT_EQ(ages->buttonAtIndex(0)->currentTitle(), ChooseCarHelper::arrayAgeType()[0]);
}

TEST_F(FilterPageTest, TicksReportTheCountOnlyWhileConfirmHandsOverTheCodesInOptionOrder) {
  auto filter = page(2);
  // Option 3 is ticked before option 1 so that tap order and option order differ in the codes
  // checked later.
  tick(*filter, 0, 3);
  tick(*filter, 0, 1);
  tick(*filter, 2, 0);
  tick(*filter, 1, 2);
  tick(*filter, 1, 2);  // ticked off again
  ASSERT_EQ(calls_.size(), 5u);
  for (const auto& call : calls_) {
    EXPECT_FALSE(call.codes);
    EXPECT_FALSE(call.fold);
  }
  // Three ticks stand after the third tap. The fourth makes four, and the fifth takes that one off
  // again.
  EXPECT_EQ(calls_[2].count, 3);
  EXPECT_EQ(calls_.back().count, 3);
  EXPECT_TRUE(row(*filter, 0)->buttonAtIndex(3)->isSelected());
  EXPECT_EQ(row(*filter, 0)->buttonAtIndex(3)->currentTitleColor(), kOrange);
  EXPECT_EQ(filter->toUpgradeButton()->currentTitleColor(), kOrange) << "reset looks active with ticks";

  filter->finishedButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  ASSERT_EQ(calls_.size(), 6u);
  ASSERT_TRUE(calls_.back().codes);
  const auto& helper = ChooseCarHelper::sharedInstance();
  const auto prices = ChooseCarHelper::arrayBidPriceType();
  const auto conditions = ChooseCarHelper::arrayConditionType();
  // One list per group. The prices come as options 1 and 3 despite the taps, the ages are empty
  // because their tick was taken off, and the last group was never touched.
  const ClassifyViewController::CodeLists expected{
      {{helper.transferBidPriceType(prices[1]), helper.transferBidPriceType(prices[3])},
       {},
       {helper.transferConditionType(conditions[0])},
       {}}};
  EXPECT_EQ(*calls_.back().codes, expected);
  EXPECT_EQ(calls_.back().count, 3);
  EXPECT_TRUE(calls_.back().fold);
  EXPECT_TRUE(platform::renderToPng(*filter->view(), "discovery-pictures/filter-page.png"));

  // Reset clears the ticks and reports 0, but hands over no codes.
  filter->toUpgradeButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_FALSE(calls_.back().codes);
  EXPECT_EQ(calls_.back().count, 0);
  EXPECT_EQ(filter->numberOfSelections(), 0);
  // The cell is fetched again rather than kept, because reset redraws the rows.
  EXPECT_FALSE(row(*filter, 0)->buttonAtIndex(3)->isSelected()) << "the rows are drawn again";
  EXPECT_EQ(filter->toUpgradeButton()->currentTitleColor(), platform::Color::rgb(175, 175, 175));
  filter->finishedButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // Confirming with no ticks hands over lists that are all empty, which clears the filter; that
  // differs from reset, which hands over no lists at all.
  EXPECT_EQ(*calls_.back().codes, (ClassifyViewController::CodeLists{}));
}

// Puts the filter page under a real car list. Its page(int) hides the base fixture's
// page(int64_t), so in these tests page(4) is a reply text and not a filter page.
class FilterOnListTest : public FilterPageTest {
 protected:
  // Builds a reply with ids counting up from 5001, so page(2) holds 5001 and 5002. The last id
  // "-1" tells the list that no further page follows.
  static std::string page(int count) {
    json cars = json::array();
    for (int i = 0; i < count; ++i) cars.push_back({{"id", std::to_string(5001 + i)}, {"auctionTitle", "丰田卡罗拉"}, {"carSourceID", "9"}});
    return json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", cars}}}}.dump();
  }
  // The reply is scripted before the list is presented, since showing it sends the first request.
  void open() {
    reply("GetAuctionList.ashx", page(4));
    list_ = std::make_shared<ChooseCarViewController>();
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
  }
  // A running total over the whole test, so tests take a starting count and compare against it.
  std::size_t listRequests() { return countRequests(http(), "GetAuctionList.ashx"); }
  json lastReq() { return lastReqOf(http(), "GetAuctionList.ashx"); }
  // isViewLoaded is asked before view(), because view() would itself load the page and so disturb
  // what is being checked.
  bool filterShown() {
    auto filter = list_->classiyfyViewController();
    return list_->currentSelectionController() == filter && filter->isViewLoaded() && filter->view()->superview() == list_->view();
  }
  std::shared_ptr<ChooseCarViewController> list_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(FilterOnListTest, TicksMoveTheBadgeConfirmNarrowsTheListAndTheBackKeyOnlyCloses) {
  open();
  auto bar = list_->barView();
  // Button 1 on the bar opens the filter and button 2 the sort page.
  bar->clickedButtonAtIndex(1);
  runUntilIdle();
  ASSERT_TRUE(filterShown());
  auto filter = list_->classiyfyViewController();
  // Builds the rows now, as tick() needs their cells.
  filter->tableView()->layoutIfNeeded();
  const auto before = listRequests();
  tick(*filter, 0, 0);
  tick(*filter, 0, 1);
  runUntilIdle();
  EXPECT_EQ(list_->numberLabel()->text(), "2");
  EXPECT_EQ(listRequests(), before) << "ticking asks for nothing";
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/car-list-filter.png"));

  // Two cars instead of four, so the row count below shows that the new reply replaced the old
  // rows.
  reply("GetAuctionList.ashx", page(2));
  filter->finishedButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  runUntilIdle();
  EXPECT_FALSE(list_->currentSelectionController()) << "confirm closes the page";
  EXPECT_FALSE(bar->buttonAtIndex(1)->isSelected());
  EXPECT_EQ(listRequests(), before + 1);
  EXPECT_EQ(lastReq()["moneySearch"], json::array({"1", "2"}));
  // A group without ticks is sent as an empty array. A missing member would read as null and fail
  // this comparison.
  EXPECT_EQ(lastReq()["yearSearch"], json::array());
  EXPECT_EQ(list_->dataArr().size(), 2u);

  // Reset, then leave by the back key: the badge goes, the filter stays, nothing is asked.
  bar->clickedButtonAtIndex(1);
  runUntilIdle();
  ASSERT_TRUE(filterShown());
  EXPECT_TRUE(row(*filter, 0)->buttonAtIndex(1)->isSelected()) << "the ticks are kept between showings";
  filter->toUpgradeButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // The back key takes away the filter page alone; the list stays on the navigation stack.
  list_->backButtonPressed();
  runUntilIdle();
  EXPECT_FALSE(list_->currentSelectionController());
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  EXPECT_TRUE(list_->numberLabel()->isHidden());
  // The reset was not confirmed, so the badge is gone but no new request went out.
  EXPECT_EQ(listRequests(), before + 1);
  EXPECT_FALSE(bar->buttonAtIndex(1)->isSelected());

  // Switching from filter to sort goes through the transition; taps meanwhile are dropped.
  bar->clickedButtonAtIndex(1);
  runUntilIdle();
  // No idle run follows, so the checks below see the list in the middle of the switch.
  bar->clickedButtonAtIndex(2);
  EXPECT_TRUE(list_->isTransition());
  list_->headerButtonClicked(ChooseCarViewController::kBrandPage, true);
  EXPECT_EQ(list_->currentSelectionController(), filter) << "dropped while switching";
  // Moves the clock past the transition, after which the sort page is current and the filter's
  // view has left the list.
  advance(0.1);
  runUntilIdle();
  EXPECT_FALSE(list_->isTransition());
  EXPECT_EQ(list_->currentSelectionController(), list_->sortViewController());
  EXPECT_FALSE(filter->view()->superview());
}

}  // namespace
}  // namespace app::test
