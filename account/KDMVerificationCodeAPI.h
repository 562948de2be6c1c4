// The find-password verification code ("LogIn/GetVerCode.ashx"), sent to the mobile number of
// the account named by "loginName".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

// The results of the two find-password replies: the listed texts map to their own number, a
// missing "result" (the accepted reply's record carries none) to 0. Any other text is a refusal
// the server did not list, never a success.
inline constexpr int64_t kPasswordResultUnlisted = -1;
int64_t passwordReplyResult(const std::optional<std::string>& result);

class KDMVerificationCodeAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMVerificationCodeAPI(std::optional<std::string> phoneNumber) : phoneNumber_(std::move(phoneNumber)) {}
  std::string className() const override { return "KDMVerificationCodeAPI"; }
  std::string classApiPath() const override { return "LogIn/GetVerCode.ashx"; }
  KDMParams params() const override { return {{"loginName", phoneNumber_}}; }

 private:
  std::optional<std::string> phoneNumber_;
};

class KDMVerificationCodeResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  int64_t getResult() const { return getResult_; }
  const std::optional<std::string>& getMesaage() const { return getMesaage_; }
  const std::optional<std::string>& mobile() const { return mobile_; }
  const std::optional<std::string>& verCode() const { return verCode_; }

 private:
  int64_t getResult_ = 0;
  std::optional<std::string> getMesaage_, mobile_, verCode_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMVerificationCodeResponse);

}  // namespace app
