// The follow request ("/AuctionBid/AuctionAttention.ashx"): a toggle on the server, the same
// request follows an unfollowed car and unfollows a followed one; nothing in it says which. Its
// reply class keeps the server's historical name, KDMPayAttentionReponse, and is paired with the
// request explicitly since it does not follow the "...Response" naming.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

inline constexpr char kPayAttentionToACarSuccessNotification[] = "PayAttentionToACarSuccessNotification";
// Posted after a successful toggle; the notification's object (not its user info) points at a
// platform::Json object {"AuctionId": the car's publish id}, valid while the observers run.
// The key of the car's publish id in that object:
inline constexpr char kPayAttentionAuctionIdKey[] = "AuctionId";

class KDMPayAttentionAPI : public KDMNetworkAPIBase {
 public:
  KDMPayAttentionAPI(std::optional<std::string> sessionId, std::optional<std::string> auctionId,
                     std::optional<std::string> carSourceId)
      : sessionId_(std::move(sessionId)), auctionId_(std::move(auctionId)), carSourceId_(std::move(carSourceId)) {}
  std::string className() const override { return "KDMPayAttentionAPI"; }
  std::string classApiPath() const override { return "/AuctionBid/AuctionAttention.ashx"; }
  // "sessionId" and "req" = {"auctionId", "carSourceID", "source": "5"}, a missing id as "".
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& carSourceId() const { return carSourceId_; }

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::string> auctionId_;
  std::optional<std::string> carSourceId_;
};

// Only the base's result and message are read.
class KDMPayAttentionReponse : public KDMNetworkResponseBase {};

// The reply class of KDMPayAttentionAPI, under the name the request layer derives from it.
inline const bool kdmPayAttentionReplyPaired = registerResponseClass<KDMPayAttentionReponse>(
    KDMNetworkResponseBase::responseClassNameForAPIClass("KDMPayAttentionAPI"));

}  // namespace app
