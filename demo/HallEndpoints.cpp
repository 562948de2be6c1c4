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

// The cars of one sale: a city session's cars still on sale whose bidding starts on one day (all
// of them, or only its partner cars for the small circle). Every figure of its row comes from them.
struct Sale {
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

// A city session's sales: today's and tomorrow's, each whole and its partner cars' small circle.
struct Session {
  Sale today, tomorrow, circleToday, circleTomorrow;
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

json saleRow(const Sale& sale, const std::string& title, bool tomorrow) {
  const CatalogueCar& car = sale.first;
  const auto [hour, minutes] = hallTime(*sale.starts, tomorrow);
  return {{"id", hallSaleId(car.chanelId, tomorrow)},
          {"channelTitle", title},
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

json circleRow(const Sale& sale, bool tomorrow) {
  json circle = saleRow(sale, sale.first.cityName + "车商圈", tomorrow);
  circle["channelType"] = 1;
  circle["channelSmallType"] = smallType(sale.first.channelType);
  return circle;
}

// What follows a session's channel id in the id of its sale of tomorrow.
constexpr char kTomorrowMark[] = "-1";

}  // namespace

bool inTomorrowsSale(const CatalogueCar& car, std::time_t now) {
  return car.state != "3" && localTimeTextAt(biddingStartOf(car, now), "%Y-%m-%d") > localTimeTextAt(now, "%Y-%m-%d");
}

std::string hallSaleId(const std::string& channelId, bool tomorrow) { return tomorrow ? channelId + kTomorrowMark : channelId; }

bool inHallSale(const CatalogueCar& car, const std::string& saleId, std::time_t now) {
  if (saleId == "0") return true;
  const bool tomorrow = saleId.ends_with(kTomorrowMark) && saleId.size() > std::string(kTomorrowMark).size();
  const std::string channel = tomorrow ? saleId.substr(0, saleId.size() - std::string(kTomorrowMark).size()) : saleId;
  return car.chanelId == channel && inTomorrowsSale(car, now) == tomorrow;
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
      // A car bidding now, or whose bidding starts today, is in today's sale; one that starts
      // after today is in tomorrow's.
      const std::time_t starts = biddingStartOf(car, now);
      const bool tomorrow = inTomorrowsSale(car, now);
      auto stake = car.stakes.find(userId);
      const bool follows = stake != car.stakes.end() && stake->second.attention;
      (tomorrow ? session.tomorrow : session.today).add(car, follows, starts);
      if (car.isPartner) (tomorrow ? session.circleTomorrow : session.circleToday).add(car, follows, starts);
    }
    json list = json::array();
    for (const auto& id : order) {
      const Session& session = sessions[id];
      if (session.circleToday.cars > 0) list.push_back(circleRow(session.circleToday, false));
      if (session.circleTomorrow.cars > 0) list.push_back(circleRow(session.circleTomorrow, true));
      if (session.today.cars > 0) list.push_back(saleRow(session.today, session.today.first.channelName, false));
      if (session.tomorrow.cars > 0) {
        list.push_back(saleRow(session.tomorrow, session.tomorrow.first.cityName + "明日专场", true));
      }
    }
    return Response::json({{"result", "0"}, {"message", ""}, {"data", {{"channelEntityList", list}}}});
  });
}

}  // namespace demo
