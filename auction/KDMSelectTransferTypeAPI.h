// Sends the dealer's choice of transfer type for a car bought at auction (stays in the local city
// or moves out). No page sends it yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMSelectTransferTypeAPI : public KDMNetworkAPIBase {
 public:
  KDMSelectTransferTypeAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId,
                           std::string transferType, std::optional<std::string> cityId)
      : auctionId_(std::move(auctionId)), sessionId_(std::move(sessionId)), transferType_(std::move(transferType)),
        cityId_(std::move(cityId)) {
    setApiPath("AuctionBid/AuctionBidLgtMode.ashx?");
  }
  std::string className() const override { return "KDMSelectTransferTypeAPI"; }
  // "req": {"auctionId", "transferType" (a number), "sysAddressName" "未填写", "tstPayMode" "1",
  // "tstPickUpMode" "1", "carCityID"}; "sessionId". Missing texts are sent as "".
  KDMParams params() const override;

 private:
  std::optional<std::string> auctionId_;
  std::optional<std::string> sessionId_;
  std::string transferType_;
  std::optional<std::string> cityId_;
};

class KDMSelectTransferTypeResponse : public KDMNetworkResponseBase {
 public:
  // The reply's "result": "0" -> 0, "99" -> 1, anything else -> 2.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  int64_t apiResult() const { return apiResult_; }

 private:
  int64_t apiResult_ = 2;
};
KDM_REGISTER_RESPONSE_CLASS(KDMSelectTransferTypeResponse);

}  // namespace app
