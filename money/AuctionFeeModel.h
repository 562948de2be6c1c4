// One fee rule of a car's charge rules: a trade commission (barginFeeType 1) or a delivery
// service fee (2), for a price tier and an account type, in yuan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "core/util/Decimal.h"

namespace app {

class AuctionFeeModel : public KDMNetworkModelBase {
 public:
  // The upper price that marks the open top tier.
  static constexpr int64_t kOpenTopTier = 9990000;
  const ModelFields& fields() const override;

  std::optional<std::string> barginFeeType;
  std::optional<std::string> chargeFeeType;  // 2 company account ("公户"), 3 private ("私户")
  std::optional<std::string> mainCityType;   // 9: a Hangzhou delivery rule
  std::optional<std::string> lowerNumber;
  std::optional<std::string> highNumber;
  std::optional<std::string> transferFee;    // shown as served
  std::optional<std::string> premiumRate;    // fraction of the car price, company accounts

  int64_t barginFeeTypeValue() const;
  int64_t chargeFeeTypeValue() const;
  int64_t mainCityTypeValue() const;
  // The numbers as exact decimals; a text that is not a number counts as 0.
  Decimal lowerValue() const { return convertStringToDecimal(lowerNumber); }
  Decimal highValue() const { return convertStringToDecimal(highNumber); }
  Decimal feeValue() const { return convertStringToDecimal(transferFee); }
  Decimal rateValue() const { return convertStringToDecimal(premiumRate); }
};

}  // namespace app
