// What the live car page writes into a CarDetailModel from a bid or tender reply or a channel push.
// A value left none is not written. It is applied on the main queue, where every reader is: a
// channel push's at once (pushes reach the page there in arrival order), one made elsewhere through
// CarDetailModel::postPriceUpdate, in the order the updates were posted.
#pragma once

#include <optional>
#include <string>

namespace app {

struct CarDetailPriceUpdate {
  // The pushed price of a channel "update": the whole update is refused when, at the time it is
  // applied, this price is below the model's currentPriceInLastOperation. None: no such check.
  std::optional<std::string> guardPrice;

  std::optional<unsigned> state;
  std::optional<std::string> highPrice;
  std::optional<std::string> promotionFee;
  std::optional<std::string> auctionCount;
  std::optional<std::string> resPrice;
  std::optional<std::string> myPrice;
  std::optional<std::string> myTenderPrice;
  std::optional<std::string> buyerAgentFee;
  std::optional<std::string> buyerTradeFee;
  std::optional<std::string> buyerTotalFee;
  std::optional<std::string> currentPriceInLastOperation;
  std::optional<std::string> tenderEndTime;
  std::optional<std::string> myInputPrice;
  std::optional<bool> isAttention;
  std::optional<bool> isPart;
  std::optional<bool> isHighTenderPrice;
  std::optional<bool> isOverHighTenderPrice;
  std::optional<bool> isOverResPrice;
  std::optional<bool> isHighest;
  std::optional<int> barConstant;
  std::optional<int> carConstant;
  // After the writes above, sets isHighest from judgeIsHightest() on the written values.
  bool judgeIsHighest = false;
};

}  // namespace app
