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

// The cars of one city session that are still on sale.
struct Session {
  CatalogueCar first;  // the session's city, market, name and kind
  int cars = 0, followed = 0;
  int partnerCars = 0, partnerFollowed = 0;
  bool bidding = false, waiting = false;
  int secondsLeft = 0;  // of the bidding in the session, as the cars read now
  // When the sale starts: the earliest start of its cars' bidding (of the partner cars' for the
  // small circle), as their own pages tell it; a sale bidding now started with its first car.
  std::optional<std::time_t> starts, partnerStarts;
};

void takeEarlier(std::optional<std::time_t>& earliest, std::time_t at) {
  if (!earliest || at < *earliest) earliest = at;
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

json sale(const Session& session, const std::string& title, int cars, int followed,
          const std::pair<int, std::string>& time, int status) {
  const CatalogueCar& car = session.first;
  const auto& [hour, minutes] = time;
  return {{"id", car.chanelId},
          {"channelTitle", title},
          {"cityName", car.cityName},
          {"marketName", car.marketName},
          {"auctionSum", std::to_string(cars)},
          {"attentionNum", followed},
          {"channelStatus", std::to_string(status)},
          {"beginTime", std::to_string(hour)},
          {"beginMinTime", minutes},
          {"timeLeft", std::to_string(session.secondsLeft)},
          {"channelType", std::stoi(car.channelType.empty() ? "0" : car.channelType)}};
}

}  // namespace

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
    for (const auto& car : catalogue->cars()) {
      if (car.state == "2" || car.order || car.sale) continue;
      if (!allCities && !ids->count(car.cityId)) continue;
      auto [at, added] = sessions.try_emplace(car.chanelId);
      Session& session = at->second;
      if (added) {
        session.first = car;
        order.push_back(car.chanelId);
      }
      const std::time_t starts = biddingStartOf(car, now);
      takeEarlier(session.starts, starts);
      if (car.isPartner) takeEarlier(session.partnerStarts, starts);
      auto stake = car.stakes.find(userId);
      const bool follows = stake != car.stakes.end() && stake->second.attention;
      ++session.cars;
      session.followed += follows;
      if (car.isPartner) ++session.partnerCars, session.partnerFollowed += follows;
      session.bidding = session.bidding || car.state == "3";
      if (car.state == "3") session.secondsLeft = std::max(session.secondsLeft, car.bidSeconds);
      session.waiting = session.waiting || car.state == "1";
    }
    json list = json::array();
    for (const auto& id : order) {
      const Session& session = sessions[id];
      const int status = session.bidding ? 1 : session.waiting ? 2 : 0;
      // A sale whose first car starts after today is tomorrow's, and no sale of today.
      const std::string today = localTimeTextAt(now, "%Y-%m-%d");
      const bool startsToday = localTimeTextAt(*session.starts, "%Y-%m-%d") <= today;
      if (session.partnerCars > 0) {
        const bool circleToday = localTimeTextAt(*session.partnerStarts, "%Y-%m-%d") <= today;
        json circle = sale(session, session.first.cityName + "车商圈", session.partnerCars, session.partnerFollowed,
                           hallTime(*session.partnerStarts, !circleToday), circleToday ? status : 0);
        circle["channelType"] = 1;
        circle["channelSmallType"] = smallType(session.first.channelType);
        list.push_back(circle);
      }
      if (startsToday) {
        list.push_back(sale(session, session.first.channelName, session.cars, session.followed,
                            hallTime(*session.starts, false), status));
      }
      // Every sale comes round again tomorrow at the hour it starts, with the cars still on sale then.
      json tomorrow = sale(session, session.first.cityName + "明日专场", session.cars, session.followed,
                           hallTime(*session.starts, true), 0);
      tomorrow["timeLeft"] = "0";
      list.push_back(std::move(tomorrow));
    }
    return Response::json({{"result", "0"}, {"message", ""}, {"data", {{"channelEntityList", list}}}});
  });
}

}  // namespace demo
