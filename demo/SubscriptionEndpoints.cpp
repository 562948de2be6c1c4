/*
 * Serves signed-in dealers three routes: a short list of recommended cars, a paged list of cars
 * matching a condition, and the saving of that condition. A condition is a JSON object of code
 * lists; conditionOf checks the one a request sends, matches applies it to catalogue cars, and
 * Subscriptions keeps one per user id behind a mutex. Each handler settles the session first, then
 * the request's form, and touches the catalogue or the stored conditions after that. The three
 * share the market, while the stored conditions also go in and out of the server's kept state as
 * the part "subscriptions".
 */
#include "demo/SubscriptionEndpoints.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "demo/DiscoveryEndpoints.h"
#include "demo/ListCursor.h"
#include "demo/Parsing.h"
#include "demo/ValuationEndpoints.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr std::size_t kPopUpCars = 3;
constexpr std::size_t kRecommendedCars = 12;

// These keys drive both the default condition and the check of a sent one. "citySearch" stands
// apart: it is set to "0" and never taken from a request.
const char* kListKeys[] = {"brandSearch", "serialSearch", "moneySearch", "yearSearch", "conditionSearch", "onLineSearch"};

json anyCondition() {
  json condition = json::object();
  for (const char* key : kListKeys) condition[key] = json::array({"0"});
  condition["citySearch"] = json::array({"0"});
  return condition;
}

// The condition keys of a "req", checked; none when one is missing or not a list of texts.
std::optional<json> conditionOf(const json& req) {
  // Starting from the default gives the result its "citySearch" entry, so a stored condition has
  // the same keys whatever the request sent. An empty list passes and later counts as any.
  json condition = anyCondition();
  for (const char* key : kListKeys) {
    if (!req.contains(key) || !req[key].is_array()) return std::nullopt;
    for (const auto& code : req[key])
      if (!code.is_string()) return std::nullopt;
    condition[key] = req[key];
  }
  return condition;
}

// The first code alone decides: ["0", "5"] means any, while ["5", "0"] does not, and its "0" is
// then matched like another code. The empty test must come first, since front() needs an element.
bool any(const json& codes) { return codes.empty() || codes.front() == "0"; }

// Codes within one list are alternatives. Each must be text, because get<std::string> throws on
// another type; conditionOf ensures this for sent conditions.
template <class Match>
bool matchesAny(const json& codes, Match match) {
  if (any(codes)) return true;
  return std::any_of(codes.begin(), codes.end(), [&](const json& code) { return match(code.get<std::string>()); });
}

// A car on the condition's terms, by the car list's own filter rules; its age counted from
// `year`, the marketplace's year now.
bool matches(const CatalogueCar& car, const json& condition, int year) {
  // The lists are joined by "and": two brands with one price code take a car of either brand that
  // also fits the price. An id with no known name yields no value, which equals no car's name, so
  // it matches nothing.
  const json& brands = condition["brandSearch"];
  if (!matchesAny(brands, [&](const std::string& id) { return demoBrandNameOfModelId(id) == car.brandName; })) return false;
  const json& series = condition["serialSearch"];
  if (!matchesAny(series, [&](const std::string& id) { return demoSeriesNameOfCarModelId(id) == car.seriesName; })) {
    return false;
  }
  return matchesAny(condition["moneySearch"], [&](const std::string& code) { return priceMatches(car, code); }) &&
         matchesAny(condition["yearSearch"], [&](const std::string& code) { return ageMatches(car, code, year); }) &&
         matchesAny(condition["conditionSearch"], [&](const std::string& code) { return conditionMatches(car, code); }) &&
         matchesAny(condition["onLineSearch"], [&](const std::string& code) { return auctionTypeMatches(car, code); });
}

// The display name of a condition: the brand and series, "全部品牌" for any brand.
std::string nameOf(const json& condition) {
  // Names come from the first brand and first series alone, however many are listed. An unknown id
  // adds an empty name rather than failing.
  const json& brands = condition["brandSearch"];
  if (any(brands)) return "全部品牌";
  std::string name = demoBrandNameOfModelId(brands.front().get<std::string>()).value_or("");
  const json& series = condition["serialSearch"];
  if (!any(series)) name += " " + demoSeriesNameOfCarModelId(series.front().get<std::string>()).value_or("");
  return name;
}

