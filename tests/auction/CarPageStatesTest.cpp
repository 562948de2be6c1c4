// The car page's bid area: the state code as one table over the models, the row each code shows
// with what it is filled with, and the tender price input on the virtual clock (steps, the floor,
// held buttons, typed prices, fee replies in any order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "auction/AuctionViewController.h"
#include "auction/BiddingCell.h"
#include "auction/FinishBidIsHighPriceDealCell.h"
#include "auction/FinishBidIsHighPriceUnSoldCell.h"
#include "auction/FinishBidIsHighPriceWaitDealCell.h"
#include "auction/FinishBidNoBidCell.h"
#include "auction/FinishBidNotHighPriceCell.h"
#include "auction/NoPrivilegeCell.h"
#include "auction/TenderCell.h"
#include "auction/WaitBidCell.h"
#include "auction/WaitBidCellUnTender.h"
#include "auction/channel/BidFinishDealModel.h"
#include "core/util/Decimal.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Used both to script the fee replies and to pick the fee requests out of the others.
constexpr char kCalcPath[] = "AuctionBidCalcPrice.ashx";

// A fixed screen of 375 by 667 points at scale 2 makes scrolling, taps and pictures independent of
// the default options.
AppTestOptions onScreen() {
  auto options = defaultAppTestOptions();
  options.screen = platform::ScreenMetrics{375, 667, 2};
  return options;
}

// A deal record; `returnType` as the page reads it (1 unsold, 2 waiting, others a deal).
std::shared_ptr<BidFinishDealModel> deal(bool isHighPrice, unsigned returnType) {
  // The record's 1 and 2 are swapped against what the page reads: deal(true, 1) sends "2" and is
  // read as unsold, deal(true, 2) sends "1" and is read as waiting. Other numbers go through
  // unchanged.
  const std::string wire = returnType == 1 ? "2" : returnType == 2 ? "1" : std::to_string(returnType);
  return std::make_shared<BidFinishDealModel>(
      nlohmann::json{{"isHighPrice", isHighPrice ? "1" : "0"}, {"returnType", wire}, {"highPrice", "12.30"}});
}

// The fees are given in units of ten thousand yuan, as the marketplace sends them, so "0.05" ends
// up as 500 in the detail model. Result "0" marks success; the refused replies below use "3".
std::string calcReply(const std::string& agent, const std::string& trade, const std::string& total,
                      const std::string& promotion = "0") {
  return nlohmann::json{{"result", "0"},
                        {"message", ""},
                        {"data",
                         {{"buyerAgentFee", agent},
                          {"buyerTradeFee", trade},
                          {"buyerTotalFee", total},
                          {"mobilePromotionFee", promotion}}}}
      .dump();
}

// The "req" dictionary a request sent.
nlohmann::json reqOf(const platform::HttpFields& fields) {
  for (const auto& [name, value] : fields)
    if (name == "req") return nlohmann::json::parse(value);
  // An empty object lets callers use value() with a default, so a request without the field reads
  // as "" and does not throw.
  return nlohmann::json::object();
}

class CarPageStatesTest : public PageTestBase {
 protected:
  CarPageStatesTest() : PageTestBase(onScreen()) {}

  // A car page in `mode` with a version 3 car filled by hand, shown without loading anything.
  std::shared_ptr<AuctionViewController> show(unsigned long mode = 0) {
    auto page = std::make_shared<AuctionViewController>();
    // Mode 99 must be in place while the page is first shown, since that is when the set-up runs.
    // The real mode is set further down, after the titles and cells are made by hand, so the state
    // code sees it but no detail is requested.
    page->setControllerType(99);  // no mode's set-up: nothing is requested
    navigation_ = platform::NavigationController::make(page);
    present(navigation_);
    page->constructAllTitleAndNameArray();
    page->registerAllCell();
    page->setControllerType(mode);
    auto& d = *page->carDetailModel();
    d.reportVersion = 1;
    d.publishID = "31001";
    d.canAuction = true;
    d.startPrice = "10.00";
    d.myInputPrice = "10.01";
    d.myOriginalInputPrice = "10.01";
    d.buyerTradeFee = "350";
    d.buyerAgentFee = "500";
    d.buyerTotalFee = "10.0951";
    d.promotionFee = "0";
    d.tenderEndTime = "7265";
    d.auctionPriceStartTime = "14:00";
    d.isTodayOrTemoAuction = true;
    // The model was filled after the page came on screen, so the table has to ask for its rows
    // again.
    page->mainTableView()->reloadData();
    runUntilIdle();
    return page;
  }

  // The bid area is row 0 of section 2. It is reloaded first because changing the model alone does
  // not replace the row on screen, so a row fetched earlier may no longer be the one shown.
  std::shared_ptr<platform::TableViewCell> bidArea(AuctionViewController& page) {
    page.mainTableView()->reloadData();
    runUntilIdle();
    return page.mainTableView()->cellForRowAtIndexPath({2, 0});
  }

  // Just the state is set here. The caller must leave canAuction true and isPart false, as show()
  // does, or another row comes up. A wrong row is reported and returned as null, so callers assert
  // the result before using it.
  std::shared_ptr<TenderCell> tenderRow(AuctionViewController& page) {
    page.carDetailModel()->state = 0;
    auto cell = std::dynamic_pointer_cast<TenderCell>(bidArea(page));
    EXPECT_TRUE(cell) << "no tender row";
    return cell;
  }

  std::size_t feeRequests() {
    std::size_t n = 0;
    // Adds 1 for each address that contains the path, whether or not it has been answered.
    for (const auto& r : http().requests()) n += r.absoluteUrl.find(kCalcPath) != std::string::npos;
    return n;
  }

