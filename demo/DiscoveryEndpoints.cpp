#include "demo/DiscoveryEndpoints.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "demo/HallEndpoints.h"
#include "demo/ListCursor.h"
#include "demo/Replies.h"
#include "platform/foundation/Text.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr int kDemoUnreadNotices = 2;

// Home's banners: the title the banner shows and what its page says of the offer.
struct HomeBanner {
  const char* title;
  const char* text;
};
const std::vector<HomeBanner>& homeBanners() {
  static const std::vector<HomeBanner> banners{
      {"新春特惠 交易服务费五折", "活动期间成交的车辆，交易服务费五折，活动截止12月31日。"},
      {"小圈子拍卖 同行互信", "邀请信任的同行加入您的小圈子，圈内车辆优先竞拍。"},
      {"检测报告全新升级", "检测报告全新升级，车况一目了然。"},
  };
  return banners;
}

Response discoveryRefusal(const std::string& text, const std::string& result = "-1") {
  return Response::json({{"result", result}, {"message", text}});
}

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
      {"conditionGradeSmall", car.conditionGradeSmall},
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

// Bidding soonest first: the cars bidding now, the one whose bidding ends first first; then every
// other car by when its bidding starts as of `now` (wall time), a tender period by its time left.
bool biddingSooner(const CatalogueCar& a, const CatalogueCar& b, std::time_t now) {
  const bool aBids = a.state == "3", bBids = b.state == "3";
  if (aBids != bBids) return aBids;
  if (aBids) return a.bidSeconds < b.bidSeconds;
  return biddingStartOf(a, now) < biddingStartOf(b, now);
}

// A condition's place from good to bad: A, B, C, D, then the cars that must be seen.
int conditionRank(const CatalogueCar& car) {
  static const std::map<std::string, int> grades = {{"A级", 0}, {"B级", 1}, {"C级", 2}, {"D级", 3}};
  const auto grade = grades.find(car.conditionGrade);
  return grade == grades.end() ? 4 : grade->second;
}

// The car list's orders by sort code, the codes of the sort page: "10" bidding soonest first, "8"
// largest discount first, "2" price up, "3" price down, "4" youngest first (a new car without a
// registration is the youngest), "6" condition from good to bad; any other code ("0", none
// chosen) keeps the catalogue order.
using CarOrderLess = std::function<bool(const CatalogueCar&, const CatalogueCar&)>;
std::map<std::string, CarOrderLess> carListOrders(std::time_t now) {
  auto price = [](const CatalogueCar& car) { return platform::doubleValue(car.startPrice); };
  return {{"10", [now](const CatalogueCar& a, const CatalogueCar& b) { return biddingSooner(a, b, now); }},
          {"2", [price](const CatalogueCar& a, const CatalogueCar& b) { return price(a) < price(b); }},
          {"3", [price](const CatalogueCar& a, const CatalogueCar& b) { return price(a) > price(b); }},
          {"4", [](const CatalogueCar& a, const CatalogueCar& b) {
             if (a.registDate.empty() != b.registDate.empty()) return a.registDate.empty();
             return a.registDate > b.registDate;
           }},
          {"6", [](const CatalogueCar& a, const CatalogueCar& b) { return conditionRank(a) < conditionRank(b); }},
          {"8", [](const CatalogueCar& a, const CatalogueCar& b) {
             return platform::doubleValue(a.promotionFee) > platform::doubleValue(b.promotionFee);
           }}};
}

// Orders the matching cars by the list's sort code (see carListOrders).
void sortCars(std::vector<CatalogueCar>& cars, const json& orderNum, std::time_t now) {
  const std::string code = orderNum.empty() ? "0" : orderNum.front().get<std::string>();
  const auto orders = carListOrders(now);
  if (auto at = orders.find(code); at != orders.end()) std::stable_sort(cars.begin(), cars.end(), at->second);
}

// The seeded brand table: id, index letter and manufacturer of each brand of the catalogue.
struct DemoBrand {
  const char* name;
  const char* id;
  const char* index;
  const char* manufacturerId;
  const char* manufacturer;
};

