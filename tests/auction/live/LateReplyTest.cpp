// A reply the car page asked for about one car changes nothing once the page shows the next car:
// every request about the car (bid, follow, fees, tender check, tender, a reload of the car, its
// report) is held while the deal countdown turns the page, the dealer bids on the next car through
// the bid button, and the old reply comes after that.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "auction/AuctionViewController.h"
#include "auction/BidButtonView.h"
#include "auction/BiddingCell.h"
#include "demo/CarDetailEndpoints.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kReportPath[] = "GetPubInfo.ashx";
constexpr char kFollowPath[] = "AuctionAttention.ashx";
constexpr char kFeesPath[] = "AuctionBidCalcPrice.ashx";
constexpr char kOldCar[] = "88001";
constexpr char kNextCar[] = "88002";

std::string reportWith(const std::string& summary) {
  return ok({{"summary", Json::array({summary})}, {"detail", Json::object()}});
}

class LateReplyTest : public LiveCarPageTest {
 protected:
  // The running request to `path` whose form names `car`, if any.
  std::shared_ptr<platform::HttpOperation> pendingAbout(const std::string& path, const std::string& car) {
    for (const auto& operation : http().pending()) {
      if (operation->absoluteUrl().find(path) == std::string::npos) continue;
      for (const auto& [name, value] : operation->request().fields)
        if (value.find(car) != std::string::npos) return operation;
    }
    return nullptr;
  }

