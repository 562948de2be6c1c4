// The card-payment order: asks the card-payment host for an order of `amount` fen and its
// transaction number. The "sign" text is written in clear here; the request layer sends it
// DES-encrypted with the signed-in dealer's key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMUnionPayInfoAPI : public KDMNetworkAPIBase {
 public:
  KDMUnionPayInfoAPI(std::optional<std::string> sessionId, int64_t amount);
  std::string className() const override { return "KDMUnionPayInfoAPI"; }
  std::string classApiPath() const override { return "UnionPay/AppConsume.ashx"; }
  bool useDESEncryption() const override { return true; }
  // "amt" (fen), "sessionId" ("" when none) and "sign" = "amt=<fen>&sessionId=<id>".
  KDMParams params() const override;

  const std::optional<std::string>& sesseionId() const { return sesseionId_; }
  int64_t amount() const { return amount_; }

 private:
  std::optional<std::string> sesseionId_;
  int64_t amount_ = 0;
};

class KDMUnionPayInfoResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // The transaction number as text; "" when the reply has none.
  const std::string& tn() const { return tn_; }
  // False only when "mode" is exactly "00" (production); a missing mode is the test mode.
  bool isDebug() const { return isDebug_; }

 private:
  std::string tn_;
  bool isDebug_ = true;
};
KDM_REGISTER_RESPONSE_CLASS(KDMUnionPayInfoResponse);

}  // namespace app
