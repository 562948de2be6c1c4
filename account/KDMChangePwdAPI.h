// The password change of the signed-in dealer ("LogIn/ChangePwd.ashx"), sent by GET. The current
// password goes as the MD5 of itself followed by eight random digits, the new one DES-encrypted
// under those digits, which travel beside them as "rand".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "core/net/Signatures.h"

namespace app {

class KDMChangePwdAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  // `random` defaults to the environment's random source.
  KDMChangePwdAPI(Text oldPwd, Text newPwd, Text sessionId, RandomSource random = {});
  std::string className() const override { return "KDMChangePwdAPI"; }
  std::string classApiPath() const override { return "LogIn/ChangePwd.ashx"; }
  std::string httpMethod() const override { return "GET"; }
  KDMParams params() const override;

 private:
  Text oldPwdStr_, freshPwdStr_, sessionId_;
  RandomSource random_;
};

class KDMChangePwdResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // 0 only when the record's "result" is exactly "0".
  int64_t responseType() const { return responseType_; }
  const std::optional<std::string>& getMesaage() const { return getMesaage_; }
  const std::optional<std::string>& msg() const { return msg_; }

 private:
  int64_t responseType_ = 1;
  std::optional<std::string> getMesaage_, msg_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMChangePwdResponse);

}  // namespace app