constexpr DemoBrand kBrands[] = {
    {"奥迪", "9", "A", "901", "一汽-大众奥迪"},   {"宝马", "3", "B", "301", "华晨宝马"},
    {"奔驰", "2", "B", "201", "北京奔驰"},        {"本田", "26", "B", "2601", "广汽本田"},
    {"比亚迪", "75", "B", "7501", "比亚迪"},      {"别克", "127", "B", "12701", "上汽通用别克"},
    {"标致", "13", "B", "1301", "东风标致"},      {"东风标致", "113", "D", "11301", "东风标致"},
    {"丰田", "5", "F", "501", "一汽丰田"},                   {"福特", "8", "F", "801", "长安福特"},
    {"广汽传祺", "82", "G", "8201", "广汽乘用车"}, {"哈弗", "181", "H", "18101", "长城汽车"},
    {"吉利", "25", "J", "2501", "吉利汽车"},      {"马自达", "58", "M", "5801", "一汽马自达"},
    {"奇瑞", "27", "Q", "2701", "奇瑞汽车"},                  {"起亚", "62", "Q", "6201", "东风悦达起亚"},
    {"日产", "63", "R", "6301", "东风日产"},      {"荣威", "19", "R", "1901", "上汽集团"},
    {"三菱", "69", "S", "6901", "广汽三菱"},      {"斯柯达", "33", "S", "3301", "上汽斯柯达"},
    {"沃尔沃", "70", "W", "7001", "沃尔沃亚太"},  {"现代", "12", "X", "1201", "北京现代"},
    {"雪佛兰", "71", "X", "7101", "上汽通用雪佛兰"}, {"雪铁龙", "72", "X", "7201", "东风雪铁龙"},
    {"英菲尼迪", "73", "Y", "7301", "东风英菲尼迪"}, {"长安", "76", "C", "7601", "长安汽车"},
    {"大众", "1", "D", "101", "上汽大众"},
};

const DemoBrand* brandOf(const std::string& name) {
  for (const auto& brand : kBrands)
    if (name == brand.name) return &brand;
  return nullptr;
}

std::string brandIdOf(const CatalogueCar& car) {
  const DemoBrand* brand = brandOf(car.brandName);
  return brand ? brand->id : "0";
}

// The series ids of the catalogue: a series' id is its brand's id and its place among the
// brand's series of the catalogue. Worked out once for a request, reading no car twice.
class SeriesIds {
 public:
  explicit SeriesIds(const CarCatalogue& catalogue) {
    catalogue.carsWhere([this](const CatalogueCar& car) {
      series_[car.brandName].insert(car.seriesName);
      return false;
    });
  }
  std::string of(const CatalogueCar& car) const {
    std::size_t at = 0;
    if (auto brand = series_.find(car.brandName); brand != series_.end())
      at = static_cast<std::size_t>(std::distance(brand->second.begin(), brand->second.find(car.seriesName)));
    return std::to_string(platform::integerValue(brandIdOf(car)) * 100 + static_cast<long long>(at) + 1);
  }

 private:
  std::map<std::string, std::set<std::string>> series_;
};

bool matchesOne(const json& wanted, const std::string& value) {
  return wanted.empty() || wanted.front() == "0" || wanted.front() == value;
}

// Any code of `wanted` matches (an empty list or "0" is no filter).
bool matchesAnyCode(const json& wanted, const std::function<bool(const std::string&)>& matches) {
  if (wanted.empty()) return true;
  for (const auto& code : wanted)
    if (code == "0" || matches(code.get<std::string>())) return true;
  return false;
}

std::vector<std::string> namesOf(const std::string& req) {
  if (req.empty() || req == "全国") return {};
  return platform::split(req, ",");
}

// One page of the list after the "req"'s cursor ("lastPublishID", the last row the client has):
// "currentPage" 0 asks again from the start through the cursor's car (at least a page). Sets
// `pastTheEnd` when a cursor other than "0" has no car after it.
json carListPage(const CarCatalogue& catalogue, const CursorList& list, const json& req, const std::string& userId,
                 bool* pastTheEnd = nullptr, std::pair<std::size_t, std::size_t>* rows = nullptr) {
  const std::vector<CatalogueCar>& matching = list.cars;
  const std::string cursor = req["lastPublishID"];
  const bool rebuild = req["currentPage"].get<int>() == 0;
  const std::size_t pageSize = req["pageSize"].get<std::size_t>();
  const std::size_t firstPage = std::min(pageSize, matching.size());
  std::size_t from = 0;
  std::size_t to = firstPage;
  if (rebuild) {
    // The rows the client had: from the start through its last row, or up to where that car stood.
    to = std::max(list.through().value_or(0), firstPage);
  } else if (cursor != "0") {
    from = list.after();
    to = std::min(from + pageSize, matching.size());
    if (pastTheEnd) *pastTheEnd = from >= matching.size();
  }
  json cars = json::array();
  for (std::size_t i = from; i < to; ++i) cars.push_back(carListItemJson(catalogue, matching[i], userId));
  if (rows) *rows = {from, to};
  const std::string next = to >= matching.size() || to == from ? "-1" : matching[to - 1].publishId;
  return {{"pageIndex", static_cast<int>(to / pageSize)}, {"lastPublishID", next}, {"auctionListEntity", cars}};
}

