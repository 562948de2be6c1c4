// The plate lookup of the violation query ("queryservices/GetEngineVin.ashx"): the car's
// identification and engine numbers, its city and what that city needs for a query.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/foundation/Text.h"

namespace app {

class KDMEngineVinQueryAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMEngineVinQueryAPI(Text sessionId, Text carPlateArea, Text carPlateNumber)
      : sessionId_(std::move(sessionId)), area_(std::move(carPlateArea)), number_(std::move(carPlateNumber)) {}

  std::string className() const override { return "KDMEngineVinQueryAPI"; }
  std::string classApiPath() const override { return "queryservices/GetEngineVin.ashx"; }
  // "licensenumber": the province character and the number as one text; "sessionid".
  KDMParams params() const override {
    // Area and number are joined without a separator: "京" and "A12345" give "京A12345". A missing
    // part adds nothing, and with both missing the key is still present with an empty text, while
    // the session id is passed on as the optional it is.
    return {{"licensenumber", platform::format("%@%@", area_.value_or(""), number_.value_or(""))},
            {"sessionid", sessionId_}};
  }

 private:
  Text sessionId_, area_, number_;
};

class KDMEngineVinQueryResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    // The base class reads the dictionary first, also when it is absent.
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    // Without a reply body the members keep their defaults: the texts unset and the three flags
    // false.
    if (!dictionary) return;
    const auto& d = *dictionary;
    engineNumber = platform::stringForKey(d, "Engine");
    carRecognizeNumber = platform::stringForKey(d, "CarIdentityNumber");
    cityName = platform::stringForKey(d, "CityName");
    cityCode = platform::stringForKey(d, "CityCode");
    isSupportSearchIllegal = platform::boolForKey(d, "IsSupport");
    isNeedCarRecognizeNumber = platform::boolForKey(d, "IsNeedVin");
    isNeedEngineNumber = platform::boolForKey(d, "IsNeedEngine");
  }

  std::optional<std::string> engineNumber, carRecognizeNumber, cityName, cityCode;
  // False until the reply says otherwise, so a reply that was never read counts as a city without
  // violation queries that needs neither number.
  bool isSupportSearchIllegal = false;
  bool isNeedCarRecognizeNumber = false;
  bool isNeedEngineNumber = false;
};

KDM_REGISTER_RESPONSE_CLASS(KDMEngineVinQueryResponse);

}  // namespace app
