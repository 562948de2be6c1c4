/*
 * Builds the request parameters and reads the replies for the live bid, the deal status and the
 * two tender calls, and holds the texts shown for bid and tender result codes. Each params() sends
 * "req" beside "sessionId", with missing values as empty strings. Each reply reader runs the base
 * class first and then takes the outcome from the inner "result" text. Bid and tender codes are
 * separate sets, so each code must go to its own description function.
 */
#include "auction/CheckTenderModel.h"
#include "auction/KDMBidAPI.h"
#include "auction/KDMCheckTenderAPI.h"
#include "auction/KDMManaulDealStatusAPI.h"
#include "auction/KDMTenderAPI.h"
#include "auction/LiveResultTexts.h"
#include "auction/TenderModel.h"
#include "platform/foundation/Text.h"

namespace app {

// ---- bid -----------------------------------------------------------------------------------------

KDMParams KDMBidAPI::params() const {
  // The price sent is the one the bid is based on; the step travels separately as the number 500.
  const platform::Json req = {{"auctionId", auctionId_.value_or("")},
                              {"currentPrice", currentPrice_.value_or("")},
                              {"op", "auc1"},
                              {"pd", 500}};
  // The inner object is turned into text first, because "req" is a single parameter that contains
  // JSON.
  return {{"req", platform::convertJsonToString(req)}, {"sessionId", sessionId_.value_or("")}};
}

void KDMBidResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // The bid's own outcome is the inner "result": without it nothing says how the bid went, and the
  // marketplace may have taken it.
  const auto code =
      declareMembers(dictionary, {{"result", MemberKind::Text}}) ? platform::stringForKey(*dictionary, "result") : std::nullopt;
  // Only the exact text "0" counts as taken. A missing code is an empty optional, compares unequal
  // and falls through to refused.
  if (code == "0") {
    bidState_ = 0;
    resultValue_ = 0;
    return;
  }
  bidState_ = 1;
  // A refusal without a code also gives 0, the same value as a taken bid, so callers must tell the
  // two apart by bidState(). A "result" of "-4" gives state 1 and value -4.
  resultValue_ = code ? platform::intValue(*code) : 0;
}

// Code 0, left by a refusal that carried no code, gets the default text as well. Some texts
// contain a line break, so the place that shows them needs room for two lines.
std::string differentDescriptionWithBidResult(int32_t code) {
  switch (code) {
    case -1: return "失败，系统错误";
    case -2: return "失败，出价金额为空或0";
    case -3: return "失败，拍卖已结束";
    case -4: return "加价失败！\n您的保证金余额不足";
    case -5: return "失败，出价金额小于起拍价";
    case -7: return "失败，出价已结束";
    case -8: return "失败，非伙伴关系";
    case -9: return "失败，传递的参数无效或错误";
    case -10:
    case -11: return "失败，价格已更新";
    case -12: return "失败，拍卖尚未开始";
    case -13: return "超过出价次数 ";
    case -14: return "您的投标价格在扣除最低交易服务费、过户费、代办费等服务费用后已为负数，为无效出价。";
    case -15: return "未选择交易约定";
    default: return "加价失败！\n您的加价已被他人抢出！";  // -6 and every unknown code
  }
}

// ---- deal status ---------------------------------------------------------------------------------

KDMParams KDMManaulDealStatusAPI::params() const {
  // The publish id itself, not JSON.
  return {{"req", auctionId_.value_or("")}, {"sessionId", sessionId_.value_or("")}};
}

void KDMManaulDealStatusResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // On a reply without usable data both fields keep their earlier values; on a new object they are
  // unset, so isDeal() is false.
  if (!requiredData(dictionary)) return;
  apiResult_ = platform::stringForKey(*dictionary, "result");
  uType_ = platform::stringForKey(*dictionary, "uType");
}

// ---- tender --------------------------------------------------------------------------------------

const ModelFields& CheckTenderModel::fields() const {
  using M = CheckTenderModel;
  // Built once, on the first call, and shared by all instances. It starts from a copy of the base
  // table, and the qualified call is needed: a plain fields() would come back to this override.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("tenderPrice", &M::tenderPrice)
                                       .text("buyerTotalFee", &M::buyerTotalFee)
                                       .text("buyerAgentFee", &M::buyerAgentFee)
                                       .text("buyerTradeFee", &M::buyerTradeFee);
  return table;
}

