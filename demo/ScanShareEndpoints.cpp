#include "demo/ScanShareEndpoints.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "demo/CouponEndpoints.h"
#include "demo/PictureEndpoints.h"

namespace demo {

using nlohmann::json;

namespace {

constexpr double kSlowIconSeconds = 8;

// Which seeded car a code describes: one the demo dealer bought (its order's delivery progress),
// one the demo dealer bid on, one on sale now, or any.
enum class ScanCarPick { Bought, BidOn, OnSale, Any };

ScanCarPick pickFor(const SeededScanCode& code) {
  if (code.status == "4" && code.hasBidRecord == "1") return ScanCarPick::Bought;
  if (code.hasBidRecord == "1" && (code.status == "5" || code.status == "6" || code.status == "7" || code.status == "8")) {
    return ScanCarPick::BidOn;
  }
  if (code.status == "3") return ScanCarPick::OnSale;
  return ScanCarPick::Any;
}

std::optional<CatalogueCar> scanCarFor(const CarCatalogue& cars, const SeededScanCode& code, std::size_t index) {
  const auto all = cars.cars();
  std::vector<const CatalogueCar*> fitting;
  for (const auto& car : all) {
    const auto stake = car.stakes.find(kDemoDealerUserId);
    const bool bidOn = stake != car.stakes.end() && !stake->second.myPrice.empty();
    switch (pickFor(code)) {
      case ScanCarPick::Bought:
        if (car.order && car.order->buyerUserId == kDemoDealerUserId) fitting.push_back(&car);
        break;
      case ScanCarPick::BidOn:
        if (bidOn) fitting.push_back(&car);
        break;
      case ScanCarPick::OnSale:
        if (car.state != "2") fitting.push_back(&car);
        break;
      case ScanCarPick::Any: fitting.push_back(&car); break;
    }
  }
  if (fitting.empty()) return std::nullopt;
  return *fitting[index % fitting.size()];
}

json scanDescription(const CarCatalogue& cars, const SeededScanCode& code, std::size_t index) {
  json data = json::object();
  if (!code.status.empty()) data["status"] = code.status;
  data["hasBidRecord"] = code.hasBidRecord;
  data["isGt48Hour"] = code.isGt48Hour;
  const auto car = scanCarFor(cars, code, index);
  if (!car) return data;
  data["auctionId"] = car->publishId;
  // A bought car's code names its order, so the order's delivery progress opens.
  data["orderSerial"] = pickFor(code) == ScanCarPick::Bought ? car->order->orderSerial : "DD2026" + code.code.substr(6);
  data["auctionTitle"] = car->auctionName;
  data["carOwner"] = std::to_string(index % 2);
  data["carUseType"] = std::to_string(index % 5);
  data["imgs"] = cars.photoUrls(*car);
  data["parkingNumber"] = "B-" + code.code.substr(8);
  if (code.partial) return data;
  data["licenseNumber"] = (car->carPlaceCity == "未上" ? std::string("京A") : car->carPlaceCity) + code.code.substr(7);
  // The catalogue keeps ten thousands of kilometres; the short report shows kilometres.
  data["mileage"] = std::to_string(static_cast<long>(std::strtod(car->mile.c_str(), nullptr) * 10000));
  data["registDate"] = car->registDate.empty() ? "2016-01-01" : car->registDate;
  data["annualDetectionDate"] = "2027-06";
  return data;
}

Response scanning(const CoreMarket& core, const CarCatalogue& cars, const Request& request) {
  if (!core.sessionDealer(request)) return CoreMarket::sessionInvalidReply();
  const std::string unique = request.field("uniqueId");
  const auto& codes = seededScanCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].code == unique) return Response::json({{"result", "0"}, {"data", scanDescription(cars, codes[i], i)}});
  }
  return Response::json({{"result", "0"}, {"data", {{"status", "0"}, {"hasBidRecord", "0"}, {"isGt48Hour", "0"}}}});
}

