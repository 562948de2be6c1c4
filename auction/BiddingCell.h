// The bidding area's row while the car is being bid on.
#pragma once

#include "auction/CarPageAreaCell.h"

namespace app {

class BiddingCell : public CarPageAreaCell {
 public:
  static constexpr char kLayoutName[] = "BiddingCell";
  BiddingCell() : CarPageAreaCell(kLayoutName) {}
  // Stops what the row runs on its own (nothing yet).
  void cancelTimerAndRemoveObserver() {}
};

}  // namespace app
