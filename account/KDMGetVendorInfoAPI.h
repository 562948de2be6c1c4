// The dealer information of a session ("Activity/GetVendorInfo.ashx" on the main API host).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/KDMVendorInfoModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetVendorInfoAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMGetVendorInfoAPI(std::optional<std::string> sessionId) : sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMGetVendorInfoAPI"; }
  std::string classApiPath() const override { return "Activity/GetVendorInfo.ashx"; }
  // "sessionId" alone (the empty text for none); no "req", no token.
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}}; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }

 private:
  std::optional<std::string> sessionId_;
};

class KDMGetVendorInfoResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::shared_ptr<KDMVendorInfoModel>& vendorInfoModel() const { return vendorInfoModel_; }

 private:
  std::shared_ptr<KDMVendorInfoModel> vendorInfoModel_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetVendorInfoResponse);

}  // namespace app
