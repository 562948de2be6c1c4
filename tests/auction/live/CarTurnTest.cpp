// What a car page shows about its car goes with the car: when the deal countdown turns the page to
// the next car, the browsers, the tender sheet and the car's alerts it showed go (the reconnect
// alert stays). And keys reach only what is in front: under the tender sheet the price field takes
// no key, and the tendered row shows the fees of the price tendered.
#include <gtest/gtest.h>

#include "auction/AuctionViewController.h"
#include "auction/TenderAlertViewController.h"
#include "auction/TenderCell.h"
#include "auction/WaitBidCell.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "platform/ui/CollectionView.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kAttentionPath[] = "AuctionAttention.ashx";
constexpr char kCalcPath[] = "AuctionBidCalcPrice.ashx";
constexpr char kRetenderAlertText[] = "投标失败！\n您的投标金额12.30万元已被其他买家投得，请重新投标";

class CarTurnTest : public LiveCarPageTest {
 protected:
  void SetUp() override {
    LiveCarPageTest::SetUp();
    // The report carries the car's photos, so the photo row opens its browser.
    Json photos = Json::array();
    for (int i = 1; i <= 4; ++i) photos.push_back({{"fileName", "http://img.test/car-" + std::to_string(i) + ".jpg"}});
    http().replyTo("GetPubInfo.ashx", platform::ScriptedReply::withBody(ok({{"carFile", photos}})));
  }

  // What the page's navigation presents now, if anything.
  std::shared_ptr<platform::ViewController> shownOver() const { return navigation_->presentedViewController(); }

  // The bidding ends without the dealer and the countdown turns the page to car 88002.
  void turnToTheNextCar(AuctionViewController& page) {
    push({{"uType", "deal"}, {"publishId", "88001"}, {"highPrice", "10.50"}, {"myHighPrice", ""},
          {"isHighPrice", "0"}, {"returnType", "4"}});
    ASSERT_EQ(page.carDetailModel()->state, 3u);
    auto next = car_;
    next.publishId = "88002";
    next.nextPublishID = "88003";
    serveDetail(next);
    for (int i = 0; i < 8 && page.carDetailModel()->publishID != "88002"; ++i) tick();
    ASSERT_EQ(page.carDetailModel()->publishID, "88002");
    pass(1);  // what goes has gone
  }

  // Taps the first photo of the photo row as a finger does.
  void openPhoto(AuctionViewController& page) {
    auto strip = std::dynamic_pointer_cast<CarPhotoCell>(page.mainTableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(strip);
    auto photo = strip->imageCollectionView()->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(photo);
    ASSERT_TRUE(driver().tap(*photo));
    runUntilIdle();
  }

  // A check of 12.30 that passes: the sheet, once it has come.
  std::shared_ptr<TenderAlertViewController> showSheet(AuctionViewController& page, const std::string& price,
                                                        const Json& figures) {
    http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok(figures)));
    page.checkTenderPriceWithPrice(price);
    pass(1);
    return presentedSheet(page);
  }
};

// The photo browser open when the deal countdown ends: the next car comes without it, and its
// controls answer a finger.
TEST_F(CarTurnTest, TheNextCarComesWithoutTheBrowserOpenOverTheLastOne) {
  auto page = open();
  ASSERT_NO_FATAL_FAILURE(openPhoto(*page));
  pass(1);
  auto browser = std::dynamic_pointer_cast<platform::NavigationController>(shownOver());
  ASSERT_TRUE(browser);
  ASSERT_TRUE(std::dynamic_pointer_cast<KDMImageBrowserViewController>(browser->topViewController()));

  ASSERT_NO_FATAL_FAILURE(turnToTheNextCar(*page));
  EXPECT_FALSE(shownOver()) << "the last car's browser stays over the next car";
  EXPECT_FALSE(browser->view()->window());
  const auto follows = requestsTo(kAttentionPath);
  EXPECT_TRUE(driver().tap(*page->attentionButton())) << "the tap landed on something in front";
  EXPECT_EQ(requestsTo(kAttentionPath), follows + 1);
  // And the next car's photos open their browser again.
  ASSERT_NO_FATAL_FAILURE(openPhoto(*page));
  pass(1);
  EXPECT_TRUE(shownOver());
}

