#include "lookups/KDMIllegalQueryAPI.h"

#include "platform/foundation/Text.h"

namespace app {

KDMParams KDMIllegalQueryAPI::params() const {
  const platform::Json req = {{"city", cityCode_.value_or("")},
                              {"hphm", platform::format("%@%@", area_.value_or(""), number_.value_or(""))},
                              {"hpzl", "02"},
                              {"engineno", engineNumber_.value_or("")},
                              {"classno", recognizeNumber_.value_or("")}};
  return {{"sessionID", sessionId_}, {"req", platform::convertJsonToString(req)}};
}

void KDMIllegalQueryResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  isSuccess = false;
  if (!requiredData(dictionary)) return;
  cityRecords = KDMIllegalCityRecords(*dictionary);
  msg = platform::stringForKey(*dictionary, "data");
  isSuccess = platform::integerForKey(*dictionary, "result") == 0;
  if (!isSuccess) return;
  // An answer is its count: without one, or with one that is no number, the car would be called
  // clean. The records may be left out only when there are none; a count without them is no
  // answer either.
  if (!declareMembers(dictionary, {{"count", MemberKind::Figure}})) return;
  if (cityRecords.count > 0 && cityRecords.records.empty()) requiredMemberMissing("list");
}

}  // namespace app