  // Draws the window to "<name>.png" in the case's folder (and into $KDM_KEEP_PICTURES when set).
  void render(const std::string& name) {
    // The picture is drawn into the test's own data folder first and copied from there when the
    // variable is set. Overwriting lets repeated runs keep their pictures in the same place.
    const auto folder = dataFolder() / "car-page-states";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(window(), (folder / (name + ".png")).string(), 2, &error)) << error;
    if (const char* keep = std::getenv("KDM_KEEP_PICTURES")) {
      std::filesystem::create_directories(keep);
      std::filesystem::copy_file(folder / (name + ".png"), std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // A hidden overlay reads as "", so a text left in its label after a dismissal is not taken for a
  // message on screen.
  std::string overlayText() const {
    return TaviProgressHUD::isVisible() ? TaviProgressHUD::sharedView()->stringLabel()->text() : "";
  }

  std::shared_ptr<platform::NavigationController> navigation_;
};

// ---- the state code ----

TEST_F(CarPageStatesTest, TheStateCodeFollowsTheModeTheCarAndTheDeal) {
  struct Case {
    const char* name;
    unsigned long mode;
    bool canAuction;
    unsigned long state;
    bool isPart;
    std::string myPrice, myTenderPrice;
    std::shared_ptr<BidFinishDealModel> deal;
    int code;
  };
  // The decision goes in steps. Mode 0 looks at canAuction first; then state 0 is split by isPart,
  // and 1 and 2 give 4 and 5. State 3 needs a price in myPrice or myTenderPrice before the deal
  // counts: "abc" with "0" has none and gives 6, while "" with "11.50" goes on to the waiting deal
  // and gives 7. Mode 1 skips both the privilege and the price test.
  const Case cases[] = {
      {"live, may not bid, whatever the state", 0, false, 2, false, "", "", nullptr, 1},
      {"my bid skips the privilege test", 1, false, 2, false, "", "", nullptr, 5},
      {"tender period, not tendered", 0, true, 0, false, "", "", nullptr, 2},
      {"tender period, tendered", 0, true, 0, true, "", "", nullptr, 3},
      {"waiting for bidding", 0, true, 1, false, "", "", nullptr, 4},
      {"bidding", 0, true, 2, false, "", "", nullptr, 5},
      {"a state the detail never gives", 0, true, 7, false, "", "", nullptr, 11},
      {"finished without a price of mine, whatever the deal", 0, true, 3, false, "0.00", "", deal(true, 3), 6},
      {"a price that is not a number reads as none", 0, true, 3, false, "abc", "0", deal(true, 3), 6},
      {"my bid goes on to the deal although it has no price", 1, true, 3, false, "0.00", "", deal(true, 3), 8},
      {"finished, not the highest", 0, true, 3, false, "12.00", "", deal(false, 3), 10},
      {"finished, no deal record yet", 0, true, 3, false, "12.00", "", nullptr, 10},
      {"highest, unsold", 0, true, 3, false, "12.00", "", deal(true, 1), 9},
      {"highest, waiting for the seller", 0, true, 3, false, "", "11.50", deal(true, 2), 7},
      {"highest, dealt (0)", 0, true, 3, false, "12.00", "", deal(true, 0), 8},
      {"highest, dealt (3)", 0, true, 3, false, "12.00", "", deal(true, 3), 8},
      {"highest, dealt (4)", 0, true, 3, false, "12.00", "", deal(true, 4), 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is never shown: the code comes from the mode and the two models alone, and a new
    // page per case carries nothing over.
    AuctionViewController page;
    page.setControllerType(c.mode);
    auto& d = *page.carDetailModel();
    d.canAuction = c.canAuction;
    d.state = c.state;
    d.isPart = c.isPart;
    d.myPrice = c.myPrice;
    d.myTenderPrice = c.myTenderPrice;
    page.setDealModel(c.deal);
    EXPECT_EQ(page.judgeAuctionCurrentState(), c.code);
  }
}

TEST_F(CarPageStatesTest, TheCodeIsWorkedOutAgainAtEveryCall) {
  AuctionViewController page;
  auto& d = *page.carDetailModel();
  d.canAuction = true;
  EXPECT_EQ(page.judgeAuctionCurrentState(), 2);
  d.isPart = true;
  EXPECT_EQ(page.judgeAuctionCurrentState(), 3);
  d.state = 2;
  EXPECT_EQ(page.judgeAuctionCurrentState(), 5);
  page.setControllerType(1);
  // In mode 1 the lost privilege changes nothing and the code stays 5. The same model gives 1 as
  // soon as the mode is 0 again, so no earlier result can have been kept.
  d.canAuction = false;
  EXPECT_EQ(page.judgeAuctionCurrentState(), 5);
  page.setControllerType(0);
  EXPECT_EQ(page.judgeAuctionCurrentState(), 1);
}

// ---- the rows before the bidding ----

TEST_F(CarPageStatesTest, TheRowsBeforeTheBiddingShowTheCarsTenderAndStart) {
  auto page = show();
  auto& d = *page->carDetailModel();

  // The privilege comes before the state, so the row is the refusal although the model is in its
  // tender period.
  d.canAuction = false;
  EXPECT_TRUE(std::dynamic_pointer_cast<NoPrivilegeCell>(bidArea(*page)));
  d.canAuction = true;

  auto tender = tenderRow(*page);
  ASSERT_TRUE(tender);
  EXPECT_EQ(tender->priceField()->text(), "10.01");
  // The model's 7265 seconds are 2 hours, 1 minute and 5 seconds; the label leaves the seconds
  // out.
  EXPECT_EQ(tender->timeLabel()->text(), "2小时1分");

  d.state = 0;
  d.isPart = true;
  // One decimal in the model, two on screen: the row shows 11.50.
  d.myTenderPrice = "11.5";
  d.isHighTenderPrice = true;
  auto tendered = std::dynamic_pointer_cast<WaitBidCell>(bidArea(*page));
  ASSERT_TRUE(tendered);
  EXPECT_EQ(tendered->statusLabel()->text(), "投标中");
  EXPECT_EQ(tendered->statusImageView()->image()->name(), "bg_orange_label");
  EXPECT_EQ(tendered->clockImageView()->image()->name(), "bg_orange_clock");
  EXPECT_EQ(tendered->timeLabel()->text(), "今日14:00开始竞价拍卖！");
  EXPECT_EQ(tendered->myTenderPriceLabel()->text(), "您的投标金额：11.50万元");
  EXPECT_EQ(tendered->isHighLabel()->text(), "（您是投标最高价）");
  EXPECT_EQ(tendered->tenderPriceLabel()->text(), "11.50");

  // A dealer who has tendered gets the same kind of row in states 0 and 1. Just the words and the
  // badge change, and the tender stays on it.
  d.state = 1;
  auto waiting = std::dynamic_pointer_cast<WaitBidCell>(bidArea(*page));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->statusLabel()->text(), "等待竞价");
  EXPECT_EQ(waiting->statusImageView()->image()->name(), "bg_yellow_label");
  EXPECT_EQ(waiting->myTenderPriceLabel()->text(), "您的投标金额：11.50万元");

  // Without a tender, state 1 uses the other row class. The day flag turns the line's first word
  // from today to tomorrow, with the start time unchanged.
  d.isPart = false;
  d.isTodayOrTemoAuction = false;
  auto untendered = bidArea(*page);
  ASSERT_TRUE(std::dynamic_pointer_cast<WaitBidCellUnTender>(untendered));
  // The first cast would also accept a class derived from WaitBidCellUnTender, so this one rules
  // out the tendered row.
  EXPECT_FALSE(std::dynamic_pointer_cast<WaitBidCell>(untendered));
  auto plain = std::static_pointer_cast<WaitBidCellUnTender>(untendered);
  EXPECT_EQ(plain->statusLabel()->text(), "等待竞价");
  EXPECT_EQ(plain->clockImageView()->image()->name(), "bg_yellow_clock");
  EXPECT_EQ(plain->timeLabel()->text(), "明日14:00开始竞价拍卖！");

  d.state = 9;
  auto other = bidArea(*page);
  ASSERT_TRUE(other);
  // Comparing with the class name of a newly made base cell shows that no special row was used.
  EXPECT_EQ(other->className(), platform::TableViewCell().className()) << "state 11: a plain empty row";
}

TEST_F(CarPageStatesTest, TheBiddingRowShowsThePriceAndBidsAtIt) {
  auto page = show();
  auto& d = *page->carDetailModel();
  d.state = 2;
  d.highPrice = "12.35";
  // The total is shown as the text it is, with its four decimals, unlike prices that are brought
  // to two.
  d.buyerTotalFee = "12.4350";
  d.isHighest = true;
  auto row = std::dynamic_pointer_cast<BiddingCell>(bidArea(*page));
  ASSERT_TRUE(row);
  EXPECT_EQ(page->biddingCell(), row);
  EXPECT_EQ(row->currentPriceLabel()->text(), "12.35");
  EXPECT_EQ(row->heshouPriceLabel()->text(), "12.4350");
  EXPECT_EQ(row->secondLabel()->text(), "0");

  row->bidButtonClicked();
  runUntilIdle();
  auto bid = http().lastRequest("AuctionBidPrice.ashx");
  ASSERT_TRUE(bid) << "the bid goes out at the row's price";
  const std::string form = platform::formEncode(bid->request.fields);
  EXPECT_NE(form.find("31001"), std::string::npos);
  // 12.35 is the highest price on the row. The tender input still holds 10.01, so finding 12.35
  // shows which of the two the bid was made from.
  EXPECT_NE(form.find("12.35"), std::string::npos);

  d.state = 3;
  d.myPrice = "12.35";
  // State 3 with a price of the dealer's and a deal that is not theirs gives code 10, so the table
  // now holds another row while the page keeps its pointer to the bidding one.
  page->setDealModel(deal(false, 4));
  bidArea(*page);
  EXPECT_EQ(page->biddingCell(), row) << "the last bidding row is kept after the bidding";
}

TEST_F(CarPageStatesTest, TheNetworkRowSaysTheNetworkIsDown) {
  auto page = show();
  // The row is asked for directly, so no lost connection has to be staged. It shares its class
  // with the row of a dealer who may not bid and differs in its text.
  auto cell = page->configNetWorkInvalidCellAtIndexPath({2, 0});
  ASSERT_TRUE(std::dynamic_pointer_cast<NoPrivilegeCell>(cell));
  EXPECT_EQ(cell->textLabel()->text(), "网络不可用");
}

// ---- the tender price input ----

TEST_F(CarPageStatesTest, StepsGoByOneHundredthAndNeverBelowTheLowestTender) {
  struct Case {
    const char* name;
    std::string price;
    bool up;
    std::string after;
    bool refused;
  };
  // The lowest tender is 10.01 here, and just the step down is held to it: 0.29 goes up to 0.30,
  // still far below. A refused step leaves the text untouched, so "9" is not lifted to 10.01 and
  // "abc" stays as typed. An emptied field going up starts at 10.01 and not at 0.01.
  const Case cases[] = {
      {"down to the lowest", "10.02", false, "10.01", false},
      {"down at the lowest", "10.01", false, "10.01", true},
      {"down below the lowest (typed)", "9", false, "9", true},
      {"up without a ceiling", "999.99", true, "1000.00", false},
      {"up from a typed price", "12.3", true, "12.31", false},
      {"a hundredth in binary would drift", "0.29", true, "0.30", false},
      {"junk reads as 0 and is refused downward", "abc", false, "abc", true},
      {"up from an emptied field: the lowest", "", true, "10.01", false},
      {"down from an emptied field", "", false, "", true},
  };
  auto page = show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal's message would still be up in the next case and hide a missing one, so it is
    // taken away first.
    TaviProgressHUD::dismiss();
    runUntilIdle();
    // The price must be in the model before the row is built, since the row fills its field from
    // there.
    page->carDetailModel()->myInputPrice = c.price;
    auto row = tenderRow(*page);
    ASSERT_TRUE(row);
    const std::size_t asked = feeRequests();
    // The clock stands still between touch and release, so the repeat does not get to its first
    // tick and the release makes the one step.
    row->subButtonTouchDown();  // a quick tap: one step, on release
    if (c.up) {
      // Dragging off the minus button ends its touch without a step. If it stepped, the upward
      // cases would come out a hundredth too low.
      row->subButtonDragExit();
      row->addButtonTouchDown();
      row->addButtonTouchUpInSide();
    } else {
      row->subButtonTouchUpInSide();
    }
    runUntilIdle();
    EXPECT_EQ(page->carDetailModel()->myInputPrice, c.after);
    if (c.refused) {
      EXPECT_EQ(overlayText(), "投标价不能小于起拍价");
      EXPECT_EQ(feeRequests(), asked) << "no fees asked for a refused step";
    } else {
      EXPECT_EQ(row->priceField()->text(), c.after);
      // No fee reply is scripted, so the request stays open and the line keeps its dots.
      EXPECT_EQ(row->heshouPriceLabel()->text(), "...");
      EXPECT_EQ(feeRequests(), asked + 1);
    }
  }
}

TEST_F(CarPageStatesTest, HoldingAButtonStepsEveryTenthOfASecondAndAsksTheFeesOnceOnRelease) {
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  row->addButtonTouchDown();
  // The repeat ticks each 0.1 s, so one second takes 10.01 up by ten hundredths to 10.11. The
  // release then adds its own step, which gives 10.12.
  advance(1.0);
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.11") << "ten steps in a second";
  EXPECT_EQ(row->tradeFeeLabel()->text(), "...");
  EXPECT_EQ(feeRequests(), 0u) << "no fees while held";
  row->addButtonTouchUpInSide();
  runUntilIdle();
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.12") << "one more on release";
  EXPECT_EQ(feeRequests(), 1u);
  advance(1.0);
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.12") << "the repeat has stopped";
}

TEST_F(CarPageStatesTest, MinusWhilePlusIsHeldStopsTheOneRepeat) {
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  row->addButtonTouchDown();
  advance(0.5);
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.06");
  // The touch on minus neither starts a repeat nor turns the running one round: three more ticks
  // upward take 10.06 to 10.09. Releasing minus stops that repeat and steps down to 10.08, and
  // this one release asks for the fees.
  row->subButtonTouchDown();  // no second repeat
  advance(0.3);
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.09");
  row->subButtonTouchUpInSide();  // stops the shared repeat, then one step down
  runUntilIdle();
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.08");
  advance(1.0);
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.08") << "+ is still held but no longer repeats";
  EXPECT_EQ(feeRequests(), 1u);
}

TEST_F(CarPageStatesTest, ScrollingTheTableStopsAHeldButton) {
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  row->subButtonTouchDown();
  // At 10.01 a step down would be refused, so the price is raised to give the button room. Two
  // ticks in 0.2 s bring it to 10.98.
  page->carDetailModel()->myInputPrice = "11.00";
  advance(0.2);
  page->mainTableView()->setContentOffset({0, 10});
  // The page's scroll handler is called by hand, so the test does not depend on the offset change
  // reaching it. The button is not released, so the second that follows would show any repeat
  // still running.
  page->scrollViewDidScroll(*page->mainTableView());
  advance(1.0);
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "10.98");
}

