// The fee calculation: the buyer's fees and total for a tender price of one car. Its reply reads
// the amounts from the reply's "data" dictionary (which the request layer hands over as the whole).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "auction/CalculatedPriceModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMCalculatePriceAPI : public KDMNetworkAPIBase {
 public:
  KDMCalculatePriceAPI(std::optional<std::string> auctionId, std::optional<std::string> myPrice,
                       std::optional<std::string> sessionId)
      : auctionId_(std::move(auctionId)), myPrice_(std::move(myPrice)), sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMCalculatePriceAPI"; }
  std::string classApiPath() const override { return "AuctionBid/AuctionBidCalcPrice.ashx?"; }
  // "req" = {"publishId", "myPrice"} and "sessionId", each "" when unset.
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& myPrice() const { return myPrice_; }

 private:
  std::optional<std::string> auctionId_;
  std::optional<std::string> myPrice_;
  std::optional<std::string> sessionId_;
};

class KDMCalculatePriceResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // Always set; its amounts are unset when the reply had no "data" dictionary.
  const std::shared_ptr<CalculatedPriceModel>& data() const { return data_; }

 private:
  std::shared_ptr<CalculatedPriceModel> data_ = std::make_shared<CalculatedPriceModel>();
};
KDM_REGISTER_RESPONSE_CLASS(KDMCalculatePriceResponse);

}  // namespace app
