// The dealer's car counts ("/increment/GetCarCount.ashx" on the main API host): followed, bid
// on, sold, on sale and bought. The valuation form and the emission home show two of them on
// their picking buttons.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetCarCountAPI : public KDMNetworkAPIBase {
 public:
  KDMGetCarCountAPI(std::optional<std::string> token, std::optional<std::string> dealerId,
                    std::optional<std::string> sessionId = std::nullopt)
      : token_(std::move(token)), dealerId_(std::move(dealerId)), sessionId_(std::move(sessionId)) {}

  // The token is the salted one over the dealer id ("" without a dealer, so a signed-out form
  // still sends a well-formed request that the server refuses); the session is the signed-in
  // dealer's.
  static std::shared_ptr<KDMGetCarCountAPI> forDealer(const std::optional<std::string>& dealerId);

  std::string className() const override { return "KDMGetCarCountAPI"; }
  std::string classApiPath() const override { return "/increment/GetCarCount.ashx"; }
  // "token" and "dealer_id", each "" when none, and beside them the signed-in dealer's
  // "sessionId" (the token alone would let anyone name the dealer).
  KDMParams params() const override { return {{"token", token_}, {"dealer_id", dealerId_}, {"sessionId", sessionId_}}; }

  const std::optional<std::string>& token() const { return token_; }
  const std::optional<std::string>& dealerId() const { return dealerId_; }

 private:
  std::optional<std::string> token_;
  std::optional<std::string> dealerId_;
  std::optional<std::string> sessionId_;
};

class KDMGetCarCountResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
  // Each count as text from the dictionary under "data"; "0" when missing.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  std::string attentionCarCount = "0";
  std::string bidCarCount = "0";
  std::string selledCarCount = "0";
  std::string sellingCarCount = "0";
  std::string boughtCarCount = "0";
};

KDM_REGISTER_RESPONSE_CLASS(KDMGetCarCountResponse);

}  // namespace app
