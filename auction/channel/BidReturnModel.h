// A price push of the auction channel: "add" (bidding has started), "update" (a new price), or a
// push telling that the login session has ended. Prices and the buyer's fees are texts in
// ten-thousand yuan; "resPrice" and "promotionFee" in whole yuan. Each text is kept as it came
// (a number as its decimal text); a missing key leaves it none.
#pragma once

#include <optional>
#include <string>

#include "auction/channel/KDMSocketResponseBase.h"

namespace app {

class BidReturnModel : public KDMSocketResponseBase {
 public:
  explicit BidReturnModel(const std::optional<nlohmann::json>& dictionary);

  const std::optional<std::string>& currPrice() const { return currPrice_; }
  const std::optional<std::string>& dealTvaid() const { return dealTvaid_; }
  const std::optional<std::string>& highTenderPrice() const { return highTenderPrice_; }
  bool isOverHighTenderPrice() const { return isOverHighTenderPrice_; }
  bool isOverReservationPrice() const { return isOverReservationPrice_; }
  const std::optional<std::string>& publishID() const { return publishID_; }
  const std::optional<std::string>& resPrice() const { return resPrice_; }
  const std::optional<std::string>& restTime() const { return restTime_; }
  const std::optional<std::string>& state() const { return state_; }
  const std::optional<std::string>& totalBidCount() const { return totalBidCount_; }
  const std::optional<std::string>& promotionFee() const { return promotionFee_; }
  const std::optional<std::string>& finalTvaId() const { return finalTvaId_; }
  const std::optional<std::string>& buyerAgentFee() const { return buyerAgentFee_; }
  const std::optional<std::string>& buyerTradeFee() const { return buyerTradeFee_; }
  const std::optional<std::string>& buyerTotalFee() const { return buyerTotalFee_; }

 private:
  std::optional<std::string> currPrice_, dealTvaid_, highTenderPrice_;
  bool isOverHighTenderPrice_ = false;
  bool isOverReservationPrice_ = false;
  std::optional<std::string> publishID_, resPrice_, restTime_, state_, totalBidCount_, promotionFee_, finalTvaId_,
      buyerAgentFee_, buyerTradeFee_, buyerTotalFee_;
};

}  // namespace app
