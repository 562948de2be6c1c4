// Every reply class against a reply that says success and is not whole: the data object gone,
// empty or of another type, a member the class declares (what its page shows or acts on and has
// no meaning when absent) gone or of another kind. Such a reply reaches the fail callback (the
// page's alert, retry view or silence), never the page as a success filled with empty texts and
// zeros; an empty list is a list. Every member not declared keeps its meaning when absent or of
// another kind: its row says which, and the reply is a success. The classes whose page has an
// outcome of its own for a reply without data say so in their row.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/KDMNetworkEngines.h"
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
#include "account/KDMVendorInfoModel.h"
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
#include "auction/TenderModel.h"
#include "cardetail/KDMCarDetailAPI.h"
#include "cardetail/KDMCarReportAPI.h"
#include "cardetail/KDMCarReportV3API.h"
#include "cardetail/CarDetailOriginalResponseModel.h"
#include "cardetail/CarReportOriginalResponseModel.h"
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

// The kinds a member is read as; each has values of other kinds that the walker puts in its place.
enum class Kind { Figure, Flag, Text, Object, List };

// A member the class cannot do without, at a dotted path of the whole reply.
struct Declared {
  std::string path;
  Kind kind;
};

// A member with a meaning when absent: missing, or of another kind, the reply is a success and
// the reply class holds that meaning (`holds`, when the class itself keeps it).
struct Optional {
  std::string path;
  const char* meaning;
  std::function<bool(const KDMNetworkResponseBase&)> holds = {};
};

struct Row {
  const char* name;  // the request class
  Json reply;        // a complete success
  std::vector<Declared> declared;
  // Lists that may be empty: the page's empty state.
  std::vector<std::string> mayBeEmpty = {};
  std::vector<Optional> optional = {};
  // A path whose absence the page answers with an outcome of its own, and that outcome.
  const char* withoutIt = nullptr;
  const char* outcome = nullptr;
};

template <class R>
std::function<bool(const KDMNetworkResponseBase&)> as(std::function<bool(const R&)> check) {
  return [check](const KDMNetworkResponseBase& reply) {
    const auto* own = dynamic_cast<const R*>(&reply);
    return own != nullptr && check(*own);
  };
}

const Declared kData{"data", Kind::Object};
const Json kCar = {{"publishID", "1001"}, {"carName", "大众 帕萨特"}, {"startPrice", "8.50"}, {"state", "3"},
                   {"isAttention", "1"}};

