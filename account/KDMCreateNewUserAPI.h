// The registration of a new dealer ("LogIn/RegistService.ashx", op "regist"); its reply's "Msg"
// is compared with "注册成功".
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMCreateNewUserAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  // Builds "json" from the seven values; a missing one is written as "".
  KDMCreateNewUserAPI(Text op, Text mobile, Text cityid, Text pwd, Text rcode, Text realName, Text vcode, Text source);
  std::string className() const override { return "KDMCreateNewUserAPI"; }
  std::string classApiPath() const override { return "LogIn/RegistService.ashx"; }
  KDMParams params() const override { return {{"op", op_}, {"json", json_}}; }

  const std::string& json() const { return json_; }

 private:
  std::string op_;
  std::string json_;
};

class KDMCreateNewUserResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::optional<std::string>& msg() const { return msg_; }

 private:
  std::optional<std::string> msg_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCreateNewUserResponse);

}  // namespace app
