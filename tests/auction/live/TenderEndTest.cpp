// The tender confirmation sheet goes when the tender period ends: whichever way the page learns of
// the end (its countdown reaching 0, the push that opens the bidding, a detail past the tender
// period), an open sheet closes as a cancel, a check answered later brings none, and the page says
// the tender has ended. No tender is sent after the period.
#include <gtest/gtest.h>

#include <ctime>

#include "auction/AuctionViewController.h"
#include "auction/TenderAlertViewController.h"
#include "auction/TenderCell.h"
#include "core/Application.h"
#include "demo/CarDetailEndpoints.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kTenderEndedText[] = "投标已结束";

class TenderEndTest : public LiveCarPageTest {
 protected:
  // The tender row where a finger reaches it.
  std::shared_ptr<TenderCell> tenderRow(AuctionViewController& page) {
    page.mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Middle, false);
    runUntilIdle();
    window().layoutIfNeeded();
    return std::dynamic_pointer_cast<TenderCell>(page.mainTableView()->cellForRowAtIndexPath({2, 0}));
  }
};

TEST_F(TenderEndTest, TheSheetGoesAndNoTenderIsSentOnceThePeriodHasEnded) {
  enum class End { CountdownReachesZero, BiddingOpens, DetailPastTheTender };
  struct Case {
    const char* name;
    End end;
    bool sheetShown;  // false: the check is still on its way when the period ends
  };
  const Case cases[] = {
      {"countdown, sheet shown", End::CountdownReachesZero, true},
      {"countdown, check on its way", End::CountdownReachesZero, false},
      {"bidding opens, sheet shown", End::BiddingOpens, true},
      {"bidding opens, check on its way", End::BiddingOpens, false},
      {"a detail past the tender, sheet shown", End::DetailPastTheTender, true},
      {"a detail past the tender, check on its way", End::DetailPastTheTender, false},
  };
  constexpr double kSlowCheck = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    car_.state = "0";
    car_.tenderEndsAt = std::time(nullptr) + (c.end == End::CountdownReachesZero ? 3 : 600);
    auto page = open();
    auto& d = *page->carDetailModel();
    ASSERT_NE(d.tenderEndTime, "0");
    auto row = tenderRow(*page);
    ASSERT_TRUE(row);
    const std::size_t checks = requestsTo(kCheckPath), tenders = requestsTo(kTenderPath);
    http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "0"},
                                                                     {"tenderPrice", d.myInputPrice},
                                                                     {"buyerTotalFee", "10.18"},
                                                                     {"buyerAgentFee", "0.05"},
                                                                     {"buyerTradeFee", "0.12"}}))
                                   .after(c.sheetShown ? 0 : kSlowCheck));
    http().replyTo(kTenderPath, platform::ScriptedReply::withBody(ok(
                                    {{"result", "0"}, {"tenderPrice", d.myInputPrice}, {"isHighestPrice", "1"}})));
    ASSERT_TRUE(driver().tap(*row->confirmButton()));
    pass(1);
    ASSERT_EQ(requestsTo(kCheckPath), checks + 1);
    std::optional<platform::Point> confirmAt;
    if (c.sheetShown) {
      auto sheet = presentedSheet(*page);
      ASSERT_TRUE(sheet);
      confirmAt = driver().reachablePoint(*sheet->confirmButton());
      ASSERT_TRUE(confirmAt);
    } else {
      ASSERT_FALSE(presentedSheet(*page));
    }

    switch (c.end) {
      case End::CountdownReachesZero: {
        // What the marketplace shows once the period has closed.
        auto waiting = car_;
        waiting.state = "1";
        serveDetail(waiting);
        for (int i = 0; i < 6 && d.tenderEndTime != "0"; ++i) tick();
        ASSERT_EQ(d.tenderEndTime, "0");
        break;
      }
      case End::BiddingOpens: {
        auto bidding = car_;
        bidding.state = "3";
        serveDetail(bidding);
        push({{"uType", "add"}, {"restTime", "300"}, {"promotionFee", "0"}});
        break;
      }
      case End::DetailPastTheTender: {
        auto waiting = car_;
        waiting.state = "1";
        serveDetail(waiting);
        Application::sharedApplication().enterForeground();
        pass(1);
        ASSERT_EQ(d.state, 1u);
        break;
      }
    }
    runUntilIdle();
    EXPECT_EQ(hudText(), kTenderEndedText);
    pass(1);
    EXPECT_FALSE(presentedSheet(*page)) << "the sheet stays after the tender period";
    if (!c.sheetShown) {
      TaviProgressHUD::dismiss();
      TaviProgressHUD::setStatus("");
      pass(kSlowCheck);
      EXPECT_FALSE(presentedSheet(*page)) << "a check answered after the period brings its sheet";
      EXPECT_EQ(hudText(), kTenderEndedText);
    }
    if (confirmAt) driver().tapAt(*confirmAt);
    pass(1);
    EXPECT_EQ(requestsTo(kTenderPath), tenders) << "a tender was sent after the period";
    leaveThePage();
  }
}

