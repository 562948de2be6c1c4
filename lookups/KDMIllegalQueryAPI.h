// The violation query itself ("queryservices/trafficviolation.ashx"): plate, city and the numbers
// the city needs, always as a small car ("hpzl" "02").
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "lookups/KDMIllegalCityRecords.h"

namespace app {

class KDMIllegalQueryAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMIllegalQueryAPI(Text sessionId, Text cityCode, Text carPlateArea, Text carPlateNumber, Text engineNumber,
                     Text carRecognizeNumber)
      : sessionId_(std::move(sessionId)),
        cityCode_(std::move(cityCode)),
        area_(std::move(carPlateArea)),
        number_(std::move(carPlateNumber)),
        engineNumber_(std::move(engineNumber)),
        recognizeNumber_(std::move(carRecognizeNumber)) {}

  std::string className() const override { return "KDMIllegalQueryAPI"; }
  std::string classApiPath() const override { return "queryservices/trafficviolation.ashx"; }
  // "sessionID" and "req" = {city, hphm, hpzl "02", engineno, classno}, each "" when unset.
  KDMParams params() const override;

 private:
  Text sessionId_, cityCode_, area_, number_, engineNumber_, recognizeNumber_;
};

class KDMIllegalQueryResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  KDMIllegalCityRecords cityRecords;
  std::optional<std::string> msg;  // "data"
  // The inner "result" read as an integer is 0 (a missing one counts as 0). A success needs its
  // "count", and records in its "list" when the count is positive; otherwise the request fails.
  bool isSuccess = false;
};

KDM_REGISTER_RESPONSE_CLASS(KDMIllegalQueryResponse);

}  // namespace app
