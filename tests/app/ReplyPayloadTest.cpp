// Every reply class against a reply that says success and lacks what the class reads: the data
// object gone or of another type, a list or member it needs gone or of another type. Such a reply
// reaches the fail callback (the page's alert, retry view or silence), never the page as a
// success filled with empty texts and zeros; an empty list is a list. The classes whose page has
// an outcome of its own for a reply without data say so in their row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkAPIEngine.h"
#include "mycars/KDMAttentionCarsListAPI.h"
#include "platform/foundation/Json.h"
#include "tests/support/AppTestBase.h"

// The reply classes register themselves where their headers are seen: the program links them all.
#include "account/GetCrmStatusAPI.h"
#include "account/KDMApplyAuctionAuthorityAPI.h"
#include "account/KDMCancelChangemanagerAPI.h"
#include "account/KDMChangePwdAPI.h"
#include "account/KDMCreateNewUserAPI.h"
#include "account/KDMEvaluateCustoerManagerListAPI.h"
#include "account/KDMEvaluateCustomerManagerAPI.h"
#include "account/KDMEvaluationsAPI.h"
#include "account/KDMForgetPwdAPI.h"
#include "account/KDMGetBoughtCarCityListAPI.h"
#include "account/KDMGetCaptchaCodeAPI.h"
#include "account/KDMGetCarUniqueCodeAPI.h"
#include "account/KDMGetPushNotificationListAPI.h"
#include "account/KDMGetVendorInfoAPI.h"
#include "account/KDMPostUserFeedBackAPI.h"
#include "account/KDMPushNotificationLongIsReadAPI.h"
#include "account/KDMRegisterAPI.h"
#include "account/KDMRegisterVerifyCodeAPI.h"
#include "account/KDMUploadImageAPI.h"
#include "account/KDMVerificationCodeAPI.h"
#include "account/WXShareInstance.h"
#include "auction/KDMBidAPI.h"
#include "auction/KDMCalculatePriceAPI.h"
#include "auction/KDMCheckTenderAPI.h"
#include "auction/KDMHallDataAPI.h"
#include "auction/KDMManaulDealStatusAPI.h"
#include "auction/KDMMarkPriceAPI.h"
#include "auction/KDMSelectTransferTypeAPI.h"
#include "auction/KDMTenderAPI.h"
#include "cardetail/KDMCarDetailAPI.h"
#include "cardetail/KDMCarReportAPI.h"
#include "cardetail/KDMCarReportV3API.h"
#include "cardetail/KDMMyBidCarDetailAPI.h"
#include "cardetail/KDMMyBoughtCarDetailAPI.h"
#include "cardetail/KDMMySoldCarDetailAPI.h"
#include "core/VersionService.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "core/session/LoginAPI.h"
#include "discovery/KDMBrandAndSeriesAPI.h"
#include "discovery/KDMCarListAPI.h"
#include "discovery/KDMCenterCitiesAPI.h"
#include "discovery/KDMCenterCityInfosAPI.h"
#include "discovery/KDMGuessLikeCarsAPI.h"
#include "discovery/KDMLikeCarsListAPI.h"
#include "discovery/KDMYouLikeMenualTakeAPI.h"
#include "discovery/KDMYouLikeSaveFilterAPI.h"
#include "lookups/KDMCarModelEmissionAPI.h"
#include "lookups/KDMCitiesByEmissionAPI.h"
#include "lookups/KDMCityEmissionAPI.h"
#include "lookups/KDMCityListAPI.h"
#include "lookups/KDMEmissionCitiesAPI.h"
#include "lookups/KDMEngineVinQueryAPI.h"
#include "lookups/KDMFollowedCarCountAPI.h"
#include "lookups/KDMGetCarCountAPI.h"
#include "lookups/KDMIllegalQueryAPI.h"
#include "money/KDMCouponActivityAPI.h"
#include "money/KDMCouponListAPI.h"
#include "money/KDMDepositUsedRecordAPI.h"
#include "money/KDMGetChargeRulesAndTranferInstructionAPI.h"
#include "money/KDMGetCouponPhpAPI.h"
#include "money/KDMGetDepositAPI.h"
#include "money/KDMLoginGetCouponAPI.h"
#include "money/KDMUnionPayInfoAPI.h"
#include "money/KDMUnionPayResultAPI.h"
#include "mycars/KDMBidCarListAPI.h"
#include "mycars/KDMBoughtCarListAPI.h"
#include "mycars/KDMSoldCarAPI.h"
#include "valuation/KDMCarModelAPI.h"
#include "valuation/KDMCarSerialAPI.h"
#include "valuation/KDMCarSerialtrimAPI.h"
#include "valuation/KDMCarValuationCitiesAPI.h"