TEST_F(CarPageStatesTest, ATypedPriceIsKeptAndItsFeesShown) {
  reply(kCalcPath, calcReply("0.05", "0.035", "12.385", "0.02"));
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  auto field = row->priceField();
  // An empty text is kept as no price and asks for no fees, because there is nothing to work them
  // out from.
  page->tenderPriceDidChange("");
  runUntilIdle();
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "") << "a cleared field has no price";
  EXPECT_EQ(feeRequests(), 0u);
  field->setText("");
  ASSERT_TRUE(driver().type(*field, "12.3"));
  runUntilIdle();
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "12.3");
  EXPECT_TRUE(field->isFirstResponder()) << "the fees do not rebuild the row under the typing";
  auto& d = *page->carDetailModel();
  // The reply's 0.05, 0.035 and 0.02 are stored as yuan, times ten thousand: 500, 350 and 200. The
  // total is kept as it came.
  EXPECT_EQ(d.buyerAgentFee, "500");
  EXPECT_EQ(d.buyerTradeFee, "350");
  EXPECT_EQ(d.buyerTotalFee, "12.385");
  EXPECT_EQ(d.promotionFee, "200");
  EXPECT_EQ(row->heshouPriceLabel()->text(), "12.385");
  // The trade fee line is rounded to two decimals, so 350 yuan, or 0.035, is shown as 0.04.
  EXPECT_EQ(row->tradeFeeLabel()->text(), "＋0.04");
  const auto sent = http().lastRequest(kCalcPath);
  ASSERT_TRUE(sent);
  EXPECT_NE(platform::formEncode(sent->request.fields).find("12.3"), std::string::npos);

  // The 4 is accepted and makes 12.34. The 5 would be the third decimal, so type() reports failure
  // while the model keeps what was accepted before it.
  ASSERT_FALSE(driver().type(*field, "45")) << "a third decimal is refused by the row";
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "12.34");
}

