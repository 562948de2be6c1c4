// The provinces and cities of the emission lookups ("QueryServices/QueryAreas.ashx").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "lookups/KDMEmissionProvince.h"

namespace app {

class KDMEmissionCitiesAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMEmissionCitiesAPI(std::optional<std::string> sessionId) : sessionId_(std::move(sessionId)) {}

  std::string className() const override { return "KDMEmissionCitiesAPI"; }
  std::string classApiPath() const override { return "QueryServices/QueryAreas.ashx"; }
  // The key is "sessionID" here but "sessionid" in KDMCityListAPI, so the two parameter sets are
  // not interchangeable.
  KDMParams params() const override { return {{"sessionID", sessionId_}}; }

 private:
  std::optional<std::string> sessionId_;
};

// Reads the same "cityList" key as KDMCityListResponse but builds KDMEmissionProvince objects, and
// keeps the base's servedEnvelope where that class overrides it.
class KDMEmissionCitiesResponse : public KDMNetworkResponseBase {
 public:
  // One province per dictionary of "cityList".
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    // A null result means there is no list to convert: a success without "cityList" fails the
    // request, and provinceArray keeps its empty default.
    if (const auto* list = requiredList(dictionary, "cityList")) {
      provinceArray = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMEmissionProvince>(*list);
    }
  }

  std::vector<std::shared_ptr<KDMEmissionProvince>> provinceArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMEmissionCitiesResponse);

}  // namespace app
