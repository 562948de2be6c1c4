// A car page kept open as the day turns: it reads its car again when the day of the device's clock
// (the marketplace's) turns, and every detail it takes sets every figure it shows of the car, its
// title (the sale's name, the car's place and the count) among them, as a page opened afresh on
// the car shows them.
#include <gtest/gtest.h>

#include <ctime>

#include "auction/WaitBidCellUnTender.h"
#include "platform/foundation/Environment.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

class DayTurnTest : public LiveCarPageTest {
 protected:
  void TearDown() override {
    LiveCarPageTest::TearDown();
    platform::environment().useRealClock();
  }
  // The car's detail as the marketplace tells it: its sale's name, its place and count there, and
  // whether its start (00:04) is today's.
  void serve(const std::string& sale, const std::string& place, const std::string& count, bool startsToday) {
    car_.channelName = sale;
    car_.currentIndex = place;
    car_.channelCount = count;
    Json detail = demo::carDetailJson(car_, "10086");
    detail["isTodayOrTemoAuction"] = startsToday ? "1" : "0";
    detail["auctionPriceStartTime"] = "00:04";
    http().replyTo(kDetailPath, platform::ScriptedReply::withBody(ok(detail)));
  }
  std::string startLine(AuctionViewController& page) {
    auto row = std::dynamic_pointer_cast<WaitBidCellUnTender>(page.mainTableView()->cellForRowAtIndexPath({2, 0}));
    return row ? row->timeLabel()->text() : "<no waiting row>";
  }
};

// Opened at 23:57 on the second of five cars of tomorrow's sale, waiting for its round at 00:04:
// at midnight the page reads the car again, of today's sale now; the round starts at 00:04, when a
// car ahead of it has left, and the detail the start brings renames the page as a fresh page is
// named.
TEST_F(DayTurnTest, APageKeptOpenPastMidnightFollowsItsSaleAndCar) {
  std::tm local{};
  const std::time_t machine = std::time(nullptr);
  localtime_r(&machine, &local);
  local.tm_hour = 23, local.tm_min = 57, local.tm_sec = 0, local.tm_isdst = -1;
  const std::time_t evening = std::mktime(&local);
  platform::environment().setNow(static_cast<double>(evening));
  car_.state = "1";
  car_.bidSeconds = 0;
  serve("北京明日专场", "2", "5", false);
  auto page = pushCarPage();
  bringUpChannel(hub_.last());
  ASSERT_FALSE(page->mainTableView()->isHidden());
  EXPECT_EQ(page->title(), "北京明日专场 2/5");
  EXPECT_EQ(startLine(*page), "明日00:04开始竞价拍卖！");
  const std::size_t asked = requestsTo(kDetailPath);

  // A minute passes on the same day: nothing to read again.
  serve("北京精品专场", "2", "5", true);
  platform::environment().setNow(static_cast<double>(evening + 60));
  pass(2);
  EXPECT_EQ(requestsTo(kDetailPath), asked);
  EXPECT_EQ(page->title(), "北京明日专场 2/5");

  // Midnight: the car is read again, once.
  platform::environment().setNow(static_cast<double>(evening + 3 * 60 + 1));
  pass(2);
  EXPECT_EQ(requestsTo(kDetailPath), asked + 1);
  EXPECT_EQ(page->title(), "北京精品专场 2/5");
  EXPECT_EQ(startLine(*page), "今日00:04开始竞价拍卖！");
  pass(3);
  EXPECT_EQ(requestsTo(kDetailPath), asked + 1);

  // 00:04: the round starts, the first car having left the sale.
  car_.state = "3";
  car_.bidSeconds = 90;
  serve("北京精品专场", "1", "4", true);
  push({{"uType", "add"}, {"restTime", "90"}});
  runUntilIdle();
  EXPECT_EQ(page->title(), "北京精品专场 1/4");
  EXPECT_EQ(page->judgeAuctionCurrentState(), 5);
  EXPECT_NEAR(page->bidLeftSecond(), 90, 1);
}

}  // namespace
}  // namespace app::test