TEST_F(CarPageStatesTest, AFeeReplyForAnEarlierPriceIsNotShown) {
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  row->addButtonTouchDown();
  row->addButtonTouchUpInSide();  // 10.02, fees asked
  row->addButtonTouchDown();
  row->addButtonTouchUpInSide();  // 10.03, fees asked again
  runUntilIdle();
  // The requests wait in the order they were made: index 0 asks for 10.02 and index 1 for 10.03.
  auto pending = http().pending();
  ASSERT_EQ(pending.size(), 2u);
  // The answer for 10.03 comes first, the one for 10.02 after it.
  http().answer(pending[1], platform::ScriptedReply::withBody(calcReply("0.05", "0.02", "10.1003")));
  runUntilIdle();
  // The late reply has figures unlike any right ones, so a single one of them reaching the model
  // or the row would be seen.
  http().answer(pending[0], platform::ScriptedReply::withBody(calcReply("0.09", "0.09", "99.99")));
  runUntilIdle();
  EXPECT_EQ(page->carDetailModel()->buyerTotalFee, "10.1003");
  EXPECT_EQ(row->heshouPriceLabel()->text(), "10.1003");
  // The service fee line shows the reply's agent fee, 0.05, and not its trade fee.
  EXPECT_EQ(row->serviceFeeLabel()->text(), "＋0.05");
}

// The dealer types a price, deletes it key by key and types another, each key's fee reply landing
// only after the next key: no reply writes into the field, an emptied field stays empty, and a
// confirm on it asks for a price and sends nothing.
TEST_F(CarPageStatesTest, FeeRepliesLandingBetweenTheKeysNeverWriteIntoTheField) {
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  auto field = row->priceField();
  ASSERT_TRUE(field->becomeFirstResponder());
  advance(1);  // the row comes up above the keyboard
  // The text is set from code and the page is then told by hand, so that field and model both
  // start out empty.
  field->setText("");
  page->tenderPriceDidChange("");
  // Answers every fee request still waiting except those of the last key; each total names its price.
  std::size_t keptBack = 0;
  const auto answerEarlierKeys = [&] {
    // The waiting requests are in the order asked, so leaving out the last keptBack of them holds
    // back those of the newest key. Each total repeats the price its request carried, which makes
    // a reply shown for the wrong price readable in the failure.
    auto waiting = http().pending();
    for (std::size_t i = 0; i + keptBack < waiting.size(); ++i) {
      const std::string price = reqOf(waiting[i]->request().fields).value("myPrice", "");
      http().answer(waiting[i], platform::ScriptedReply::withBody(calcReply("500", "350", "total of " + price)));
    }
    runUntilIdle();
  };
  const auto key = [&](const std::string& text) {
    const std::size_t asked = feeRequests();
    ASSERT_TRUE(text.empty() ? field->deleteBackward() : field->insertText(text));
    runUntilIdle();
    // Measured and not assumed to be one: a key that asks for nothing, such as the deletion that
    // empties the field, holds nothing back, and the replies still waiting then all land.
    keptBack = feeRequests() - asked;
    answerEarlierKeys();
  };
  for (const char* typed : {"1", "2", ".", "3", "4"}) key(typed);
  EXPECT_EQ(field->text(), "12.34");
  // Every reply but the one for 12.34 has landed by now, and none of them may replace the dots.
  EXPECT_EQ(row->heshouPriceLabel()->text(), "...") << "no reply of a price typed over";
  keptBack = 0;
  answerEarlierKeys();
  EXPECT_EQ(row->heshouPriceLabel()->text(), "total of 12.34");
  EXPECT_EQ(row->tenderPriceLabel()->text(), "12.34");
  // Five deletions for the five characters of 12.34, the point included.
  for (int i = 0; i < 5; ++i) key("");
  keptBack = 0;
  answerEarlierKeys();  // the reply for "1" lands once the field is empty
  EXPECT_EQ(field->text(), "") << "an emptied field stays empty";
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "");
  EXPECT_TRUE(field->isFirstResponder());

  // 确认投标 on the empty field.
  const auto checks = [&] {
    std::size_t n = 0;
    for (const auto& r : http().requests()) n += r.absoluteUrl.find("CheckTender.ashx") != std::string::npos;
    return n;
  };
  // The keyboard goes and the row is scrolled down from under the bar, then 确认投标.
  const auto confirm = [&] {
    field->resignFirstResponder();
    page->mainTableView()->setContentOffset({0, 0});
    window().layoutIfNeeded();
    advance(1);
    // The row must still be the object the table shows, or the tap would go to a button that is no
    // longer on screen.
    ASSERT_EQ(page->mainTableView()->cellForRowAtIndexPath({2, 0}), row);
    ASSERT_TRUE(driver().tap(*row->confirmButton()));
  };
  // An ASSERT inside a lambda just leaves the lambda. This wrapper makes the test itself stop when
  // the button could not be tapped.
  ASSERT_NO_FATAL_FAILURE(confirm());
  runUntilIdle();
  EXPECT_EQ(overlayText(), "请输入投标价格");
  EXPECT_EQ(checks(), 0u) << "no tender of a price not on screen";

  ASSERT_TRUE(field->becomeFirstResponder());
  advance(1);
  // 9 is below the lowest tender of 10.01, which the minus button enforces. A typed price is not
  // changed to it: the check request goes out with the 9 that is in the field.
  key("9");
  keptBack = 0;
  answerEarlierKeys();
  EXPECT_EQ(field->text(), "9");
  EXPECT_EQ(page->carDetailModel()->myInputPrice, "9");
  EXPECT_EQ(row->tenderPriceLabel()->text(), "9");
  EXPECT_EQ(row->heshouPriceLabel()->text(), "total of 9");
  ASSERT_NO_FATAL_FAILURE(confirm());
  runUntilIdle();
  ASSERT_EQ(checks(), 1u);
  const auto check = http().lastRequest("CheckTender.ashx");
  EXPECT_EQ(reqOf(check->request.fields).value("tenderPrice", ""), "9");
}

