// The live bid: one step of 500 yuan on the price the bidding row shows. The reply only says
// whether the marketplace took the bid; the new price itself comes as a channel "update".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMBidAPI : public KDMNetworkAPIBase {
 public:
  KDMBidAPI(std::optional<std::string> auctionId, std::optional<std::string> currentPrice,
            std::optional<std::string> sessionId)
      : auctionId_(std::move(auctionId)), currentPrice_(std::move(currentPrice)), sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMBidAPI"; }
  std::string classApiPath() const override { return "AuctionBid/AuctionBidPrice.ashx?"; }
  // "req" = {"auctionId", "currentPrice", "op": "auc1", "pd": 500 (a number)}, and "sessionId";
  // a missing text goes out as "".
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& currentPrice() const { return currentPrice_; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }

 private:
  std::optional<std::string> auctionId_;
  std::optional<std::string> currentPrice_;
  std::optional<std::string> sessionId_;
};

class KDMBidResponse : public KDMNetworkResponseBase {
 public:
  // The bid's own code is the "result" of the dictionary handed over (the reply's "data"):
  // exactly "0" is taken; anything else, a missing one too, is refused with that code's integer.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  unsigned long bidState() const { return bidState_; }  // 0 taken, 1 refused
  int32_t resultValue() const { return resultValue_; }  // the refusal code; 0 when taken

 private:
  unsigned long bidState_ = 1;
  int32_t resultValue_ = 0;
};
KDM_REGISTER_RESPONSE_CLASS(KDMBidResponse);

}  // namespace app
