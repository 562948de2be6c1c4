// The tender price's fees as the car page keeps them, the two small requests' fields, and the
// demo marketplace's fee rules.
#include <gtest/gtest.h>

#include "auction/AuctionViewController.h"
#include "auction/KDMCalculatePriceAPI.h"
#include "auction/KDMMarkPriceAPI.h"
#include "demo/AuctionEndpoints.h"
#include "platform/foundation/Crypto.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

class CarPageFeesTest : public AppTestBase {};

// An absent field and one that is not text come back as two different markers, so a failed
// comparison shows which of the two happened.
std::string field(const KDMParams& params, const std::string& name) {
  auto found = params.find(name);
  if (found == params.end()) return "<none>";
  auto text = found->second.text();
  return text ? *text : "<not text>";
}

// Replies give fees in units of 10,000 yuan and the detail keeps agent, trade and promotion fees
// in whole yuan: 0.05 becomes 500, and 0.00359 is 35.9 yuan, cut to 35. The total is kept as the
// text that came.
TEST_F(CarPageFeesTest, AFeeReplyBecomesWholeYuanOnTheCarDetail) {
  struct Case {
    const char* name;
    std::optional<std::string> agent, trade, total, promotion;
    const char* wantAgent;
    const char* wantTrade;
    const char* wantTotal;
    const char* wantPromotion;
  };
  const Case cases[] = {
      {"no promotion keeps the earlier one", "0.05", "0.035", "8.585", "0", "500", "350", "8.585", "150"},
      {"a promotion", "0.05", "0.035", "8.565", "0.02", "500", "350", "8.565", "200"},
      // Binary single precision would make 34 and 129 of these.
      {"exact tenths of yuan", "0.0035", "0.0129", "1.0164", "0.0001", "35", "129", "1.0164", "1"},
      {"fractions of a yuan are dropped", "0.00359", "0.01299", "1", std::nullopt, "35", "129", "1", "150"},
      {"junk and missing amounts read as 0", "abc", std::nullopt, std::nullopt, "x", "0", "0", "", "150"},
      {"a negative promotion is none", "0.05", "0.02", "5.07", "-0.02", "500", "200", "5.07", "150"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new page for each case, so that a promotion stored by one case cannot pass for the earlier
    // value in the next.
    auto page = std::make_shared<AuctionViewController>();
    auto& detail = *page->carDetailModel();
    // This has to equal the price passed to applyCalculatedPrice below, or the reply counts as
    // outdated and nothing is stored.
    detail.myInputPrice = "8.50";
    // The earlier promotion. Only a reply above zero replaces it: 0.02 gives 200, while zero,
    // junk, missing and negative amounts leave 150.
    detail.promotionFee = "150";
    CalculatedPriceModel fees;
    fees.buyerAgentFee = c.agent;
    fees.buyerTradeFee = c.trade;
    fees.buyerTotalFee = c.total;
    fees.mobilePromotionFee = c.promotion;
    page->applyCalculatedPrice("8.50", fees);
    EXPECT_EQ(detail.buyerAgentFee, c.wantAgent);
    EXPECT_EQ(detail.buyerTradeFee, c.wantTrade);
    EXPECT_EQ(detail.buyerTotalFee, c.wantTotal);
    EXPECT_EQ(detail.promotionFee, c.wantPromotion);
    runUntilIdle();
  }
}

TEST_F(CarPageFeesTest, AReplyForAPriceNoLongerInTheRowIsIgnored) {
  auto page = std::make_shared<AuctionViewController>();
  auto& detail = *page->carDetailModel();
  CalculatedPriceModel forOld;
  forOld.buyerAgentFee = "0.05";
  forOld.buyerTotalFee = "8.585";
  CalculatedPriceModel forNew;
  forNew.buyerAgentFee = "0.08";
  forNew.buyerTotalFee = "12.095";
  detail.myInputPrice = "12.00";
  // The newer price's reply comes first, the older one's after it.
  page->applyCalculatedPrice("12.00", forNew);
  // The price in the row is 12.00, so this reply must change nothing; if it were applied, the
  // agent fee would fall from 800 to 500 and the total would read 8.585.
  page->applyCalculatedPrice("8.50", forOld);
  EXPECT_EQ(detail.buyerAgentFee, "800");
  EXPECT_EQ(detail.buyerTotalFee, "12.095");
  runUntilIdle();
}

TEST_F(CarPageFeesTest, TheRequestsSendTheirFieldsAndTheMarkIsSignedOverWhatIsSent) {
  KDMCalculatePriceAPI calc("31001", "8.50", "S1");
  EXPECT_EQ(calc.classApiPath(), "AuctionBid/AuctionBidCalcPrice.ashx?");
  EXPECT_EQ(field(calc.params(), "sessionId"), "S1");
  const auto req = platform::convertStringToJson(field(calc.params(), "req"));
  // The request body is JSON text inside one field, so it must parse to an object before its keys
  // are read.
  ASSERT_TRUE(req && req->is_object());
  EXPECT_EQ((*req)["publishId"], "31001");
  EXPECT_EQ((*req)["myPrice"], "8.50");
  KDMCalculatePriceAPI unset(std::nullopt, std::nullopt, std::nullopt);
  const auto unsetReq = platform::convertStringToJson(field(unset.params(), "req"));
  ASSERT_TRUE(unsetReq && unsetReq->is_object());
  EXPECT_EQ((*unsetReq)["publishId"], "");
  EXPECT_EQ((*unsetReq)["myPrice"], "");
  EXPECT_EQ(field(unset.params(), "sessionId"), "");

  // The token is the lower-case MD5 of the salt, the publish id and the price, joined without
  // separators. A missing price is sent as 0 and the digest covers that 0 too, so the field and
  // the token have to be built from the same text.
  struct Case {
    std::optional<std::string> price;
    const char* sent;
    const char* token;  // worked out by hand: the salt, the publish id and the price as sent
  };
  const Case cases[] = {
      {"12.5", "12.5", "dorvantel_#!QWZKP%S3100112.5"},
      {"", "", "dorvantel_#!QWZKP%S31001"},
      {std::nullopt, "0", "dorvantel_#!QWZKP%S310010"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    KDMMarkPriceAPI mark("31001", c.price, "S1");
    EXPECT_EQ(mark.apiPath(), "/increment/partner_car/savesellprice.ashx");
    EXPECT_EQ(mark.httpMethod(), "POST");
    const auto params = mark.params();
    // The count makes a sixth field fail the test even when the five checked below are right.
    EXPECT_EQ(params.size(), 5u);
    EXPECT_EQ(field(params, "source_from"), "1");
    EXPECT_EQ(field(params, "publish_id"), "31001");
    EXPECT_EQ(field(params, "sell_price"), c.sent);
    EXPECT_EQ(field(params, "token"), platform::md5Lower(c.token));
    EXPECT_EQ(field(params, "sessionId"), "S1");
  }
}

TEST_F(CarPageFeesTest, TheMarketplaceChargesByItsTiers) {
  struct Case {
    const char* price;
    const char* agentOfCar;  // yuan
    const char* agent;
    const char* trade;
    const char* total;
  };
  const Case cases[] = {
      {"4.99", "300", "0.03", "0.08", "5.10"},      {"8.50", "300", "0.03", "0.12", "8.65"},
      {"10", "0", "0", "0.15", "10.15"},           {"20.0001", "300", "0.03", "0.2", "20.23"},
      {"7.6149", "300", "0.03", "0.12", "7.76"},   {"7.6151", "300", "0.03", "0.12", "7.77"},
  };
  demo::CatalogueCar car;
  // In yuan, as the agent fee is, so 500 comes back as 0.05. It stays out of the total: 8.65 above
  // holds no 0.05.
  car.promotionFee = "500";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price);
    car.buyerAgentFee = c.agentOfCar;
    const auto fees = demo::tenderFeesFor(car, c.price);
    ASSERT_TRUE(fees);
    EXPECT_EQ(fees->agentFee, c.agent);
    EXPECT_EQ(fees->tradeFee, c.trade);
    EXPECT_EQ(fees->totalFee, c.total);
    EXPECT_EQ(fees->promotionFee, "0.05") << "the car's own at every price";
  }
  // A price that is not a plain positive number gets no fees at all. Four decimals are accepted,
  // as 20.0001 above shows, but the five of 1.23456 are not; a unit after the number and
  // full-width digits are refused too.
  for (const char* junk : {"", "0", "-1", "abc", "1.23456", "8.5万", "１２"}) {
    SCOPED_TRACE(junk);
    EXPECT_FALSE(demo::tenderFeesFor(car, junk));
  }
}

}  // namespace
}  // namespace app::test