// The dealer's keys on the tender row, each key's fee reply landing only after the next key (in
// the order asked, or the newest first): after every key and every reply the six lines are the
// figures of the price the field holds, "..." while they are asked, and none at all for an empty
// field or a price the marketplace refuses; once every reply is in, the figures of that price.
TEST_F(CarPageStatesTest, TheFeeLinesAreThoseOfThePriceInTheFieldWhateverTheRepliesDo) {
  struct Case {
    const char* name;
    // A digit or a point is typed; '<' deletes a character, '_' empties the field at once (all
    // of it selected, then deleted), '+' and '-' tap the buttons, 'H' holds + for 0.35 s.
    std::string keys;
    std::string field;  // what the field holds after the keys
  };
  // Some of the less obvious results: "12.34<<5" goes through "12." to 12.5, and "0.05<<7" through
  // "0." to 0.7. In "0+-" the plus makes 0.01 and the minus is refused as it is below the lowest
  // tender, so 0.01 stays.
  const Case cases[] = {
      {"typed, then deleted key by key", "12.34<<<<<", ""},
      {"typed, then emptied at once", "12.34_", ""},
      {"deleted, then typed on", "12.34<<5", "12.5"},
      {"+ on an emptied field", "12.34_+", "10.01"},
      {"- on an emptied field", "12.34_-", ""},
      {"+ held on an emptied field", "12.34_H", "10.04"},
      {"- and + on a typed price", "12.34--+", "12.33"},
      {"a refused 0 after a priced price", "007.6_0", "0"},
      {"a refused 0.00 after a priced price", "007.6_0.00", "0.00"},
      {"a priced price deleted to a refused one, then typed on", "0.05<<7", "0.7"},
      {"+ and - from a refused price", "0+-", "0.01"},
  };
  // The marketplace's fees: a price above 0 pays 0.15 of trade fee and 0.03 of agent fee; 0 and
  // a text that is no price are refused.
  const auto totalOf = [](const std::string& price) -> std::optional<std::string> {
    // A price of 12.5 gives 12.68. No value stands for a refusal, and for the lines below it also
    // stands for "show nothing".
    const auto p = Decimal::parse(price);
    if (!p || *p <= Decimal()) return std::nullopt;
    return (*p + *Decimal::parse("0.18")).fixedText(2);
  };
  // The reply is worked out from the price inside the request and not from the field, so a late
  // reply really has the figures of the older price.
  const auto answer = [&](const std::shared_ptr<platform::HttpOperation>& request) {
    const std::string price = reqOf(request->request().fields).value("myPrice", "");
    const auto total = totalOf(price);
    http().answer(request, platform::ScriptedReply::withBody(
                               total ? calcReply("0.03", "0.15", *total)
                                     : std::string(R"({"result":"3","message":"出价格式错误"})")));
    runUntilIdle();
  };
  const std::vector<std::string> none(6, "");
  // The order is the tender price, trade fee, service fee, total, promotion and discounted price;
  // the expected lists below must keep to it.
  const auto lines = [](TenderCell& row) {
    return std::vector<std::string>{row.tenderPriceLabel()->text(), row.tradeFeeLabel()->text(),
                                    row.serviceFeeLabel()->text(),  row.heshouPriceLabel()->text(),
                                    row.promotionFeeLabel()->text(), row.discountPriceLabel()->text()};
  };
  // `settled`: every reply is in and no button is held.
  const auto expectLinesOfTheField = [&](TenderCell& row, bool settled, const std::string& when) {
    SCOPED_TRACE(when);
    const std::string price = row.priceField()->text();
    const auto shown = lines(row);
    std::vector<std::string> figures = none;
    // The replies name no promotion, so that line reads 0.00 and the discounted price equals the
    // total. A refused price leaves all six lines empty.
    if (const auto total = totalOf(price)) figures = {price, "＋0.15", "＋0.03", *total, "－0.00", *total};
    // While fees are being asked the price itself is already shown, and the five lines worked out
    // from it have dots.
    const std::vector<std::string> asking{price, "...", "...", "...", "...", "..."};
    // An empty field has no figures to wait for, so its lines must be blank at once, even with
    // older requests still open. With every reply in, dots are wrong as well.
    if (price.empty() || settled) {
      EXPECT_EQ(shown, figures) << "the field holds '" << price << "'";
    } else {
      // In between, the price's own reply may or may not have come, so both the figures and the
      // dots are right. What this catches is a mixture of the two, or figures of another price.
      EXPECT_TRUE(shown == figures || shown == asking)
          << "the field holds '" << price << "', the lines read " << testing::PrintToString(shown);
    }
  };

  // One page serves all cases in both orders, so a reply or a remembered price left from one case
  // would be noticed in the next.
  auto page = show();
  auto& d = *page->carDetailModel();
  for (const bool newestFirst : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (newestFirst ? ", the newest reply first" : ", replies in order"));
      // Requests still open from the case before are answered first, or they would be counted
      // among this one's.
      for (const auto& waiting : http().pending()) answer(waiting);
      // The lowest tender price with its own fees, as the detail gave them.
      d.myInputPrice = "10.01";
      // 1500 and 300 yuan are the 0.15 and 0.03 of the scripted fees, and 10.01 plus 0.18 is
      // 10.19. So the row already agrees with the expected lines before a key is pressed.
      d.buyerTradeFee = "1500";
      d.buyerAgentFee = "300";
      d.buyerTotalFee = "10.19";
      auto row = tenderRow(*page);
      ASSERT_TRUE(row);
      auto field = row->priceField();
      ASSERT_TRUE(field->becomeFirstResponder());
      advance(1);
      expectLinesOfTheField(*row, true, "before the keys");
      // Replacing the whole range stands for selecting everything and deleting it, which is one
      // change where the delete key makes several.
      ASSERT_TRUE(field->replaceRange({0, field->text().size()}, ""));
      runUntilIdle();
      expectLinesOfTheField(*row, true, "emptied");

      std::string keys;
      for (const char key : c.keys) {
        keys += key;
        const std::size_t asked = feeRequests();
        switch (key) {
          case '<': EXPECT_TRUE(field->deleteBackward()); break;
          case '_': EXPECT_TRUE(field->replaceRange({0, field->text().size()}, "")); break;
          case '+': row->addButtonTouchDown(); row->addButtonTouchUpInSide(); break;
          case '-': row->subButtonTouchDown(); row->subButtonTouchUpInSide(); break;
          // Seven advances of 0.05 s hold the button for 0.35 s, which is three ticks. From an
          // emptied field they give 10.01, 10.02 and 10.03, and the release makes it 10.04. The
          // lines are checked between and on the ticks.
          case 'H':
            row->addButtonTouchDown();
            for (int tick = 0; tick < 7; ++tick) {
              advance(0.05);
              expectLinesOfTheField(*row, false, keys + " held");
            }
            row->addButtonTouchUpInSide();
            break;
          default: EXPECT_TRUE(field->insertText(std::string(1, key))); break;
        }
        runUntilIdle();
        expectLinesOfTheField(*row, false, keys);
        // The replies of the keys before this one land now; this key's stays back.
        auto waiting = http().pending();
        // Cuts this key's own requests off the end of the copied list. With two waiting and one of
        // them new, one is answered now. The min keeps the unsigned subtraction from going below
        // zero should fewer be waiting than were asked.
        waiting.resize(waiting.size() - std::min(waiting.size(), feeRequests() - asked));
        // Reversed after the cut, so the newest key's request is held back in this order too.
        if (newestFirst) std::reverse(waiting.begin(), waiting.end());
        for (const auto& request : waiting) {
          answer(request);
          // The lines are settled just when nothing is waiting any more, which happens here if the
          // key itself asked for no fees.
          expectLinesOfTheField(*row, http().pending().empty(), keys + " and a late reply");
        }
      }
      // The last key's reply lands here, after which field, model and lines must all agree.
      for (const auto& request : http().pending()) answer(request);
      EXPECT_EQ(field->text(), c.field) << "no reply writes into the field";
      EXPECT_EQ(d.myInputPrice, c.field);
      expectLinesOfTheField(*row, true, "every reply in");
      // A refused or empty price has no total to compare, as its reply brings no fees into the
      // model.
      if (const auto total = totalOf(c.field)) {
        EXPECT_EQ(d.buyerTotalFee, *total);
      }
      // The row built again (a table reload) shows the same.
      field->resignFirstResponder();
      // The new row is filled from the model alone. It has to show no figures for a refused price,
      // although the model may still hold the fees of an earlier one.
      auto rebuilt = tenderRow(*page);
      ASSERT_TRUE(rebuilt);
      expectLinesOfTheField(*rebuilt, true, "the row built again");
    }
  }
}