class ShareRewards {
 public:
  // True the first time an order is reported.
  bool grant(const std::string& order) {
    std::lock_guard lock(mutex_);
    return rewarded_.insert(order).second;
  }
  json save() {
    std::lock_guard lock(mutex_);
    return rewarded_;
  }
  void load(const json& state) {
    auto stored = state.get<std::set<std::string>>();
    std::lock_guard lock(mutex_);
    rewarded_ = std::move(stored);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> rewarded_;
};

Response shareBack(const CoreMarket& core, ShareRewards& rewards, const Request& request) {
  if (!core.sessionDealer(request)) return Response::json({{"result", 3}, {"message", "会话已失效"}});
  const std::string order = request.field("orderId");
  // A share without an order (the lottery page's own) earns nothing and is accepted.
  if (order.empty() || rewards.grant(order)) return Response::json({{"result", 0}, {"message", "成功"}});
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
      {"880000000101", "1", "0", "0", "not inspected yet"},
      {"880000000201", "2", "0", "0", "the short report"},
      {"880000000202", "2", "0", "0", "the short report, plate, mileage and dates missing", true},
      {"880000000301", "3", "0", "0", "the car page, live"},
      {"880000000401", "4", "1", "0", "the delivery progress"},
      {"880000000501", "5", "1", "1", "sold to another dealer (48 hours passed)"},
      {"880000000502", "5", "1", "0", "the car page, my bid"},
      {"880000000503", "5", "1", "2", "the code is no longer valid"},
      {"880000000504", "5", "0", "0", "sold to another dealer"},
      {"880000000505", "5", "2", "0", "the code is no longer valid"},
      {"880000000601", "6", "1", "0", "the car page, my bid"},
      {"880000000602", "6", "0", "0", "the code is no longer valid"},
      {"880000000701", "7", "1", "0", "the car page, my bid"},
      {"880000000702", "7", "0", "0", "waiting for the seller, another dealer's"},
      {"880000000703", "7", "2", "0", "the code is no longer valid"},
      {"880000000801", "8", "1", "0", "the car page, my bid"},
      {"880000000802", "8", "1", "1", "unsold"},
      {"880000000803", "8", "0", "0", "unsold"},
      {"880000000804", "8", "2", "0", "the code is no longer valid"},
      {"880000000901", "9", "0", "0", "traded"},
      {"880000001001", "10", "0", "0", "trade closed"},
      {"880000001101", "11", "0", "0", "withdrawn"},
      {"880000001201", "12", "0", "0", "the code is no longer valid"},
      {"880000001301", "", "0", "0", "the code is no longer valid (no status)"},
  };
  return codes;
}

std::string scanCodesText() {
  std::string text = "scan codes (type 'scan CODE' on the scanner page):\n";
  for (const auto& code : seededScanCodes()) text += "  " + code.code + "  " + code.what + "\n";
  text += "  {\"type\":\"1\",\"aid\":\"" + std::string(kCodeActivity) + "\"}  coupons of an activity (once per dealer)\n";
  text += "  {\"type\":\"dorvantel\",\"orderId\":\"" + std::string(kShareableOrder) + "\"}  share a lottery win\n";
  text += "  http://127.0.0.1:8100/m/HtmlPage/About.html  a link\n";
  return text;
}

void installScanShareEndpoints(Server& server, std::shared_ptr<CoreMarket> core, std::shared_ptr<CarCatalogue> cars) {
  server.route("POST", "/AuctionBid/Scanning.ashx",
               [core, cars](const Request& r) { return scanning(*core, *cars, r); });
  auto rewards = std::make_shared<ShareRewards>();
  server.keepState({"share rewards", [rewards] { return rewards->save(); },
                    [rewards](const json& state) { rewards->load(state); }});
  server.route("POST", "/share/LuckDraw/ShareBackUrl.ashx",
               [core, rewards](const Request& r) { return shareBack(*core, *rewards, r); });
  server.route("GET", "/Images/lottery_share.png", [](const Request&) { return iconPicture(); });
  server.route("GET", "/Images/share_icon_slow.png", [](const Request&) {
    Response response = iconPicture();
    response.pieces.push_back({kSlowIconSeconds, std::move(response.body)});
    response.body.clear();
    return response;
  });
  server.route("GET", "/Images/share_icon_bad.png", [](const Request&) {
    Response response = Response::text("<html>not a picture</html>");
    response.contentType = "image/png";
    return response;
  });
}

}  // namespace demo