// The liked list's "req" as the client writes it; none when a key is missing or of another type.
std::optional<json> likedListReq(const std::string& text) {
  json req = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (req.is_discarded() || !req.is_object()) return std::nullopt;
  for (const char* key : {"citySearch", "orderNum"})
    if (!req.contains(key) || !isTextList(req[key])) return std::nullopt;
  for (const char* key : {"channelID", "lastPublishID", "currentPublishID"})
    if (!req.contains(key) || !req[key].is_string()) return std::nullopt;
  for (const char* key : {"pageSize", "currentPage"})
    if (!req.contains(key) || !req[key].is_number_integer()) return std::nullopt;
  if (req["pageSize"].get<int>() < 1) return std::nullopt;
  return req;
}

// The liked list's orders by sort code: "10", the car whose bidding comes first, as the car
// list's "10"; "12" (and any other code), the most interesting: the cars the dealer follows first
// (as `followed` tells), then the catalogue's order.
using FollowedTest = std::function<bool(const CatalogueCar&)>;
std::map<std::string, CarOrderLess> likedListOrders(const FollowedTest& followed, std::time_t now) {
  return {{"10", [now](const CatalogueCar& a, const CatalogueCar& b) { return biddingSooner(a, b, now); }},
          {"12", [followed](const CatalogueCar& a, const CatalogueCar& b) { return followed(a) && !followed(b); }}};
}

void orderLikedCars(std::vector<CatalogueCar>& cars, const std::string& code, const FollowedTest& followed,
                    std::time_t now) {
  const auto orders = likedListOrders(followed, now);
  const auto at = orders.find(code);
  std::stable_sort(cars.begin(), cars.end(), (at == orders.end() ? orders.find("12") : at)->second);
}