// Conditions are handed out and taken in by value, so callers work on their own copy without
// holding the lock. A dealer with nothing stored gets the default, and reading does not create an
// entry.
struct Subscriptions {
  std::mutex mutex;
  std::map<std::string, json> byDealer;  // user id -> condition
  json of(const std::string& userId) {
    std::lock_guard lock(mutex);
    auto found = byDealer.find(userId);
    return found == byDealer.end() ? anyCondition() : found->second;
  }
  void store(const std::string& userId, json condition) {
    std::lock_guard lock(mutex);
    byDealer[userId] = std::move(condition);
  }
  json save() {
    std::lock_guard lock(mutex);
    return byDealer;
  }
  void load(const json& state) {
    // The conversion runs before the lock and may throw; the conditions held so far then stay as
    // they were. On success the whole map is replaced, not merged.
    auto stored = state.get<std::map<std::string, json>>();
    std::lock_guard lock(mutex);
    byDealer = std::move(stored);
  }
};

Response subscriptionRefusal() { return Response::json({{"result", "-1"}, {"message", kSubscriptionBadRequestText}}); }

// A list's page: a size and a number whose product a size_t holds.
constexpr long long kMostPageSize = 1000;
constexpr long long kMostPage = 1'000'000;

}  // namespace

void installSubscriptionEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                                  std::shared_ptr<CarCatalogue> catalogue) {
  auto subscriptions = std::make_shared<Subscriptions>();
  server.keepState({"subscriptions", [subscriptions] { return subscriptions->save(); },
                    [subscriptions](const json& state) { subscriptions->load(state); }});

  server.route("POST", "/ChannelData/Recommend.ashx", [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    const std::string home = request.field("home");
    if (home != "0" && home != "1") return subscriptionRefusal();
    const std::size_t wanted = home == "1" ? kPopUpCars : kRecommendedCars;
    const std::string userId = userIdOf(*dealer);
    json cars = json::array();
    std::size_t kept = 0;
    // The predicate counts as it accepts, so it relies on being asked once per car. With home "1",
    // the first three cars on sale that the dealer does not follow are taken, and later ones are
    // turned down at once.
    const auto recommended = catalogue->carsWhere([&](const CatalogueCar& car) {
      if (kept >= wanted || !onSale(car) || follows(car, userId)) return false;
      ++kept;
      return true;
    });
    for (const auto& car : recommended) cars.push_back(carListItemJson(*catalogue, car, userId));
    return Response::json({{"result", "0"}, {"message", ""}, {"data", {{"auctionListEntity", cars}}}});
  }, RouteShape{{NumberField::whole("home", 0, 1, "1")}, {Signing::Kind::Session, {}}, true, [market](const Request& request) {
                  return market->sessionDealer(request) ? subscriptionRefusal() : CoreMarket::sessionInvalidReply();
                }});

  server.route("POST", kSubscriptionListPath, [market, catalogue, subscriptions](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    const std::string userId = userIdOf(*dealer);
    // Two copies are kept apart: a sent condition filters this reply without being saved, while
    // "searchEntity" and "searchName" report the stored one.
    const json stored = subscriptions->of(userId);
    json condition = stored;
    std::string cursor = "0", current = "0";
    std::size_t pageSize = 20;
    bool rebuild = false;
    const std::string text = request.field("req");
    if (!text.empty()) {
      // With exceptions off, malformed text gives a discarded value instead of throwing. The
      // object test must precede the value() calls below, which throw on other types.
      json req = json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (req.is_discarded() || !req.is_object()) return subscriptionRefusal();
      auto sent = conditionOf(req);
      const auto size = wholeIn(req.value("pageSize", json()), 1, kMostPageSize);
      const auto page = wholeIn(req.value("currentPage", json()), 0, kMostPage);
      // The integer type is required besides the range, so 20.0 or "20" is refused as a page size.
      // Each contains() guards the lookup after it, which would otherwise insert a null member.
      if (!sent || !req.contains("pageSize") || !req["pageSize"].is_number_integer() || !size ||
          !req.contains("lastPublishID") || !req["lastPublishID"].is_string() || !req.contains("currentPublishID") ||
          !req["currentPublishID"].is_string() || !req.contains("currentPage") || !req["currentPage"].is_number_integer() ||
          !page) {
        return subscriptionRefusal();
      }
      condition = *sent;
      cursor = req["lastPublishID"];
      current = req["currentPublishID"];
      pageSize = static_cast<std::size_t>(*size);
      // Beyond its range check, the page number matters only as zero or not; the position of a
      // next page comes from the cursor.
      rebuild = *page == 0;
    }
    const int year = yearAt(catalogue->wallNow());
    // A rebuild goes through the page of the car opened last, which the client scrolls to; a next
    // page goes on after the last row the client has.
    const CursorList list = readWithCursor(
        *catalogue, [&](const CatalogueCar& car) { return onSale(car) && matches(car, condition, year); }, nullptr,
        rebuild ? current : cursor);
    const std::vector<CatalogueCar>& matching = list.cars;
    std::size_t from = 0, to = std::min(pageSize, matching.size()), pageIndex = 0;
    if (rebuild) {
      // The rows the dealer had: through the page of the car opened last (or of where it stood).
      if (list.at) {
        // The row's place is rounded up to a full page: at place 45 with pages of 20, (45 / 20 +
        // 1) * 20 = 60, so rows 0 to 59 are sent, or fewer if the list ends sooner. "pageIndex" in
        // the reply is this zero-based row place, 45, not a page number.
        pageIndex = std::min(*list.at, matching.size());
        to = std::min(matching.size(), (pageIndex / pageSize + 1) * pageSize);
      }
    } else if (cursor != "0") {
      from = list.after();
      to = std::min(from + pageSize, matching.size());
    }
    json cars = json::array();
    for (std::size_t i = from; i < to; ++i) cars.push_back(carListItemJson(*catalogue, matching[i], userId));
    // "-1" marks the end. With 45 rows and pages of 20, the page ending at 40 returns the id of
    // row 39, and the one ending at 45 returns "-1". An empty list stops at the first test, so
    // matching[to - 1] is not read.
    const std::string next = to >= matching.size() || to == from ? "-1" : matching[to - 1].publishId;
    // The first page brings the stored condition back with its name.
    return Response::json({{"result", "0"},
                           {"message", ""},
                           {"data",
                            {{"auctionListEntity", cars},
                             {"searchEntity", stored},
                             {"searchName", nameOf(stored)},
                             {"lastPublishID", next},
                             {"pageIndex", pageIndex}}}});
  }, RouteShape{{NumberField::whole("req.pageSize", 1, kMostPageSize, "20"), NumberField::whole("req.currentPage", 0, kMostPage, "1")},
                {Signing::Kind::Session, {}},
                true,
                [market](const Request& request) {
                  return market->sessionDealer(request) ? subscriptionRefusal() : CoreMarket::sessionInvalidReply();
                }});

  server.route("POST", "/ChannelData/AddSubscribeCondition.ashx", [market, subscriptions](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    // Unlike in the list route, an empty "req" is refused here, as empty text does not parse.
    json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    if (req.is_discarded() || !req.is_object()) return subscriptionRefusal();
    auto condition = conditionOf(req);
    if (!condition) return subscriptionRefusal();
    // A series only within a brand.
    if (any((*condition)["brandSearch"]) && !any((*condition)["serialSearch"])) return subscriptionRefusal();
    // Replaces the dealer's earlier condition whole; the list route uses it from the next request
    // without a "req".
    subscriptions->store(userIdOf(*dealer), *condition);
    return Response::json({{"result", "0"}, {"message", "订阅成功"}});
  }, RouteShape{{}, {Signing::Kind::Session, {}}, false, {}});
}

}  // namespace demo