// What else the page showed about the last car goes with it; the reconnect alert is about the
// channel and stays.
TEST_F(CarTurnTest, TheLastCarsSheetAndAlertsGoTheReconnectAlertStays) {
  enum class Shown { TenderSheet, DepositAlert, RetenderAlert, ReconnectAlert };
  struct Case {
    const char* name;
    Shown shown;
    const char* text;  // what shows of it
    bool stays;
  };
  const Case cases[] = {
      {"the tender sheet", Shown::TenderSheet, "您的投标金额：12.30万元", false},
      {"the deposit alert", Shown::DepositAlert, kDepositAlertText, false},
      {"the re-tender alert", Shown::RetenderAlert, kRetenderAlertText, false},
      {"the reconnect alert", Shown::ReconnectAlert, kNetworkAlertText, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open();
    switch (c.shown) {
      case Shown::TenderSheet:
        ASSERT_TRUE(showSheet(*page, "12.30",
                              {{"result", "0"}, {"tenderPrice", "12.30"}, {"buyerTotalFee", "12.47"},
                               {"buyerAgentFee", "0.05"}, {"buyerTradeFee", "0.12"}}));
        break;
      case Shown::DepositAlert: page->showDepositNotEnoughAlert(); break;
      case Shown::RetenderAlert:
        http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "-12"}})));
        page->checkTenderPriceWithPrice("12.30");
        break;
      case Shown::ReconnectAlert: page->showNetworkExceptionAlert(); break;
    }
    runUntilIdle();
    ASSERT_TRUE(driver().findByText(c.text));

    ASSERT_NO_FATAL_FAILURE(turnToTheNextCar(*page));
    EXPECT_EQ(driver().findByText(c.text) != nullptr, c.stays);
    EXPECT_FALSE(shownOver());
    EXPECT_EQ(requestsTo(kTenderPath), 0u) << "a sheet that goes is a cancel";
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
  }
}

// The next car, as the last detail named it, ended while the deal counted down: the turn to it is
// refused, and the page asks its own car for the next one still on sale and turns to that; it
// closes to the list only when the sale has none left.
TEST_F(CarTurnTest, ANextCarThatEndedMeanwhileIsPassedForTheNextStillOnSale) {
  const Json refusal = {{"result", "3"}, {"message", "当前拍品已结束"}};
  const Json kReport = {{"summary", Json::array({"车况良好"})}, {"detail", Json::object()}};
  struct Case {
    const char* name;
    Json ownCar;          // the answer about the page's own car
    const char* turnsTo;  // none: the page closes
  };
  auto ownDetail = [this] {
    auto own = car_;
    own.state = "2";
    own.nextPublishID = "88003";
    return Json::parse(ok(demo::carDetailJson(own, "10086")));
  };
  const Case cases[] = {
      {"the own car ended too and names the next on sale", [&] {
         Json reply = refusal;
         reply["nextPublishID"] = "88003";
         return reply;
       }(), "88003"},
      {"the own car's detail names the next on sale", ownDetail(), "88003"},
      {"no car left on sale", [&] {
         Json reply = refusal;
         reply["nextPublishID"] = "0";
         return reply;
       }(), nullptr},
      {"the own car names the refused car again", [&] {
         Json reply = refusal;
         reply["nextPublishID"] = "88002";
         return reply;
       }(), nullptr},
  };
  // The detail ask out now and the car it asks for.
  auto pendingDetail = [this]() -> std::pair<std::shared_ptr<platform::HttpOperation>, std::string> {
    for (const auto& p : http().pending()) {
      if (p->absoluteUrl().find(kDetailPath) == std::string::npos) continue;
      for (const auto& [k, v] : p->request().fields)
        if (k == "req") return {p, v};
    }
    return {nullptr, ""};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = open();
    push({{"uType", "deal"}, {"publishId", "88001"}, {"highPrice", "10.50"}, {"myHighPrice", ""},
          {"isHighPrice", "0"}, {"returnType", "4"}});
    ASSERT_EQ(page->carDetailModel()->state, 3u);
    // Each detail ask waits for the case to answer it.
    http().clearRules();
    http().replyTo("GetPubInfo.ashx", platform::ScriptedReply::withBody(ok(kReport)));
    for (int i = 0; i < 8 && !pendingDetail().first; ++i) tick();
    auto [turn, asked] = pendingDetail();
    ASSERT_TRUE(turn) << "the page did not turn to the next car";
    EXPECT_EQ(asked, "88002");
    ASSERT_TRUE(http().answer(turn, platform::ScriptedReply::withBody(refusal.dump())));
    runUntilIdle();
    auto [own, ownAsked] = pendingDetail();
    ASSERT_TRUE(own) << "the page did not ask its own car";
    EXPECT_EQ(ownAsked, "88001");
    ASSERT_TRUE(http().answer(own, platform::ScriptedReply::withBody(c.ownCar.dump())));
    runUntilIdle();
    if (c.turnsTo) {
      auto [next, nextAsked] = pendingDetail();
      ASSERT_TRUE(next) << "the page did not turn to the next car on sale";
      EXPECT_EQ(nextAsked, c.turnsTo);
      auto third = car_;
      third.publishId = c.turnsTo;
      third.nextPublishID = "0";
      ASSERT_TRUE(http().answer(next, platform::ScriptedReply::withBody(ok(demo::carDetailJson(third, "10086")))));
      pass(2);
      EXPECT_EQ(page->carDetailModel()->publishID, c.turnsTo);
      EXPECT_EQ(navigation_->topViewController(), page) << "the page closed although its sale has cars";
    } else {
      pass(2);
      EXPECT_FALSE(pendingDetail().first);
      EXPECT_EQ(navigation_->topViewController(), list_) << "the page stayed with no car left";
    }
    http().clearRules();
    http().replyTo("GetPubInfo.ashx", platform::ScriptedReply::withBody(ok(kReport)));
    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
  }
}

