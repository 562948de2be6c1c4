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
  if (!dictionary) return;
  cityRecords = KDMIllegalCityRecords(*dictionary);
  msg = platform::stringForKey(*dictionary, "data");
  isSuccess = platform::integerForKey(*dictionary, "result") == 0;
}

}  // namespace app
