/*
 * Copies a price push into fields in one pass: the base class settles the push status first, then
 * the values are kept as unparsed text and the two flags are reduced to bool.
 */
#include "auction/channel/BidReturnModel.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// A flag is set exactly when the value's integer is 1 ("1", 1, "1.9" and true all are).
bool integerIsOne(const nlohmann::json& dict, const char* key) {
  return platform::integerValue(platform::stringForKey(dict, key).value_or("")) == 1;
}

}  // namespace

BidReturnModel::BidReturnModel(const std::optional<nlohmann::json>& dictionary) : KDMSocketResponseBase(dictionary) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  const nlohmann::json& dict = dictionary ? *dictionary : kEmpty;
  // Missing keys stay none, which keeps them distinct from an empty text; whoever needs a number
  // must convert it.
  auto text = [&](const char* key) { return platform::stringForKey(dict, key); };
  currPrice_ = text("currPrice");
  dealTvaid_ = text("dealTvaid");
  highTenderPrice_ = text("highTenderPrice");
  isOverHighTenderPrice_ = integerIsOne(dict, "isOverHighTenderPrice");
  isOverReservationPrice_ = integerIsOne(dict, "isOverReservationPrice");
  // This push spells the key "publishID", while the deal record reads "publishId"; the two are not
  // interchangeable.
  publishID_ = text("publishID");
  resPrice_ = text("resPrice");
  restTime_ = text("restTime");
  state_ = text("state");
  totalBidCount_ = text("totalBidCount");
  promotionFee_ = text("promotionFee");
  finalTvaId_ = text("finalTvaId");
  buyerAgentFee_ = text("buyerAgentFee");
  buyerTradeFee_ = text("buyerTradeFee");
  buyerTotalFee_ = text("buyerTotalFee");
}

}  // namespace app
