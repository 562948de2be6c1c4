// The resale price mark: tells the marketplace the price a bought car was sold on at. Signed with
// a token over the publish id and the price as sent; its caller reads the whole reply ("code").
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMMarkPriceAPI : public KDMNetworkAPIBase {
 public:
  KDMMarkPriceAPI(std::string auctionId, std::optional<std::string> sellPrice, std::optional<std::string> sessionId)
      : auctionId_(std::move(auctionId)), sellPrice_(std::move(sellPrice)), sessionId_(std::move(sessionId)) {
    setApiPath("/increment/partner_car/savesellprice.ashx");
  }
  std::string className() const override { return "KDMMarkPriceAPI"; }
  std::string httpMethod() const override { return "POST"; }
  // "source_from" "1", "publish_id", "sell_price" ("0" when unset), "token", "sessionId".
  KDMParams params() const override;

 private:
  std::string auctionId_;
  std::optional<std::string> sellPrice_;
  std::optional<std::string> sessionId_;
};

class KDMMarkPriceResponse : public KDMNetworkResponseBase {
 public:
  // A PHP service served by the main host: it answers with "code".
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::Code; }
};
KDM_REGISTER_RESPONSE_CLASS(KDMMarkPriceResponse);

}  // namespace app
