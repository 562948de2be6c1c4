// The verification code of the earlier registration page, from the CRM host
// ("api_mobile/verification_code", signed with "sn" over "mobilephone").
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMRegisterVerifyCodeAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMRegisterVerifyCodeAPI(std::optional<std::string> phoneNumber) : phoneNumber_(std::move(phoneNumber)) {}
  std::string className() const override { return "KDMRegisterVerifyCodeAPI"; }
  std::string classApiPath() const override { return "api_mobile/verification_code"; }
  KDMParams params() const override;

 private:
  std::optional<std::string> phoneNumber_;
};

class KDMRegisterVerifyCodeResponse : public KDMNetworkResponseBase {
 public:
  // The base's fields, then "verification_code" and "verification_code_m" of "data".
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::optional<std::string>& verifyCode() const { return verifyCode_; }
  const std::optional<std::string>& encryptedVerifyCode() const { return encryptedVerifyCode_; }

 private:
  std::optional<std::string> verifyCode_, encryptedVerifyCode_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMRegisterVerifyCodeResponse);

}  // namespace app
