// The charge-rules request ("ChannelData/GetCostRule.ashx") of one car and its reply, which holds
// the rules read by field name.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "money/ChargeRulesBaseModel.h"

namespace app {

class KDMGetChargeRulesAndTranferInstructionAPI : public KDMNetworkAPIBase {
 public:
  KDMGetChargeRulesAndTranferInstructionAPI(std::optional<std::string> sessionid, std::optional<std::string> tvaid,
                                            std::optional<std::string> publishid);
  std::string className() const override { return "KDMGetChargeRulesAndTranferInstructionAPI"; }
  std::string classApiPath() const override { return "ChannelData/GetCostRule.ashx"; }
  // "sessionid" and "req" = the JSON of "tvaid" and "publishid"; absent values are sent as "".
  KDMParams params() const override;

 private:
  std::optional<std::string> sessionid_;
  std::optional<std::string> tvaid_;
  std::optional<std::string> publishid_;
};

class KDMGetChargeRulesAndTranferInstructionResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::shared_ptr<ChargeRulesBaseModel>& chargeRulesModel() const { return chargeRulesModel_; }

 private:
  std::shared_ptr<ChargeRulesBaseModel> chargeRulesModel_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetChargeRulesAndTranferInstructionResponse);

}  // namespace app
