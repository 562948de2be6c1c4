/*
 * Turns the end-of-auction message into display-ready fields once, in the constructor, and builds
 * the two price lines from them on demand. Each value is first read as text; codes and the two
 * service fees then pass through an integer, so a missing key counts as 0 there. The base class
 * reads the same dictionary separately for the login and push status.
 */
#include "auction/channel/BidFinishDealModel.h"

#include "core/util/Decimal.h"
#include "core/util/Palette.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

int64_t integerOf(const nlohmann::json& dict, const char* key) {
  return platform::integerValue(platform::stringForKey(dict, key).value_or(""));
}

std::optional<std::string> transferKind(const nlohmann::json& dict, const char* key) {
  switch (integerOf(dict, key)) {
    case 0:
      return std::string();
    case 1:
      return std::string("本市");
    case 2:
      return std::string("外迁");
    default:
      return std::nullopt;
  }
}

// "<lead><price>万元 (<source>)", the price written with two decimals and coloured orange.
platform::AttributedString priceText(const char* lead, const std::optional<std::string>& price,
                                     const std::optional<std::string>& source) {
  // Exact decimal: a price text is never run through binary floating point.
  const std::string digits = convertStringToDecimal(price).fixedText(2);
  platform::AttributedString text(std::string(lead) + digits + "万元 (" + source.value_or("") + ")");
  platform::TextAttributes orange;
  orange.color = palette::orange();
  // The range counts UTF-16 units, not the bytes of the std::string: the lead "拍卖最高价：" is 6 units
  // but 18 bytes, so the digits "12.30" are the range {6, 5}.
  text.addAttributes(orange, {platform::utf16Length(lead), platform::utf16Length(digits)});
  return text;
}

}  // namespace

BidFinishDealModel::BidFinishDealModel(const std::optional<nlohmann::json>& dictionary)
    : KDMSocketResponseBase(dictionary) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  // Both branches are const lvalues, so this binds without copying the JSON; the static empty
  // object gives the reference something that outlives the constructor.
  const nlohmann::json& dict = dictionary ? *dictionary : kEmpty;
  auto text = [&](const char* key) { return platform::stringForKey(dict, key); };
  publishId_ = text("publishId");
  dealTvaid_ = text("dealTvaid");
  highPrice_ = text("highPrice");
  highPriceType_ = transferKind(dict, "highPriceType");
  highPriceSource_ = integerOf(dict, "highPriceSource") == 1 ? "投标" : "竞价";
  myHighPrice_ = text("myHighPrice");
  myHighPriceType_ = transferKind(dict, "myHighPriceType");
  // Unlike highPriceSource_, which falls back to "竞价", an unknown or missing code leaves this one
  // none.
  switch (integerOf(dict, "myHighPriceSource")) {
    case 1:
      myHighPriceSource_ = "投标";
      break;
    case 2:
      myHighPriceSource_ = "竞价";
      break;
    default:
      break;
  }
  tradeServiceFee_ = std::to_string(integerOf(dict, "tradeServiceFee"));
  serviceDeliveryFee_ = std::to_string(integerOf(dict, "serviceDeliveryFee"));
  // Compared as exact text, not as an integer: "1.0" or a missing key gives false.
  isHighPrice_ = text("isHighPrice") == "1";
  promotionFee_ = text("promotionFee");
  // Matched on exact text, so "1" becomes 2, "2" becomes 1, "3" and "4" keep their number, and a
  // missing or other value becomes 0.
  const auto kind = text("returnType");
  if (kind == "1") {
    returnType_ = 2;
  } else if (kind == "2") {
    returnType_ = 1;
  } else if (kind == "3" || kind == "4") {
    returnType_ = static_cast<unsigned>(platform::integerValue(*kind));
  } else {
    returnType_ = 0;
  }
}

platform::AttributedString BidFinishDealModel::getHighPriceText() const {
  return priceText("拍卖最高价：", highPrice_, highPriceSource_);
}

platform::AttributedString BidFinishDealModel::getMyPriceText() const {
  return priceText("您最高出价：", myHighPrice_, myHighPriceSource_);
}

}  // namespace app