// A fee request the marketplace refuses, or that gets no readable answer, leaves the detail's fees
// as they were and shows no figures for the price, without a message.
TEST_F(CarPageStatesTest, ARefusedOrFailedFeeReplyShowsNoFiguresAndNoMessage) {
  struct Case {
    const char* name;
    platform::ScriptedReply reply;
  };
  // Three ways of getting no fees: a readable refusal, a body that cannot be parsed, and a request
  // that gets no reply.
  const Case cases[] = {
      {"refused", platform::ScriptedReply::withBody(R"({"result":"3","message":"出价格式错误"})")},
      {"not JSON", platform::ScriptedReply::withBody("<html>")},
      {"no reply", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect)},
  };
  auto page = show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rules of the case before are removed, so its reply cannot answer this one's request.
    http().clearRules();
    http().replyTo(kCalcPath, c.reply);
    // Price and total are put back for each case, so every step goes from 10.01 to 10.02 and the
    // old total can be recognised.
    page->carDetailModel()->myInputPrice = "10.01";
    page->carDetailModel()->buyerTotalFee = "10.0951";
    auto row = tenderRow(*page);
    ASSERT_TRUE(row);
    row->addButtonTouchDown();
    row->addButtonTouchUpInSide();
    runUntilIdle();
    // The total kept in the model belongs to 10.01. The row now holds 10.02, which is why its
    // lines have to be empty and not show what the model has.
    EXPECT_EQ(page->carDetailModel()->buyerTotalFee, "10.0951");
    EXPECT_EQ(row->priceField()->text(), "10.02");
    EXPECT_EQ(row->tenderPriceLabel()->text(), "");
    EXPECT_EQ(row->heshouPriceLabel()->text(), "");
    EXPECT_EQ(row->discountPriceLabel()->text(), "");
    EXPECT_NE(overlayText(), "服务器返回异常");
  }
}

TEST_F(CarPageStatesTest, BeginningToTypeBringsTheTenderRowToTheTop) {
  auto page = show();
  auto row = tenderRow(*page);
  ASSERT_TRUE(row);
  // The row's editing callback is called directly, without a keyboard, and the second that follows
  // lets an animated scroll come to rest.
  row->textFieldDidBeginEditing();
  advance(1);
  auto table = page->mainTableView();
  auto rect = table->rectForRowAtIndexPath({2, 0});
  ASSERT_TRUE(rect);
  // The row's rectangle is in the table's content coordinates, so an offset equal to its top puts
  // the row at the upper edge of the table.
  EXPECT_DOUBLE_EQ(table->contentOffset().y, rect->origin.y);
}

// ---- the finished rows ----

