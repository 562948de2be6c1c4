// The emission standards of the models matching a typed model text or a trim id
// ("QueryServices/EmissionQueryForV3.ashx").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "lookups/KDMCarModelEmission.h"

namespace app {

class KDMCarModelEmissionAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMCarModelEmissionAPI(Text sessionId, Text carModel, Text carTypeId, Text dealerId, Text userId)
      : sessionId_(std::move(sessionId)),
        carModel_(std::move(carModel)),
        carTypeId_(std::move(carTypeId)),
        dealerId_(std::move(dealerId)),
        userId_(std::move(userId)) {}

  std::string className() const override { return "KDMCarModelEmissionAPI"; }
  std::string classApiPath() const override { return "QueryServices/EmissionQueryForV3.ashx"; }
  // "sessionID" and "req" = {Code, CarTrimID, DealerId, DealerUserId}, each "" when unset.
  KDMParams params() const override {
    const platform::Json req = {{"Code", carModel_.value_or("")},
                                {"CarTrimID", carTypeId_.value_or("")},
                                {"DealerId", dealerId_.value_or("")},
                                {"DealerUserId", userId_.value_or("")}};
    return {{"sessionID", sessionId_}, {"req", platform::convertJsonToString(req)}};
  }

 private:
  Text sessionId_, carModel_, carTypeId_, dealerId_, userId_;
};

class KDMCarModelEmissionResponse : public KDMNetworkResponseBase {
 public:
  // One model per dictionary of "Data"; a success without that list fails the request.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    if (const auto* data = requiredList(dictionary, "Data")) {
      emissionRecords = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMCarModelEmission>(*data);
    }
  }

  std::vector<std::shared_ptr<KDMCarModelEmission>> emissionRecords;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarModelEmissionResponse);

}  // namespace app
