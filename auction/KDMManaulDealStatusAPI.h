// Asks whether a car whose bidding has run out has been dealt. The "req" is the bare publish id;
// a dealt car's reply carries "result" "5", "uType" "deal" and the deal's keys at its top level,
// so the deal is read from the whole reply (originalDict).
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMManaulDealStatusAPI : public KDMNetworkAPIBase {
 public:
  KDMManaulDealStatusAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId)
      : auctionId_(std::move(auctionId)), sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMManaulDealStatusAPI"; }
  std::string classApiPath() const override { return "ChannelData/GetStatesEnd.ashx?"; }
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }

 private:
  std::optional<std::string> auctionId_;
  std::optional<std::string> sessionId_;
};

class KDMManaulDealStatusResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::optional<std::string>& apiResult() const { return apiResult_; }  // the reply's "result"
  const std::optional<std::string>& uType() const { return uType_; }
  // "5" and "deal": the car has been dealt.
  bool isDeal() const { return apiResult_ == "5" && uType_ == "deal"; }

 private:
  std::optional<std::string> apiResult_;
  std::optional<std::string> uType_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMManaulDealStatusResponse);

}  // namespace app
