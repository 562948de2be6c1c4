// Rates one customer manager for this month ("/api/api_buyer_record/appraise" on the PHP host,
// signed): "1" a tip of 100 yuan from the deposit, "2" good, "3" bad, "4" a change of manager.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMEvaluateCustomerManagerAPI : public KDMNetworkAPIBase {
 public:
  KDMEvaluateCustomerManagerAPI(std::optional<std::string> dealerId, std::optional<std::string> masterName,
                                std::optional<std::string> appraise, std::optional<std::string> changeReason)
      : dealerId_(std::move(dealerId)),
        masterName_(std::move(masterName)),
        appraise_(std::move(appraise)),
        changeReason_(std::move(changeReason)) {}
  std::string className() const override { return "KDMEvaluateCustomerManagerAPI"; }
  std::string classApiPath() const override { return "/api/api_buyer_record/appraise"; }
  // "buyer_id", "master_name", "appraise"; "change_reason" for kind 4 only, "tips" = "100" for
  // kind 1 only; "sn" over exactly the fields sent.
  KDMParams params() const override;

 private:
  std::optional<std::string> dealerId_, masterName_, appraise_, changeReason_;
};

class KDMEvaluateCustomerManagerResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMEvaluateCustomerManagerResponse);

}  // namespace app
