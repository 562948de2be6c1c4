// The money texts the car page's state rows show. Prices travel in ten-thousand-yuan units
// ("12.35"), fees in whole yuan ("1500"); both are read and computed as exact decimals, and a text
// that is not a number counts as 0.
#pragma once

#include <string>

#include "core/util/Decimal.h"

namespace app {

class FeeTexts {
 public:
  // A fee text's whole yuan (decimals dropped) in ten-thousand-yuan units: "1500.8" -> 0.15.
  static Decimal feeInWan(const std::string& yuanText);
  // "＋0.15" (full-width plus) and "－0.20" (full-width minus) of a fee text.
  static std::string plusFee(const std::string& yuanText);
  static std::string minusFee(const std::string& yuanText);
  // A price text with two decimals: "10.5" -> "10.50".
  static std::string price(const std::string& priceText);
  // The total less the promotion discount, with two decimals; below zero reads "0.00" when
  // `floorAtZero`, else it shows negative.
  static std::string discounted(const std::string& totalText, const std::string& promotionYuanText, bool floorAtZero);
  // The text's whole-number value as the platform reads it: leading blanks, a sign and digits,
  // what follows ignored; 0 for none.
  static long long integerValue(const std::string& text);
  // "%d小时%d分" of whole seconds (hours, then the minutes of the last hour; seconds dropped).
  static std::string hoursAndMinutes(const std::string& secondsText);
};

}  // namespace app
