// The fields the tender check and the tender itself both send.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"

namespace app {

// What both tender requests send: "req" = {"userId", "auctionId", "tenderPrice", "op": "tender",
// "currTvaId"} (each missing text as ""), and "sessionId".
class KDMTenderRequestBase : public KDMNetworkAPIBase {
 public:
  KDMTenderRequestBase(std::optional<std::string> auctionId, std::optional<std::string> sessionId,
                       std::optional<std::string> userId, std::optional<std::string> tenderPrice,
                       std::optional<std::string> vendorId)
      : auctionId_(std::move(auctionId)),
        sessionId_(std::move(sessionId)),
        userId_(std::move(userId)),
        tenderPrice_(std::move(tenderPrice)),
        vendorId_(std::move(vendorId)) {}
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& tenderPrice() const { return tenderPrice_; }

 private:
  std::optional<std::string> auctionId_, sessionId_, userId_, tenderPrice_, vendorId_;
};

}  // namespace app
