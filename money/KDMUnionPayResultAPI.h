// The card-payment confirmation: asks the card-payment host whether the order was paid. The
// amount and the transaction number travel only inside the DES-encrypted "sign".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMUnionPayResultAPI : public KDMNetworkAPIBase {
 public:
  KDMUnionPayResultAPI(std::optional<std::string> sessionId, int64_t amount, std::optional<std::string> tn);
  std::string className() const override { return "KDMUnionPayResultAPI"; }
  std::string classApiPath() const override { return "UnionPay/MobileFrontQuery.ashx"; }
  bool useDESEncryption() const override { return true; }
  // "sessionId" ("" when none) and "sign" = "amt=<fen>&tn=<tn>".
  KDMParams params() const override;

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  int64_t amount() const { return amount_; }
  const std::optional<std::string>& tn() const { return tn_; }

 private:
  std::optional<std::string> sessionId_;
  int64_t amount_ = 0;
  std::optional<std::string> tn_;
};

class KDMUnionPayResultResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // 0 when "result" reads exactly "9" (paid), else 1.
  int64_t payResult() const { return payResult_; }

 private:
  int64_t payResult_ = 1;
};
KDM_REGISTER_RESPONSE_CLASS(KDMUnionPayResultResponse);

}  // namespace app
