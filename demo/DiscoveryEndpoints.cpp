#include "demo/DiscoveryEndpoints.h"

#include <algorithm>

#include "platform/foundation/Text.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr int kDemoUnreadNotices = 2;

Response accepted(json data, const std::string& message = "") {
  return Response::json({{"result", "0"}, {"message", message}, {"data", std::move(data)}});
}

Response refusal(const std::string& text, const std::string& result = "-1") {
  return Response::json({{"result", result}, {"message", text}});
}

std::string userIdOf(const Dealer& dealer) {
  auto found = dealer.profile.find("userId");
  if (found == dealer.profile.end()) return "";
  return found->is_string() ? found->get<std::string>() : found->dump();
}

// Still offered: not ended, not sold.
bool onSale(const CatalogueCar& car) { return car.state != "2" && !car.order && !car.sale; }

// The list's status: 0 tendering, 1 waiting for the live auction, 2 bidding.
int auctionStatus(const CatalogueCar& car) {
  if (car.state == "0") return 0;
  if (car.state == "1") return 1;
  return 2;
}

// A publish id of digits as the number the server writes, anything else as it is.
json numberOrText(const std::string& id) {
  const bool digits = !id.empty() && id.size() < 16 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? json(std::stoll(id)) : json(id);
}

}  // namespace

json carListItemJson(const CarCatalogue& catalogue, const CatalogueCar& car, const std::string& userId) {
  DealerStake stake;
  if (auto found = car.stakes.find(userId); found != car.stakes.end()) stake = found->second;
  const bool needsLook = car.conditionGrade == "需看车";
  const std::string year = car.registDate.size() >= 4 ? car.registDate.substr(0, 4) : "未上牌";
  return {
      {"auctionTitle", car.auctionName},
      // Ids go out as numbers, as the server writes them.
      {"id", numberOrText(car.publishId)},
      {"imgUrl", catalogue.photoUrl(car, 1)},
      {"isAttention", stake.attention ? "1" : "0"},
      {"kilometers", car.mile},
      {"origin", car.cityName},
      {"parkingNum", car.parkingNumber},
      {"pricesStart", car.startPrice},
      {"vehicleBelong", car.carPlaceCity},
      {"vehicleCondition", needsLook ? "需看车：车况请现场确认" : car.conditionGrade},
      {"year", year},
      {"carPlaceCity", car.carPlaceCity},
      {"auctionStatus", std::to_string(auctionStatus(car))},
      {"channelName", car.channelName},
      {"carUseType", car.carUseType},
      {"promotionFee", car.promotionFee},
      {"carSourceID", car.carSourceId},
      {"seatsNumber", std::stoi(car.seatsNumber.empty() ? "5" : car.seatsNumber)},
      {"isBid", !stake.myPrice.empty() || !stake.myTenderPrice.empty() ? "1" : "0"},
      {"isPartner", car.isPartner ? "1" : "0"},
      {"isOut", car.isOut ? "1" : "0"},
      {"isLottery", car.isLottery ? 1 : 0},
      {"conditionGradeSmall", needsLook ? "--" : car.conditionGrade},
      {"channelType", car.channelType},
  };
}

namespace {

bool isTextList(const json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
}

// The car list's "req" as the client writes it; none when a key is missing or of another type.
std::optional<json> carListReq(const std::string& text) {
  json req = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (req.is_discarded() || !req.is_object()) return std::nullopt;
  for (const char* key : {"brandSearch", "serialSearch", "conditionSearch", "moneySearch", "yearSearch", "orderNum",
                          "onLineSearch", "citySearch"}) {
    if (!req.contains(key) || !isTextList(req[key])) return std::nullopt;
  }
  for (const char* key : {"attentionSearch", "channelID", "lastPublishID", "currentPublishID"}) {
    if (!req.contains(key) || !req[key].is_string()) return std::nullopt;
  }
  for (const char* key : {"partnerSearch", "pageSize", "currentPage"}) {
    if (!req.contains(key) || !req[key].is_number_integer()) return std::nullopt;
  }
  if (req["pageSize"].get<int>() < 1) return std::nullopt;
  return req;
}

bool inCities(const CatalogueCar& car, const json& cities) {
  for (const auto& id : cities)
    if (id == "0" || id == car.cityId) return true;
  return false;
}

// Orders the matching cars by the list's sort code: "2" price up, "3" price down, "4" newest
// registration first, "8" largest discount first; any other code keeps the catalogue order.
void sortCars(std::vector<CatalogueCar>& cars, const json& orderNum) {
  const std::string code = orderNum.empty() ? "0" : orderNum.front().get<std::string>();
  auto price = [](const CatalogueCar& car) { return platform::doubleValue(car.startPrice); };
  auto fee = [](const CatalogueCar& car) { return platform::doubleValue(car.promotionFee); };
  if (code == "2") {
    std::stable_sort(cars.begin(), cars.end(), [&](const auto& a, const auto& b) { return price(a) < price(b); });
  } else if (code == "3") {
    std::stable_sort(cars.begin(), cars.end(), [&](const auto& a, const auto& b) { return price(a) > price(b); });
  } else if (code == "4") {
    std::stable_sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) { return a.registDate > b.registDate; });
  } else if (code == "8") {
    std::stable_sort(cars.begin(), cars.end(), [&](const auto& a, const auto& b) { return fee(a) > fee(b); });
  }
}

std::vector<std::string> namesOf(const std::string& req) {
  if (req.empty() || req == "全国") return {};
  return platform::split(req, ",");
}

}  // namespace

