// The password reset after a verification code ("LogIn/RetrievePwd.ashx"), sent by GET with "req"
// in the query. The new password travels DES-encrypted under eight random digits sent beside it;
// the digits are drawn once per build of the parameters, so build them once per send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "core/net/Signatures.h"

namespace app {

class KDMForgetPwdAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  // `random` defaults to the environment's random source.
  KDMForgetPwdAPI(Text phoneNum, Text newPwd, Text verCode, RandomSource random = {});
  std::string className() const override { return "KDMForgetPwdAPI"; }
  std::string classApiPath() const override { return "LogIn/RetrievePwd.ashx"; }
  std::string httpMethod() const override { return "GET"; }
  KDMParams params() const override;

 private:
  Text phoneNumStr_, freshPwdStr_, verCodeStr_;
  RandomSource random_;
};

class KDMForgetPwdResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  int64_t responseType() const { return responseType_; }
  const std::optional<std::string>& getMesaage() const { return getMesaage_; }
  const std::optional<std::string>& msg() const { return msg_; }

 private:
  int64_t responseType_ = 0;
  std::optional<std::string> getMesaage_, msg_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMForgetPwdResponse);

}  // namespace app
