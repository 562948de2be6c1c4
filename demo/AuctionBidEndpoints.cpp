#include "demo/AuctionBidEndpoints.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "demo/AuctionEndpoints.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/ValuationEndpoints.h"

namespace demo {

namespace {

using nlohmann::json;

// Below this available deposit (yuan) a dealer may neither bid nor tender.
constexpr long kLeastDepositYuan = 2000;
// A tender above this many times what the market says the car is worth is refused (-16): far
// enough above the market for any real dealer's sealed price, near enough that a slip of the
// keyboard (a price in yuan where ten thousands were meant) is never taken, held and won.
constexpr int kMostOverMarket = 2;

Response feature(const std::string& code, json data = json::object()) {
  data["result"] = code;
  return Response::json({{"result", "0"}, {"message", ""}, {"data", std::move(data)}});
}

std::string textOf(const json& profile, const char* key) {
  auto found = profile.find(key);
  if (found == profile.end()) return "";
  return found->is_string() ? found->get<std::string>() : found->is_number() ? found->dump() : "";
}

bool depositTooLow(const Dealer& dealer) { return std::atol(textOf(dealer.profile, "fund").c_str()) < kLeastDepositYuan; }

// The request's "req" as an object whose listed members are all texts; none otherwise.
std::optional<json> reqObject(const Request& request, std::initializer_list<const char*> texts) {
  json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
  if (!req.is_object()) return std::nullopt;
  for (const char* key : texts)
    if (!req.contains(key) || !req[key].is_string()) return std::nullopt;
  return req;
}

// A price of at most two decimals above 0, in hundreds of yuan; 0 for anything else.
int priceHundreds(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return 0;
  const auto dot = text.find('.');
  if (dot != std::string::npos && (text.size() - dot - 1 > 2 || text.find('.', dot + 1) != std::string::npos)) return 0;
  return CarCatalogue::hundreds(text);
}

}  // namespace

int tenderCeilingHundreds(const CatalogueCar& car, std::time_t at) {
  return static_cast<int>(std::min<long long>(snapshot::kMostHundreds,
                                              static_cast<long long>(kMostOverMarket) * demoMarketValueHundreds(car, at)));
}

namespace {

// What the check and the tender share: the session, the "req", the car and the tender window.
struct TenderAsk {
  Dealer dealer;
  CatalogueCar car;
  std::string userId;
  std::string vendorId;
  std::string price;
  int hundreds = 0;
};

std::variant<TenderAsk, Response> readTender(const Request& request, CoreMarket& market, CarCatalogue& catalogue) {
  auto dealer = market.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto req = reqObject(request, {"userId", "auctionId", "tenderPrice", "op", "currTvaId"});
  if (!req || (*req)["op"] != "tender") return feature("-7");
  TenderAsk ask{*dealer, {}, textOf(dealer->profile, "userId"), textOf(dealer->profile, "vendorId"),
                (*req)["tenderPrice"].get<std::string>(), 0};
  if ((*req)["userId"] != ask.userId || (*req)["currTvaId"] != ask.vendorId) return feature("-7");
  auto car = catalogue.byPublishId((*req)["auctionId"].get<std::string>());
  if (!car) return feature("-7");
  ask.car = *car;
  if (car->state != "0") return feature("-3");
  if (depositTooLow(*dealer)) return feature("-4");
  ask.hundreds = priceHundreds(ask.price);
  if (ask.hundreds <= 0) return feature("-2");
  if (ask.hundreds < CarCatalogue::hundreds(car->startPrice)) return feature("-15");
  if (ask.hundreds > tenderCeilingHundreds(*car, catalogue.wallNow())) return feature("-16");
  auto mine = car->stakes.find(ask.userId);
  if (mine != car->stakes.end() && !mine->second.myTenderPrice.empty()) return feature("-10");
  for (const auto& [user, stake] : car->stakes)
    if (user != ask.userId && CarCatalogue::hundreds(stake.myTenderPrice) == ask.hundreds) return feature("-12");
  return ask;
}

json feesOf(const CatalogueCar& car, const std::string& price) {
  const auto fees = tenderFeesFor(car, price);
  if (!fees) return json::object();
  return {{"tenderPrice", price}, {"buyerTotalFee", fees->totalFee}, {"buyerAgentFee", fees->agentFee},
          {"buyerTradeFee", fees->tradeFee}};
}


}  // namespace

void installAuctionBidEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                                std::shared_ptr<CarCatalogue> catalogue, std::shared_ptr<LiveAuctionEngine> engine) {
  // A price is ten-thousands of yuan with at most two decimals, at most a price's most.
  const auto priced = [market](const char* member) {
    return RouteShape{{NumberField::hundredths(member, snapshot::kMostHundreds, "5.00")}, {Signing::Kind::Session, {}}, false,
                      [market](const Request& request) {
                        return market->sessionDealer(request) ? feature("-2") : CoreMarket::sessionInvalidReply();
                      }};
  };
  server.route("POST", "/AuctionBid/AuctionBidPrice.ashx", [market, catalogue, engine](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    auto req = reqObject(request, {"auctionId", "currentPrice", "op"});
    if (!req || (*req)["op"] != "auc1" || !(*req).contains("pd") || !(*req)["pd"].is_number_integer() ||
        (*req)["pd"] != 500) {
      return feature("-9");
    }
    auto car = catalogue->byPublishId((*req)["auctionId"].get<std::string>());
    if (!car) return feature("-9");
    const std::string userId = textOf(dealer->profile, "userId");
    if (car->isPartner && userId != kDemoDealerUserId) return feature("-8");
    // A dealer whose price leads the round holds his deposit on it already: his raise takes no
    // other hold, so it asks nothing of what is available.
    if (depositTooLow(*dealer) && roundStakeOf(*car, userId) != RoundStake::Leading) return feature("-4");
    const int price = priceHundreds((*req)["currentPrice"].get<std::string>());
    if (price <= 0) return feature("-2");
    return feature(std::to_string(engine->bidOn(car->publishId, textOf(dealer->profile, "vendorId"), price)));
  }, priced("req.currentPrice"));

  server.route("POST", "/AuctionBid/CheckTender.ashx", [market, catalogue, engine](const Request& request) {
    auto ask = readTender(request, *market, *catalogue);
    if (auto* refusal = std::get_if<Response>(&ask)) return *refusal;
    const auto& asked = std::get<TenderAsk>(ask);
    // The check answers as the tender would: with a live sale, only while the sale holds the car's
    // tender period open.
    if (engine) {
      const auto lot = engine->lot(asked.car.publishId);
      if (!lot || lot->phase != "tender") return feature("-3");
    }
    return feature("0", feesOf(asked.car, asked.price));
  }, priced("req.tenderPrice"));

  server.route("POST", "/AuctionBid/AuctionTender.ashx", [market, catalogue, engine](const Request& request) {
    auto read = readTender(request, *market, *catalogue);
    if (auto* refusal = std::get_if<Response>(&read)) return *refusal;
    const auto& ask = std::get<TenderAsk>(read);
    // A car of a live sale carries the tender into its bidding and its deal; the sale refuses one
    // whose tender period has just closed.
    if (engine && !engine->takeTender(ask.car.publishId, ask.vendorId, ask.hundreds)) return feature("-3");
    bool highest = false;
    int tenders = 0;
    catalogue->update(ask.car.publishId, [&](CatalogueCar& car) {
      auto& stake = car.stakes[ask.userId];
      stake.myTenderPrice = CarCatalogue::priceText(ask.hundreds);
      stake.attention = true;
      highest = ask.hundreds > CarCatalogue::hundreds(car.tenderHighPrice);
      if (highest) car.tenderHighPrice = stake.myTenderPrice;
      for (const auto& [user, each] : car.stakes) tenders += each.myTenderPrice.empty() ? 0 : 1;
    });
    json data = feesOf(ask.car, ask.price);
    data["tenderPrice"] = CarCatalogue::priceText(ask.hundreds);
    data["tenderCount"] = std::to_string(tenders);
    data["isHighestPrice"] = highest ? "1" : "0";
    data["publishType"] = "1";
    // The page takes the reply's promotion in place of its own: it is the car's, as the quote says.
    data["promotionFee"] = ask.car.promotionFee;
    return feature("0", data);
  }, priced("req.tenderPrice"));

  server.route("POST", "/ChannelData/GetStatesEnd.ashx", [market, catalogue, engine](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    auto deal = engine->dealFor(request.field("req"), textOf(dealer->profile, "vendorId"));
    if (!deal) return Response::json({{"result", "0"}, {"message", ""}, {"data", {{"uType", "bidding"}}}});
    (*deal)["result"] = "5";
    // The promotion the deal offers him is his stake's, as on every other page of the car.
    if (const auto car = catalogue->byPublishId(request.field("req")))
      (*deal)["promotionFee"] = offersTheListing(roundStakeOf(*car, textOf(dealer->profile, "userId"))) ? car->promotionFee : "0";
    return Response::json(*deal);
  }, RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
}

}  // namespace demo
