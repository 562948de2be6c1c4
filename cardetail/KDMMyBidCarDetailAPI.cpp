/*
 * Lets the base class read the shared detail first, then adds the bid listing's own flag.
 */
#include "cardetail/KDMMyBidCarDetailAPI.h"

namespace app {

void KDMMyBidCarDetailResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMCarDetailResponse::initWithDictionary(dictionary);
  returnType_ = (dictionary ? platform::stringForKey(*dictionary, "returnType") : std::nullopt) == "0" ? 0 : 1;
}

}  // namespace app
