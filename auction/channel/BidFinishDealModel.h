// The end of an auction: the "deal" push of the auction channel, also read from the whole reply
// of the deal-status request and of the my-bid car detail, whose top-level keys are the same.
// Prices are texts in ten-thousand yuan, the two service fees and the promotion whole yuan.
#pragma once

#include <optional>
#include <string>

#include "auction/channel/KDMSocketResponseBase.h"
#include "platform/ui/Label.h"

namespace app {

class BidFinishDealModel : public KDMSocketResponseBase {
 public:
  explicit BidFinishDealModel(const std::optional<nlohmann::json>& dictionary);

  const std::optional<std::string>& publishId() const { return publishId_; }
  const std::optional<std::string>& dealTvaid() const { return dealTvaid_; }
  const std::optional<std::string>& highPrice() const { return highPrice_; }
  // "本市", "外迁", "" (0 or missing), none (any other value).
  const std::optional<std::string>& highPriceType() const { return highPriceType_; }
  // "投标" for 1, "竞价" otherwise.
  const std::optional<std::string>& highPriceSource() const { return highPriceSource_; }
  const std::optional<std::string>& myHighPrice() const { return myHighPrice_; }
  const std::optional<std::string>& myHighPriceType() const { return myHighPriceType_; }
  // "投标" for 1, "竞价" for 2, none otherwise.
  const std::optional<std::string>& myHighPriceSource() const { return myHighPriceSource_; }
  // The value's integer as a decimal integer: "0" when missing.
  const std::string& tradeServiceFee() const { return tradeServiceFee_; }
  const std::string& serviceDeliveryFee() const { return serviceDeliveryFee_; }
  bool isHighPrice() const { return isHighPrice_; }
  const std::optional<std::string>& promotionFee() const { return promotionFee_; }
  // The wire's "1" and "2" arrive swapped: 1 highest but unsold, 2 highest and waiting for the
  // seller, any other value a deal.
  unsigned returnType() const { return returnType_; }

  // "拍卖最高价：12.30万元 (竞价)" with the price digits in orange.
  platform::AttributedString getHighPriceText() const;
  // "您最高出价：12.30万元 (投标)"; with no source the parentheses stay empty.
  platform::AttributedString getMyPriceText() const;

 private:
  std::optional<std::string> publishId_, dealTvaid_, highPrice_, highPriceType_, highPriceSource_, myHighPrice_,
      myHighPriceType_, myHighPriceSource_;
  std::string tradeServiceFee_ = "0";
  std::string serviceDeliveryFee_ = "0";
  bool isHighPrice_ = false;
  std::optional<std::string> promotionFee_;
  unsigned returnType_ = 0;
};

}  // namespace app