TEST_F(CarPageStatesTest, FinishedRowsSayWhatBecameOfTheCarByTheDealsReturnType) {
  // The same return type can read differently in the two rows: 3 is a deal on the no-bid row, code
  // 6, but leaves the not-highest row, code 10, without badge and words.
  struct Case {
    int code;
    unsigned returnType;
    const char* image;  // "" for no badge
    const char* word;
    const char* description;
  };
  // An unlisted type follows a listed one, so a reused row shows that it keeps no old word.
  const Case cases[] = {
      {6, 1, "bg_red_label", "流拍", ""},
      {6, 2, "bg_orange_label", "等待成交", ""},
      {6, 3, "bg_green_label", "成交", ""},
      {6, 4, "bg_green_label", "成交", ""},
      {6, 0, "", "", ""},
      {10, 1, "bg_red_label", "流拍", "此车拍卖最高价未达到保留价，已流拍！"},
      {10, 2, "bg_orange_label", "等待成交", "很遗憾，您不是拍卖最高价！"},
      {10, 4, "bg_green_label", "成交", "您不是拍卖最高价，未竞得此车！"},
      {10, 3, "", "", ""},
      {10, 0, "", "", ""},
  };
  auto page = show();
  auto& d = *page->carDetailModel();
  d.state = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " returnType " + std::to_string(c.returnType));
    // No price of the dealer's gives the no-bid row whatever the deal says.
    d.myPrice = c.code == 6 ? "0.00" : "11.00";
    // The tender price also counts as a price of the dealer's, so it has to be empty for code 6 to
    // come out.
    d.myTenderPrice = "";
    page->setDealModel(deal(false, c.returnType));
    ASSERT_EQ(page->judgeAuctionCurrentState(), c.code);
    auto row = std::dynamic_pointer_cast<FinishBidBaseCell>(bidArea(*page));
    ASSERT_TRUE(row);
    auto badge = row->statusImageView()->image();
    // A row without a badge has no image, which is read as "" to compare with the table above.
    EXPECT_EQ(badge ? badge->name() : "", c.image);
    EXPECT_EQ(row->statusLabel()->text(), c.word);
    if (auto notHighest = std::dynamic_pointer_cast<FinishBidNotHighPriceCell>(row)) {
      EXPECT_EQ(notHighest->descriptionLabel()->text(), c.description);
      EXPECT_EQ(notHighest->highPriceLabel()->attributedText()->string(), "拍卖最高价：12.30万元 (竞价)");
      // The detail says 11.00, but this line is filled from the deal record, which names no price
      // of the dealer's here. It therefore reads 0.00 with nothing between the brackets.
      EXPECT_EQ(notHighest->myPriceLabel()->attributedText()->string(), "您最高出价：0.00万元 ()");
    } else {
      EXPECT_TRUE(std::dynamic_pointer_cast<FinishBidNoBidCell>(row));
    }
  }
}

TEST_F(CarPageStatesTest, HighestPriceRowsShowTheDealsPriceFeesAndTotals) {
  auto page = show();
  auto& d = *page->carDetailModel();
  d.state = 3;
  d.myPrice = "10.50";
  struct Case {
    unsigned returnType;
    int code;
  };
  for (const Case c : {Case{2, 7}, Case{3, 8}, Case{4, 8}}) {
    SCOPED_TRACE(c.code);
    // The fees are in yuan and the prices in ten thousands. 10.5 plus 0.30 and 0.15007 is
    // 10.95007, shown as 10.95; taking off the promotion of 0.20 leaves 10.75. Return type 2 is
    // sent as "1", as in deal() above.
    page->setDealModel(std::make_shared<BidFinishDealModel>(nlohmann::json{{"isHighPrice", "1"},
                                                                           {"returnType", c.returnType == 2 ? "1" : std::to_string(c.returnType)},
                                                                           {"highPrice", "10.5"},
                                                                           {"tradeServiceFee", "3000"},
                                                                           {"serviceDeliveryFee", "1500.7"},
                                                                           {"promotionFee", "2000"}}));
    ASSERT_EQ(page->judgeAuctionCurrentState(), c.code);
    auto row = std::dynamic_pointer_cast<FinishBidHighPriceCell>(bidArea(*page));
    ASSERT_TRUE(row);
    // The two rows share a base class and the same price lines, so the class name is what tells
    // the waiting deal from the finished one.
    EXPECT_EQ(row->className(), c.code == 7 ? FinishBidIsHighPriceWaitDealCell::kLayoutName
                                            : FinishBidIsHighPriceDealCell::kLayoutName);
    EXPECT_EQ(row->carPriceLabel()->text(), "10.50");
    EXPECT_EQ(row->heshouPriceLabel()->text(), "10.95");
    EXPECT_EQ(row->discountPriceLabel()->text(), "10.75");
  }

  // Unsold although the dealer was highest: the fixed words and the dealer's own price line.
  page->setDealModel(std::make_shared<BidFinishDealModel>(nlohmann::json{
      {"isHighPrice", "1"}, {"returnType", "2"}, {"myHighPrice", "8"}, {"myHighPriceType", "1"}, {"myHighPriceSource", "2"}}));
  // The record's return type "2" is read as unsold, and together with the high-price flag that
  // gives code 9.
  auto unsold = std::dynamic_pointer_cast<FinishBidIsHighPriceUnSoldCell>(bidArea(*page));
  ASSERT_TRUE(unsold);
  EXPECT_EQ(unsold->statusImageView()->image()->name(), "bg_red_label");
  EXPECT_EQ(unsold->statusLabel()->text(), "流拍");
  EXPECT_EQ(unsold->descriptionLabel()->text(), "此车拍卖最高价未达到保留价,已流拍!");
  // The dealer's price comes from the record's "8" and is brought to two decimals.
  EXPECT_EQ(unsold->myPriceDetailLabel()->attributedText()->string(), "您是拍卖最高价: 本市8.00万元 (竞价)");
}

TEST_F(CarPageStatesTest, AResultRowWithoutADealRecordShowsNothingAndDoesNotCrash) {
  auto page = show();
  page->carDetailModel()->state = 3;
  page->setDealModel(nullptr);
  const platform::IndexPath path{2, 0};
  // The builders are called through member pointers, because without a record the state code does
  // not lead to the rows of a highest bidder and the table would not build them.
  for (auto build : {&AuctionViewController::configFinishBiddingNoBidCellAtIndexPath,
                     &AuctionViewController::configFinishBiddingIsHighPriceWaitDealCellAtIndexPath,
                     &AuctionViewController::configFinishBiddingIsHighPriceDealCellAtIndexPath,
                     &AuctionViewController::configFinishBiddingIsHighPriceUnsoldCellAtIndexPath,
                     &AuctionViewController::configFinishBiddingNotHighPriceCellAtIndexPath}) {
    auto row = std::dynamic_pointer_cast<FinishBidBaseCell>(((*page).*build)(path));
    ASSERT_TRUE(row);
    if (auto high = std::dynamic_pointer_cast<FinishBidHighPriceCell>(row)) {
      // A missing price is written as 0.00 on these rows, while the not-highest row below leaves
      // its whole price line empty.
      EXPECT_EQ(high->carPriceLabel()->text(), "0.00");
    }
    if (auto notHighest = std::dynamic_pointer_cast<FinishBidNotHighPriceCell>(row)) {
      EXPECT_EQ(notHighest->statusLabel()->text(), "");
      EXPECT_EQ(notHighest->highPriceLabel()->attributedText()->string(), "");
    }
  }
}

