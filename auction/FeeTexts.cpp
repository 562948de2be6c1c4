/*
 * Turns price and fee texts into the texts shown, computing in Decimal; the fee methods all go
 * through feeInWan.
 */
#include "auction/FeeTexts.h"

#include <cerrno>
#include <cstdlib>

namespace app {

Decimal FeeTexts::feeInWan(const std::string& yuanText) {
  // Truncation comes before scaling: "1500.8" becomes 1500, is parsed as "1500e-4" and gives 0.15.
  const Decimal whole = convertStringToDecimal(yuanText).truncated(0);
  // Moving the point four places keeps the value exact.
  return Decimal::parse(whole.stringValue() + "e-4").value_or(Decimal{});
}

std::string FeeTexts::plusFee(const std::string& yuanText) { return "＋" + feeInWan(yuanText).fixedText(2); }

std::string FeeTexts::minusFee(const std::string& yuanText) { return "－" + feeInWan(yuanText).fixedText(2); }

std::string FeeTexts::price(const std::string& priceText) { return convertStringToDecimal(priceText).fixedText(2); }

std::string FeeTexts::discounted(const std::string& totalText, const std::string& promotionYuanText,
                                 bool floorAtZero) {
  const Decimal d = convertStringToDecimal(totalText) - feeInWan(promotionYuanText);
  if (floorAtZero && d.isNegative()) return "0.00";
  return d.fixedText(2);
}

long long FeeTexts::integerValue(const std::string& text) {
  // strtoll reports overflow through errno but never clears it, so an old ERANGE would turn a good
  // number into 0.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : v;
}

std::string FeeTexts::hoursAndMinutes(const std::string& secondsText) {
  const long long s = integerValue(secondsText);
  // For "3725" this gives 3725 / 3600 = 1 hour and 125 / 60 = 2 minutes.
  return std::to_string(s / 3600) + "小时" + std::to_string((s % 3600) / 60) + "分";
}

}  // namespace app