// The tender row's price field under the sheet: keys change neither the price nor its fees, and
// the tendered row shows the fees the sheet confirmed, even while the fees of the price stepped to
// are still on their way.
TEST_F(CarTurnTest, KeysUnderTheTenderSheetChangeNothingAndTheTenderedRowShowsItsPricesFees) {
  car_.state = "0";
  car_.tenderSeconds = 600;
  auto page = open();
  auto& d = *page->carDetailModel();
  page->mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Middle, false);
  runUntilIdle();
  window().layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<TenderCell>(page->mainTableView()->cellForRowAtIndexPath({2, 0}));
  ASSERT_TRUE(row);
  const std::string fromPrice = d.myInputPrice;
  const std::string tradeBefore = d.buyerTradeFee, agentBefore = d.buyerAgentFee;

  // One step up; the marketplace is slow with its fees (their requests stay unanswered).
  ASSERT_TRUE(driver().tap(*row->addButton()));
  runUntilIdle();
  const std::string price = d.myInputPrice;
  ASSERT_NE(price, fromPrice);
  EXPECT_EQ(requestsTo(kCalcPath), 1u);

  // Into the field, as a finger does; the confirm then brings the sheet over it.
  window().layoutIfNeeded();
  ASSERT_TRUE(driver().tap(*row->priceField()));
  ASSERT_TRUE(row->priceField()->isEditing());
  http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "0"},
                                                                   {"tenderPrice", price},
                                                                   {"buyerTotalFee", "12.47"},
                                                                   {"buyerAgentFee", "0.05"},
                                                                   {"buyerTradeFee", "0.12"}})));
  window().layoutIfNeeded();
  ASSERT_TRUE(driver().tap(*row->confirmButton()));
  pass(1);
  auto sheet = presentedSheet(*page);
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(row->priceField()->isEditing()) << "the sheet ends the editing of the field it covers";
  EXPECT_EQ(window().visibleKeyboardHeight(), 0);

  // Keys given now, as the console's typing gives them (what the field holds deleted, then the
  // new price): none reaches the field beneath the sheet.
  EXPECT_FALSE(driver().clear(*row->priceField()));
  EXPECT_FALSE(driver().type(*row->priceField(), "9.50"));
  runUntilIdle();
  EXPECT_EQ(row->priceField()->text(), price);
  EXPECT_EQ(d.myInputPrice, price);
  EXPECT_EQ(requestsTo(kCalcPath), 1u) << "no fees were asked for a typed price";
  EXPECT_EQ(d.buyerTradeFee, tradeBefore);
  EXPECT_EQ(d.buyerAgentFee, agentBefore);

  http().replyTo(kTenderPath, platform::ScriptedReply::withBody(ok(
                                  {{"result", "0"}, {"tenderPrice", price}, {"isHighestPrice", "1"}, {"promotionFee", "0"}})));
  ASSERT_TRUE(driver().tap(*sheet->confirmButton()));
  pass(1);
  ASSERT_EQ(page->judgeAuctionCurrentState(), 3);
  EXPECT_EQ(d.buyerTradeFee, "1200");
  EXPECT_EQ(d.buyerAgentFee, "500");
  EXPECT_EQ(d.buyerTotalFee, "12.47");
  auto tendered = std::dynamic_pointer_cast<WaitBidCell>(page->mainTableView()->cellForRowAtIndexPath({2, 0}));
  ASSERT_TRUE(tendered);
  EXPECT_EQ(tendered->tenderPriceLabel()->text(), price);
  EXPECT_EQ(tendered->tradeFeeLabel()->text(), "＋0.12");
  EXPECT_EQ(tendered->serviceFeeLabel()->text(), "＋0.05");
  EXPECT_EQ(tendered->heshouPriceLabel()->text(), "12.47");
}

}  // namespace
}  // namespace app::test