const ModelFields& TenderModel::fields() const {
  using M = TenderModel;
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("tenderPrice", &M::tenderPrice)
                                       .text("tenderCount", &M::tenderCount)
                                       .text("publishType", &M::publishType)
                                       .text("promotionFee", &M::promotionFee)
                                       .text("buyerTotalFee", &M::buyerTotalFee)
                                       .text("buyerAgentFee", &M::buyerAgentFee)
                                       .text("buyerTradeFee", &M::buyerTradeFee);
  return table;
}

TenderModel::TenderModel(const platform::Json& dictionary) {
  // Called in the constructor body, where virtual calls already reach TenderModel's own overrides.
  reflectDataFromJsonObject(dictionary);
  // A flag rather than a text, so it is read apart from the table. Anything but "1", a missing
  // value too, gives false.
  isHighestPrice = dictionary.is_object() && platform::stringForKey(dictionary, "isHighestPrice") == "1";
}

KDMParams KDMTenderRequestBase::params() const {
  // Shared by the check and the tender itself, so a change here alters both requests. The vendor
  // id goes out under the key "currTvaId".
  const platform::Json req = {{"userId", userId_.value_or("")},
                              {"auctionId", auctionId_.value_or("")},
                              {"tenderPrice", tenderPrice_.value_or("")},
                              {"op", "tender"},
                              {"currTvaId", vendorId_.value_or("")}};
  return {{"req", platform::convertJsonToString(req)}, {"sessionId", sessionId_.value_or("")}};
}

void KDMCheckTenderResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // The dictionary is dereferenced only after declareMembers returned true. A code of "0"
  // therefore also proves that there is a dictionary to build the model from below.
  const auto code =
      declareMembers(dictionary, {{"result", MemberKind::Text}}) ? platform::stringForKey(*dictionary, "result") : std::nullopt;
  if (code == "0") {
    // A passed check is the price the dealer confirms: without it there is nothing to confirm.
    declareMembers(dictionary, {{"tenderPrice", MemberKind::Figure}});
    apiResult_ = 0;
    checkModel_ = std::make_shared<CheckTenderModel>(*dictionary);
  } else if (code == "-12") {
    // Neither the model nor the code text is set here; apiResult 1 alone carries the outcome.
    apiResult_ = 1;
  } else {
    apiResult_ = 2;
    // Keeps the code as text, so "-14" stays "-14" and a missing code stays unset. checkModel()
    // remains null on a new object.
    apiResultValue_ = code;
  }
}

void KDMTenderResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Leaving here keeps the empty model and the unset result from construction, so the getters
  // remain usable.
  if (!declareMembers(dictionary, {{"result", MemberKind::Text}})) return;
  apiResult_ = platform::stringForKey(*dictionary, "result");
  // A taken tender is the price the page shows as the dealer's: without it the tender is not read.
  if (apiResult_ == "0") declareMembers(dictionary, {{"tenderPrice", MemberKind::Figure}});
  // Built for refused tenders too, from whatever figures the reply carries, so a filled model does
  // not mean success; apiResult() decides that.
  tenderModel_ = std::make_shared<TenderModel>(*dictionary);
}

// The numbers do not match the bid's: -12 means here that another buyer already has the price, but
// for a bid that the auction has not started. The default also covers 0 and positive codes.
std::string differentDescriptionWithTenderResult(int32_t code) {
  switch (code) {
    case -1: return "投标失败!\n系统错误";
    case -2: return "投标失败!\n投标金额为空或0";
    case -3:
    case -5: return "投标失败!\n投标已结束";
    case -4: return "投标失败!\n您的保证金余额不足。";
    case -6: return "投标失败!\n非伙伴关系";
    case -7: return "投标失败!\n传递的参数无效或错误";
    case -8: return "投标失败!\n用户登陆超时";
    case -9: return "投标失败!\n拍卖尚未开始";
    case -10: return "投标失败!\n超过投标次数";
    case -11: return "投标失败!\n没有选择交易约定";
    case -12:
    case -13: return "投标失败!\n您的投标金额已被其他买家投得，请重新投标";
    case -14: return "投标失败!\n您的投标价格未高于保留价，请重新填写价格";
    case -15: return "投标失败!\n您的出价不能低于起拍价。";
    case -16: return "投标失败!\n您的出价不能高于市场行情。";
    default: return "投标返回异常";
  }
}

}  // namespace app