// The members of the car detail that every mode shares.
std::vector<Declared> carDetail() { return {kData, {"data.publishID", Kind::Text}}; }
std::vector<Optional> carDetailOptional() {
  auto detail = [](auto field) {
    return as<KDMCarDetailResponse>([field](const KDMCarDetailResponse& r) { return !(*r.originalDetailModel().*field); });
  };
  return {{"data.state", "no state: the sale reads as ended", detail(&CarDetailOriginalResponseModel::state)},
          {"data.isAttention", "no flag: not followed", detail(&CarDetailOriginalResponseModel::isAttention)}};
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // ---- account ----
      {"KDMGetVendorInfoAPI", accepted({{"fund", "5000"}, {"couponNum", "2"}, {"currUCoins", "10"}, {"attentionNum", "3"}}),
       {kData}, {},
       {{"data.fund", "no deposit figure: 0 with 保证金不足",
         as<KDMGetVendorInfoResponse>([](const KDMGetVendorInfoResponse& r) { return !r.vendorInfoModel()->fund; })}}},
      {"KDMGetCarUniqueCodeAPI", accepted({{"status", "1"}, {"hasBidRecord", "0"}, {"isGt48Hour", "0"}}), {kData}, {}, {},
       "data.status", "a code whose state is not given is an invalid code (车辆唯一码失效)"},
      {"KDMGetCaptchaCodeAPI", accepted({{"Msg", "发送成功"}}), {kData}},
      {"KDMCreateNewUserAPI", accepted({{"Msg", "注册成功"}}), {kData}},
      {"KDMVerificationCodeAPI", accepted({{"mobile", "13800000000"}, {"verCode", ""}, {"mesaage", "发送成功"}}), {kData}},
      {"KDMForgetPwdAPI", accepted({{"mesaage", "密码修改成功"}, {"msg", ""}}), {kData}},
      {"KDMChangePwdAPI", accepted({{"result", "0"}, {"mesaage", "修改成功"}, {"msg", ""}}), {kData}},
      {"KDMRegisterAPI", php({{"msgtype", "1"}, {"msg", "注册成功"}}), {{"msgtype", Kind::Flag}}},
      {"KDMRegisterVerifyCodeAPI", php({{"data", {{"verification_code", "1234"}, {"verification_code_m", "x"}}}}), {kData}},
      {"KDMGetBoughtCarCityListAPI", accepted({{"CityList", Json::array({{{"CityID", "201"}, {"CityName", "北京"}}})}}),
       {kData, {"data.CityList", Kind::List}}, {"data.CityList"}},
      {"KDMEvaluationsAPI",
       php({{"data",
             {{"appraise_total", {{"tips_count", "100"}, {"praise_count", "2"}}},
              {"datalist", Json::array({{{"year", "2026"}, {"month", "12"}, {"pl", Json::array()}}})}}}}),
       {kData, {"data.datalist", Kind::List}}, {"data.datalist"}},
      {"KDMEvaluateCustoerManagerListAPI", php({{"data", Json::array({{{"fullname", "王经理"}}})}}), {{"data", Kind::List}},
       {"data"}},
      {"KDMGetPushNotificationListAPI", accepted({{"list", Json::array({{{"id", "1"}, {"title", "通知"}}})}}),
       {kData, {"data.list", Kind::List}}, {"data.list"}},
      {"KDMUploadImageAPI", Json{{"pic", "/upload/1.jpg"}}, {}, {}, {}, "pic",
       "the upload host has no envelope: each page takes a reply without a picture address as the upload's failure"},
      {"KDMApplyAuctionAuthorityAPI", php({{"data", Json::array()}}), {}, {}, {}, "data",
       "reads no payload: the acceptance is the answer"},
      {"KDMCancelChangemanagerAPI", php({{"data", Json::array()}}), {}, {}, {}, "data",
       "reads no payload: the acceptance is the answer"},
      {"KDMEvaluateCustomerManagerAPI", php({{"data", Json::array()}}), {}, {}, {}, "data",
       "reads no payload: the acceptance is the answer"},
      {"KDMPostUserFeedBackAPI", accepted(Json::object()), {}, {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMPushNotificationLongIsReadAPI", accepted(Json::object()), {}, {}, {}, "data",
       "reads no payload: the acceptance is the answer"},
      {"KDMShareBackAPI", accepted(Json::object()), {}, {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"GetCrmStatusAPI", php({{"data", Json::array()}}), {}, {}, {}, "data", "reads no payload: the acceptance is the answer"},
      // ---- auction ----
      {"KDMBidAPI", accepted({{"result", "0"}}), {kData, {"data.result", Kind::Text}}},
      {"KDMCheckTenderAPI", accepted({{"result", "0"}, {"tenderPrice", "9.00"}, {"buyerTotalFee", "1200"}}),
       {kData, {"data.result", Kind::Text}, {"data.tenderPrice", Kind::Figure}}},
      {"KDMTenderAPI", accepted({{"result", "0"}, {"tenderPrice", "9.00"}, {"isHighestPrice", "1"}}),
       {kData, {"data.result", Kind::Text}, {"data.tenderPrice", Kind::Figure}}, {},
       {{"data.isHighestPrice", "no flag: not the highest tender",
         as<KDMTenderResponse>([](const KDMTenderResponse& r) { return !r.tenderModel()->isHighestPrice; })}}},
      {"KDMManaulDealStatusAPI", accepted({{"uType", "bidding"}}), {kData}},
      {"KDMCalculatePriceAPI", accepted({{"buyerAgentFee", "300"}, {"buyerTradeFee", "900"}, {"buyerTotalFee", "1200"}}),
       {kData}},
      {"KDMHallDataAPI", accepted({{"channelEntityList", Json::array({{{"channelID", "1"}}})}}),
       {kData, {"data.channelEntityList", Kind::List}}, {"data.channelEntityList"}},
      {"KDMSelectTransferTypeAPI", accepted({{"result", "0"}}), {kData}},
      {"KDMMarkPriceAPI", php({{"data", Json::array()}}), {}, {}, {}, "data", "reads no payload: the acceptance is the answer"},
      // ---- car detail ----
      {"KDMCarDetailAPI", accepted(kCar), carDetail(), {}, carDetailOptional()},
      {"KDMMyBidCarDetailAPI", accepted([] {
         Json car = kCar;
         car["returnType"] = "0";
         return car;
       }()),
       carDetail(), {},
       {{"data.returnType", "no return type: the sale is over",
         as<KDMMyBidCarDetailResponse>([](const KDMMyBidCarDetailResponse& r) { return r.returnType() == 1; })}}},
      {"KDMMyBoughtCarDetailAPI", accepted(kCar), carDetail()},
      {"KDMMySoldCarDetailAPI", accepted(kCar), carDetail()},
      {"KDMCarReportAPI",
       accepted({{"summary", Json::array({"车况良好"})}, {"detail", {{"carName", "大众 帕萨特"}, {"mileage", "3.2"}}}}),
       {kData}, {},
       {{"data.detail", "no detail: its texts are empty",
         as<KDMCarReportResponse>([](const KDMCarReportResponse& r) { return !r.originalReportModel()->carName; })}}},
      {"KDMCarReportV3API", accepted({{"carName", "大众 帕萨特"}, {"mileage", "3.2"}}), {kData}},
      // ---- discovery ----
      {"KDMCarListAPI", accepted({{"auctionListEntity", Json::array({kCar})}}),
       {kData, {"data.auctionListEntity", Kind::List}}, {"data.auctionListEntity"}},
      {"KDMLikeCarsListAPI", accepted({{"auctionListEntity", Json::array({kCar})}}),
       {kData, {"data.auctionListEntity", Kind::List}}, {"data.auctionListEntity"}},
      {"KDMGuessLikeCarsAPI", accepted({{"auctionListEntity", Json::array({kCar})}}),
       {kData, {"data.auctionListEntity", Kind::List}}, {"data.auctionListEntity"}},
      {"KDMYouLikeMenualTakeAPI", accepted({{"auctionListEntity", Json::array({kCar})}}),
       {kData, {"data.auctionListEntity", Kind::List}}, {"data.auctionListEntity"}},
      {"KDMBrandAndSeriesAPI",
       accepted({{"brandAndSerialList", Json::array({{{"index", "D"}, {"brandArray", Json::array()}}})},
                 {"commonBrandList", Json::array({{{"brandID", "1"}, {"brandName", "大众"}}})}}),
       {kData, {"data.brandAndSerialList", Kind::List}}, {"data.brandAndSerialList", "data.commonBrandList"}},
      {"KDMCenterCitiesAPI", accepted({{"centerCityList", Json::array({{{"cityID", 201}, {"cityName", "北京"}}})}}),
       {kData, {"data.centerCityList", Kind::List}}, {"data.centerCityList"}},
      {"KDMCenterCityInfosAPI",
       accepted({{"cityID", "201"},
                 {"cityName", "北京"},
                 {"auctioningCarNum", 12},
                 {"innerBanner", Json::array({{{"bannerTitel", "新春特惠"}, {"picURL", "/b.jpg"}}})}}),
       {kData, {"data.innerBanner", Kind::List}}, {"data.innerBanner"},
       {{"data.auctioningCarNum", "no count: 0 cars on auction",
         as<KDMCenterCityInfosResponse>([](const KDMCenterCityInfosResponse& r) { return r.auctioningCarNum() == 0; })}}},
      {"KDMYouLikeSaveFilterAPI", accepted(Json::object()), {}, {}, {}, "data",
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
       {kData, {"data.count", Kind::Figure}, {"data.list", Kind::List}}},
      {"KDMEngineVinQueryAPI",
       accepted({{"Engine", "123456"}, {"CarIdentityNumber", "LSVAB"}, {"CityName", "北京"}, {"CityCode", "BJ"}}), {}, {}, {},
       "data", "an answer without data empties the city and both numbers"},
      {"KDMCityListAPI", php({{"cityList", Json::array({{{"ProvinceName", "北京"}, {"Citys", Json::array()}}})}}),
       {{"cityList", Kind::List}}, {"cityList"}},
      {"KDMEmissionCitiesAPI", accepted({{"cityList", Json::array({{{"ProvinceName", "北京"}}})}}),
       {kData, {"data.cityList", Kind::List}}, {"data.cityList"}},
      {"KDMCitiesByEmissionAPI", accepted({{"Data", Json::array({{{"ProvinceName", "北京"}}})}}),
       {kData, {"data.Data", Kind::List}}, {"data.Data"}},
      {"KDMCarModelEmissionAPI", accepted({{"Data", Json::array({{{"Brand", "大众"}, {"EmissionStander", "国五"}}})}}),
       {kData, {"data.Data", Kind::List}}, {"data.Data"}},
      {"KDMCityEmissionAPI",
       accepted({{"EmissionStander", "国五"}, {"OfficeList", Json::array({{{"Name", "北京车管所"}}})}}),
       {kData, {"data.OfficeList", Kind::List}}, {"data.OfficeList"}},
      {"KDMFollowedCarCountAPI", accepted({{"count", 3}}), {kData, {"data.count", Kind::Figure}}},
      {"KDMGetCarCountAPI", php({{"data", {{"attention_cnt", "3"}, {"bid_cnt", "1"}, {"bought_cnt", "2"}}}}), {kData}, {},
       {{"data.bought_cnt", "no count: 0 cars bought",
         as<KDMGetCarCountResponse>([](const KDMGetCarCountResponse& r) { return r.boughtCarCount == "0"; })}}},
      // ---- money ----
      {"KDMGetDepositAPI",
       accepted({{"currActiveBalance", "5000"}, {"currFreezeBalance", "0"}, {"chargeMoney", Json::array({"1000"})}}),
       {kData, {"data.currActiveBalance", Kind::Figure}}},
      {"KDMDepositUsedRecordAPI", accepted({{"count", "1"}, {"splitPoint", ""}, {"record", Json::array({{{"id", "1"}}})}}),
       {kData, {"data.record", Kind::List}}, {"data.record"}},
      {"KDMCouponListAPI", php({{"data", Json::array({{{"id", "1"}}})}}), {{"data", Kind::List}}, {"data"}},
      {"KDMCouponActivityAPI", accepted({{"innerBanner", Json::array({{{"bannerTitel", "领券"}}})}}),
       {kData, {"data.innerBanner", Kind::List}}, {"data.innerBanner"}},
      {"KDMLoginGetCouponAPI", accepted({{"returnStatus", 0}, {"vouchergainlist", Json::array()}}), {kData}},
      {"KDMGetCouponPhpAPI", php({{"data", Json::array({{{"money", "300"}}})}, {"total_money", 300}}),
       {{"data", Kind::List}, {"total_money", Kind::Figure}}, {"data"}},
      {"KDMGetChargeRulesAndTranferInstructionAPI", accepted({{"buyerTradeFee", "900"}, {"transferInstruction", "本地过户"}}),
       {kData}},
      {"KDMUnionPayInfoAPI", accepted({{"tn", "201612140001"}, {"mode", "01"}}), {kData, {"data.tn", Kind::Text}}},
      {"KDMUnionPayResultAPI", accepted({{"result", "9"}}), {}, {}, {}, "data",
       "an acceptance without data is the host's \"not paid\"; a reply without a result is still being confirmed"},
      // ---- my cars ----
      {"KDMAttentionCarsListAPI", accepted({{"items", Json::array({kCar})}, {"count", 1}}),
       {kData, {"data.items", Kind::List}}, {"data.items"}},
      {"KDMBidCarListAPI", accepted({{"items", Json::array({kCar})}}), {kData, {"data.items", Kind::List}}, {"data.items"}},
      {"KDMBoughtCarListAPI", accepted({{"items", Json::array({kCar})}}), {kData, {"data.items", Kind::List}},
       {"data.items"}},
      {"KDMSoldCarAPI", Json{{"data", Json::array({kCar})}, {"p_car_id_index", 0}}, {{"data", Kind::List}}, {"data"}},
      // ---- valuation ----
      {"KDMCarModelAPI", php({{"data", Json::array({{{"modelname", "大众"}, {"list", Json::array()}}})}}),
       {{"data", Kind::List}}, {"data"}},
      {"KDMCarSerialAPI", php({{"data", Json::array({{{"modelname", "一汽-大众"}, {"list", Json::array()}}})}}),
       {{"data", Kind::List}}, {"data"}},
      {"KDMCarSerialtrimAPI", php({{"data", Json::array({{{"year", "2016"}, {"list", Json::array()}}})}}),
       {{"data", Kind::List}}, {"data"}},
      {"KDMCarValuationCitiesAPI", php({{"cityList", Json::array({{{"ProvinceName", "北京"}}})}}), {{"cityList", Kind::List}},
       {"cityList"}},
      // ---- core ----
      {"KDMPayAttentionAPI", accepted(Json::object()), {}, {}, {}, "data", "reads no payload: the acceptance is the answer"},
      {"KDMLoginAPI", accepted({{"sessionId", "s-1"}, {"userId", "u-1"}, {"vendorId", "v-1"}}), {}, {}, {}, "data",
       "the sign-in checks the session ids itself: a reply without them is the sign-in's failure"},
      {"KDMVersionCheckAPI", Json{{"version", "2.0.0"}, {"updateInfo", "新版本"}}, {}, {}, {}, "version",
       "the update file is read whole: a file without a version offers no update"},
  };
  return table;
}

// The back end each class's pages send it to, where that is not the main host (the version check
// has a host of its own that answers like the main host).
using Role = KDMNetworkEngines::Role;
Role backEndOf(const std::string& name) {
  static const std::map<std::string, Role> others = {
      {"KDMRegisterAPI", Role::Crm},           {"KDMRegisterVerifyCodeAPI", Role::Crm},
      {"KDMApplyAuctionAuthorityAPI", Role::Crm}, {"GetCrmStatusAPI", Role::Crm},
      {"KDMEvaluationsAPI", Role::Php},        {"KDMEvaluateCustoerManagerListAPI", Role::Php},
      {"KDMCancelChangemanagerAPI", Role::Php}, {"KDMEvaluateCustomerManagerAPI", Role::Php},
      {"KDMCouponListAPI", Role::Php},         {"KDMGetCouponPhpAPI", Role::Php},
      {"KDMUploadImageAPI", Role::Image},      {"KDMUnionPayInfoAPI", Role::UnionPay},
      {"KDMUnionPayResultAPI", Role::UnionPay}, {"KDMShareBackAPI", Role::WXBack},
  };
  const auto found = others.find(name);
  return found == others.end() ? Role::Net : found->second;
}

// Values that are not of `kind`: a number's text that reads as no number, a text where an object
// or a list belongs, an object without members, and so on.
std::vector<Json> otherKindsThan(Kind kind) {
  switch (kind) {
    case Kind::Figure: return {"不详", "", Json::object(), Json::array({1}), true};
    case Kind::Flag: return {Json::object(), Json::array()};
    case Kind::Text: return {Json::object(), Json::array({"1"}), true};
    case Kind::Object: return {Json::object(), Json::array(), "{}"};
    case Kind::List: return {Json::object(), "[]"};
  }
  return {};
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
  std::function<bool(const KDMNetworkResponseBase&)> holds = {};
};

std::vector<Variant> variantsOf(const Row& row) {
  // The row's reply with the member at `path` gone (no value) or replaced; none (and the row
  // reported) when the reply has no such member.
  auto changed = [&row](const std::string& path, const std::optional<Json>& value) {
    std::optional<Json> copy = row.reply;
    auto [holder, key] = locate(*copy, path);
    if (!holder) {
      ADD_FAILURE() << row.name << ": the reply of the row has no " << path;
      return std::optional<Json>();
    }
    if (value) (*holder)[key] = *value;
    else holder->erase(key);
    return copy;
  };
  std::vector<Variant> variants{{"the whole reply", row.reply, true}};
  // A back end that answers with a result code and sent none (or null, or ""), whatever else the
  // reply holds: no answer, also when it carries a PHP-like "code".
  if (row.reply.contains("result")) {
    for (const auto& [what, value] : std::vector<std::pair<std::string, std::optional<Json>>>{
             {"missing", std::nullopt}, {"null", Json()}, {"\"\"", Json("")}}) {
      if (auto reply = changed("result", value)) {
        variants.push_back({"result " + what, *reply, false});
        (*reply)["code"] = "1";
        variants.push_back({"result " + what + " with a code", *reply, false});
      }
    }
  }
  for (const auto& [path, kind] : row.declared) {
    if (auto without = changed(path, std::nullopt)) variants.push_back({path + " missing", *without, false});
    if (auto null = changed(path, Json())) variants.push_back({path + " null", *null, false});
    for (const auto& other : otherKindsThan(kind)) {
      if (auto mistyped = changed(path, other)) variants.push_back({path + " as " + other.dump(), *mistyped, false});
    }
  }
  for (const auto& path : row.mayBeEmpty) {
    if (auto empty = changed(path, Json::array())) variants.push_back({path + " empty", *empty, true});
  }
  for (const auto& optional : row.optional) {
    if (auto without = changed(optional.path, std::nullopt)) {
      variants.push_back({optional.path + " missing: " + optional.meaning, *without, true, optional.holds});
    }
    if (auto mistyped = changed(optional.path, Json::array({Json::object()}))) {
      variants.push_back({optional.path + " of another kind: " + optional.meaning, *mistyped, true, optional.holds});
    }
  }
  if (row.withoutIt) {
    if (auto without = changed(row.withoutIt, std::nullopt)) {
      variants.push_back({std::string(row.withoutIt) + " missing: " + row.outcome, *without, true});
    }
  }
  return variants;
}

class ReplyPayloadTest : public AppTestBase {
 protected:
  // "success" or "fail": the callback the reply reached.
  std::string outcomeOf(const std::shared_ptr<KDMNetworkAPIBase>& api, const Json& reply) {
    // Every back end at the one scripted host, each engine marked as its role's.
    KDMNetworkEngines::setEngineForRole(backEndOf(api->className()), engine_);
    http().clearRules();
    this->reply("/", reply.dump());
    std::string outcome = "none";
    api->setSuccessBlock([this, &outcome](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
      outcome = "success";
      last_ = reply;
    });
    api->setFailBlock([&outcome](const std::optional<platform::HttpError>&) { outcome = "fail"; });
    api->startInEngine(engine_);
    runUntilIdle();
    api->cancel();
    return outcome;
  }

  std::shared_ptr<KDMNetworkAPIEngine> engine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
  std::shared_ptr<KDMNetworkResponseBase> last_;  // the reply of the last success
};

TEST_F(ReplyPayloadTest, AReplyIsReadWholeOrNotAtAll) {
  for (const auto& row : rows()) {
    ASSERT_TRUE(KDMNetworkResponseBase::responseClassForAPIClass(row.name)) << row.name << " has no reply class";
    for (const auto& variant : variantsOf(row)) {
      SCOPED_TRACE(std::string(row.name) + ": " + variant.what);
      last_.reset();
      EXPECT_EQ(outcomeOf(std::make_shared<NamedRequest>(row.name), variant.reply),
                variant.succeeds ? "success" : "fail");
      if (variant.holds) {
        EXPECT_TRUE(last_ && variant.holds(*last_)) << "the reply class does not hold the member's meaning when absent";
      }
    }
  }
}

// A refusal carries no payload and reaches the page, which shows its own words; so does a
// session expiry. A "code" refusal is one only from a back end that answers with codes.
TEST_F(ReplyPayloadTest, ARefusalWithoutPayloadReachesThePage) {
  const Json refusals[] = {Json{{"result", "3"}, {"message", "该车已下架"}}, Json{{"result", "2"}, {"message", "expired"}},
                           Json{{"code", "0"}, {"message", "签名错误"}}};
  for (const auto& row : rows()) {
    for (const auto& refusal : refusals) {
      if (refusal.contains("code") && !row.reply.contains("code")) continue;
      SCOPED_TRACE(std::string(row.name) + ": " + refusal.dump());
      EXPECT_EQ(outcomeOf(std::make_shared<NamedRequest>(row.name), refusal), "success");
    }
  }
}

// A tender, or its check, that the marketplace refused carries its code and no price: the refusal
// reaches the page, which shows the code's text.
TEST_F(ReplyPayloadTest, ATenderRefusalNeedsNoPrice) {
  for (const char* name : {"KDMCheckTenderAPI", "KDMTenderAPI"}) {
    for (const char* code : {"-12", "-4", "-16"}) {
      SCOPED_TRACE(std::string(name) + " refused with " + code);
      EXPECT_EQ(outcomeOf(std::make_shared<NamedRequest>(name), accepted({{"result", code}})), "success");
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
      {"a count that is no number", {{"result", 0}, {"count", "两条"}, {"list", Json::array()}}, "fail"},
      {"a count as a numeric text", {{"result", 0}, {"count", "0"}, {"list", Json::array()}}, "success"},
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
