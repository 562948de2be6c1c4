// Withdraws the dealer's pending request for another customer manager
// ("/api/api_buyer_record/cancel_change_master" on the PHP host, signed); the back end then
// records a bad rating for the month.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMCancelChangemanagerAPI : public KDMNetworkAPIBase {
 public:
  KDMCancelChangemanagerAPI(std::optional<std::string> dealerId, std::optional<std::string> masterName)
      : dealerId_(std::move(dealerId)), masterName_(std::move(masterName)) {}
  std::string className() const override { return "KDMCancelChangemanagerAPI"; }
  std::string classApiPath() const override { return "/api/api_buyer_record/cancel_change_master"; }
  // "buyer_id", "master_name", "from_type" = "3" and "sn" over those three.
  KDMParams params() const override;

 private:
  std::optional<std::string> dealerId_, masterName_;
};

class KDMCancelChangemanagerResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMCancelChangemanagerResponse);

}  // namespace app
