// The liked-cars list ("/ChannelData/GetFavouriteAuctionList.ashx"): the cars on auction that match
// the dealer's preferences, twenty a page after a publish-id cursor, in one of two orders. The
// session id and the "req" JSON text of the list parameters; the reply reads like the car list's.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "discovery/KDMCarListAPI.h"

namespace app {

class KDMLikeCarsListAPI : public KDMNetworkAPIBase {
 public:
  KDMLikeCarsListAPI(std::optional<std::string> sessionId, std::string reqString)
      : sessionId_(std::move(sessionId)), req_(std::move(reqString)) {
    setApiPath("/ChannelData/GetFavouriteAuctionList.ashx");
  }
  std::string className() const override { return "KDMLikeCarsListAPI"; }
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}, {"req", req_}}; }

  const std::string& req() const { return req_; }

 private:
  std::optional<std::string> sessionId_;
  std::string req_;
};

// "auctionListEntity", "lastPublishID" and "pageIndex", as the car list's reply.
class KDMLikeCarsListResponse : public KDMCarListResponse {};
KDM_REGISTER_RESPONSE_CLASS(KDMLikeCarsListResponse);

}  // namespace app
