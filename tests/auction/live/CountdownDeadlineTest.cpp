// The live page's countdowns count to the moment the marketplace named: a page whose timer did not
// run for a while (the app stopped, a busy device) shows what is left of that moment at its next
// tick, not what its ticks counted.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "auction/AuctionViewController.h"
#include "auction/BidButtonView.h"
#include "auction/BiddingCell.h"
#include "auction/FeeTexts.h"
#include "auction/TenderCell.h"
#include "platform/foundation/Text.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

class CountdownDeadlineTest : public LiveCarPageTest {
 protected:
  // The page's ticks stop for `seconds` while the clock and everything else go on, then resume
  // with the handler of the car's state.
  void stopTicks(AuctionViewController& page, double seconds) {
    page.globalTimer()->setEventHandler([] {});
    pass(seconds);
    page.operationWithGlobalTimer();
  }

  // The bid area where a finger reaches it.
  std::shared_ptr<platform::TableViewCell> bidArea(AuctionViewController& page) {
    page.mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Middle, false);
    runUntilIdle();
    window().layoutIfNeeded();
    return page.mainTableView()->cellForRowAtIndexPath({2, 0});
  }
};

TEST_F(CountdownDeadlineTest, TicksThatStoppedShowTheRepliesTimeLessTheTimePassed) {
  struct Case {
    const char* name;
    bool tender;
    int seconds;  // what the car's detail gives
    double stop;  // how long the ticks stop
  };
  const Case cases[] = {
      {"bidding, stopped 30 s", false, 143, 30},
      {"bidding, stopped past its end", false, 20, 30},
      {"tender period, stopped 30 s", true, 3630, 30},
      {"tender period, stopped 90 s", true, 3630, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tender) {
      car_.state = "0";
      car_.tenderEndsAt = std::time(nullptr) + c.seconds;
    } else {
      car_.state = "3";
      car_.bidSeconds = c.seconds;
    }
    auto page = open();
    auto& d = *page->carDetailModel();
    const double repliedAt = scheduler().now();
    auto shown = [&] { return c.tender ? platform::intValue(d.tenderEndTime) : page->bidLeftSecond(); };
    // The wall clock may turn a second while the reply is made.
    const int given = shown();
    ASSERT_NEAR(given, c.seconds, 1);
    auto area = bidArea(*page);
    tick();
    tick();
    stopTicks(*page, c.stop);
    tick();
    const int passed = static_cast<int>(std::lround(scheduler().now() - repliedAt));
    const int left = std::max(0, given - passed);
    EXPECT_EQ(shown(), left);
    if (c.tender) {
      auto row = std::dynamic_pointer_cast<TenderCell>(area);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->timeLabel()->text(), FeeTexts::hoursAndMinutes(std::to_string(left)));
    } else {
      ASSERT_TRUE(page->biddingCell());
      EXPECT_EQ(page->biddingCell()->secondLabel()->text(), std::to_string(left));
    }
    // The count goes on from there, one a second.
    tick();
    EXPECT_EQ(shown(), std::max(0, left - 1));
    leaveThePage();
  }
}

// A push names a new end: the count runs to it, whatever the ticks did before.
TEST_F(CountdownDeadlineTest, APushAfterTheStopSetsTheEndAgain) {
  car_.bidSeconds = 143;
  auto page = open();
  stopTicks(*page, 30);
  push({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", "3103"}, {"restTime", "41"}});
  EXPECT_EQ(page->bidLeftSecond(), 41);
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(page->bidLeftSecond(), 38);
}

// The ring runs over the last ten seconds from wherever the count entered them: ticks that
// stopped at 25 and resume at 5 start it there.
TEST_F(CountdownDeadlineTest, TheRingStartsWhenTheCountEntersTheLastTenSecondsAfterAStop) {
  car_.bidSeconds = 25;
  auto page = open();
  ASSERT_TRUE(page->biddingCell());
  auto ring = page->biddingCell()->bidButtonView();
  ASSERT_FALSE(ring->mTimer());
  stopTicks(*page, 19);
  tick();
  EXPECT_EQ(page->bidLeftSecond(), 5);
  EXPECT_TRUE(ring->mTimer()) << "the ring does not run";
  EXPECT_NEAR(ring->progress(), 0.5, 0.15);
}

}  // namespace
}  // namespace app::test
