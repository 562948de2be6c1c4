// What the car page's channel queue keeps of the car to judge and apply price pushes, and the
// rules it applies them by.
//
// The car detail model lives on the main queue (every cell reads it there). Pushes are judged on
// the page's serial channel queue against this copy, which only that queue touches: it is seeded
// from the detail after each detail load and moved on by every push the queue accepts, so the
// validity rule always sees every earlier push. The accepted push becomes a CarDetailPriceUpdate
// that the model applies on the main queue, in arrival order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "auction/channel/BidReturnModel.h"
#include "cardetail/CarDetailPriceUpdate.h"

namespace app {

class CarDetailModel;

struct LivePriceState {
  std::string publishID;
  std::string startPrice;
  std::string currentPriceInLastOperation;  // the last price applied: the next push's yardstick
  std::string vendorId;                      // the signed-in dealer's
  bool isOverResPrice = false;
  bool isOut = false;
  int barConstant = 0;
  // The round as the page holds it after a push or a bid reply moved it since the newest detail
  // load was asked (its phase, price, bid count, leader and the figures that go with them), to put
  // back over a detail that left the marketplace before that move; none when nothing moved since.
  std::optional<CarDetailPriceUpdate> held;

  // The fields of the car detail this copy follows (read on the main queue).
  static LivePriceState of(const CarDetailModel& detail, std::string vendorId);
  // Keeps what `detail` shows of the round now, after a move of it.
  void hold(const CarDetailModel& detail);
};

// Whether `detail`, of the car `held` was taken from, shows less of the round than `held`: an
// earlier phase (waiting while the page bids), fewer bids or a lower price. A round only moves
// forward, so such a detail left the marketplace before the move that `held` keeps.
bool showsLessOfTheRound(const CarDetailModel& detail, const CarDetailPriceUpdate& held);

enum class PushVerdict {
  Apply,
  OtherCar,     // for another car: dropped silently
  Stale,        // below the last applied price: dropped silently
  TooFarAhead,  // more than 2 bid steps above its own bid count: dropped with a message
};

// The price-push rule, in exact decimals (a missing or non-numeric text counts as 0): the push
// must be for this car, not below the last applied price, and (price − start) ÷ 0.05 − bid count
// must not exceed 2. A push at the same price as the last one is valid.
PushVerdict checkSocketDataIsInvalidWithModel(const LivePriceState& state, const BidReturnModel& push);

// The filled length of the bidding row's price bar after a price: L(f) = ⌊(W − 30) × f⌋, r a
// digit 0 to 9 drawn only when a rule uses it. Below the reserve price the bar creeps by r up to
// L(0.45); reaching it jumps to L(0.7) unless the start price is the reserve (isOut); then it
// creeps up to L(0.9).
int nextBarConstant(int barConstant, bool isOverResPrice, bool isOut, double screenWidth,
                    const std::function<uint32_t()>& random);

// What one accepted "update" push does.
struct LiveUpdateStep {
  CarDetailPriceUpdate update;  // the model's writes, judged again by its price on the main queue
  std::optional<int32_t> restSeconds;  // the push's "restTime" as bidding seconds left
  bool promotionChanged = false;       // a promotion above 0: the header row shows it
  bool crossing = false;               // this push reached the reserve price
};

// The steps of an "update" push in their order, after checkSocketDataIsInvalidWithModel said
// Apply: moves `state` on and returns the model's writes.
LiveUpdateStep applySocketUpdate(LivePriceState& state, const BidReturnModel& push, double screenWidth,
                                 const std::function<uint32_t()>& random);

}  // namespace app
