#include "demo/ScanShareEndpoints.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "demo/CarDetailEndpoints.h"
#include "demo/CarPageSeeds.h"
#include "demo/CouponEndpoints.h"
#include "demo/PictureEndpoints.h"

namespace demo {

using nlohmann::json;

namespace {

constexpr double kSlowIconSeconds = 8;

// A lost or unsold car's my-bid page opens from its code only this long after its round ended.
constexpr std::time_t kRecentRoundSeconds = 48 * 3600;

// What a car is to the dealer who scans its code, in the reply's three texts.
struct ScanState {
  std::string status;
  std::string hasBidRecord;
  std::string isGt48Hour;
};

bool hasBid(const DealerStake& stake) { return !stake.myPrice.empty() || !stake.myTenderPrice.empty(); }

// When the car's last round ended: its deal for a car with an order, else the start of its last
// bidding (a round lasts minutes).
std::time_t roundEndOf(const CatalogueCar& car) {
  if (car.order) {
    std::tm dealt{};
    if (strptime(car.order->dealTime.c_str(), "%Y-%m-%d %H:%M:%S", &dealt)) {
      dealt.tm_isdst = -1;
      return std::mktime(&dealt);
    }
  }
  return car.biddingStartsAt;
}

// How an ended round without an order stands for a dealer who did not bid, in the wire's kinds of
// the my-bid page: "1" waiting for its seller when a bidder's price waits, "4" a deal when a
// bidder's was one or the price reached the reserve, else "2" unsold.
std::string outcomeForOthers(const CatalogueCar& car, const std::string& userId) {
  bool dealt = false;
  for (const auto& [other, stake] : car.stakes) {
    if (other == userId || !hasBid(stake)) continue;
    const std::string kind = bidOutcomeFor(car, stake, other).returnType;
    if (kind == "1") return kind;
    dealt = dealt || kind == "3" || kind == "4";
  }
  return dealt ? "4" : bidOutcomeFor(car, DealerStake{}, userId).returnType;
}

// The car's state for the dealer `userId`, as his own lists and pages tell it: bought by him (its
// delivery), on sale with his bid (his bid's page), on sale (waiting for its bidding: the short
// report; tendering or bidding: its live page), dealt to another, waiting for its seller, unsold,
// or another's trade done or closed. None for his deal whose order is not made.
std::optional<ScanState> scanStateOf(const CatalogueCar& car, const std::string& userId, std::time_t wallNow) {
  const auto stake = car.stakes.find(userId);
  const bool bid = stake != car.stakes.end() && hasBid(stake->second);
  const std::string had = bid ? "1" : "0";
  const std::string old = wallNow - roundEndOf(car) > kRecentRoundSeconds ? "1" : "0";
  if (car.order && car.order->buyerUserId == userId) return ScanState{"4", "1", "0"};
  if (onSale(car)) {
    if (bid) return ScanState{"6", "1", "0"};
    return ScanState{car.state == "1" ? "2" : "3", "0", "0"};
  }
  if (car.order) {
    if (bid) return ScanState{"5", "1", old};
    if (car.order->tstBuyerResult == "3") return ScanState{"10", "0", "0"};
    if (car.order->publishStatus == "3") return ScanState{"9", "0", "0"};
    return ScanState{"5", "0", old};
  }
  const std::string kind = bid ? bidOutcomeFor(car, stake->second, userId).returnType : outcomeForOthers(car, userId);
  if (kind == "1") return ScanState{"7", had, "0"};
  if (kind == "2") return ScanState{"8", had, old};
  if (kind == "4") return ScanState{"5", had, old};
  return std::nullopt;
}

// Whether a code stands for a car in this state: its three texts, the hours only where they decide
// what opens (a lost or unsold car the dealer bid on), and for a short report whether the car has
// plates (a partial code's car has none).
bool codeFits(const SeededScanCode& code, const ScanState& state, const CatalogueCar& car) {
  if (code.status != state.status || code.hasBidRecord != state.hasBidRecord) return false;
  const bool hoursDecide = (state.status == "5" || state.status == "8") && state.hasBidRecord == "1";
  if (hoursDecide && code.isGt48Hour != state.isGt48Hour) return false;
  if (state.status == "2") return code.partial == car.licenseNumber.empty();
  return true;
}

// The short report's codes of the car's report ("carOwner" 0 private; "carUseType" 0 to 3 the
// kinds the client names, 4 any other).
std::string ownerCode(const std::string& owner) { return owner == "个人" ? "0" : "1"; }
std::string useTypeCode(const std::string& use) {
  static const std::map<std::string, std::string> codes{{"非营运", "0"}, {"营运", "1"}, {"营转非", "2"}, {"租赁", "3"}};
  const auto found = codes.find(use);
  return found == codes.end() ? "4" : found->second;
}

std::string reportText(const json& report, const char* key) {
  const auto found = report.find(key);
  return found != report.end() && found->is_string() ? found->get<std::string>() : "";
}

// The reply's data for `car` in `state`: the car's own title, photos, parking place, plate,
// mileage and registration as its report tells them (a car without plates or registration leaves
// them out), and the order's serial when the car is the dealer's purchase.
json scanDescription(const CarCatalogue& cars, const CatalogueCar& car, const ScanState& state) {
  json data{{"status", state.status}, {"hasBidRecord", state.hasBidRecord}, {"isGt48Hour", state.isGt48Hour}};
  data["auctionId"] = car.publishId;
  if (state.status == "4") data["orderSerial"] = car.order->orderSerial;
  data["auctionTitle"] = car.auctionName;
  data["imgs"] = cars.photoUrls(car);
  data["parkingNumber"] = car.parkingNumber;
  const json report = carReportV2Json(cars, car).value("detail", json::object());
  data["carOwner"] = ownerCode(reportText(report, "carOwner"));
  data["carUseType"] = useTypeCode(car.carUseType);
  data["annualDetectionDate"] = reportText(report, "annualDetectionDate");
  data["mileage"] = reportText(report, "mileage");  // in kilometres
  if (!car.licenseNumber.empty()) data["licenseNumber"] = car.licenseNumber;
  if (!car.registDate.empty()) data["registDate"] = car.registDate;
  return data;
}

Response scanning(const CoreMarket& core, const CarCatalogue& cars, const Request& request) {
  const auto dealer = core.sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  const std::string unique = request.field("uniqueId");
  const std::string userId = userIdOf(*dealer);
  const auto& codes = seededScanCodes();
  const auto code = std::find_if(codes.begin(), codes.end(), [&](const SeededScanCode& c) { return c.code == unique; });
  if (code != codes.end() && !userId.empty()) {
    // The first car of the catalogue, as it reads now, whose state for this dealer the code stands for.
    const std::time_t wallNow = cars.wallNow();
    for (const auto& car : cars.cars()) {
      const auto state = scanStateOf(car, userId, wallNow);
      if (state && codeFits(*code, *state, car))
        return Response::json({{"result", "0"}, {"data", scanDescription(cars, car, *state)}});
    }
  }
  // A code of no car, or of a state no car is in for this dealer.
  return Response::json({{"result", "0"}, {"data", {{"status", "0"}, {"hasBidRecord", "0"}, {"isGt48Hour", "0"}}}});
}

// The share rewards each dealer (by user id) was given, one per order he shared: a dealer sharing
// another's order takes nothing from the owner's own reward.
class ShareRewards {
 public:
  explicit ShareRewards(std::shared_ptr<const CarCatalogue> cars) : cars_(std::move(cars)) {}

