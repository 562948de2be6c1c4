#include "demo/HallEndpoints.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <map>
#include <set>
#include <sstream>

namespace demo {

namespace {

using nlohmann::json;

// The city ids of a hall "req"; none when it is not ids of digits joined by ",".
std::optional<std::set<std::string>> cityIds(const std::string& req) {
  std::set<std::string> ids;
  std::stringstream in(req);
  std::string id;
  while (std::getline(in, id, ',')) {
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    ids.insert(id);
  }
  if (ids.empty()) return std::nullopt;
  return ids;
}

// The cars of one sale (see Sale): every figure of its row comes from them.
struct SaleCars {
  CatalogueCar first;  // the session's city, market, name and kind
  int cars = 0, followed = 0;
  bool bidding = false, waiting = false;
  int secondsLeft = 0;  // of the bidding in the sale, as the cars read now
  // When the sale starts: the earliest start of its cars' bidding, as their own pages tell it; a
  // sale bidding now started with its first car.
  std::optional<std::time_t> starts;

  void add(const CatalogueCar& car, bool follows, std::time_t startsAt) {
    if (cars == 0) first = car;
    ++cars;
    followed += follows;
    bidding = bidding || car.state == "3";
    waiting = waiting || car.state == "1";
    if (car.state == "3") secondsLeft = std::max(secondsLeft, car.bidSeconds);
    if (!starts || startsAt < *starts) starts = startsAt;
  }
  // 1 running while one of its cars bids, 2 about to start while one waits for its bidding, else 0.
  int status() const { return bidding ? 1 : waiting ? 2 : 0; }
};

// A city session's sales, in the hall's order: the small circles', then its own, each by day.
using Session = std::map<std::pair<bool, std::string>, std::pair<Sale, SaleCars>>;

SaleCars& carsOf(Session& session, const Sale& sale) {
  return session.try_emplace({!sale.circle, sale.day}, sale, SaleCars{}).first->second.second;
}

// The hour as the hall writes it, with a leading 1 for tomorrow ("109" for 9 o'clock tomorrow),
// and its minutes.
std::pair<int, std::string> hallTime(std::time_t at, bool tomorrow) {
  const int hour = std::atoi(localTimeTextAt(at, "%H").c_str());
  return {tomorrow ? 100 + hour : hour, localTimeTextAt(at, "%M")};
}

// The small-circle kind of a sale's kind: online 0 -> 1, on site 2 -> 3, quick 3 -> 4.
int smallType(const std::string& channelType) {
  if (channelType == "2") return 3;
  if (channelType == "3") return 4;
  return 1;
}

// What sets a row of each kind apart: a later day's start, and a small circle's kind of sale.
struct RowKind {
  bool tomorrow = false;
  bool circle = false;
};

RowKind rowKind(Sale::Kind kind) {
  switch (kind) {
    case Sale::Kind::Today: return {false, false};
    case Sale::Kind::Tomorrow: return {true, false};
    case Sale::Kind::CircleToday: return {false, true};
    case Sale::Kind::CircleTomorrow: return {true, true};
  }
  return {};
}

json saleRow(const Sale& which, const SaleCars& sale, std::time_t now) {
  const CatalogueCar& car = sale.first;
  const auto [tomorrow, circle] = rowKind(which.kind(now));
  const auto [hour, minutes] = hallTime(*sale.starts, tomorrow);
  // The cars as read carry their sale's name.
  json row = {{"id", which.id()},
              {"channelTitle", car.channelName},
              {"cityName", car.cityName},
              {"marketName", car.marketName},
              {"auctionSum", std::to_string(sale.cars)},
              {"attentionNum", sale.followed},
              // Tomorrow's sale is neither running nor about to start today.
              {"channelStatus", std::to_string(tomorrow ? 0 : sale.status())},
              {"beginTime", std::to_string(hour)},
              {"beginMinTime", minutes},
              {"timeLeft", std::to_string(sale.secondsLeft)},
              {"channelType", std::stoi(car.channelType.empty() ? "0" : car.channelType)}};
  if (circle) {
    row["channelType"] = 1;
    row["channelSmallType"] = smallType(car.channelType);
  }
  return row;
}

}  // namespace

bool inHallSale(const CatalogueCar& car, const std::string& saleId) { return saleId == "0" || Sale::of(car).id() == saleId; }

void installHallEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue) {
  server.route("POST", "/ChannelData/GetChannelData.ashx", [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    auto ids = cityIds(request.field("req"));
    if (!ids) return Response::json({{"result", "-1"}, {"message", kHallBadRequestText}});
    const bool allCities = ids->count("0") != 0;
    const std::string userId = userIdOf(*dealer);
    std::map<std::string, Session> sessions;
    std::vector<std::string> order;
    const std::time_t now = catalogue->wallNow();
    // Only the cars on sale in the cities asked for are copied: the catalogue keeps every car a dealer holds.
    for (const auto& car : catalogue->carsWhere([&](const CatalogueCar& c) { return onSale(c) && (allCities || ids->count(c.cityId)); })) {
      auto [at, added] = sessions.try_emplace(car.chanelId);
      if (added) order.push_back(car.chanelId);
      Session& session = at->second;
      carsOf(session, Sale::of(car)).add(car, follows(car, userId), biddingStartOf(car, now));
    }
    json list = json::array();
    for (const auto& id : order)
      for (const auto& [key, sale] : sessions[id]) list.push_back(saleRow(sale.first, sale.second, now));
    return Response::json({{"result", "0"}, {"message", ""}, {"data", {{"channelEntityList", list}}}});
  }, RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
}

}  // namespace demo