// A tender the marketplace refuses because the period has ended (-3, -5) ends the tender on the
// page: the car is loaded again and shows what follows the period, so no confirm is left to tap and
// no sheet opens. One refused as already placed (-10) loads the car again as well, to show the
// tender that stands.
TEST_F(TenderEndTest, ARefusalAsEndedOrAlreadyPlacedLoadsTheCarAgain) {
  struct Case {
    const char* name;
    const char* refused;  // the check or the tender
    const char* code;
    const char* after;    // the car's state at the marketplace from then on
    const char* hud;
    int shows;            // the bid area's state after the reload
  };
  const Case cases[] = {
      {"tender refused, period over", kTenderPath, "-3", "1", "投标失败!\n投标已结束", 4},
      {"tender refused, closed", kTenderPath, "-5", "1", "投标失败!\n投标已结束", 4},
      {"tender refused, bidding begun", kTenderPath, "-3", "3", "投标失败!\n投标已结束", 5},
      {"check refused, period over", kCheckPath, "-3", "1", "投标失败!\n投标已结束", 4},
      {"check refused, closed", kCheckPath, "-5", "1", "投标失败!\n投标已结束", 4},
      {"tender refused as already placed", kTenderPath, "-10", "0", "投标失败!\n超过投标次数", 3},
      {"check refused as already placed", kCheckPath, "-10", "0", "投标失败!\n超过投标次数", 3},
  };
  car_.state = "0";
  car_.tenderEndsAt = std::time(nullptr) + 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "0"},
                                                                     {"tenderPrice", "10.01"},
                                                                     {"buyerTotalFee", "10.18"},
                                                                     {"buyerAgentFee", "0.05"},
                                                                     {"buyerTradeFee", "0.12"}})));
    auto page = open();
    auto row = tenderRow(*page);
    ASSERT_TRUE(row);
    // What the marketplace holds from now on: the period over, or the dealer's own tender.
    auto held = car_;
    held.state = c.after;
    if (std::string(c.after) == "0") {
      held.stakes["10086"] = demo::DealerStake{"", "10.01", true, std::nullopt};
      held.tenderHighPrice = "10.01";
    }
    serveDetail(held);
    const Json refusal = {{"result", c.code}};
    http().replyTo(c.refused, platform::ScriptedReply::withBody(ok(refusal)));
    const std::size_t loads = requestsTo(kDetailPath);
    ASSERT_TRUE(driver().tap(*row->confirmButton()));
    pass(1);
    if (std::string(c.refused) == kTenderPath) {
      auto sheet = presentedSheet(*page);
      ASSERT_TRUE(sheet);
      ASSERT_TRUE(driver().tap(*sheet->confirmButton()));
      pass(1);
    }
    EXPECT_EQ(hudText(), c.hud);
    EXPECT_EQ(requestsTo(kDetailPath), loads + 1) << "the car is not loaded again";
    EXPECT_EQ(page->judgeAuctionCurrentState(), c.shows);
    EXPECT_FALSE(presentedSheet(*page));
    EXPECT_FALSE(tenderRow(*page)) << "the row still offers a tender";
    EXPECT_FALSE(driver().findByText("确认投标"));
    leaveThePage();
  }
}

// A tender period that closes while the page shows it: the car is loaded again and the bid area
// shows what follows, the wait for the bidding with its start time, within a few seconds of the
// close; no −, + or 确认投标 is left. The page learns of the close by its own count reaching 0 (the
// marketplace's own second may turn a moment later), or, when the marketplace went on showing the
// period open, by 确认投标 after the close.
TEST_F(TenderEndTest, AClosedTenderShowsTheWaitForTheBidding) {
  struct Case {
    const char* name;
    double shownOpenFor;  // after the count's 0, the marketplace's detail still shows the period open
    bool confirm;         // then the dealer taps 确认投标
  };
  const Case cases[] = {
      {"the count reaches 0", 0, false},
      {"the count reaches 0, the marketplace a second later", 1, false},
      {"确认投标 after the close", 6, true},
  };
  constexpr double kWithin = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    car_.state = "0";
    car_.tenderEndsAt = std::time(nullptr) + 3;
    auto page = open();
    auto& d = *page->carDetailModel();
    ASSERT_NE(d.tenderEndTime, "0");
    ASSERT_TRUE(tenderRow(*page));
    auto waiting = car_;
    waiting.state = "1";
    auto shutButShownOpen = car_;
    shutButShownOpen.tenderEndsAt = std::time(nullptr) - 1;
    serveDetail(c.shownOpenFor > 0 ? shutButShownOpen : waiting);
    for (int i = 0; i < 6 && d.tenderEndTime != "0"; ++i) tick();
    ASSERT_EQ(d.tenderEndTime, "0");
    double closed = scheduler().now();
    if (c.shownOpenFor > 0) {
      pass(c.shownOpenFor);
      serveDetail(waiting);
    }
    if (c.confirm) {
      auto row = tenderRow(*page);
      ASSERT_TRUE(row) << "the marketplace showed the period open";
      http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "0"},
                                                                       {"tenderPrice", d.myInputPrice},
                                                                       {"buyerTotalFee", "10.18"},
                                                                       {"buyerAgentFee", "0.05"},
                                                                       {"buyerTradeFee", "0.12"}})));
      ASSERT_TRUE(driver().tap(*row->confirmButton()));
      runUntilIdle();
      EXPECT_EQ(hudText(), kTenderEndedText);
      closed = scheduler().now();
    }
    while (!driver().findByText("等待竞价") && scheduler().now() - closed < kWithin) pass(0.5);
    EXPECT_TRUE(driver().findByText("等待竞价")) << "the row still tenders " << kWithin << " s after the close";
    EXPECT_EQ(d.state, 1u);
    EXPECT_TRUE(driver().findByText("明日" + d.auctionPriceStartTime + "开始竞价拍卖！") ||
                driver().findByText("今日" + d.auctionPriceStartTime + "开始竞价拍卖！"))
        << "no start time";
    EXPECT_FALSE(tenderRow(*page)) << "the row still offers a tender";
    EXPECT_FALSE(driver().findByText("确认投标"));
    EXPECT_FALSE(presentedSheet(*page));
    leaveThePage();
  }
}

}  // namespace
}  // namespace app::test