  // True the first time the dealer reports the order.
  bool grant(const std::string& userId, const std::string& order) {
    std::lock_guard lock(mutex_);
    settleEarlier();
    return rewarded_[userId].insert(order).second;
  }
  json save() {
    std::lock_guard lock(mutex_);
    settleEarlier();
    return rewarded_;
  }
  // The stored rewards by dealer, or in their earlier form: a list of the orders rewarded.
  void load(const json& state) {
    std::map<std::string, std::set<std::string>> byDealer;
    std::set<std::string> earlier;
    if (state.is_array()) {
      earlier = state.get<std::set<std::string>>();
    } else {
      byDealer = state.get<std::map<std::string, std::set<std::string>>>();
    }
    std::lock_guard lock(mutex_);
    rewarded_ = std::move(byDealer);
    earlier_ = std::move(earlier);
  }

 private:
  // A reward of the earlier form is the order's buyer's. The catalogue may be read back after the
  // rewards, so they are given their dealers when next used. A shared serial of no catalogue
  // order is the demo dealer's: the one lottery win the scanner offers to share is his.
  void settleEarlier() {
    for (const auto& serial : earlier_) {
      std::string buyer = kDemoDealerUserId;
      for (const auto& car : cars_->carsWhere([&](const CatalogueCar& c) { return c.order && c.order->orderSerial == serial; }))
        buyer = car.order->buyerUserId;
      rewarded_[buyer].insert(serial);
    }
    earlier_.clear();
  }