TEST_F(CarPageStatesTest, TheNextCarButtonLeavesThePageOrLoadsTheNextCarInPlace) {
  struct Case {
    const char* name;
    std::string nextPublishID;
    const char* title;
    bool leaves;  // else the next car is asked for
  };
  const Case cases[] = {
      {"no next car", "0", "本场拍卖结束", true},
      {"an empty next car", "", "本场拍卖结束", true},
      {"a next car", "31002", "0秒后进入下一拍品", false},
  };
  // A plain page at the bottom of the stack serves all cases; coming back to it is how leaving is
  // recognised.
  auto list = std::make_shared<platform::ViewController>();
  auto navigation = platform::NavigationController::make(list);
  present(navigation);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = std::make_shared<AuctionViewController>();
    // The same order as in show(): a mode without set-up for the push, then titles and cells by
    // hand, then the live mode.
    page->setControllerType(99);  // nothing loads on its own
    navigation->pushViewController(page, false);
    runUntilIdle();
    page->constructAllTitleAndNameArray();
    page->registerAllCell();
    page->setControllerType(0);
    auto& d = *page->carDetailModel();
    d.reportVersion = 1;
    d.publishID = "31001";
    d.canAuction = true;
    d.state = 3;
    // A price of 0 counts as none, so the row is the no-bid one and no deal record is needed.
    d.myPrice = "0";
    d.nextPublishID = c.nextPublishID;
    window().layoutIfNeeded();
    page->mainTableView()->reloadData();
    // The tap is aimed at the button's place in the window, so the row has to be scrolled into
    // view and laid out first.
    page->mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Top, false);
    window().layoutIfNeeded();
    runUntilIdle();
    auto row = std::dynamic_pointer_cast<FinishBidNoBidCell>(page->mainTableView()->cellForRowAtIndexPath({2, 0}));
    ASSERT_TRUE(row);
    // The page's deal countdown has not begun: its seconds are 0.
    EXPECT_EQ(row->nextCarButton()->titleForState(platform::ControlState::Normal), c.title);
    EXPECT_FALSE(row->nextCarButton()->isHidden());
    // Counted just before the tap, so leaving can be shown to ask for nothing and staying to ask
    // for something.
    const auto asked = http().requests().size();
    ASSERT_TRUE(driver().tap(*row->nextCarButton()));
    runUntilIdle();
    if (c.leaves) {
      EXPECT_EQ(navigation->topViewController(), list);
      EXPECT_EQ(http().requests().size(), asked);
    } else {
      EXPECT_EQ(navigation->topViewController(), page);
      auto detail = http().lastRequest("GetAuctionDetail.ashx");
      ASSERT_TRUE(detail);
      EXPECT_GT(http().requests().size(), asked);
      EXPECT_NE(platform::formEncode(detail->request.fields).find("31002"), std::string::npos);
      // The page stayed on the stack in this case, so it is taken off by hand and the list is on
      // top again, as after the cases that leave.
      navigation->popViewControllerAnimated(false);
      runUntilIdle();
    }
  }
}

TEST_F(CarPageStatesTest, EveryFinishedRowHidesItsNextCarButtonInTheMyBidMode) {
  auto page = show(1);
  auto& d = *page->carDetailModel();
  d.state = 3;
  d.myPrice = "12.30";
  // There is a next car, so the button would have something to offer. It is the mode that hides
  // it.
  d.nextPublishID = "31002";
  for (auto returnType : {1u, 2u, 3u}) {
    // For the highest bidder the types 1, 2 and 3 give codes 9, 7 and 8, and otherwise each gives
    // 10. The no-bid row does not occur, since mode 1 skips the price test.
    for (bool highest : {true, false}) {
      page->setDealModel(deal(highest, returnType));
      auto row = std::dynamic_pointer_cast<FinishBidBaseCell>(bidArea(*page));
      ASSERT_TRUE(row);
      EXPECT_TRUE(row->nextCarButton()->isHidden()) << row->className();
    }
  }
}

// ---- pictures ----

TEST_F(CarPageStatesTest, EachStateRowDraws) {
  struct Case {
    const char* name;
    unsigned long state;
    bool isPart;
    std::string myPrice;
    std::shared_ptr<BidFinishDealModel> deal;
    int code;
  };
  const Case cases[] = {
      {"state-02-tender", 0, false, "", nullptr, 2},
      {"state-03-tendered", 0, true, "", nullptr, 3},
      {"state-04-waiting", 1, true, "", nullptr, 4},
      {"state-05-bidding", 2, false, "", nullptr, 5},
      {"state-06-no-price", 3, false, "", deal(true, 3), 6},
      {"state-07-waiting-deal", 3, false, "12.30", deal(true, 2), 7},
      {"state-08-dealt", 3, false, "12.30", deal(true, 3), 8},
      {"state-09-unsold", 3, false, "12.30", deal(true, 1), 9},
      {"state-10-not-highest", 3, false, "11.00", deal(false, 4), 10},
  };
  auto page = show();
  auto& d = *page->carDetailModel();
  d.highPrice = "12.30";
  d.myTenderPrice = "11.20";
  d.nextPublishID = "31002";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d.state = c.state;
    d.isPart = c.isPart;
    d.myPrice = c.myPrice;
    // Code 6 needs both prices empty. The other cases keep the tender of 11.20, which the tendered
    // and waiting rows show.
    d.myTenderPrice = c.code == 6 ? "" : "11.20";
    page->setDealModel(c.deal);
    // Checked before drawing, so that a picture cannot be saved under the name of another state.
    ASSERT_EQ(page->judgeAuctionCurrentState(), c.code);
    bidArea(*page);
    // What is tested is that the row can be drawn and written out; the picture is not compared
    // with a stored one.
    render(c.name);
  }
  page->presentCongratulationControllerWithPrice("12.53");
  // The card gets a second of virtual time to finish appearing before it is drawn over the page.
  advance(1.0);
  render("deal-card");
}

}  // namespace
}  // namespace app::test
