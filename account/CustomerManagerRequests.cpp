#include "account/KDMCustomerManagerModel.h"
#include "account/KDMEvaluateCustoerManagerListAPI.h"
#include "account/KDMEvaluateCustomerManagerAPI.h"
#include "core/net/Signatures.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {
KDMParams signedParams(const std::map<std::string, std::string>& fields) {
  KDMParams out;
  for (const auto& [key, value] : fields) out.insert_or_assign(key, KDMParamValue(value));
  out.insert_or_assign("sn", KDMParamValue(generatePhpSnDic(fields)));
  return out;
}
}  // namespace

KDMCustomerManagerModel::KDMCustomerManagerModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  masterName = platform::stringForKey(dictionary, "mastername");
  fullName = platform::stringForKey(dictionary, "fullname");
  cityName = platform::stringForKey(dictionary, "city_name");
  mobile = platform::stringForKey(dictionary, "mobile");
  isAppraise = platform::boolForKey(dictionary, "is_appraise");
  month = platform::stringForKey(dictionary, "month");
  appraise = platform::integerForKey(dictionary, "appraise");
}

KDMParams KDMEvaluateCustoerManagerListAPI::params() const {
  return signedParams({{"buyer_id", dealerId_.value_or("")}, {"type", std::to_string(type_)}});
}

void KDMEvaluateCustoerManagerListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  dataArr_.clear();
  if (!dictionary || !dictionary->is_object()) return;
  auto found = dictionary->find("data");
  if (found == dictionary->end()) return;
  dataArr_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<KDMCustomerManagerModel>(*found);
}

KDMParams KDMEvaluateCustomerManagerAPI::params() const {
  std::map<std::string, std::string> fields{{"buyer_id", dealerId_.value_or("")},
                                            {"master_name", masterName_.value_or("")},
                                            {"appraise", appraise_.value_or("")}};
  const int64_t kind = platform::integerValue(appraise_.value_or(""));
  if (kind == 4) fields["change_reason"] = changeReason_.value_or("");
  if (kind == 1) fields["tips"] = "100";
  return signedParams(fields);
}

}  // namespace app
