// The dealer-relations status of a mobile number ("api_mobile/get_status" on the CRM host).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class GetCrmStatusAPI : public KDMNetworkAPIBase {
 public:
  explicit GetCrmStatusAPI(std::string phoneNumber) : phoneNumber_(std::move(phoneNumber)) {}
  std::string className() const override { return "GetCrmStatusAPI"; }
  std::string classApiPath() const override { return "api_mobile/get_status"; }
  // "mobilephone" and "sn", the CRM signature over it.
  KDMParams params() const override;

 private:
  std::string phoneNumber_;
};

// Which reply key would carry the status is not settled; nothing reads it, so it stays 0.
class GetCrmStatusResponse : public KDMNetworkResponseBase {
 public:
  int64_t status() const { return status_; }

 private:
  int64_t status_ = 0;
};
KDM_REGISTER_RESPONSE_CLASS(GetCrmStatusResponse);

}  // namespace app
