// The sign-up verification code ("LogIn/RegistService.ashx", op "vcode") and its reply, whose
// "Msg" the sign-up page compares with "发送成功".
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetCaptchaCodeAPI : public KDMNetworkAPIBase {
 public:
  // No operation gives "vcode", no number "".
  KDMGetCaptchaCodeAPI(std::optional<std::string> op, std::optional<std::string> mobile);
  std::string className() const override { return "KDMGetCaptchaCodeAPI"; }
  std::string classApiPath() const override { return "LogIn/RegistService.ashx"; }
  KDMParams params() const override { return {{"op", op_}, {"mobile", mobile_}}; }

  const std::string& op() const { return op_; }
  const std::string& mobile() const { return mobile_; }

 private:
  std::string op_;
  std::string mobile_;
};

class KDMGetCaptchaCodeResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::optional<std::string>& msg() const { return msg_; }

 private:
  std::optional<std::string> msg_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetCaptchaCodeResponse);

}  // namespace app
