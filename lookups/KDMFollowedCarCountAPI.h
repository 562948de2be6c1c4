// The number of cars the dealer follows: the followed-cars request ("/MyBookmarked/MyAttention.ashx")
// in its count form ("action" "filterCount", "req" holding the vendor id alone).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMFollowedCarCountAPI : public KDMNetworkAPIBase {
 public:
  KDMFollowedCarCountAPI(std::optional<std::string> sessionId, std::optional<std::string> dealerId)
      : sessionId_(std::move(sessionId)), dealerId_(std::move(dealerId)) {}

  std::string className() const override { return "KDMFollowedCarCountAPI"; }
  std::string classApiPath() const override { return "/MyBookmarked/MyAttention.ashx"; }
  KDMParams params() const override {
    // "req" is one text parameter holding a serialised JSON object, not nested parameters: for
    // dealer "42" it is an object whose "vendorId" is "42". Without a dealer the member is kept
    // with an empty text.
    return {{"sessionId", sessionId_},
            {"action", "filterCount"},
            {"req", platform::convertJsonToString(platform::Json{{"vendorId", dealerId_.value_or("")}})}};
  }

 private:
  std::optional<std::string> sessionId_, dealerId_;
};

class KDMFollowedCarCountResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    // The checks run left to right, and the dictionary is dereferenced only once both have passed.
    if (requiredData(dictionary) && declareMembers(dictionary, {{"count", MemberKind::Figure}})) {
      count = platform::integerForKey(*dictionary, "count");
    }
  }

  // Also 0 when either check fails, so the figure alone does not tell a failed reply from a dealer
  // who follows no car.
  int64_t count = 0;
};

KDM_REGISTER_RESPONSE_CLASS(KDMFollowedCarCountResponse);

}  // namespace app
