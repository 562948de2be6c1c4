/*
 * Serves the steps of the log-in coupon activity through one request and one reply type. The step
 * number and activity id go out as nested JSON text; the reply's top-level object then fills both
 * the day-count model and the response's own counters. From these, the response works out the days
 * still needed and whether a coupon is left.
 */
#include "money/KDMLoginGetCouponAPI.h"

#include "platform/foundation/Text.h"

namespace app {

const ModelFields& LoginDaysInfoModel::fields() const {
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("aid", &LoginDaysInfoModel::aid)
                                       .text("number", &LoginDaysInfoModel::number)
                                       .text("loginTimes", &LoginDaysInfoModel::loginTimes)
                                       .text("coupon", &LoginDaysInfoModel::coupon)
                                       .text("amount", &LoginDaysInfoModel::amount)
                                       .text("total_money", &LoginDaysInfoModel::totalMoney);
  return table;
}

KDMLoginGetCouponAPI::KDMLoginGetCouponAPI(std::optional<std::string> sessionId, int64_t codeIndex,
                                           std::optional<std::string> aid)
    : sessionId_(std::move(sessionId)), codeIndex_(codeIndex), aid_(std::move(aid)) {}

KDMParams KDMLoginGetCouponAPI::params() const {
  // The step is written as a JSON number, the activity id as a string.
  const platform::Json req = {{"codeIndex", codeIndex_}, {"aid", aid_.value_or("")}};
  return {{"sessionId", sessionId_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

int64_t KDMLoginGetCouponResponse::convertResultCode(const std::optional<std::string>& code) const {
  // The activity's codes are tested before the base gets its turn, so "-3" gives 6 here whatever
  // the base would make of it.
  if (code == "-2" || code == "-6") return kActivityOver;
  if (code == "-3") return kCouponsGone;
  if (code == "-4") return kAlreadyTaken;
  if (code == "-5") return kNotAllowed;
  return KDMNetworkResponseBase::convertResultCode(code);
}

void KDMLoginGetCouponResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (!requiredData(dictionary)) return;
  hasLogin_ = platform::integerForKey(*dictionary, "returnStatus") != 1;
  // Fills the model made with the response, so loginDaysInfo() is non-null even when the return
  // above was taken; its texts are then simply unset.
  loginDaysInfo_->reflectDataFromJsonObject(*dictionary);
  if (auto list = platform::arrayForKey(*dictionary, "vouchergainlist")) {
    vouchergainlistCount_ = static_cast<int64_t>(list->size());
  }
  // couponLeftForDealer() compares these three: with remain 5, limitnum 2 and own_num 2 it is
  // false, since 2 < 2 fails.
  remainNum_ = platform::integerForKey(*dictionary, "remain");
  limitNum_ = platform::integerForKey(*dictionary, "limitnum");
  ownNum_ = platform::integerForKey(*dictionary, "own_num");
  totalMoney_ = platform::stringForKey(*dictionary, "total_money");
}

int64_t KDMLoginGetCouponResponse::daysNeeded() const {
  // Not clamped at zero: number "7" and loginTimes "5" give 2, but "7" and "9" give -2, so callers
  // should test for above zero.
  return platform::integerValue(loginDaysInfo_->number.value_or("")) -
         platform::integerValue(loginDaysInfo_->loginTimes.value_or(""));
}

}  // namespace app
