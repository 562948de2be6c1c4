// The provinces and cities that accept cars moved in at an emission level
// ("QueryServices/QueryCityByEmission.ashx"; "req" is the level as decimal text).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "lookups/KDMEmissionResultProvince.h"

namespace app {

class KDMCitiesByEmissionAPI : public KDMNetworkAPIBase {
 public:
  KDMCitiesByEmissionAPI(std::optional<std::string> sessionId, int64_t emissionLevel)
      : sessionId_(std::move(sessionId)), level_(emissionLevel) {}

  std::string className() const override { return "KDMCitiesByEmissionAPI"; }
  std::string classApiPath() const override { return "QueryServices/QueryCityByEmission.ashx"; }
  // Unlike KDMCarModelEmissionAPI, which packs "req" as JSON text, this sends the plain number:
  // level 4 goes out as "4". The level is not range-checked here, so a negative one keeps its
  // sign.
  KDMParams params() const override { return {{"sessionID", sessionId_}, {"req", std::to_string(level_)}}; }
  int64_t emissionLevel() const { return level_; }

 private:
  std::optional<std::string> sessionId_;
  int64_t level_;
};

class KDMCitiesByEmissionResponse : public KDMNetworkResponseBase {
 public:
  // The base takes in the reply before the list is looked for. A success without "Data" fails the
  // request, and provinceArray then stays empty.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    if (const auto* list = requiredList(dictionary, "Data")) {
      provinceArray = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMEmissionResultProvince>(*list);
    }
  }

  // Empty until a reply with the list has been read, so an empty array alone does not prove that
  // no province accepts the level.
  std::vector<std::shared_ptr<KDMEmissionResultProvince>> provinceArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCitiesByEmissionResponse);

}  // namespace app
