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

// A city session's sales: today's and tomorrow's, and each day's small circle of its partner cars.
struct Session {
  SaleCars today, tomorrow, circleToday, circleTomorrow;
  SaleCars& of(const Sale& sale) {
    if (sale.circle) return sale.tomorrow ? circleTomorrow : circleToday;
    return sale.tomorrow ? tomorrow : today;
  }
};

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

json saleRow(const SaleCars& sale, bool tomorrow, bool circle) {
  const CatalogueCar& car = sale.first;
  const auto [hour, minutes] = hallTime(*sale.starts, tomorrow);
  const Sale which{car.chanelId, tomorrow, circle};
  // The cars as read carry their sale's name.
  return {{"id", which.id()},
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
}

json circleRow(const SaleCars& sale, bool tomorrow) {
  json circle = saleRow(sale, tomorrow, true);
  circle["channelType"] = 1;
  circle["channelSmallType"] = smallType(sale.first.channelType);
  return circle;
}

}  // namespace

std::string hallSaleId(const std::string& channelId, bool tomorrow) { return Sale{channelId, tomorrow, false}.id(); }

bool inHallSale(const CatalogueCar& car, const std::string& saleId, std::time_t now) {
  return saleId == "0" || Sale::of(car, now).id() == saleId;
}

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
      auto stake = car.stakes.find(userId);
      const bool follows = stake != car.stakes.end() && stake->second.attention;
      session.of(Sale::of(car, now)).add(car, follows, biddingStartOf(car, now));
    }
    json list = json::array();
    for (const auto& id : order) {
      const Session& session = sessions[id];
      if (session.circleToday.cars > 0) list.push_back(circleRow(session.circleToday, false));
      if (session.circleTomorrow.cars > 0) list.push_back(circleRow(session.circleTomorrow, true));
      if (session.today.cars > 0) list.push_back(saleRow(session.today, false, false));
      if (session.tomorrow.cars > 0) list.push_back(saleRow(session.tomorrow, true, false));
    }
    return Response::json({{"result", "0"}, {"message", ""}, {"data", {{"channelEntityList", list}}}});
  });
}

}  // namespace demo