namespace app::test::reply_payload {
namespace {

using platform::Json;

// A request under the name of a request class: its reply is built and judged as that class's.
class NamedRequest : public KDMNetworkAPIBase {
 public:
  explicit NamedRequest(std::string name) : name_(std::move(name)) { setApiPath("/reply"); }
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

Json accepted(Json data) { return {{"result", "0"}, {"message", ""}, {"data", std::move(data)}}; }
// The PHP and CRM back ends: "code" "1" beside the members.
Json php(Json members) {
  members["code"] = "1";
  members["message"] = "";
  return members;
}

struct Row {
  const char* name;  // the request class
  Json reply;        // a complete success
  // Dotted paths the class cannot do without: each missing (and a list or object of another
  // type) fails.
  std::vector<std::string> required;
  // Lists that may be empty: the page's empty state.
  std::vector<std::string> mayBeEmpty = {};
  // A path whose absence the page answers with an outcome of its own, and that outcome.
  const char* withoutIt = nullptr;
  const char* outcome = nullptr;
};

const Json kCar = {{"publishId", "1001"}, {"carName", "大众 帕萨特"}, {"startPrice", "8.50"}};

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // ---- account ----
      {"KDMGetVendorInfoAPI", accepted({{"fund", "5000"}, {"couponNum", "2"}, {"currUCoins", "10"}, {"attentionNum", "3"}}),
       {"data"}},
      {"KDMGetCarUniqueCodeAPI", accepted({{"status", "1"}, {"hasBidRecord", "0"}, {"isGt48Hour", "0"}}), {"data"}, {},
       "data.status", "a code whose state is not given is an invalid code (车辆唯一码失效)"},
      {"KDMGetCaptchaCodeAPI", accepted({{"Msg", "发送成功"}}), {"data"}},
      {"KDMCreateNewUserAPI", accepted({{"Msg", "注册成功"}}), {"data"}},
      {"KDMVerificationCodeAPI", accepted({{"mobile", "13800000000"}, {"verCode", ""}, {"mesaage", "发送成功"}}), {"data"}},
      {"KDMForgetPwdAPI", accepted({{"mesaage", "密码修改成功"}, {"msg", ""}}), {"data"}},
      {"KDMChangePwdAPI", accepted({{"result", "0"}, {"mesaage", "修改成功"}, {"msg", ""}}), {"data"}},
      {"KDMRegisterAPI", php({{"msgtype", "1"}, {"msg", "注册成功"}}), {"msgtype"}},
      {"KDMRegisterVerifyCodeAPI", php({{"data", {{"verification_code", "1234"}, {"verification_code_m", "x"}}}}), {"data"}},
      {"KDMGetBoughtCarCityListAPI", accepted({{"CityList", Json::array({{{"CityID", "201"}, {"CityName", "北京"}}})}}),
       {"data", "data.CityList"}, {"data.CityList"}},
      {"KDMEvaluationsAPI",
       php({{"data",
             {{"appraise_total", {{"tips_count", "100"}, {"praise_count", "2"}}},
              {"datalist", Json::array({{{"year", "2026"}, {"month", "12"}, {"pl", Json::array()}}})}}}}),
       {"data", "data.datalist"}, {"data.datalist"}},
      {"KDMEvaluateCustoerManagerListAPI", php({{"data", Json::array({{{"fullname", "王经理"}}})}}), {"data"}, {"data"}},
      {"KDMGetPushNotificationListAPI", accepted({{"list", Json::array({{{"id", "1"}, {"title", "通知"}}})}}),
       {"data", "data.list"}, {"data.list"}},
      {"KDMUploadImageAPI", Json{{"pic", "/upload/1.jpg"}}, {}, {}, "pic",
       "the upload host has no envelope: each page takes a reply without a picture address as the upload's failure"},
      {"KDMApplyAuctionAuthorityAPI", php({{"data", Json::array()}}), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMCancelChangemanagerAPI", php({{"data", Json::array()}}), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMEvaluateCustomerManagerAPI", php({{"data", Json::array()}}), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMPostUserFeedBackAPI", accepted(Json::object()), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMPushNotificationLongIsReadAPI", accepted(Json::object()), {}, {}, "data",
       "reads no payload: the acceptance is the answer"},
      {"KDMShareBackAPI", accepted(Json::object()), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"GetCrmStatusAPI", php({{"data", Json::array()}}), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      // ---- auction ----
      {"KDMBidAPI", accepted({{"result", "0"}}), {"data", "data.result"}},
      {"KDMCheckTenderAPI", accepted({{"result", "0"}, {"tenderPrice", "9.00"}, {"buyerTotalFee", "1200"}}),
       {"data", "data.result"}},
      {"KDMTenderAPI", accepted({{"result", "0"}, {"tenderPrice", "9.00"}, {"isHighestPrice", "1"}}),
       {"data", "data.result"}},
      {"KDMManaulDealStatusAPI", accepted({{"uType", "bidding"}}), {"data"}},
      {"KDMCalculatePriceAPI", accepted({{"buyerAgentFee", "300"}, {"buyerTradeFee", "900"}, {"buyerTotalFee", "1200"}}),
       {"data"}},
      {"KDMHallDataAPI", accepted({{"channelEntityList", Json::array({{{"channelID", "1"}}})}}),
       {"data", "data.channelEntityList"}, {"data.channelEntityList"}},
      {"KDMSelectTransferTypeAPI", accepted({{"result", "0"}}), {"data"}},
      {"KDMMarkPriceAPI", php({{"data", Json::array()}}), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      // ---- car detail ----
      {"KDMCarDetailAPI", accepted(kCar), {"data"}},
      {"KDMMyBidCarDetailAPI", accepted(kCar), {"data"}},
      {"KDMMyBoughtCarDetailAPI", accepted(kCar), {"data"}},
      {"KDMMySoldCarDetailAPI", accepted(kCar), {"data"}},
      {"KDMCarReportAPI", accepted({{"carName", "大众 帕萨特"}, {"mileage", "3.2"}}), {"data"}},
      {"KDMCarReportV3API", accepted({{"carName", "大众 帕萨特"}, {"mileage", "3.2"}}), {"data"}},
      // ---- discovery ----
      {"KDMCarListAPI", accepted({{"auctionListEntity", Json::array({kCar})}}), {"data", "data.auctionListEntity"},
       {"data.auctionListEntity"}},
      {"KDMLikeCarsListAPI", accepted({{"auctionListEntity", Json::array({kCar})}}), {"data", "data.auctionListEntity"},
       {"data.auctionListEntity"}},
      {"KDMGuessLikeCarsAPI", accepted({{"auctionListEntity", Json::array({kCar})}}), {"data", "data.auctionListEntity"},
       {"data.auctionListEntity"}},
      {"KDMYouLikeMenualTakeAPI", accepted({{"auctionListEntity", Json::array({kCar})}}),
       {"data", "data.auctionListEntity"}, {"data.auctionListEntity"}},
      {"KDMBrandAndSeriesAPI",
       accepted({{"brandAndSerialList", Json::array({{{"index", "D"}, {"brandArray", Json::array()}}})},
                 {"commonBrandList", Json::array({{{"brandID", "1"}, {"brandName", "大众"}}})}}),
       {"data", "data.brandAndSerialList"}, {"data.brandAndSerialList", "data.commonBrandList"}},
      {"KDMCenterCitiesAPI", accepted({{"centerCityList", Json::array({{{"cityID", 201}, {"cityName", "北京"}}})}}),
       {"data", "data.centerCityList"}, {"data.centerCityList"}},
      {"KDMCenterCityInfosAPI",
       accepted({{"cityID", "201"},
                 {"cityName", "北京"},
                 {"auctioningCarNum", 12},
                 {"innerBanner", Json::array({{{"bannerTitel", "新春特惠"}, {"picURL", "/b.jpg"}}})}}),
       {"data", "data.innerBanner", "data.auctioningCarNum"}, {"data.innerBanner"}},
      {"KDMYouLikeSaveFilterAPI", accepted(Json::object()), {}, {}, "data",
       "reads no payload: the acceptance is the answer"},
      // ---- lookups ----
      {"KDMIllegalQueryAPI",
       accepted({{"result", 0},
                 {"city", "北京"},
                 {"count", 2},
                 {"score", 6},
                 {"fine", 400},
                 {"list", Json::array({{{"fen", "3"}, {"money", "200"}}, {{"fen", "3"}, {"money", "200"}}})},
                 {"isAttention", "0"}}),
       {"data", "data.count", "data.list"}},
      {"KDMEngineVinQueryAPI",
       accepted({{"Engine", "123456"}, {"CarIdentityNumber", "LSVAB"}, {"CityName", "北京"}, {"CityCode", "BJ"}}), {}, {},
       "data", "an answer without data empties the city and both numbers"},
      {"KDMCityListAPI", php({{"cityList", Json::array({{{"ProvinceName", "北京"}, {"Citys", Json::array()}}})}}),
       {"cityList"}, {"cityList"}},
      {"KDMEmissionCitiesAPI", accepted({{"cityList", Json::array({{{"ProvinceName", "北京"}}})}}),
       {"data", "data.cityList"}, {"data.cityList"}},
      {"KDMCitiesByEmissionAPI", accepted({{"Data", Json::array({{{"ProvinceName", "北京"}}})}}), {"data", "data.Data"},
       {"data.Data"}},
      {"KDMCarModelEmissionAPI", accepted({{"Data", Json::array({{{"Brand", "大众"}, {"EmissionStander", "国五"}}})}}),
       {"data", "data.Data"}, {"data.Data"}},
      {"KDMCityEmissionAPI",
       accepted({{"EmissionStander", "国五"}, {"OfficeList", Json::array({{{"Name", "北京车管所"}}})}}),
       {"data", "data.OfficeList"}, {"data.OfficeList"}},
      {"KDMFollowedCarCountAPI", accepted({{"count", 3}}), {"data", "data.count"}},
      {"KDMGetCarCountAPI", php({{"data", {{"attention_cnt", "3"}, {"bid_cnt", "1"}}}}), {"data"}},
      // ---- money ----
      {"KDMGetDepositAPI",
       accepted({{"currActiveBalance", "5000"}, {"currFreezeBalance", "0"}, {"chargeMoney", Json::array({"1000"})}}),
       {"data"}},
      {"KDMDepositUsedRecordAPI", accepted({{"count", "1"}, {"splitPoint", ""}, {"record", Json::array({{{"id", "1"}}})}}),
       {"data", "data.record"}, {"data.record"}},
      {"KDMCouponListAPI", php({{"data", Json::array({{{"id", "1"}}})}}), {"data"}, {"data"}},
      {"KDMCouponActivityAPI", accepted({{"innerBanner", Json::array({{{"bannerTitel", "领券"}}})}}),
       {"data", "data.innerBanner"}, {"data.innerBanner"}},
      {"KDMLoginGetCouponAPI", accepted({{"returnStatus", 0}, {"vouchergainlist", Json::array()}}), {"data"}},
      {"KDMGetCouponPhpAPI", php({{"data", Json::array({{{"money", "300"}}})}, {"total_money", 300}}),
       {"data", "total_money"}, {"data"}},
      {"KDMGetChargeRulesAndTranferInstructionAPI", accepted({{"buyerTradeFee", "900"}, {"transferInstruction", "本地过户"}}),
       {"data"}},
      {"KDMUnionPayInfoAPI", accepted({{"tn", "201612140001"}, {"mode", "01"}}), {"data", "data.tn"}},
      {"KDMUnionPayResultAPI", accepted({{"result", "9"}}), {}, {}, "data",
       "an acceptance without data is the host's \"not paid\"; a reply without a result is still being confirmed"},
      // ---- my cars ----
      {"KDMAttentionCarsListAPI", accepted({{"items", Json::array({kCar})}, {"count", 1}}), {"data", "data.items"},
       {"data.items"}},
      {"KDMBidCarListAPI", accepted({{"items", Json::array({kCar})}}), {"data", "data.items"}, {"data.items"}},
      {"KDMBoughtCarListAPI", accepted({{"items", Json::array({kCar})}}), {"data", "data.items"}, {"data.items"}},
      {"KDMSoldCarAPI", Json{{"data", Json::array({kCar})}, {"p_car_id_index", 0}}, {"data"}, {"data"}},
      // ---- valuation ----
      {"KDMCarModelAPI", php({{"data", Json::array({{{"modelname", "大众"}, {"list", Json::array()}}})}}), {"data"},
       {"data"}},
      {"KDMCarSerialAPI", php({{"data", Json::array({{{"modelname", "一汽-大众"}, {"list", Json::array()}}})}}), {"data"},
       {"data"}},
      {"KDMCarSerialtrimAPI", php({{"data", Json::array({{{"year", "2016"}, {"list", Json::array()}}})}}), {"data"},
       {"data"}},
      {"KDMCarValuationCitiesAPI", php({{"cityList", Json::array({{{"ProvinceName", "北京"}}})}}), {"cityList"},
       {"cityList"}},
      // ---- core ----
      {"KDMPayAttentionAPI", accepted(Json::object()), {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMLoginAPI", accepted({{"sessionId", "s-1"}, {"userId", "u-1"}, {"vendorId", "v-1"}}), {}, {}, "data",
       "the sign-in checks the session ids itself: a reply without them is the sign-in's failure"},
      {"KDMVersionCheckAPI", Json{{"version", "2.0.0"}, {"updateInfo", "新版本"}}, {}, {}, "version",
       "the update file is read whole: a file without a version offers no update"},
  };
  return table;
}

// The node holding the last key of `path`, and that key; null when the path is absent.
std::pair<Json*, std::string> locate(Json& root, const std::string& path) {
  Json* node = &root;
  std::size_t start = 0;
  for (;;) {
    const auto dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!node->is_object() || !node->contains(key)) return {nullptr, {}};
    if (dot == std::string::npos) return {node, key};
    node = &(*node)[key];
    start = dot + 1;
  }
}

struct Variant {
  std::string what;
  Json reply;
  bool succeeds;
};

std::vector<Variant> variantsOf(const Row& row) {
  // The row's reply with `change` made to the member at `path`; none (and the row reported) when
  // the reply has no such member.
  auto changed = [&row](const std::string& path, const std::function<void(Json& holder, const std::string& key)>& change) {
    std::optional<Json> copy = row.reply;
    auto [holder, key] = locate(*copy, path);
    if (!holder) {
      ADD_FAILURE() << row.name << ": the reply of the row has no " << path;
      return std::optional<Json>();
    }
    change(*holder, key);
    return copy;
  };
  std::vector<Variant> variants{{"the whole reply", row.reply, true}};
  for (const auto& path : row.required) {
    if (auto without = changed(path, [](Json& holder, const std::string& key) { holder.erase(key); })) {
      variants.push_back({path + " missing", *without, false});
    }
    auto mistyped = changed(path, [](Json& holder, const std::string& key) {
      Json& value = holder[key];
      if (value.is_array()) value = Json::object();
      else if (value.is_object()) value = Json::array({value});
    });
    if (mistyped && *mistyped != row.reply) variants.push_back({path + " of another type", *mistyped, false});
  }
  for (const auto& path : row.mayBeEmpty) {
    if (auto empty = changed(path, [](Json& holder, const std::string& key) { holder[key] = Json::array(); })) {
      variants.push_back({path + " empty", *empty, true});
    }
  }
  if (row.withoutIt) {
    if (auto without = changed(row.withoutIt, [](Json& holder, const std::string& key) { holder.erase(key); })) {
      variants.push_back({std::string(row.withoutIt) + " missing: " + row.outcome, *without, true});
    }
  }
  return variants;
}

class ReplyPayloadTest : public AppTestBase {
 protected:
  // "success" or "fail": the callback the reply reached.
  std::string outcomeOf(const std::shared_ptr<KDMNetworkAPIBase>& api, const Json& reply) {
    http().clearRules();
    this->reply("/", reply.dump());
    std::string outcome = "none";
    api->setSuccessBlock([&outcome](const std::shared_ptr<KDMNetworkResponseBase>&) { outcome = "success"; });
    api->setFailBlock([&outcome](const std::optional<platform::HttpError>&) { outcome = "fail"; });
    api->startInEngine(engine_);
    runUntilIdle();
    api->cancel();
    return outcome;
  }

