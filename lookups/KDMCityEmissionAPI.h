// The emission standard a city sets for cars moved in, with its vehicle offices
// ("QueryServices/QueryEmissionByCity.ashx"; "req" is the bare city code).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "lookups/KDMEmissionVehicleOffice.h"

namespace app {

class KDMCityEmissionAPI : public KDMNetworkAPIBase {
 public:
  KDMCityEmissionAPI(std::optional<std::string> sessionId, std::optional<std::string> cityCode)
      : sessionId_(std::move(sessionId)), cityCode_(std::move(cityCode)) {}

  std::string className() const override { return "KDMCityEmissionAPI"; }
  std::string classApiPath() const override { return "QueryServices/QueryEmissionByCity.ashx"; }
  // An unset city code is handed on unset; no "" is put in its place here.
  KDMParams params() const override { return {{"sessionID", sessionId_}, {"req", cityCode_}}; }

 private:
  std::optional<std::string> sessionId_, cityCode_;
};

class KDMCityEmissionResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    // Must stay ahead of the next line, which dereferences the optional dictionary. On this early
    // return the standard stays unset and the office list empty.
    if (!requiredData(dictionary)) return;
    // Read from the top level of the reply, beside "OfficeList", not from a nested object. As it
    // is taken before the list is checked, a reply without offices fails the request yet still
    // leaves the standard filled in.
    emissionStandard = platform::stringForKey(*dictionary, "EmissionStander");
    if (const auto* list = requiredList(dictionary, "OfficeList")) {
      vehicleOfficeArray = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMEmissionVehicleOffice>(*list);
    }
  }

  std::optional<std::string> emissionStandard;
  // One office per dictionary of "OfficeList", empty when the list was missing.
  std::vector<std::shared_ptr<KDMEmissionVehicleOffice>> vehicleOfficeArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCityEmissionResponse);

}  // namespace app
