// The provinces and cities the valuation back end serves
// ("increment/partner_car/get_area_list.ashx").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "valuation/KDMCarValuationProvinceModel.h"

namespace app {

class KDMCarValuationCitiesAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMCarValuationCitiesAPI(std::optional<std::string> sessionid) : sessionid(std::move(sessionid)) {}

  std::string className() const override { return "KDMCarValuationCitiesAPI"; }
  std::string classApiPath() const override { return "increment/partner_car/get_area_list.ashx"; }
  KDMParams params() const override { return {{"sessionid", sessionid}}; }

  std::optional<std::string> sessionid;
};

class KDMCarValuationCitiesResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
  // One province per dictionary of "cityList"; a success without that list fails the request.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    if (const auto* list = requiredList(dictionary, "cityList")) {
      provoncesArray = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMCarValuationProvinceModel>(*list);
    }
  }

  std::vector<std::shared_ptr<KDMCarValuationProvinceModel>> provoncesArray;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarValuationCitiesResponse);

}  // namespace app