  std::shared_ptr<const CarCatalogue> cars_;
  std::mutex mutex_;
  std::map<std::string, std::set<std::string>> rewarded_;
  std::set<std::string> earlier_;
};

Response shareBack(const CoreMarket& core, ShareRewards& rewards, const Request& request) {
  const auto dealer = core.sessionDealer(request);
  if (!dealer) return Response::json({{"result", 3}, {"message", "会话已失效"}});
  const std::string order = request.field("orderId");
  // A share without an order (the lottery page's own) earns nothing and is accepted.
  if (order.empty() || rewards.grant(userIdOf(*dealer), order)) return Response::json({{"result", 0}, {"message", "成功"}});
  return Response::json({{"result", 6}, {"message", "您已分享过此车，奖金已发送"}});
}

Response iconPicture() {
  Response response;
  response.body = demoPicture("lottery_share_middle", "png");
  response.contentType = "image/png";
  return response;
}

}  // namespace

const std::vector<SeededScanCode>& seededScanCodes() {
  static const std::vector<SeededScanCode> codes{
      {"880000000101", "1", "0", "0", "a car not inspected yet (every car is: the code is no longer valid)"},
      {"880000000201", "2", "0", "0", "a car waiting for its bidding: the short report"},
      {"880000000202", "2", "0", "0", "a car without plates waiting for its bidding: the short report, no plate or registration", true},
      {"880000000301", "3", "0", "0", "a car tendering or bidding: the car page, live"},
      {"880000000401", "4", "1", "0", "a car you bought: the delivery progress"},
      {"880000000501", "5", "1", "1", "dealt to another after your bid, over 48 hours ago: sold to another dealer"},
      {"880000000502", "5", "1", "0", "dealt to another after your bid, within 48 hours: the car page, my bid"},
      {"880000000503", "5", "1", "2", "the code is no longer valid"},
      {"880000000504", "5", "0", "0", "dealt to another, no bid of yours: sold to another dealer"},
      {"880000000505", "5", "2", "0", "the code is no longer valid"},
      {"880000000601", "6", "1", "0", "on sale with your bid: the car page, my bid"},
      {"880000000602", "6", "0", "0", "the code is no longer valid"},
      {"880000000701", "7", "1", "0", "waiting for its seller with your bid: the car page, my bid"},
      {"880000000702", "7", "0", "0", "waiting for its seller with another dealer's bid"},
      {"880000000703", "7", "2", "0", "the code is no longer valid"},
      {"880000000801", "8", "1", "0", "unsold after your bid, within 48 hours: the car page, my bid"},
      {"880000000802", "8", "1", "1", "unsold after your bid, over 48 hours ago: unsold"},
      {"880000000803", "8", "0", "0", "unsold, no bid of yours: unsold"},
      {"880000000804", "8", "2", "0", "the code is no longer valid"},
      {"880000000901", "9", "0", "0", "bought by another dealer, the trade done: traded"},
      {"880000001001", "10", "0", "0", "bought by another dealer, the trade failed: trade closed"},
      {"880000001101", "11", "0", "0", "a car withdrawn (none is: the code is no longer valid)"},
      {"880000001201", "12", "0", "0", "the code is no longer valid"},
      {"880000001301", "", "0", "0", "the code is no longer valid (no status)"},
  };
  return codes;
}

std::string scanCodesText() {
  std::string text = "scan codes (type 'scan CODE' on the scanner page; each names your first car in its state):\n";
  for (const auto& code : seededScanCodes()) text += "  " + code.code + "  " + code.what + "\n";
  text += "  (a code whose state no car of yours is in: the code is no longer valid)\n";
  text += "  {\"type\":\"1\",\"aid\":\"" + std::string(kCodeActivity) + "\"}  coupons of an activity (once per dealer)\n";
  text += "  {\"type\":\"dorvantel\",\"orderId\":\"" + std::string(kShareableOrder) + "\"}  share a lottery win\n";
  text += "  http://127.0.0.1:8100/m/HtmlPage/About.html  a link\n";
  return text;
}

void installScanShareEndpoints(Server& server, std::shared_ptr<CoreMarket> core, std::shared_ptr<CarCatalogue> cars) {
  server.route("POST", "/AuctionBid/Scanning.ashx",
               [core, cars](const Request& r) { return scanning(*core, *cars, r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  auto rewards = std::make_shared<ShareRewards>(cars);
  server.keepState({"share rewards", [rewards] { return rewards->save(); },
                    [rewards](const json& state) { rewards->load(state); }});
  server.route("POST", "/share/LuckDraw/ShareBackUrl.ashx",
               [core, rewards](const Request& r) { return shareBack(*core, *rewards, r); },
               RouteShape{{}, {Signing::Kind::Session, {}}, false, {}});
  server.route("GET", "/Images/lottery_share.png", [](const Request&) { return iconPicture(); }, RouteShape{{}, {}, true, {}});
  server.route("GET", "/Images/share_icon_slow.png", [](const Request&) {
    Response response = iconPicture();
    response.pieces.push_back({kSlowIconSeconds, std::move(response.body)});
    response.body.clear();
    return response;
  }, RouteShape{{}, {}, true, {}});
  server.route("GET", "/Images/share_icon_bad.png", [](const Request&) {
    Response response = Response::text("<html>not a picture</html>");
    response.contentType = "image/png";
    return response;
  }, RouteShape{{}, {}, true, {}});
}

}  // namespace demo
