/*
 * Turns the customer-manager requests into signed parameters and their replies into models. Each
 * params() gathers plain strings and passes them through signedParams, so a field has to be there
 * before that call. The replies run the base class's reading first, then empty their own lists and
 * fill them from "data". The numbers under "appraise" differ by place: the rating request treats 1
 * and 4 specially, while the history sorts by 1, 2, 3, 10 and 11.
 */
#include "account/EvaluationHistoryListModel.h"
#include "account/KDMCancelChangemanagerAPI.h"
#include "account/KDMCustomerManagerModel.h"
#include "account/KDMEvaluateCustoerManagerListAPI.h"
#include "account/KDMEvaluateCustomerManagerAPI.h"
#include "account/KDMEvaluationsAPI.h"
#include "core/net/Signatures.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {
// Signed with "sn"; the dealer's session goes beside, so the host knows the buyer named is the
// dealer asking.
KDMParams signedParams(const std::map<std::string, std::string>& fields) {
  // With no current user the session goes in as nullopt, and the fields still pass through the
  // signing.
  const auto user = UserManager::sharedInstance().currentUser();
  KDMParams out;
  for (auto& [key, value] : phpSignedFields(fields, user ? user->sessionId : std::nullopt)) {
    out.insert_or_assign(key, KDMParamValue(value));
  }
  return out;
}
}  // namespace

KDMCustomerManagerModel::KDMCustomerManagerModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  // The reply spells this key "mastername", while the requests below send the same name as
  // "master_name".
  masterName = platform::stringForKey(dictionary, "mastername");
  fullName = platform::stringForKey(dictionary, "fullname");
  cityName = platform::stringForKey(dictionary, "city_name");
  mobile = platform::stringForKey(dictionary, "mobile");
  isAppraise = platform::boolForKey(dictionary, "is_appraise");
  month = platform::stringForKey(dictionary, "month");
  appraise = platform::integerForKey(dictionary, "appraise");
}

KDMParams KDMEvaluateCustoerManagerListAPI::params() const {
  // A missing dealer id stays in the request as an empty value instead of dropping the field.
  return signedParams({{"buyer_id", dealerId_.value_or("")}, {"type", std::to_string(type_)}});
}

void KDMEvaluateCustoerManagerListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Emptied before the check, so a reply without the list does not keep the managers of an earlier
  // one.
  dataArr_.clear();
  if (const auto* managers = requiredList(dictionary, "data")) {
    dataArr_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<KDMCustomerManagerModel>(*managers);
  }
}

KDMParams KDMEvaluateCustomerManagerAPI::params() const {
  std::map<std::string, std::string> fields{{"buyer_id", dealerId_.value_or("")},
                                            {"master_name", masterName_.value_or("")},
                                            {"appraise", appraise_.value_or("")}};
  // The rating arrives as text and is compared as a number. "2" sends just the three fields above,
  // "1" adds the 100 yuan tip and "4" adds the reason; both additions come before signedParams so
  // that they are signed too.
  const int64_t kind = platform::integerValue(appraise_.value_or(""));
  if (kind == 4) fields["change_reason"] = changeReason_.value_or("");
  if (kind == 1) fields["tips"] = "100";
  return signedParams(fields);
}

KDMParams KDMCancelChangemanagerAPI::params() const {
  return signedParams({{"buyer_id", dealerId_.value_or("")}, {"master_name", masterName_.value_or("")}, {"from_type", "3"}});
}

KDMParams KDMEvaluationsAPI::params() const {
  return signedParams({{"buyer_id", dealerId_.value_or("")},
                       {"last_id", std::to_string(currentPage_)},
                       {"per_page", std::to_string(pageSize_)}});
}

void KDMEvaluationsResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  dataArr_.clear();
  totalMoney = praiseCount = badReview = substitution = notAppraiseManagerSum = std::nullopt;
  const auto* data = requiredObject(dictionary, "data");
  const auto* months = requiredList(data, "datalist");
  // One check serves both lookups: the use of `*data` below relies on requiredList answering null
  // when `data` is null.
  if (!months) return;
  // The totals are optional: without them the five counts stay unset and the months are still
  // read.
  if (auto total = platform::dictionaryForKey(*data, "appraise_total")) {
    totalMoney = platform::stringForKey(*total, "tips_count");
    praiseCount = platform::stringForKey(*total, "praise_count");
    badReview = platform::stringForKey(*total, "bad_review");
    substitution = platform::stringForKey(*total, "substitution");
    notAppraiseManagerSum = platform::stringForKey(*total, "appraise_sum");
  }
  dataArr_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<EvaluationHistoryListModel>(*months);
}

EvaluationHistoryListModel::EvaluationHistoryListModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  year = platform::stringForKey(dictionary, "year");
  month = platform::stringForKey(dictionary, "month");
  isShowYear = platform::boolForKey(dictionary, "is_year");
  auto entries = platform::arrayForKey(dictionary, "pl");
  if (!entries) return;
  for (const auto& entry : *entries) {
    if (!entry.is_object()) continue;
    const auto text = [&entry](const char* key) { return platform::stringForKey(entry, key).value_or(""); };
    // "fullname" Li with "city_id" 5 gives Li（5）; a missing city leaves the brackets empty.
    const std::string named = text("fullname") + "（" + text("city_id") + "）";
    switch (platform::integerForKey(entry, "appraise")) {
      case 1: exceptionalArray.push_back(named); break;
      case 2: highPraiseArray.push_back(named); break;
      case 3:
      case 10: badReviewArray.push_back(named); break;
      case 11: changeManagerArray.emplace_back(text("fullname"), text("huanren") + "（" + text("new_city_id") + "）"); break;
      // A 4, the kind sent to ask for a change, also ends here; a change is listed only under 11.
      default: break;
    }
  }
}

}  // namespace app
