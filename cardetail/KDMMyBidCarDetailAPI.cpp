#include "cardetail/KDMMyBidCarDetailAPI.h"

namespace app {

void KDMMyBidCarDetailResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMCarDetailResponse::initWithDictionary(dictionary);
  returnType_ = platform::stringForKey(dictionary.value_or(platform::Json::object()), "returnType") == "0" ? 0 : 1;
}

}  // namespace app
