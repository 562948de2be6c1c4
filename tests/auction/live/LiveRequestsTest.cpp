// The bid, tender and deal-status requests: what they send, how their replies read through the
// request layer, and the refusal texts by code.
#include <gtest/gtest.h>

#include "auction/KDMBidAPI.h"
#include "auction/KDMCheckTenderAPI.h"
#include "auction/KDMManaulDealStatusAPI.h"
#include "auction/KDMTenderAPI.h"
#include "auction/LiveResultTexts.h"
#include "auction/channel/BidFinishDealModel.h"

namespace app::test {
namespace {

using platform::Json;

std::string field(const KDMParams& params, const std::string& name) {
  auto found = params.find(name);
  if (found == params.end()) return "<none>";
  auto text = found->second.text();
  return text ? *text : "<not text>";
}

// Sends the body through the request's own parseJSON, so the tests see the same reply type the
// page would. The cast gives a null pointer when the reply is of another type or absent, which is
// why the pointer needs checking before use.
template <class R>
std::shared_ptr<R> replyOf(const KDMNetworkAPIBase& api, const char* body) {
  return std::dynamic_pointer_cast<R>(api.parseJSON(Json::parse(body)));
}

TEST(LiveRequests, BidSendsItsPriceWithAFixedStepAsANumber) {
  const KDMBidAPI bid("31007", "12.35", "s-1");
  EXPECT_EQ(bid.classApiPath(), "AuctionBid/AuctionBidPrice.ashx?");
  EXPECT_EQ(bid.httpMethod(), "POST");
  EXPECT_FALSE(bid.useDESEncryption());
  const auto params = bid.params();
  EXPECT_EQ(field(params, "sessionId"), "s-1");
  const Json req = Json::parse(field(params, "req"));
  // Compares the whole object, so an extra or missing key fails as well as a wrong value. The
  // price travels as text while the step travels as a number.
  EXPECT_EQ(req, (Json{{"auctionId", "31007"}, {"currentPrice", "12.35"}, {"op", "auc1"}, {"pd", 500}}));
  EXPECT_TRUE(req["pd"].is_number_integer()) << "the step is a JSON number, not a text";
  // Written by the JSON writer in the platform's pretty layout.
  EXPECT_NE(field(params, "req").find("\"pd\" : 500"), std::string::npos) << field(params, "req");

  const auto empty = KDMBidAPI(std::nullopt, std::nullopt, std::nullopt).params();
  EXPECT_EQ(Json::parse(field(empty, "req"))["auctionId"], "");
  EXPECT_EQ(Json::parse(field(empty, "req"))["currentPrice"], "");
  EXPECT_EQ(field(empty, "sessionId"), "");
}

TEST(LiveRequests, BidReplyReadsTheFeatureCodeInsideData) {
  // Each row gives the layer's own code (base), the accepted-or-not state, and the code found
  // inside data. In the outbid row the outer "0" gives base 0, while the inner "-6" gives state 1
  // and value -6.
  struct Case {
    const char* name;
    const char* body;
    int64_t base;
    unsigned long state;
    int32_t value;
  };
  // A value of 0 does not by itself mean the bid was taken: an inner code that is missing or
  // unreadable also reads as 0, but with state 1. Callers must look at bidState before
  // resultValue.
  const Case cases[] = {
      {"taken", R"({"result":"0","data":{"result":"0"}})", 0, 0, 0},
      {"taken, as a number", R"({"result":"0","data":{"result":0}})", 0, 0, 0},
      {"outbid", R"({"result":"0","data":{"result":"-6"}})", 0, 1, -6},
      {"deposit", R"({"result":"0","data":{"result":"-4"}})", 0, 1, -4},
      {"data without result", R"({"result":"0","data":{}})", 0, 1, 0},
      {"data not an object", R"({"result":"0","data":[1]})", 0, 1, 0},
      {"a code that is no number", R"({"result":"0","data":{"result":"x"}})", 0, 1, 0},
      // The whole reply is handed over; its top-level code is the session's.
      {"session ended", R"({"result":"2","message":"session expired"})", 1, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto api = std::make_shared<KDMBidAPI>("1", "1.00", "s");
    auto reply = replyOf<KDMBidResponse>(*api, c.body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result(), c.base);
    EXPECT_EQ(reply->bidState(), c.state);
    EXPECT_EQ(reply->resultValue(), c.value);
  }
}

TEST(LiveRequests, RefusalTextsByCode) {
  // The text for -6 also serves every code without a text of its own, here -99, 3 and 0. A 0 has
  // to be recognised as success before this lookup, or a taken bid would read as outbid.
  const std::string outbid = "加价失败！\n您的加价已被他人抢出！";
  const std::pair<int32_t, std::string> bids[] = {
      {-1, "失败，系统错误"},
      {-2, "失败，出价金额为空或0"},
      {-3, "失败，拍卖已结束"},
      {-4, "加价失败！\n您的保证金余额不足"},
      {-5, "失败，出价金额小于起拍价"},
      {-6, outbid},
      {-7, "失败，出价已结束"},
      {-8, "失败，非伙伴关系"},
      {-9, "失败，传递的参数无效或错误"},
      {-10, "失败，价格已更新"},
      {-11, "失败，价格已更新"},
      {-12, "失败，拍卖尚未开始"},
      {-13, "超过出价次数 "},
      {-14, "您的投标价格在扣除最低交易服务费、过户费、代办费等服务费用后已为负数，为无效出价。"},
      {-15, "未选择交易约定"},
      {-99, outbid},
      {3, outbid},
      {0, outbid},
  };
  // The comparison is exact, so line breaks, full-width punctuation and the trailing space in the
  // text for -13 all count.
  for (const auto& [code, text] : bids) EXPECT_EQ(differentDescriptionWithBidResult(code), text) << code;

  // Tender codes are numbered apart from bid codes: -12 is a price already taken here but an
  // auction not yet started for a bid, and -6 differs likewise. The two lookups cannot stand in
  // for each other.
  const std::string taken = "投标失败!\n您的投标金额已被其他买家投得，请重新投标";
  const std::pair<int32_t, std::string> tenders[] = {
      {-1, "投标失败!\n系统错误"},
      {-2, "投标失败!\n投标金额为空或0"},
      {-3, "投标失败!\n投标已结束"},
      {-4, "投标失败!\n您的保证金余额不足。"},
      {-5, "投标失败!\n投标已结束"},
      {-6, "投标失败!\n非伙伴关系"},
      {-7, "投标失败!\n传递的参数无效或错误"},
      {-8, "投标失败!\n用户登陆超时"},
      {-9, "投标失败!\n拍卖尚未开始"},
      {-10, "投标失败!\n超过投标次数"},
      {-11, "投标失败!\n没有选择交易约定"},
      {-12, taken},
      {-13, taken},
      {-14, "投标失败!\n您的投标价格未高于保留价，请重新填写价格"},
      {-15, "投标失败!\n您的出价不能低于起拍价。"},
      {-16, "投标失败!\n您的出价不能高于市场行情。"},
      {-17, "投标返回异常"},
      {0, "投标返回异常"},
  };
  // Unlisted tender codes fall back to a neutral "abnormal reply" text, shown by -17 and 0, and
  // not to the "taken" text as the bid lookup does with its own.
  for (const auto& [code, text] : tenders) EXPECT_EQ(differentDescriptionWithTenderResult(code), text) << code;
}

TEST(LiveRequests, TenderRequestsSendTheDealerAndThePrice) {
  // All five arguments are text, so a swapped pair would still compile. Each has a different value
  // here, which makes a swap show up in the parameters below.
  const KDMCheckTenderAPI check("31002", "s-1", "10086", "12.30", "2001");
  const KDMTenderAPI tender("31002", "s-1", "10086", "12.30", std::nullopt);
  EXPECT_EQ(check.classApiPath(), "AuctionBid/CheckTender.ashx?");
  EXPECT_EQ(tender.classApiPath(), "AuctionBid/AuctionTender.ashx?");
  EXPECT_EQ(Json::parse(field(check.params(), "req")),
            (Json{{"userId", "10086"}, {"auctionId", "31002"}, {"tenderPrice", "12.30"}, {"op", "tender"},
                  {"currTvaId", "2001"}}));
  EXPECT_EQ(Json::parse(field(tender.params(), "req"))["currTvaId"], "") << "a missing vendor id goes out empty";
  EXPECT_EQ(field(tender.params(), "sessionId"), "s-1");
}

TEST(LiveRequests, TenderCheckReplyReadsPassTakenAndOtherCodes) {
  auto api = std::make_shared<KDMCheckTenderAPI>("1", "s", "u", "12.30", "v");
  // The outer result belongs to the request layer and the one inside data is the verdict on the
  // tender. Both must be 0 for the check to pass and carry a model.
  auto passed = replyOf<KDMCheckTenderResponse>(
      *api, R"({"result":"0","data":{"result":"0","tenderPrice":"12.30","buyerTotalFee":12.47,"buyerAgentFee":"0.05","buyerTradeFee":"0.12"}})");
  ASSERT_TRUE(passed && passed->checkModel());
  EXPECT_EQ(passed->apiResult(), 0u);
  EXPECT_EQ(passed->checkModel()->tenderPrice, "12.30");
  EXPECT_EQ(passed->checkModel()->buyerTotalFee, "12.47") << "a number reads as its text";
  EXPECT_EQ(passed->checkModel()->buyerTradeFee, "0.12");

  // The code -12 gets a result of its own, 1, with neither a model nor a code value, so the page
  // can tell a taken price from the other refusals by apiResult alone.
  auto taken = replyOf<KDMCheckTenderResponse>(*api, R"({"result":"0","data":{"result":"-12"}})");
  EXPECT_EQ(taken->apiResult(), 1u);
  EXPECT_FALSE(taken->checkModel());
  EXPECT_FALSE(taken->apiResultValue());

  // Other codes share result 2 and hand on the code as text, even when it came as a number: -4
  // becomes "-4".
  auto deposit = replyOf<KDMCheckTenderResponse>(*api, R"({"result":"0","data":{"result":-4}})");
  EXPECT_EQ(deposit->apiResult(), 2u);
  EXPECT_EQ(deposit->apiResultValue(), "-4");

  // Result 2 can also come without a code, when data holds nothing to read. Whoever looks up a
  // refusal text must allow for the missing value.
  auto none = replyOf<KDMCheckTenderResponse>(*api, R"({"result":"0","data":"not an object"})");
  EXPECT_EQ(none->apiResult(), 2u);
  EXPECT_FALSE(none->apiResultValue());
}

TEST(LiveRequests, TenderReplyReadsItsModelFromTheSameDictionary) {
  auto api = std::make_shared<KDMTenderAPI>("1", "s", "u", "12.30", "v");
  struct Case {
    const char* body;
    std::optional<std::string> result;
    bool highest;
  };
  // Only 1, as text or as a number, marks the highest tender; "2" and a missing field both read as
  // false. A missing result stays nullopt and is not turned into a 0 that would look like success.
  const Case cases[] = {
      {R"({"result":"0","data":{"result":"0","tenderPrice":"12.30","isHighestPrice":"1","promotionFee":"500"}})", "0", true},
      {R"({"result":"0","data":{"result":0,"isHighestPrice":1}})", "0", true},
      {R"({"result":"0","data":{"result":"0","isHighestPrice":"2"}})", "0", false},
      {R"({"result":"0","data":{"result":"-12"}})", "-12", false},
      {R"({"result":"0","data":{}})", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto reply = replyOf<KDMTenderResponse>(*api, c.body);
    // Unlike the check's reply, this one has a model even for a refusal or empty data, so a model
    // being present says nothing about success; apiResult has to be read.
    ASSERT_TRUE(reply && reply->tenderModel());
    EXPECT_EQ(reply->apiResult(), c.result);
    EXPECT_EQ(reply->tenderModel()->isHighestPrice, c.highest);
  }
  auto taken = replyOf<KDMTenderResponse>(*api, cases[0].body);
  EXPECT_EQ(taken->tenderModel()->tenderPrice, "12.30");
  EXPECT_EQ(taken->tenderModel()->promotionFee, "500");
}

TEST(LiveRequests, DealStatusSendsTheBareIdAndReadsTheDealFromTheWholeReply) {
  auto api = std::make_shared<KDMManaulDealStatusAPI>("31007", "s-1");
  EXPECT_EQ(api->classApiPath(), "ChannelData/GetStatesEnd.ashx?");
  EXPECT_EQ(field(api->params(), "req"), "31007") << "the publish id itself, not JSON";
  EXPECT_EQ(field(api->params(), "sessionId"), "s-1");
  EXPECT_EQ(field(KDMManaulDealStatusAPI(std::nullopt, std::nullopt).params(), "req"), "");

  // The deal's fields stand beside the result at the top level, with no data object around them.
  // The model is therefore built from the whole reply through originalDict.
  auto deal = replyOf<KDMManaulDealStatusResponse>(
      *api, R"({"result":"5","uType":"deal","publishId":"31007","highPrice":"12.40","myHighPrice":"12.40","isHighPrice":"1","returnType":"3"})");
  ASSERT_TRUE(deal);
  EXPECT_TRUE(deal->isDeal());
  EXPECT_EQ(deal->result(), 10) << "the layer's code of a top-level 5; the page goes by apiResult";
  const BidFinishDealModel model(deal->originalDict());
  EXPECT_EQ(model.myHighPrice(), "12.40");
  EXPECT_TRUE(model.isHighPrice());

  auto running = replyOf<KDMManaulDealStatusResponse>(*api, R"({"result":"0","data":{"uType":"bidding"}})");
  EXPECT_FALSE(running->isDeal());
  // A top-level 5 is not enough on its own: without the "deal" type the reply is not a deal, so
  // the page must not end the car on the code alone.
  auto fiveAlone = replyOf<KDMManaulDealStatusResponse>(*api, R"({"result":"5","uType":"update"})");
  EXPECT_FALSE(fiveAlone->isDeal());
}

}  // namespace
}  // namespace app::test
