// A page that opens the live car page and keeps the car it showed last: when the car page goes
// and this page will be on top again, the car page hands it the publish id of the car it showed
// (which may be a later car of the same sale than the one opened).
#pragma once

#include <string>

namespace app {

class AuctionViewPublishIdReceiver {
 public:
  virtual ~AuctionViewPublishIdReceiver() = default;
  virtual void receiveAuctionViewPublishID(const std::string& publishId) = 0;
};

}  // namespace app