  // Answers the running request to `path` about `car`; none is a transport failure.
  bool answer(const std::string& path, const std::string& car, const std::optional<std::string>& body) {
    auto operation = pendingAbout(path, car);
    if (!operation) return false;
    http().answer(operation, body ? platform::ScriptedReply::withBody(*body)
                                  : platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
    runUntilIdle();
    return true;
  }

  // The next car of the sale, in bidding at another price and other fees; its tender price reads
  // as the last car's (the same start price).
  demo::CatalogueCar nextCar() const {
    auto next = car_;
    next.publishId = kNextCar;
    next.currentIndex = "3";
    next.nextPublishID = "88003";
    next.highPrice = "10.20";
    next.auctionCount = 4;
    next.buyerAgentFee = "200";
    next.buyerTradeFee = "900";
    return next;
  }

  // The bidding of the last car ends without the dealer; the deal countdown turns the page to
  // the next car, whose detail and report come.
  void turnToTheNextCar(AuctionViewController& page) {
    push({{"uType", "deal"}, {"publishId", kOldCar}, {"highPrice", "10.00"}, {"myHighPrice", ""},
          {"isHighPrice", "0"}, {"returnType", "1"}});
    ASSERT_EQ(page.carDetailModel()->state, 3u);
    for (int i = 0; i < 8 && !pendingAbout(kDetailPath, kNextCar); ++i) tick();
    ASSERT_TRUE(answer(kDetailPath, kNextCar, ok(demo::carDetailJson(nextCar(), "10086"))));
    ASSERT_TRUE(answer(kReportPath, kNextCar, reportWith("新车车况")));
    ASSERT_EQ(page.carDetailModel()->publishID, kNextCar);
  }

  // What the page shows and holds of its car.
  std::map<std::string, std::string> whatShows(AuctionViewController& page) {
    const auto& d = *page.carDetailModel();
    auto row = page.biddingCell();
    return {
        {"title", page.title()},
        {"publishID", d.publishID},
        {"state", std::to_string(d.state)},
        {"highPrice", d.highPrice},
        {"myPrice", d.myPrice},
        {"isAttention", d.isAttention ? "yes" : "no"},
        {"isHighest", d.isHighest ? "yes" : "no"},
        {"fees", d.buyerTradeFee + " " + d.buyerAgentFee + " " + d.buyerTotalFee + " " + d.promotionFee},
        {"tender", d.myInputPrice + " " + d.myTenderPrice + (d.isPart ? " part" : "")},
        {"seconds", std::to_string(page.bidLeftSecond())},
        {"report", page.carReportModel()->summaryString},
        {"follow button", page.attentionButton()->isSelected() ? "已关注" : "加关注"},
        {"row price", row ? row->currentPriceLabel()->text() : "<no row>"},
        {"row fees", row ? row->tradeFeeLabel()->text() + " " + row->serviceFeeLabel()->text() : "<no row>"},
        {"row tip", row && !row->tipLabel()->isHidden() ? "出价成功" : ""},
    };
  }
};

// Held replies of every request about the car, released after the page has turned and the dealer
// has bid on the next car: nothing of the next car changes, its bid stays on its way (the button
// waits for it), and the next car's own reply then answers.
TEST_F(LateReplyTest, AReplyAboutTheLastCarChangesNothingOfTheNextOne) {
  using Send = std::function<void(AuctionViewController&)>;
  const Send bid = [this](AuctionViewController& page) { ASSERT_TRUE(tapBid(page)); };
  struct Case {
    const char* name;
    const char* path;  // the request held
    Send send;         // sends it about the car shown (nothing: the first report is held)
    std::optional<std::string> reply;  // none: a transport failure
  };
  const Case cases[] = {
      {"bid taken", kBidPath, bid, ok({{"result", "0"}})},
      {"bid outbid", kBidPath, bid, ok({{"result", "-6"}})},
      {"bid refused for the deposit", kBidPath, bid, ok({{"result", "-4"}})},
      {"bid reply unread", kBidPath, bid, ok({{"price", "10.05"}})},
      {"bid lost", kBidPath, bid, std::nullopt},
      {"follow toggled", kFollowPath,
       [this](AuctionViewController& page) { ASSERT_TRUE(driver().tap(*page.attentionButton())); },
       Json{{"result", "0"}, {"message", ""}}.dump()},
      {"follow lost", kFollowPath,
       [this](AuctionViewController& page) { ASSERT_TRUE(driver().tap(*page.attentionButton())); },
       std::nullopt},
      {"fees of the same price text", kFeesPath,
       [](AuctionViewController& page) { page.requestFeesForInputPrice(); },
       ok({{"buyerAgentFee", "0.09"}, {"buyerTradeFee", "0.33"}, {"buyerTotalFee", "10.43"},
           {"mobilePromotionFee", "0.01"}})},
      {"tender check passed", kCheckPath,
       [](AuctionViewController& page) { page.checkTenderPriceWithPrice("12.30"); },
       ok({{"result", "0"}, {"tenderPrice", "12.30"}, {"buyerTotalFee", "12.47"}, {"buyerAgentFee", "0.05"},
           {"buyerTradeFee", "0.12"}})},
      {"tender check lost", kCheckPath,
       [](AuctionViewController& page) { page.checkTenderPriceWithPrice("12.30"); }, std::nullopt},
      {"tender taken", kTenderPath,
       [](AuctionViewController& page) { page.tenderWithPrice("12.30"); },
       ok({{"result", "0"}, {"tenderPrice", "12.30"}, {"isHighestPrice", "1"}, {"promotionFee", "500"}})},
      {"tender refused as already placed", kTenderPath,
       [](AuctionViewController& page) { page.tenderWithPrice("12.30"); }, ok({{"result", "-10"}})},
      {"tender lost", kTenderPath,
       [](AuctionViewController& page) { page.tenderWithPrice("12.30"); }, std::nullopt},
      {"a reload of the last car", kDetailPath,
       [this](AuctionViewController& page) {
         // A bid reply that cannot be read reloads the car; that reload is what is held.
         ASSERT_TRUE(tapBid(page));
         ASSERT_TRUE(answer(kBidPath, kOldCar, ok({{"price", "10.05"}})));
         ASSERT_TRUE(pendingAbout(kDetailPath, kOldCar));
       },
       std::nullopt},
      {"the report of the last car", kReportPath, nullptr, reportWith("旧车车况")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http().clearRules();
    if (c.send) http().replyTo(kReportPath, platform::ScriptedReply::withBody(reportWith("旧车车况")));
    auto page = open();
    // From now on every request waits for the case to answer it.
    http().clearRules();
    if (c.send) {
      ASSERT_NO_FATAL_FAILURE(c.send(*page));
    }
    ASSERT_TRUE(pendingAbout(c.path, kOldCar)) << "the request about the last car is on its way";
    // A reload of the last car is answered with what the marketplace holds of it then.
    std::optional<std::string> reply = c.reply;
    if (std::string(c.path) == kDetailPath) {
      auto held = car_;
      held.highPrice = "10.05";
      held.stakes["10086"] = demo::DealerStake{"10.05", "", true, std::nullopt};
      reply = ok(demo::carDetailJson(held, "10086"));
    }

    ASSERT_NO_FATAL_FAILURE(turnToTheNextCar(*page));
    EXPECT_FALSE(page->isTenderBusy()) << "the last car's tender keeps the next car's from starting";
    EXPECT_FALSE(page->isTogglingAttention()) << "the last car's toggle keeps the next car's follow button";
    const std::size_t bidsBefore = requestsTo(kBidPath);
    ASSERT_TRUE(tapBid(*page)) << "the next car's row starts with its bid button answering";
    ASSERT_EQ(requestsTo(kBidPath), bidsBefore + 1);
    ASSERT_TRUE(pendingAbout(kBidPath, kNextCar)) << "a bid for the next car is sent";
    const auto before = whatShows(*page);
    const std::size_t detailsBefore = requestsTo(kDetailPath);
    const std::size_t sentBefore = sentTexts().size();
    TaviProgressHUD::dismiss();
    runUntilIdle();

    ASSERT_TRUE(answer(c.path, kOldCar, reply));
    pass(0.2);
    EXPECT_EQ(whatShows(*page), before);
    EXPECT_FALSE(TaviProgressHUD::isVisible()) << hudText();
    EXPECT_FALSE(driver().findByText(kDepositAlertText));
    EXPECT_FALSE(presentedSheet(*page));
    EXPECT_EQ(requestsTo(kDetailPath), detailsBefore) << "a car was loaded again";
    EXPECT_EQ(sentTexts().size(), sentBefore);
    auto button = bidButton(*page);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled()) << "the next car's bid is still on its way";

    // The next car's own bid answers.
    ASSERT_TRUE(answer(kBidPath, kNextCar, ok({{"result", "0"}})));
    EXPECT_EQ(page->carDetailModel()->highPrice, "10.25");
    EXPECT_TRUE(bidButton(*page)->isEnabled());
    leaveThePage();
  }
}

// The push that says the bidding of the last car has begun, come after the page has turned.
TEST_F(LateReplyTest, AnAddPushOfTheLastCarChangesNothing) {
  http().clearRules();
  http().replyTo(kReportPath, platform::ScriptedReply::withBody(reportWith("旧车车况")));
  auto page = open();
  http().clearRules();
  ASSERT_NO_FATAL_FAILURE(turnToTheNextCar(*page));
  const auto before = whatShows(*page);
  const std::size_t details = requestsTo(kDetailPath);
  push({{"uType", "add"}, {"publishID", kOldCar}, {"restTime", "300"}, {"promotionFee", "900"}});
  EXPECT_EQ(whatShows(*page), before);
  EXPECT_EQ(requestsTo(kDetailPath), details) << "the last car was loaded again";
}

}  // namespace
}  // namespace app::test
