/*
 * Answers two requests that start from a price the dealer typed in ten-thousands of yuan: a quote
 * of the buyer's fees and the resale price of a bought car. The text is read into whole yuan, so
 * the arithmetic stays in integers, and is turned back into text for the reply or the stored
 * order. The quote only reads the catalogue; the resale price changes the car's order and sets its
 * sale within one catalogue update. Both handlers check the session before they look at any field.
 */
#include "demo/AuctionEndpoints.h"

#include "demo/Parsing.h"

#include <cctype>
#include <cstdint>

#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

// A price in ten-thousand yuan ("8.5", "12.35") as whole yuan; none for anything else (a sign,
// more than four decimals, no digits, above a billion).
std::optional<int64_t> yuanOf(const std::string& price) {
  int64_t yuan = 0;
  std::size_t i = 0;
  int digits = 0;
  for (; i < price.size() && std::isdigit(static_cast<unsigned char>(price[i])); ++i, ++digits) {
    // The count is taken before this digit is added, so six whole digits pass and a seventh is
    // refused, leading zeros included.
    if (digits > 5) return std::nullopt;
    yuan = yuan * 10 + (price[i] - '0');
  }
  yuan *= 10000;
  if (i < price.size() && price[i] == '.') {
    int64_t scale = 1000;
    for (++i; i < price.size() && std::isdigit(static_cast<unsigned char>(price[i])); ++i, ++digits) {
      // The scale runs 1000, 100, 10, 1 and then 0, so a fifth decimal is refused even when it is
      // a zero. "12.35" gives 120000 + 3000 + 500 = 123500.
      if (scale == 0) return std::nullopt;
      yuan += (price[i] - '0') * scale;
      scale /= 10;
    }
  }
  // Leftover text means a sign, a space or a second point. Digits on one side of the point are
  // enough (".5" is 5000, "5." is 50000), but a lone "." or an empty text is none.
  if (i != price.size() || digits == 0) return std::nullopt;
  return yuan;
}

// Whole yuan as ten-thousand yuan, without trailing zeros ("8.585", "0.05", "12").
std::string tenThousandsOf(int64_t yuan) {
  std::string text = std::to_string(yuan / 10000);
  // Adding 10000 and dropping the first digit keeps the leading zeros: 500 yuan gives 10500, then
  // "0500", and in the end "0.05".
  std::string fraction = std::to_string(10000 + yuan % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? text : text + "." + fraction;
}

// Whole yuan as a price in ten-thousand yuan as every car's price reads: two decimals at least, a
// finer price with the decimals it has ("5.30", "7.40", "8.585").
std::string priceOf(int64_t yuan) {
  std::string text = tenThousandsOf(yuan);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return text + ".00";
  // The length from the point on counts the point itself, so "7.4" has 2 and gets one zero, while
  // "8.585" has 4 and stays.
  return text.size() - point < 3 ? text + std::string(3 - (text.size() - point), '0') : text;
}

std::string dealerVendorId(const Dealer& dealer) {
  const auto& id = dealer.profile.value("vendorId", json());
  return id.is_string() ? id.get<std::string>() : id.dump();
}

Response calcRefusal(const std::string& message) { return Response::json({{"result", "3"}, {"message", message}}); }

// A price in ten thousands of yuan as the client writes it (yuanOf reads its digits): at most six
// whole digits.
constexpr double kMostPrice = 999999.9999;

}  // namespace

// At "5.00" with an agent fee of 300 yuan, the trade fee is 1200 yuan, so the texts are "0.03",
// "0.12" and a total of "5.15". The promotion is reported beside the total, not taken off it.
std::optional<TenderFees> tenderFeesFor(const CatalogueCar& car, const std::string& price) {
  const auto yuan = yuanOf(price);
  if (!yuan || *yuan <= 0) return std::nullopt;
  const BuyerFees fees = CarCatalogue::buyerFees(car, *yuan);
  return TenderFees{tenThousandsOf(fees.agentYuan), tenThousandsOf(fees.tradeYuan), fees.total,
                    tenThousandsOf(fees.promotionYuan)};
}

void installAuctionEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue) {
  server.route("POST", "/AuctionBid/AuctionBidCalcPrice.ashx", [market, catalogue](const Request& request) {
    if (!market->sessionDealer(request)) return CoreMarket::sessionInvalidReply();
    const json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    // Text that is not JSON parses to a discarded value, which is no object. Both members must be
    // known to be strings here, because their conversion to std::string below throws for any other
    // type.
    if (!req.is_object() || !req.contains("publishId") || !req["publishId"].is_string() || !req.contains("myPrice") ||
        !req["myPrice"].is_string()) {
      return calcRefusal("请求参数错误");
    }
    const auto car = catalogue->byPublishId(req["publishId"]);
    if (!car) return calcRefusal("车辆信息不存在");
    const auto fees = tenderFeesFor(*car, req["myPrice"]);
    if (!fees) return calcRefusal("出价格式错误");
    return Response::json({{"result", "0"},
                           {"message", ""},
                           {"data",
                            {{"buyerAgentFee", fees->agentFee},
                             {"buyerTradeFee", fees->tradeFee},
                             {"buyerTotalFee", fees->totalFee},
                             {"mobilePromotionFee", fees->promotionFee},
                             {"favourableFee", "0"}}}});
  }, RouteShape{{NumberField::decimal("req.myPrice", 0, kMostPrice, "5.00")}, {Signing::Kind::Session, {}}, true,
                [market](const Request& request) {
                  // Same order as in the handler: a missing session is reported ahead of a bad
                  // price.
                  return market->sessionDealer(request) ? calcRefusal("出价格式错误") : CoreMarket::sessionInvalidReply();
                }});

  server.route("POST", "/increment/partner_car/savesellprice.ashx", [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    const std::string publishId = request.field("publish_id");
    const std::string price = request.field("sell_price");
    auto no = [](const std::string& message) { return Response::json({{"code", "0"}, {"msg", message}}); };
    if (request.field("source_from") != "1") return no("来源错误");
    // The hash covers the price exactly as sent, so "5.5" and "5.50" need different tokens; it
    // must be compared before the price is reformatted.
    if (request.field("token") != platform::md5Lower(std::string(kTokenSalt) + publishId + price)) return no("token错误");
    const auto yuan = yuanOf(price);
    if (!yuan || *yuan <= 0) return no("价格错误");
    const std::string userId = userIdOf(*dealer);
    bool kept = false;
    // Read before the update, which holds the catalogue's lock while the change runs; wallTimeText
    // takes that same lock.
    const std::string markedAt = catalogue->wallTimeText();
    catalogue->update(publishId, [&](CatalogueCar& car) {
      // Only the buyer on the car's order may price it. The update has already moved the order on
      // to the present, so the total paid copied below is current.
      if (!car.order || car.order->buyerUserId != userId) return;
      car.order->sellPrice = priceOf(*yuan);
      // A car marked sold is one of the dealer's sales from now on, with what its order paid.
      car.sale = CarSale{userId, dealerVendorId(*dealer), car.order->payTotal, car.order->sellPrice, markedAt, "3"};
      kept = true;
    });
    // The update's own result would not do: it is true for any car found, even when the change
    // returned early. An unknown car and another dealer's car get the same reply.
    if (!kept) return no("车辆信息不存在");
    return Response::json({{"code", 1}, {"msg", "标价成功"}});
  }, RouteShape{{NumberField::decimal("sell_price", 0, kMostPrice, "5.50")}, {Signing::Kind::Token, {"publish_id", "sell_price"}}, false,
                [market](const Request& request) {
                  return market->sessionDealer(request) ? Response::json({{"code", "0"}, {"msg", "价格错误"}})
                                                        : CoreMarket::sessionInvalidReply();
                }});
}

}  // namespace demo
