// The registration of the earlier registration page, against the CRM host
// ("api_mobile/registration", signed with "sn").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMRegisterAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  KDMRegisterAPI(Text name, Text identity, Text password, Text phoneNumber, Text verifyCode, Text encryptedVerifyCode);
  std::string className() const override { return "KDMRegisterAPI"; }
  std::string classApiPath() const override { return "api_mobile/registration"; }
  // The seven fields, "source" "ios", and "sn" over them.
  KDMParams params() const override;

 private:
  Text name_, identity_, password_, phoneNumber_, verifyCode_, encryptedVerifyCode_;
};

class KDMRegisterResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // "msgtype" "0" -> 2 (the number is taken), "1" -> 1 (registered), anything else 0.
  int64_t responseType() const { return responseType_; }
  const std::optional<std::string>& msg() const { return msg_; }

 private:
  int64_t responseType_ = 0;
  std::optional<std::string> msg_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMRegisterResponse);

}  // namespace app