const std::vector<DemoCenterCity>& demoCenterCities() {
  static const std::vector<DemoCenterCity> cities = {
      {"201", "北京", "京"}, {"2401", "上海", "沪"}, {"2601", "天津", "津"}, {"3001", "杭州", "杭"}, {"2501", "成都", "成"},
      {"501", "广州", "广"}, {"1201", "武汉", "武"}, {"502", "深圳", "深"},  {"2701", "西安", "西"}};
  return cities;
}

void installDiscoveryEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                               std::shared_ptr<CarCatalogue> catalogue) {
  server.route("POST", "/ChannelData/GetCenterCityList.ashx", [](const Request&) {
    json list = json::array();
    for (const auto& city : demoCenterCities()) {
      // The server writes the ids as numbers.
      list.push_back({{"cityID", std::stoi(city.id)}, {"cityName", city.name}, {"cityShortName", city.shortName}});
    }
    return accepted({{"centerCityList", list}});
  });

  server.route("POST", "/ChannelData/GetBannerList.ashx", [market, catalogue, base = server.baseUrl()](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    const auto names = namesOf(request.field("req"));
    int count = 0;
    for (const auto& car : catalogue->cars()) {
      if (!onSale(car)) continue;
      if (names.empty() || std::find(names.begin(), names.end(), car.cityName) != names.end()) ++count;
    }
    const std::string nearest = names.empty() ? "北京" : names.front();
    std::string cityId = "0";
    for (const auto& city : demoCenterCities())
      if (city.name == nearest) cityId = city.id;
    json banners = json::array();
    const char* titles[] = {"新春特惠 交易服务费五折", "小圈子拍卖 同行互信", "检测报告全新升级"};
    for (int i = 0; i < 3; ++i) {
      banners.push_back({{"bannerTitel", titles[i]},
                         {"bannerContent1", titles[i]},
                         {"picURL", base + "/images/banner-" + std::to_string(i + 1) + ".jpg"},
                         {"action", "1"},
                         {"data", base + "/m/Banner/" + std::to_string(i + 1) + ".html"}});
    }
    return accepted({{"cityID", cityId},
                     {"cityName", nearest},
                     {"activityNum", 3},
                     {"auctioningCarNum", count},
                     {"unReadMsgNum", kDemoUnreadNotices},
                     {"innerBanner", banners}});
  });

  server.route("GET", "/m/Banner/*", [](const Request& request) {
    Response page = Response::text("<html><head><meta charset=\"utf-8\"><title>活动</title></head><body><h1>活动详情</h1><p>" +
                                   request.path + "</p></body></html>");
    page.contentType = "text/html; charset=utf-8";
    return page;
  });

  server.route("POST", "/ChannelData/GetAuctionList.ashx", [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    auto req = carListReq(request.field("req"));
    if (!req) return refusal(kCarListBadRequestText);
    const std::string channel = (*req)["channelID"];
    const bool partnerOnly = (*req)["partnerSearch"].get<int>() == 1;
    std::vector<CatalogueCar> matching;
    for (auto& car : catalogue->cars()) {
      if (!onSale(car) || !inCities(car, (*req)["citySearch"])) continue;
      if (channel != "0" && car.chanelId != channel) continue;
      if (partnerOnly && !car.isPartner) continue;
      matching.push_back(std::move(car));
    }
    sortCars(matching, (*req)["orderNum"]);
    const std::string cursor = (*req)["lastPublishID"];
    const bool rebuild = (*req)["currentPage"].get<int>() == 0;
    const std::size_t pageSize = (*req)["pageSize"].get<std::size_t>();
    auto at = std::find_if(matching.begin(), matching.end(), [&](const auto& car) { return car.publishId == cursor; });
    std::size_t from = 0;
    std::size_t to = 0;
    if (rebuild) {
      // The rows the client had: from the start up to its last row (a page when that car is gone).
      to = at == matching.end() ? std::min(pageSize, matching.size()) : static_cast<std::size_t>(at - matching.begin()) + 1;
    } else if (cursor == "0") {
      to = std::min(pageSize, matching.size());
    } else {
      from = at == matching.end() ? matching.size() : static_cast<std::size_t>(at - matching.begin()) + 1;
      to = std::min(from + pageSize, matching.size());
    }
    json cars = json::array();
    const std::string userId = userIdOf(*dealer);
    for (std::size_t i = from; i < to; ++i) cars.push_back(carListItemJson(*catalogue, matching[i], userId));
    const std::string next = to >= matching.size() || to == from ? "-1" : matching[to - 1].publishId;
    return accepted({{"pageIndex", static_cast<int>(to / pageSize)}, {"lastPublishID", next}, {"auctionListEntity", cars}});
  });

  server.route("POST", "/AuctionBid/AuctionAttention.ashx", [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    if (req.is_discarded() || !req.is_object() || !req.contains("auctionId") || !req["auctionId"].is_string() ||
        !req.contains("carSourceID") || !req["carSourceID"].is_string() || req.value("source", "") != "5") {
      return refusal(kCarListBadRequestText);
    }
    auto car = catalogue->byPublishId(req["auctionId"]);
    if (!car || car->carSourceId != req["carSourceID"]) return refusal("车辆信息不存在");
    const std::string userId = userIdOf(*dealer);
    bool nowFollowed = false;
    catalogue->update(car->publishId, [&](CatalogueCar& held) {
      auto& stake = held.stakes[userId];
      stake.attention = !stake.attention;
      nowFollowed = stake.attention;
    });
    return Response::json({{"result", "0"}, {"message", nowFollowed ? "关注成功" : "取消关注成功"}});
  });
}

}  // namespace demo