// Whether each car the liked list served a dealer since his first page was ordered as followed:
// the list orders its cursor car as it was ordered when served (the cars followed come first),
// however the dealer has followed or unfollowed it since, so its pages go on from where that row
// stood.
class ServedFollows {
 public:
  void serve(const std::string& userId, bool firstPage, const std::vector<CatalogueCar>& cars, std::size_t from,
             std::size_t to, const FollowedTest& orderedAsFollowed) {
    std::lock_guard lock(mutex_);
    auto& marks = byDealer_[userId];
    if (firstPage) marks.clear();
    for (std::size_t i = from; i < to; ++i) marks[cars[i].publishId] = orderedAsFollowed(cars[i]);
  }
  std::optional<bool> of(const std::string& userId, const std::string& publishId) const {
    std::lock_guard lock(mutex_);
    const auto dealer = byDealer_.find(userId);
    if (dealer == byDealer_.end()) return std::nullopt;
    const auto mark = dealer->second.find(publishId);
    return mark == dealer->second.end() ? std::nullopt : std::optional<bool>(mark->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, bool>> byDealer_;
};

template <class Orders>
std::vector<std::string> codesOf(const Orders& orders) {
  std::vector<std::string> codes;
  for (const auto& [code, less] : orders) codes.push_back(code);
  return codes;
}

}  // namespace

const std::vector<std::string>& carListSortCodes() {
  static const std::vector<std::string> codes = [] {
    auto all = codesOf(carListOrders(0));
    all.insert(all.begin(), "0");
    return all;
  }();
  return codes;
}

const std::vector<std::string>& likedListSortCodes() {
  static const std::vector<std::string> codes = codesOf(likedListOrders(nullptr, 0));
  return codes;
}

const LikedCarsPreference::Map& seededLikedCarsPreferences() {
  // The demo dealer likes Japanese family cars, Volkswagens under ten thousand yuan... and Audis.
  static const LikedCarsPreference::Map preferences = {
      {"10086", {{{"5", "26"}, {}, {}}, {{"1"}, {"1", "2", "3"}, {}}, {{"9"}, {}, {}}}}};
  return preferences;
}

const std::vector<DemoCenterCity>& demoCenterCities() {
  static const std::vector<DemoCenterCity> cities = {
      {"201", "北京", "京"}, {"2401", "上海", "沪"}, {"2601", "天津", "津"}, {"3001", "杭州", "杭"}, {"2501", "成都", "成"},
      {"501", "广州", "广"}, {"1201", "武汉", "武"}, {"502", "深圳", "深"},  {"2701", "西安", "西"}};
  return cities;
}

int yearAt(std::time_t wallTime) { return std::atoi(localTimeTextAt(wallTime, "%Y").c_str()); }

bool priceMatches(const CatalogueCar& car, const std::string& code) {
  const double price = platform::doubleValue(car.startPrice);
  static const std::map<std::string, std::pair<double, double>> bands = {
      {"1", {0, 3}}, {"2", {3, 5}}, {"3", {5, 10}}, {"4", {10, 20}}, {"5", {20, 1e9}}};
  auto band = bands.find(code);
  return band != bands.end() && price >= band->second.first && price < band->second.second;
}

bool ageMatches(const CatalogueCar& car, const std::string& code, int year) {
  const int age = car.registDate.size() >= 4 ? year - static_cast<int>(platform::integerValue(car.registDate.substr(0, 4))) : 0;
  static const std::map<std::string, std::pair<int, int>> bands = {{"1", {0, 2}}, {"2", {2, 6}}, {"3", {6, 10}}, {"4", {10, 1000}}};
  auto band = bands.find(code);
  return band != bands.end() && age >= band->second.first && age < band->second.second;
}

bool conditionMatches(const CatalogueCar& car, const std::string& code) {
  return car.conditionGrade == code || car.conditionGrade == code + "级";
}

bool auctionTypeMatches(const CatalogueCar& car, const std::string& code) {
  return code == "2" ? car.channelType == "2" : code == "1" && car.channelType != "2";
}

void installDiscoveryEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                               std::shared_ptr<CarCatalogue> catalogue) {
  const RouteShape readsInSession{{}, {Signing::Kind::Session, {}}, true, {}};
  server.route("POST", "/ChannelData/GetCenterCityList.ashx", [](const Request&) {
    json list = json::array();
    for (const auto& city : demoCenterCities()) {
      // The server writes the ids as numbers.
      list.push_back({{"cityID", std::stoi(city.id)}, {"cityName", city.name}, {"cityShortName", city.shortName}});
    }
    return accepted({{"centerCityList", list}});
  }, readsInSession);

  server.route("POST", "/ChannelData/GetBannerList.ashx", [market, catalogue, base = server.baseUrl()](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    const auto names = namesOf(request.field("req"));
    int count = 0;
    catalogue->carsWhere([&](const CatalogueCar& car) {
      if (onSale(car) && (names.empty() || std::find(names.begin(), names.end(), car.cityName) != names.end())) ++count;
      return false;
    });
    const std::string nearest = names.empty() ? "北京" : names.front();
    std::string cityId = "0";
    for (const auto& city : demoCenterCities())
      if (city.name == nearest) cityId = city.id;
    json banners = json::array();
    for (std::size_t i = 0; i < homeBanners().size(); ++i) {
      const HomeBanner& banner = homeBanners()[i];
      banners.push_back({{"bannerTitel", banner.title},
                         {"bannerContent1", banner.title},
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
  }, readsInSession);

  // A banner's page tells what its banner offers; an address no banner has is not found.
  server.route("GET", "/m/Banner/*", [](const Request& request) {
    const HomeBanner* banner = nullptr;
    for (std::size_t i = 0; i < homeBanners().size(); ++i)
      if (request.path == "/m/Banner/" + std::to_string(i + 1) + ".html") banner = &homeBanners()[i];
    Response page = banner == nullptr
                        ? Response::text("<html><head><meta charset=\"utf-8\"><title>活动</title></head><body><p>活动不存在</p></body></html>", 404)
                        : Response::text(std::string("<html><head><meta charset=\"utf-8\"><title>活动</title></head><body><h1>") +
                                         banner->title + "</h1><p>" + banner->text + "</p></body></html>");
    page.contentType = "text/html; charset=utf-8";
    return page;
  }, RouteShape{{}, {}, true, {}});

  server.route("POST", "/ChannelData/GetOnAuctioningBrand.ashx", [market, catalogue, base = server.baseUrl()](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    if (req.is_discarded() || !req.is_object() || !req.contains("channelID") || !req["channelID"].is_string() ||
        !req.contains("cityID")) {
      return discoveryRefusal(kCarListBadRequestText);
    }
    json cities = req["cityID"];
    if (cities.is_string()) cities = json::array({cities});
    if (!isTextList(cities)) return discoveryRefusal(kCarListBadRequestText);
    const std::string channel = req["channelID"];
    // index -> brand -> series -> count, over the cars on sale that match.
    std::map<std::string, std::map<std::string, std::map<std::string, std::pair<std::string, int>>>> tree;
    const SeriesIds seriesIds(*catalogue);
    const auto onSaleHere = catalogue->carsWhere([&](const CatalogueCar& car) {
      return onSale(car) && inCities(car, cities) && inHallSale(car, channel);
    });
    for (const auto& car : onSaleHere) {
      const DemoBrand* brand = brandOf(car.brandName);
      if (!brand) continue;
      auto& entry = tree[brand->index][brand->name][car.seriesName];
      entry.first = seriesIds.of(car);
      ++entry.second;
    }
    json groups = json::array();
    std::map<std::string, std::pair<std::string, int>> positions;  // brand -> index, place in its group
    for (const auto& [index, brands] : tree) {
      json brandArray = json::array();
      for (const auto& [name, series] : brands) {
        const DemoBrand* brand = brandOf(name);
        json seriesList = json::array();
        for (const auto& [seriesName, entry] : series)
          seriesList.push_back({{"serialID", entry.first}, {"serialName", seriesName}, {"carNum", entry.second}});
        positions[name] = {index, static_cast<int>(brandArray.size())};
        brandArray.push_back({{"brandID", brand->id},
                              {"brandName", name},
                              {"brandImg", base + "/images/brand-" + std::string(brand->id) + ".png"},
                              {"manufacturers", json::array({{{"manufacturerID", brand->manufacturerId},
                                                              {"manufacturerName", brand->manufacturer},
                                                              {"series", seriesList}}})}});
      }
      groups.push_back({{"index", index}, {"brandArray", brandArray}});
    }
    json hot = json::array();
    for (const char* name : {"大众", "丰田", "本田", "宝马", "奥迪", "奔驰", "别克", "日产"}) {
      auto at = positions.find(name);
      if (at == positions.end()) continue;
      const DemoBrand* brand = brandOf(name);
      hot.push_back({{"brandID", brand->id},
                     {"brandName", name},
                     {"brandImg", base + "/images/brand-" + std::string(brand->id) + ".png"},
                     {"index", at->second.first},
                     {"onindex", std::to_string(at->second.second)}});
    }
    return accepted({{"brandAndSerialList", groups}, {"commonBrandList", hot}});
  }, readsInSession);

  // A list's page: its size and number (0 asks again through the cursor), and the partner switch.
  const RouteShape listShape{{NumberField::whole("req.pageSize", 1, 1000, "20"), NumberField::whole("req.currentPage", 0, 1'000'000, "1"),
                              NumberField::whole("req.partnerSearch", 0, 1, "0")},
                             {Signing::Kind::Session, {}},
                             true,
                             [market](const Request& request) {
                               return market->sessionDealer(request) ? discoveryRefusal(kCarListBadRequestText)
                                                                     : CoreMarket::sessionInvalidReply();
                             }};
  server.route("POST", kCarListPath, [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    auto req = carListReq(request.field("req"));
    if (!req) return discoveryRefusal(kCarListBadRequestText);
    const std::string channel = (*req)["channelID"];
    const bool partnerOnly = (*req)["partnerSearch"].get<int>() == 1;
    // Only the cars listed are copied: the catalogue keeps every car a dealer still holds. The
    // series ids read every car, so they are worked out only for a list that asks for a series.
    const json& series = (*req)["serialSearch"];
    const std::optional<SeriesIds> seriesIds =
        series.empty() || series.front() == "0" ? std::nullopt : std::optional<SeriesIds>(std::in_place, *catalogue);
    const std::time_t now = catalogue->wallNow();
    const int year = yearAt(now);
    auto keep = [&](const CatalogueCar& c) {
      if (!onSale(c) || !inCities(c, (*req)["citySearch"])) return false;
      if (!inHallSale(c, channel)) return false;
      if (partnerOnly && !c.isPartner) return false;
      if (!matchesOne((*req)["brandSearch"], brandIdOf(c))) return false;
      if (seriesIds && !matchesOne(series, seriesIds->of(c))) return false;
      if (!matchesAnyCode((*req)["moneySearch"], [&](const std::string& code) { return priceMatches(c, code); })) return false;
      if (!matchesAnyCode((*req)["yearSearch"], [&](const std::string& code) { return ageMatches(c, code, year); })) return false;
      if (!matchesAnyCode((*req)["conditionSearch"], [&](const std::string& code) { return conditionMatches(c, code); })) return false;
      return matchesAnyCode((*req)["onLineSearch"], [&](const std::string& code) { return auctionTypeMatches(c, code); });
    };
    const CursorList list = readWithCursor(*catalogue, keep, [&](std::vector<CatalogueCar>& cars) {
      // A sale's cars come in the sale's order, unless the list asks for another.
      if (channel != "0") std::stable_sort(cars.begin(), cars.end(), comesBeforeInSale);
      sortCars(cars, (*req)["orderNum"], now);
    }, (*req)["lastPublishID"]);
    return accepted(carListPage(*catalogue, list, *req, userIdOf(*dealer)));
  }, listShape);

  server.route("POST", kLikedListPath, [market, catalogue, served = std::make_shared<ServedFollows>()](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    auto req = likedListReq(request.field("req"));
    if (!req) return discoveryRefusal(kCarListBadRequestText);
    const std::string userId = userIdOf(*dealer);
    const auto& all = seededLikedCarsPreferences();
    auto preferences = all.find(userId);
    const std::string channel = (*req)["channelID"];
    const std::time_t now = catalogue->wallNow();
    auto keep = [&](const CatalogueCar& c) {
      // A dealer without preferences likes nothing yet.
      if (preferences == all.end()) return false;
      if (!onSale(c) || !inCities(c, (*req)["citySearch"])) return false;
      if (!inHallSale(c, channel)) return false;
      return std::any_of(preferences->second.begin(), preferences->second.end(), [&](const LikedCarsPreference& p) {
        auto anyOf = [](const std::vector<std::string>& codes, const std::function<bool(const std::string&)>& matches) {
          return codes.empty() || std::any_of(codes.begin(), codes.end(), matches);
        };
        return anyOf(p.brandIds, [&](const std::string& id) { return brandIdOf(c) == id; }) &&
               anyOf(p.priceCodes, [&](const std::string& code) { return priceMatches(c, code); }) &&
               anyOf(p.conditionCodes, [&](const std::string& code) { return conditionMatches(c, code); });
      });
    };
    const auto& order = (*req)["orderNum"];
    const std::string cursor = (*req)["lastPublishID"];
    const std::optional<bool> cursorFollowed = served->of(userId, cursor);
    auto followed = [&](const CatalogueCar& car) {
      return car.publishId == cursor && cursorFollowed ? *cursorFollowed : follows(car, userId);
    };
    const CursorList list = readWithCursor(*catalogue, keep, [&](std::vector<CatalogueCar>& cars) {
      orderLikedCars(cars, order.empty() ? "12" : order.front().get<std::string>(), followed, now);
    }, cursor);
    bool pastTheEnd = false;
    std::pair<std::size_t, std::size_t> rows;
    json page = carListPage(*catalogue, list, *req, userId, &pastTheEnd, &rows);
    served->serve(userId, cursor == "0", list.cars, rows.first, rows.second, followed);
    // Asked for the page after the last one: "3", nothing more.
    if (pastTheEnd) return discoveryRefusal("没有更多数据", "3");
    return accepted(std::move(page));
  }, listShape);

  server.route("POST", "/AuctionBid/AuctionAttention.ashx", [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    if (req.is_discarded() || !req.is_object() || !req.contains("auctionId") || !req["auctionId"].is_string() ||
        !req.contains("carSourceID") || !req["carSourceID"].is_string() || req.value("source", "") != "5") {
      return discoveryRefusal(kCarListBadRequestText);
    }
    auto car = catalogue->byPublishId(req["auctionId"]);
    if (!car || car->carSourceId != req["carSourceID"]) return discoveryRefusal("车辆信息不存在");
    const std::string userId = userIdOf(*dealer);
    bool nowFollowed = false;
    catalogue->update(car->publishId, [&](CatalogueCar& held) {
      auto& stake = held.stakes[userId];
      stake.attention = !stake.attention;
      nowFollowed = stake.attention;
    });
    return Response::json({{"result", "0"}, {"message", nowFollowed ? "关注成功" : "取消关注成功"}});
  }, RouteShape{{}, {Signing::Kind::Session, {}}, false, {}});
}

}  // namespace demo