  std::shared_ptr<KDMNetworkAPIEngine> engine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
};

TEST_F(ReplyPayloadTest, ASuccessWithoutWhatItsReplyClassReadsFails) {
  for (const auto& row : rows()) {
    ASSERT_TRUE(KDMNetworkResponseBase::responseClassForAPIClass(row.name)) << row.name << " has no reply class";
    for (const auto& variant : variantsOf(row)) {
      SCOPED_TRACE(std::string(row.name) + ": " + variant.what);
      EXPECT_EQ(outcomeOf(std::make_shared<NamedRequest>(row.name), variant.reply),
                variant.succeeds ? "success" : "fail");
    }
  }
}

// A refusal carries no payload and reaches the page, which shows its own words; so does a
// session expiry.
TEST_F(ReplyPayloadTest, ARefusalWithoutPayloadReachesThePage) {
  const Json refusals[] = {Json{{"result", "3"}, {"message", "该车已下架"}}, Json{{"result", "2"}, {"message", "expired"}},
                           Json{{"code", "0"}, {"message", "签名错误"}}};
  for (const auto& row : rows()) {
    for (const auto& refusal : refusals) {
      SCOPED_TRACE(std::string(row.name) + ": " + refusal.dump());
      EXPECT_EQ(outcomeOf(std::make_shared<NamedRequest>(row.name), refusal), "success");
    }
  }
}

// The count form of the followed cars asks for a count and gets no list; it still needs its data.
TEST_F(ReplyPayloadTest, TheFollowedCountFormNeedsItsDataAndNoList) {
  auto countForm = [] { return std::make_shared<KDMAttentionCarsListAPI>("s-1", "v-1"); };
  EXPECT_EQ(outcomeOf(countForm(), accepted({{"count", 3}})), "success");
  EXPECT_EQ(outcomeOf(countForm(), Json{{"result", "0"}, {"message", ""}}), "fail");
  EXPECT_EQ(outcomeOf(countForm(), accepted(Json::array({{{"count", 3}}}))), "fail");
}

// The violation answer: its count decides, and the records may be left out only when there are
// none; a refusal inside the answer carries its text and no count.
TEST_F(ReplyPayloadTest, AViolationAnswerNeedsItsCountAndItsRecordsWhenThereAreSome) {
  struct Case {
    const char* what;
    Json data;
    const char* outcome;
  };
  const Case cases[] = {
      {"no violations and no list", {{"result", 0}, {"city", "北京"}, {"count", 0}, {"score", 0}, {"fine", 0}}, "success"},
      {"no violations and an empty list", {{"result", 0}, {"count", 0}, {"list", Json::array()}}, "success"},
      {"two violations and no list", {{"result", 0}, {"count", 2}, {"score", 6}, {"fine", 400}}, "fail"},
      {"two violations and a list of another type", {{"result", 0}, {"count", 2}, {"list", Json::object()}}, "fail"},
      {"no count", {{"result", 0}, {"list", Json::array()}}, "fail"},
      {"a null count", {{"result", 0}, {"count", nullptr}, {"list", Json::array()}}, "fail"},
      {"the city refused", {{"result", 1}, {"data", "该城市暂不支持查询"}}, "success"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto query = std::make_shared<KDMIllegalQueryAPI>("s-1", "BJ", "京", "A12345", "", "");
    EXPECT_EQ(outcomeOf(query, accepted(c.data)), c.outcome);
  }
}

}  // namespace
}  // namespace app::test::reply_payload
