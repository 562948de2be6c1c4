/*
 * Judges price pushes for one car and turns an accepted one into the writes for the page's model.
 * A push goes first through checkSocketDataIsInvalidWithModel, which changes nothing, and on Apply
 * through applySocketUpdate, which fills a CarDetailPriceUpdate and then moves the state on. The
 * moved state is the yardstick for the next push, so pushes must be handled one after another.
 * Separately, hold and showsLessOfTheRound let a caller recognise a freshly loaded detail that is
 * behind what the page already shows.
 */
#include "auction/LivePriceState.h"

#include <cmath>

#include "cardetail/CarDetailModel.h"
#include "core/util/Decimal.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// ⌊(W − 30) × percent / 100⌋, computed so that whole screen widths give whole products.
int trackLength(double screenWidth, int percent) {
  // The cast drops nothing further after floor. At width 320, 45 percent gives 290 × 45 / 100 =
  // 130.5, so 130.
  return static_cast<int>(std::floor((screenWidth - 30) * percent / 100));
}

Decimal decimalOf(const std::optional<std::string>& text) {
  return convertStringToDecimal(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

}  // namespace

// Leaves held empty: a state seeded from a detail starts with nothing to put back.
LivePriceState LivePriceState::of(const CarDetailModel& detail, std::string vendorId) {
  LivePriceState state;
  state.publishID = detail.publishID;
  state.startPrice = detail.startPrice;
  state.currentPriceInLastOperation = detail.currentPriceInLastOperation;
  state.vendorId = std::move(vendorId);
  state.isOverResPrice = detail.isOverResPrice;
  state.isOut = detail.isOut;
  state.barConstant = detail.barConstant;
  return state;
}

void LivePriceState::hold(const CarDetailModel& detail) {
  CarDetailPriceUpdate round;
  round.state = detail.state;
  round.highPrice = detail.highPrice;
  round.promotionFee = detail.promotionFee;
  round.auctionCount = detail.auctionCount;
  round.resPrice = detail.resPrice;
  round.myPrice = detail.myPrice;
  round.buyerAgentFee = detail.buyerAgentFee;
  round.buyerTradeFee = detail.buyerTradeFee;
  round.buyerTotalFee = detail.buyerTotalFee;
  round.currentPriceInLastOperation = detail.currentPriceInLastOperation;
  round.isOverHighTenderPrice = detail.isOverHighTenderPrice;
  round.isOverResPrice = detail.isOverResPrice;
  round.isHighest = detail.isHighest;
  round.barConstant = detail.barConstant;
  round.carConstant = detail.carConstant;
  // Replaces the earlier snapshot as a whole, so fields of two different moments are not mixed.
  held = std::move(round);
}

bool showsLessOfTheRound(const CarDetailModel& detail, const CarDetailPriceUpdate& held) {
  // The phases in their order: tender period, waiting, bidding, ended.
  if (held.state && detail.state < *held.state) return true;
  // Compared as numbers, because as text "9" would rank above "10". A later phase does not end the
  // test: a detail with fewer bids still counts as behind.
  if (platform::integerValue(detail.auctionCount) < platform::integerValue(held.auctionCount.value_or(""))) return true;
  // Equal prices give false, so a detail that matches the held round is not taken for an older
  // one.
  return convertStringToDecimal(detail.highPrice) < decimalOf(held.highPrice);
}

PushVerdict checkSocketDataIsInvalidWithModel(const LivePriceState& state, const BidReturnModel& push) {
  if (!push.publishID() || *push.publishID() != state.publishID) return PushVerdict::OtherCar;
  // A push without a price counts as 0 and is therefore Stale as soon as a price above 0 has been
  // applied.
  const Decimal price = decimalOf(push.currPrice());
  if (price < convertStringToDecimal(state.currentPriceInLastOperation)) return PushVerdict::Stale;
  // (p − s) ÷ 0.05 − n > 2, multiplied out so that it stays exact.
  const Decimal steps = (price - convertStringToDecimal(state.startPrice)) * 20;
  // With start 5.00 and price 5.20 the steps are 0.20 × 20 = 4. A bid count of 2 leaves 2, which
  // still applies; a count of 1 leaves 3, which is too far ahead.
  if (steps - decimalOf(push.totalBidCount()) > Decimal::fromInteger(2)) return PushVerdict::TooFarAhead;
  return PushVerdict::Apply;
}

int nextBarConstant(int barConstant, bool isOverResPrice, bool isOut, double screenWidth,
                    const std::function<uint32_t()>& random) {
  // Adds 0 to 9 and stops at the limit. At width 320 the 45 percent limit is 130, so 125 + 9 ends
  // at 130. A bar already beyond the limit is pulled back to it.
  auto creep = [&](int percent) {
    const int limit = trackLength(screenWidth, percent);
    const int crept = barConstant + static_cast<int>(random() % 10);
    return crept < limit ? crept : limit;
  };
  if (!isOverResPrice) return creep(45);
  // Returns without drawing a random number. At width 320 a bar below 203 jumps to 203; from there
  // later pushes creep towards 261.
  if (!isOut && barConstant < trackLength(screenWidth, 70)) return trackLength(screenWidth, 70);
  return creep(90);
}

LiveUpdateStep applySocketUpdate(LivePriceState& state, const BidReturnModel& push, double screenWidth,
                                 const std::function<uint32_t()>& random) {
  LiveUpdateStep step;
  auto& u = step.update;
  const std::string price = push.currPrice().value_or("");
  u.guardPrice = price;
  u.state = 2u;
  if (push.restTime()) step.restSeconds = platform::intValue(*push.restTime());
  else step.restSeconds = 0;
  u.highPrice = price;
  // Without a promotion above 0 the update's promotionFee stays unwritten.
  if (push.promotionFee() && platform::integerValue(*push.promotionFee()) > 0) {
    u.promotionFee = *push.promotionFee();
    step.promotionChanged = true;
  }
  // Taken before the flag changes: only the push that reaches the reserve price crosses it.
  step.crossing = !state.isOverResPrice && push.isOverReservationPrice();
  u.auctionCount = push.totalBidCount().value_or("");
  u.isOverHighTenderPrice = push.isOverHighTenderPrice();
  u.isOverResPrice = push.isOverReservationPrice();
  // Whole yuan to ten-thousand yuan.
  const int64_t reserveYuan = push.resPrice() ? platform::integerValue(*push.resPrice()) : 0;
  // The exponent moves the decimal point without floating-point rounding: 128500 yuan becomes
  // "128500e-4", that is 12.85.
  u.resPrice = Decimal::parse(std::to_string(reserveYuan) + "e-4").value_or(Decimal()).fixedText(2);
  // The empty check matters: without it, a push with an empty finalTvaId would match an unknown
  // dealer and record the price as the dealer's own.
  if (!state.vendorId.empty() && push.finalTvaId() == state.vendorId) u.myPrice = price;
  u.judgeIsHighest = true;
  // Ten-thousand yuan to whole yuan.
  u.buyerAgentFee = (decimalOf(push.buyerAgentFee()) * 10000).stringValue();
  u.buyerTradeFee = (decimalOf(push.buyerTradeFee()) * 10000).stringValue();
  u.buyerTotalFee = push.buyerTotalFee().value_or("");
  u.currentPriceInLastOperation = price;
  // Reads the bar length from before this push, so it has to run before state.barConstant is
  // overwritten below.
  const int bar = nextBarConstant(state.barConstant, push.isOverReservationPrice(), state.isOut, screenWidth, random);
  u.barConstant = bar;
  u.carConstant = bar - 37;

  // The state moves last, after the crossing test and the bar have used the old values. From here
  // a lower price is Stale.
  state.currentPriceInLastOperation = price;
  state.isOverResPrice = push.isOverReservationPrice();
  state.barConstant = bar;
  return step;
}

}  // namespace app
