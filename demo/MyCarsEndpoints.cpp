#include "demo/MyCarsEndpoints.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "demo/CarDetailEndpoints.h"
#include "demo/Parsing.h"
#include "demo/CarPageSeeds.h"
#include "demo/ListCursor.h"
#include "demo/Replies.h"
#include "demo/ValuationEndpoints.h"
#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr std::size_t kDefaultPageSize = 20;
constexpr long long kMostPageSize = 100;
// The sold list's token: MD5 of this salt followed by the dealer id.
constexpr char kSoldListSalt[] = "dorvantel_#!QWZKP%S";
// The sold list's pages: a page number and a page's size whose product a size_t holds.
constexpr long long kMostSoldPage = 1'000'000;
constexpr long long kMostSoldPerPage = 1000;

Response myCarsRefusal(const std::string& text) { return Response::json({{"result", "-1"}, {"message", text}}); }

std::string text(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return "";
  return found->is_string() ? found->get<std::string>() : found->dump();
}

std::string profileText(const Dealer& dealer, const char* key) { return text(dealer.profile, key); }

// The kind of auction as the lists send it: 0 online, 1 on site, 3 quick.
int auctionKind(const CatalogueCar& car) {
  if (car.channelType == "2") return 1;
  if (car.channelType == "3") return 3;
  return 0;
}

// "0" tender period, "1" waiting for bidding, "3" bidding, as the lists' price stage.
std::string priceStatus(const CatalogueCar& car) {
  if (car.state == "0") return "0";
  if (car.state == "1") return "1";
  return "3";
}

// The year of first registration, "未上牌" for a car without plates.
std::string registrationYear(const CatalogueCar& car) {
  return car.registDate.size() >= 4 ? car.registDate.substr(0, 4) : "未上牌";
}

// The plate area as the my-cars rows send it: the plate text "0" for a car without plates (the
// catalogue's and the car pages' "未上"), which the rows show as 未上牌.
std::string_view plateText(const CatalogueCar& car) {
  return car.carPlaceCity == "未上" ? std::string_view("0") : std::string_view(car.carPlaceCity);
}

// The badges of a car the dealer bid on or bought follow his own stake in it (roundStakeOf). The
// voucher it offers ("promotions"; "0" none): a car he bought offers its order's voucher while the
// order waits for payment, the coupon still to use on it; none once the order is paid (the coupon is
// used), when its trade failed before payment or when it took none. Any other car offers its
// listing's promotion where his stake is offered the listing (on sale, or waiting for its seller on
// his price), else nothing.
std::string_view offeredVoucher(const CatalogueCar& car, const std::string& userId) {
  const RoundStake stake = roundStakeOf(car, userId);
  if (stake != RoundStake::Won) return offersTheListing(stake) ? std::string_view(car.promotionFee) : std::string_view("0");
  const CarOrder& own = *car.order;
  const bool waiting = own.publishStatus == "1" && own.tstBuyerResult != "3";
  return waiting && std::atoi(own.voucherFee.c_str()) > 0 ? std::string_view(own.voucherFee) : std::string_view("0");
}

// The lottery badge ("isLottery"): a car he bought shows its order's lottery while it may be drawn
// (its listing carries one and the order is paid), as its page offers it; any other car its
// listing's where his stake is offered the listing, else none.
int offeredLottery(const CatalogueCar& car, const std::string& userId) {
  const RoundStake stake = roundStakeOf(car, userId);
  if (stake == RoundStake::Won) return car.order->canLottery == "1" ? 1 : 0;
  return offersTheListing(stake) && car.isLottery ? 1 : 0;
}

json carFields(const CarCatalogue& catalogue, const CatalogueCar& car) {
  return {{"origin", car.cityName},
          {"auctionTitle", car.auctionName},
          {"vehicleCondition", car.conditionGrade},
          {"year", registrationYear(car)},
          {"kilometers", car.mile},
          {"auctionId", car.publishId},
          {"auctionType", auctionKind(car)},
          {"picture", catalogue.photoUrl(car, 1)},
          {"plateType", plateText(car)},
          {"channelName", car.channelName},
          {"promotions", car.promotionFee},
          {"seatsNumber", car.seatsNumber},
          {"isPartner", car.isPartner ? "1" : "0"},
          {"conditionGradeSmall", car.conditionGradeSmall},
          {"isLottery", car.isLottery ? 1 : 0}};
}

std::string tenderStopTime(std::time_t wallNow, const CatalogueCar& car, const std::string& now) {
  if (car.state != "0") return now.substr(0, 10) + " 00:00:00";
  return localTimeTextAt(biddingStartOf(car, wallNow));
}

std::string tenderStopTime(const CarCatalogue& catalogue, const CatalogueCar& car, const std::string& now) {
  return tenderStopTime(car.state == "0" ? catalogue.wallNow() : 0, car, now);
}

// Which rows of a list one page answers, worked out from the rows' publish ids alone: after the
// cursor, or through a car asked for.
struct PagePlan {
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t index = 0;
  int pages = 0;
  std::size_t count = 0;
  std::string next;  // the cursor of the page after
};

// Whether the request asks for the rows through a car ("currentPublishId", with "currentPage"
// "0": the client coming back from that car's page) rather than for a page after the cursor.
bool throughCurrent(const json& req) {
  const std::string current = text(req, "currentPublishId");
  return !current.empty() && current != "0" && text(req, "currentPage") == "0";
}

// The car a page request pages from: the car asked for on a rebuild, else the cursor.
std::string cursorCarOf(const json& req) {
  return throughCurrent(req) ? text(req, "currentPublishId") : text(req, "splitPoint");
}

// The page of a list of `ids` that `req` asks for, its cursor car (cursorCarOf) standing at `place`
// among them.
PagePlan planPage(const std::vector<std::string>& ids, const json& req, const CursorPlace& place) {
  std::size_t pageSize = kDefaultPageSize;
  if (auto asked = wholeIn(req.value("pageSize", json()), 1, kMostPageSize)) pageSize = static_cast<std::size_t>(*asked);
  const std::string cursor = text(req, "splitPoint");
  PagePlan plan;
  plan.count = ids.size();
  plan.to = std::min(pageSize, ids.size());
  if (throughCurrent(req)) {
    // Through the car asked for (or the place where it stood), whole pages.
    if (place.at) {
      plan.index = std::min(*place.at, ids.size());
      plan.pages = static_cast<int>(plan.index / pageSize) + 1;
      plan.to = std::min(ids.size(), static_cast<std::size_t>(plan.pages) * pageSize);
    }
  } else if (!cursor.empty()) {
    plan.from = place.after(ids.size());
    plan.to = std::min(plan.from + pageSize, ids.size());
  }
  plan.next = plan.to > plan.from ? ids[plan.to - 1] : cursor;
  return plan;
}

Response pageReply(const PagePlan& plan, json items, const std::string& now) {
  return accepted({{"items", std::move(items)},
                   {"splitPoint", plan.next},
                   {"currentPage", plan.pages},
                   {"index", static_cast<int>(plan.index)},
                   {"ticks", now},
                   {"count", static_cast<int>(plan.count)}});
}

// One page of a list's cars, each written as a row by `rowOf`.
Response myCarsPage(const CursorList& list, const std::function<json(const CatalogueCar&)>& rowOf, const json& req,
                    const std::string& now) {
  std::vector<std::string> ids;
  ids.reserve(list.cars.size());
  for (const auto& car : list.cars) ids.push_back(car.publishId);
  const PagePlan plan = planPage(ids, req, list);
  json items = json::array();
  for (std::size_t i = plan.from; i < plan.to; ++i) items.push_back(rowOf(list.cars[i]));
  return pageReply(plan, std::move(items), now);
}

// A list's answer to a page request of a dealer (by user id), or its count alone ("filterCount").
using ListPager = std::function<Response(const std::string& userId, const std::string& now, const json& req, bool countOnly)>;

// The list routes' common checks: the session, "req" a JSON object and the dealer's vendor id.
Handler listRoute(std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue, ListPager pageOf,
                  bool followedList) {
  return [market, catalogue, pageOf = std::move(pageOf), followedList](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    if (req.is_discarded() || !req.is_object() || text(req, "vendorId") != profileText(*dealer, "vendorId")) {
      return myCarsRefusal(kMyCarsBadRequestText);
    }
    const std::string action = request.field("action");
    if (!followedList && !action.empty()) return myCarsRefusal(kMyCarsBadRequestText);
    if (!action.empty() && action != "filterCount" && action != "violation") return myCarsRefusal(kMyCarsBadRequestText);
    return pageOf(profileText(*dealer, "userId"), catalogue->wallTimeText(), req, action == "filterCount");
  };
}

// A bought car's deal as its order tells it: the deal's stage ("tstResult" 1 with "tstStatus" 1
// waiting for payment or 4 for collection, 2 done, 3 failed) and the arbitration under way
// ("appealStatus").
const char* dealResult(const CarOrder& order) {
  if (order.tstBuyerResult == "3") return "3";
  return order.publishStatus == "3" ? "2" : "1";
}
const char* dealStatus(const CarOrder& order) { return order.publishStatus == "2" ? "4" : "1"; }
const char* appealStatus(const CarOrder& order) { return order.isAbrStatus == "1" ? "1" : "0"; }

// A bought car as the bought lists send it, every figure from its own order.
json boughtCarJson(const CarCatalogue& catalogue, const CatalogueCar& car, const CarOrder& order) {
  json row = carFields(catalogue, car);
  row["auctionType"] = car.channelType;
  row["buyPrice"] = order.carPrice;
  row["promotions"] = offeredVoucher(car, order.buyerUserId);
  row["auctionStatus"] = "2";
  row["tstResult"] = dealResult(order);
  row["tstStatus"] = dealStatus(order);
  row["appealStatus"] = appealStatus(order);
  row["priceStatus"] = "3";
  row["markedPrice"] = "0";
  row["sellState"] = "0";
  row["sellPrice"] = "";
  row["carSourceId"] = car.carSourceId;
  row["isOldData"] = order.isOldData.empty() ? "0" : order.isOldData;
  row["draftTime"] = order.dealTime;
  row["isCenterCity"] = car.centre ? 1 : 0;
  row["orderSerial"] = order.orderSerial;
  row["isLottery"] = offeredLottery(car, order.buyerUserId);
  // The trim of the car's own model, so a bought car is valued from its row as the car it is.
  const auto trim = demoTrimOfCar(car);
  row["carTypeId"] = trim ? trim->id : "";
  row["cityId"] = car.cityId;
  row["cityName"] = car.cityName;
  row["masterBrandName"] = car.brandName;
  row["masterbrandNameBrandId"] = car.seriesName;
  row["carTypeName"] = car.auctionName;
  row["licenseMonth"] = car.registDate.size() >= 7 ? car.registDate.substr(5, 2) : "";
  return row;
}

// The demo dealer's purchases from earlier sales: an ended, ordered copy of every fourth car of the
// catalogue that nobody bought or sold, each a car of its own (publish and source ids, plate, VIN
// and mileage), so each opens in my-bought mode with its order.
constexpr int kEarlierPurchaseFirstId = 36001;
constexpr int kEarlierPurchaseLastId = 36999;
constexpr int kEarlierPurchaseFirstSourceId = 57001;

bool earlierPurchase(const CatalogueCar& car) {
  const int id = std::atoi(car.publishId.c_str());
  return id >= kEarlierPurchaseFirstId && id <= kEarlierPurchaseLastId;
}

// The cars a dealer bought, the newest deal first (a car just won heads the list, as its payment is
// due first), each with where its order's delivery stands.
struct Purchase {
  json row;
  Delivery delivery = Delivery::Delivering;
  CarOrder order;
};

CarTest boughtBy(const std::string& userId) {
  return [userId](const CatalogueCar& car) { return car.order && car.order->buyerUserId == userId; };
}

// Deal times are texts of one form ("2026-12-12 20:05:00"), so they sort as they read; deals of one
// moment keep the catalogue's order.
void newestDealFirst(std::vector<CatalogueCar>& cars) {
  std::stable_sort(cars.begin(), cars.end(),
                   [](const CatalogueCar& a, const CatalogueCar& b) { return a.order->dealTime > b.order->dealTime; });
}

std::vector<Purchase> purchasesOf(const CarCatalogue& catalogue, const std::string& userId) {
  auto cars = catalogue.carsWhere(boughtBy(userId));
  newestDealFirst(cars);
  std::vector<Purchase> purchases;
  for (const auto& car : cars) purchases.push_back({boughtCarJson(catalogue, car, *car.order), deliveryOf(*car.order), *car.order});
  return purchases;
}

// A mileage a little off `mile` (in 10,000 km), the `n`th copy's, in the same valuation band, so a
// copy of a car is valued as the car.
std::string mileageInBand(const std::string& mile, int n) {
  const int at = CarCatalogue::hundreds(mile);
  const int step = 7 + 11 * (n % 5);
  for (const int other : {at - step, at + step}) {
    const std::string text = CarCatalogue::priceText(other);
    if (other > 0 && demoMileageBand(text) == demoMileageBand(mile)) return text;
  }
  return mile;
}

// An ended copy of `car` that is a car of its own (publish and source ids, plate, VIN, and a mileage
// in the same band, the `nth` copy's), sold alone in no sale of today and dealt at its reserve price
// at least, as every deal is; no dealer has a stake, an order or a sale in it yet.
CatalogueCar endedCopy(const CatalogueCar& car, int publishId, int carSourceId, int nth) {
  CatalogueCar copy = carOfItsOwn(car, std::to_string(publishId), std::to_string(carSourceId));
  copy.mile = mileageInBand(car.mile, nth);
  copy.state = "2";
  copy.bidEndsAt.reset();
  // Its earlier listing carried no lottery.
  copy.isLottery = false;
  const int price = std::max(CarCatalogue::hundreds(car.highPrice), CarCatalogue::hundreds(car.resPrice));
  copy.highPrice = CarCatalogue::priceText(price);
  copy.buyerTradeFee = CarCatalogue::tradeFeeForPrice(copy.highPrice);
  return copy;
}

// The delivery state the earlier purchases take in turn: delivering, complete, disputed.
Delivery deliveryStateAt(std::size_t position) { return static_cast<Delivery>(position % 3 + 1); }

void seedEarlierPurchases(CarCatalogue& catalogue) {
  const auto cars = catalogue.cars();
  std::size_t at = 0;
  for (const auto& car : cars) {
    if (car.order && car.order->buyerUserId == kDemoDealerUserId && !earlierPurchase(car)) ++at;
  }
  int position = 0;
  int copies = 0;
  for (const auto& car : cars) {
    // A car someone bought or sold, or one the car page shows, is no one's earlier purchase.
    if (earlierPurchase(car) || car.order || car.sale || carPageCar(car) || position++ % 4 != 2) continue;
    CatalogueCar bought =
        endedCopy(car, kEarlierPurchaseFirstId + copies, kEarlierPurchaseFirstSourceId + copies * 3, copies);
    ++copies;
    const int price = CarCatalogue::hundreds(bought.highPrice);
    const Delivery state = deliveryStateAt(at);
    // Every other one a centre-city car, whose delivery progress the car page links to.
    bought.centre = car.centre || at % 2 == 0;
    CarOrder order;
    order.buyerUserId = kDemoDealerUserId;
    order.orderSerial = "DD2026110" + std::to_string(1000 + at);
    CarCatalogue::priceOrder(order, bought, price);
    order.isAbrStatus = state == Delivery::Disputed ? "1" : "0";
    order.arbitrationBargainAmount = state == Delivery::Disputed ? "300" : "0";
    order.publishStatus = state == Delivery::Complete ? "3" : "2";
    order.lotteryAmount = "0";
    CarCatalogue::settleTotal(order);
    CarCatalogue::settlePayTotal(order);
    // Bought some weeks before the demo started, at half past three; one still waiting for
    // collection without a dispute was dealt half an hour ago, and is handed over on the demo's
    // clock as every order is.
    order.dealTime = state == Delivery::Delivering
                         ? localTimeTextAt(catalogue.wallNow() - 1800 - static_cast<std::time_t>(at % 10) * 60)
                         : localTimeTextAt(catalogue.wallNow() - static_cast<std::time_t>(20 + at % 18) * 24 * 3600,
                                           "%Y-%m-%d 15:30:00");
    order.canLottery = "0";
    order.tstBuyerResult = "1";
    order.isTradeServiceFee = "0";
    order.isArbCar = "1";
    order.isOldData = at % 5 == 4 ? "1" : "0";
    bought.order = order;
    catalogue.put(std::move(bought));
    ++at;
  }
}

// The demo dealer's sales from before the demo started, each made as a dealer makes one: an ended
// copy of every fifth car of the catalogue, each a car of its own (publish and source ids, plate,
// VIN and mileage), bought with its order, paid and handed over, then marked sold at a price some
// days later; so each is among the cars bought and opens in my-sold mode with its order's paid
// total, and no car on sale is among them. Every fourth one waits for its resale price ("0").
constexpr int kEarlierSaleFirstId = 37001;
constexpr int kEarlierSaleFirstSourceId = 58001;

void seedEarlierSales(CarCatalogue& catalogue) {
  const auto cars = catalogue.cars();
  int position = 0;
  int copies = 0;
  for (const auto& car : cars) {
    if (earlierPurchase(car) || car.order || car.sale || carPageCar(car) || position++ % 5 != 1) continue;
    CatalogueCar sold = endedCopy(car, kEarlierSaleFirstId + copies, kEarlierSaleFirstSourceId + copies * 3, copies + 2);
    sold.tvaid = kDemoDealerVendorId;
    const int price = CarCatalogue::hundreds(sold.highPrice);
    // Sold some weeks before the demo started, at twenty past two, three days after its deal.
    const std::time_t soldAt = catalogue.wallNow() - static_cast<std::time_t>(20 + copies % 18) * 24 * 3600;
    CarOrder order = CarCatalogue::newOrder(sold, kDemoDealerUserId, "DD2026100" + std::to_string(1000 + copies),
                                            localTimeTextAt(soldAt - 3 * 24 * 3600, "%Y-%m-%d 15:30:00"), price);
    order.publishStatus = "3";
    CarCatalogue::settlePayTotal(order);
    CarSale sale;
    sale.sellerUserId = kDemoDealerUserId;
    sale.sellerVendorId = kDemoDealerVendorId;
    sale.payTotal = order.payTotal;
    sale.sellPrice = copies % 4 == 3 ? "0" : CarCatalogue::priceText(price + 60);
    order.sellPrice = copies % 4 == 3 ? "" : sale.sellPrice;
    sale.sellTime = localTimeTextAt(soldAt, "%Y-%m-%d 14:20:00");
    sale.publishStatus = "3";
    sold.order = order;
    sold.sale = sale;
    catalogue.put(std::move(sold));
    ++copies;
  }
}

std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

Response htmlReply(const std::string& title, const std::string& body) {
  Response page = Response::text("<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
                                 "</body></html>");
  page.contentType = "text/html; charset=utf-8";
  return page;
}

// The delivery progress of an order of the buyer's (his user id): its car and the steps done, as the
// web page shows them.
Response deliveryProgressPage(const CarCatalogue& catalogue, const std::string& orderSerial, const std::string& buyer) {
  for (const auto& purchase : purchasesOf(catalogue, buyer)) {
    if (orderSerial.empty() || text(purchase.row, "orderSerial") != orderSerial) continue;
    static const char* kSteps[] = {"竞拍成交", "支付车款", "办理过户", "车辆交付"};
    // The steps the order has passed: the deal; the payment once the car waits for collection;
    // all of them once the trade is done. A failed trade stopped at the step after the last one
    // done: the payment when nothing was paid, else the transfer (a failed trade delivers no
    // car); that step failed and nothing is in progress.
    const CarOrder& order = purchase.order;
    const bool failed = order.tstBuyerResult == "3";
    const bool paid = order.publishStatus != "1";
    const int done = failed ? (paid ? 2 : 1) : order.publishStatus == "1" ? 1 : order.publishStatus == "2" ? 2 : 4;
    std::string steps = "<ol>";
    for (int i = 0; i < 4; ++i) {
      const char* mark = i < done ? " ✓ 已完成" : i != done ? "" : failed ? " ✕ 交易失败" : " … 进行中";
      steps += std::string("<li>") + kSteps[i] + mark + "</li>";
    }
    steps += "</ol>";
    const char* stateText = order.isAbrStatus == "1"          ? "交付争议：仲裁处理中"
                            : order.tstBuyerResult == "3"    ? "交易失败"
                            : purchase.delivery == Delivery::Complete ? "交付完成"
                                                                      : "交付中";
    return htmlReply("交付进度", "<h3>订单号 " + htmlEscaped(orderSerial) + "</h3><p>" +
                                    htmlEscaped(text(purchase.row, "auctionTitle")) + "</p><p>状态：" + stateText +
                                    "</p>" + steps);
  }
  Response missing = htmlReply("交付进度", "<p>未找到该订单的交付信息</p>");
  missing.status = 404;
  return missing;
}

}  // namespace

json followedCarJson(const CarCatalogue& catalogue, const CatalogueCar& car, const std::string& userId,
                     const std::string& now) {
  DealerStake stake;
  if (auto found = car.stakes.find(userId); found != car.stakes.end()) stake = found->second;
  json row = carFields(catalogue, car);
  row["startPrice"] = car.startPrice;
  row["auctionStatus"] = car.state == "1" ? "0" : "1";
  row["priceStatus"] = priceStatus(car);
  row["tenderStopTime"] = tenderStopTime(catalogue, car, now);
  row["carUseType"] = car.carUseType;
  row["carSourceID"] = car.carSourceId;
  row["isBid"] = stake.myPrice.empty() && stake.myTenderPrice.empty() ? "0" : "1";
  row["isOut"] = car.isOut ? "1" : "0";
  row["vin"] = car.vin;
  row["engine"] = car.engineNumber;
  row["licenseNumberFull"] = car.licenseNumber;
  row["licenseCityName"] = car.cityName;
  row["licenseCityCode"] = car.cityId;
  row["carTypeId"] = "1" + car.carSourceId.substr(car.carSourceId.size() > 4 ? car.carSourceId.size() - 4 : 0);
  // The trim of the car's own model when the car-choice catalogue has its series, so the emission
  // lookup and the valuation of a followed car find its model.
  if (auto trim = demoTrimOfCar(car)) row["carTypeId"] = trim->id;
  row["masterBrandName"] = car.brandName;
  row["masterbrandNameBrandId"] = car.seriesName;
  row["carTypeName"] = car.auctionName;
  row["licenseMonth"] = car.registDate.size() >= 7 ? car.registDate.substr(5, 2) : "";
  row["cityId"] = car.cityId;
  row["cityName"] = car.cityName;
  return row;
}

namespace {

// The cars on sale the dealer follows.
CarTest followedOnSale(const std::string& userId) {
  return [userId](const CatalogueCar& car) { return follows(car, userId) && onSale(car); };
}

}  // namespace

std::vector<json> followedCarRows(const CarCatalogue& catalogue, const std::string& userId, const std::string& now) {
  std::vector<json> rows;
  for (const auto& car : catalogue.carsWhere(followedOnSale(userId))) rows.push_back(followedCarJson(catalogue, car, userId, now));
  return rows;
}

namespace {

// The cars this dealer bid or tendered on (the catalogue keeps every ended round, so a list reads
// only these), but for the earlier purchases seeded as bought.
std::function<bool(const CatalogueCar&)> bidOn(const std::string& userId) {
  return [userId](const CatalogueCar& car) {
    const auto stake = car.stakes.find(userId);
    return stake != car.stakes.end() && (!stake->second.myPrice.empty() || !stake->second.myTenderPrice.empty()) &&
           !earlierPurchase(car);
  };
}

// JSON text as Response::json writes it (nlohmann's dump: no spaces, texts kept in UTF-8, bytes
// that are no UTF-8 replaced), written straight from the fields: a long list's page is written
// out without building its value first.

// Whether `text` goes into JSON text as it is: well-formed UTF-8 without a quote, a backslash, a
// control character or DEL. Any other text is left to the JSON library to escape.
bool plainJsonText(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    const unsigned char c = *at;
    if (c < 0x80) {
      if (c < 0x20 || c == '"' || c == '\\' || c == 0x7F) return false;
      ++at;
      continue;
    }
    // A lead byte, the bytes that follow it and the range of the first of them (no overlong
    // form, no surrogate, nothing past U+10FFFF).
    std::ptrdiff_t follow = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      follow = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      follow = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      follow = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - at <= follow || at[1] < low || at[1] > high) return false;
    for (std::ptrdiff_t i = 2; i <= follow; ++i)
      if (at[i] < 0x80 || at[i] > 0xBF) return false;
    at += follow + 1;
  }
  return true;
}

void appendJsonText(std::string& out, std::string_view text) {
  if (!plainJsonText(text)) {
    out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
  out += '"';
}

// An object's JSON text, written as its members come; they must come in the order of their keys,
// the order in which a JSON object of the library holds and writes them. Keys are plain ASCII.
class JsonObjectText {
 public:
  explicit JsonObjectText(std::string& out) : out_(out) { out_ += '{'; }
  JsonObjectText(const JsonObjectText&) = delete;
  JsonObjectText& operator=(const JsonObjectText&) = delete;
  ~JsonObjectText() { out_ += '}'; }

  void text(std::string_view key, std::string_view value) { appendJsonText(member(key), value); }
  void number(std::string_view key, long long value) { member(key) += std::to_string(value); }
  // The key, and the text for the member's value to be written to.
  std::string& member(std::string_view key) {
    assert(plainJsonText(key) && (last_.empty() || last_ < key) && "keys in ascending order");
    last_ = key;
    if (out_.back() != '{') out_ += ',';
    out_ += '"';
    out_ += key;
    out_ += "\":";
    return out_;
  }

 private:
  std::string& out_;
  std::string_view last_;
};

// A JSON object of the library, for a row's fields in any order.
class JsonObject {
 public:
  void text(std::string_view key, std::string_view value) { value_[std::string(key)] = std::string(value); }
  void number(std::string_view key, long long value) { value_[std::string(key)] = value; }
  json take() { return std::move(value_); }

 private:
  json value_ = json::object();
};

// A car of the my-bid list, at the dealer's highest price of the round, written to `row` (a
// JsonObjectText or a JsonObject) in the order of its keys. The dealer's own deal stands where its
// order stands, as in the bought lists. Asks the catalogue nothing (the car may be handed under its
// lock): the wall time is the catalogue's as the car was read.
template <class Row>
void writeBidCar(Row& row, const CarCatalogue& catalogue, const CatalogueCar& car, const std::string& userId,
                 const std::string& now, std::time_t wallNow) {
  const DealerStake& stake = car.stakes.at(userId);
  const CarOrder* const own = car.order && car.order->buyerUserId == userId ? &*car.order : nullptr;
  const bool ended = car.state == "2" || car.order || car.sale;
  row.text("appealStatus", own ? appealStatus(*own) : "0");
  row.text("auctionId", car.publishId);
  row.text("auctionStatus", ended ? "2" : (car.state == "1" ? "0" : "1"));
  row.text("auctionTitle", car.auctionName);
  row.number("auctionType", auctionKind(car));
  row.text("buyPrice", highestOwnPrice(stake));
  row.text("channelName", car.channelName);
  row.text("conditionGradeSmall", car.conditionGradeSmall);
  row.text("finalTvaId", car.order ? std::string_view(car.order->buyerUserId) : std::string_view());
  row.number("isLottery", offeredLottery(car, userId));
  row.text("isOldData", "0");
  row.text("isPartner", car.isPartner ? "1" : "0");
  row.text("kilometers", car.mile);
  row.text("nowTimeOfServer", now);
  row.text("origin", car.cityName);
  row.text("picture", catalogue.photoUrl(car, 1));
  row.text("plateType", plateText(car));
  row.text("priceStatus", priceStatus(car));
  row.text("promotions", offeredVoucher(car, userId));
  row.text("seatsNumber", car.seatsNumber);
  row.text("tenderStopTime", tenderStopTime(wallNow, car, now));
  row.text("tstResult", own ? dealResult(*own) : car.order ? "2" : "0");
  row.text("tstStatus", own ? dealStatus(*own) : car.order ? "4" : "0");
  row.text("vehicleCondition", car.conditionGrade);
  row.text("year", registrationYear(car));
}

// The publish ids of each dealer's my-bid list, in the list's order, as of one version of the
// catalogue: while no car changes, a page finds its rows and copies its cars by id instead of
// passing over every car the catalogue keeps (ended rounds included).
class BidListIndex {
 public:
  class List {
   public:
    explicit List(std::vector<std::string> ids) : ids_(std::move(ids)) {}
    const std::vector<std::string>& ids() const { return ids_; }
    // The row of a publish id, or the number of rows when none has it. The rows by id are worked
    // out the first time a page asks (a page after a cursor, or through a car), not for a first page.
    std::size_t rowOf(const std::string& publishId) const {
      std::call_once(rowsMade_, [this] {
        rows_.reserve(ids_.size());
        for (std::size_t i = 0; i < ids_.size(); ++i) rows_.emplace(ids_[i], i);
      });
      const auto row = rows_.find(publishId);
      return row == rows_.end() ? ids_.size() : row->second;
    }

   private:
    const std::vector<std::string> ids_;
    mutable std::once_flag rowsMade_;
    mutable std::unordered_map<std::string, std::size_t> rows_;
  };

  // The dealer's list as of `version`, none when it was not kept at that version.
  std::shared_ptr<const List> at(const std::string& userId, std::uint64_t version) const {
    std::lock_guard lock(mutex_);
    const auto found = lists_.find(userId);
    if (found == lists_.end() || found->second.first != version) return nullptr;
    return found->second.second;
  }

  void keep(const std::string& userId, std::uint64_t version, std::vector<std::string> ids) {
    auto list = std::make_shared<const List>(std::move(ids));
    std::lock_guard lock(mutex_);
    lists_[userId] = {version, std::move(list)};
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<std::uint64_t, std::shared_ptr<const List>>> lists_;
};

// A page of the my-bid list, its reply written as text, the rows by `writeRows` (false when it
// could not write them all: then there is no reply).
std::optional<Response> bidListReply(const PagePlan& plan, const std::string& now,
                                     const std::function<bool(std::string& items)>& writeRows) {
  Response reply;
  std::string& body = reply.body;
  body.reserve(1024 + (plan.to - plan.from) * 800);
  {
    JsonObjectText envelope(body);
    {
      JsonObjectText data(envelope.member("data"));
      data.number("count", static_cast<long long>(plan.count));
      data.number("currentPage", plan.pages);
      data.number("index", static_cast<long long>(plan.index));
      std::string& items = data.member("items");
      items += '[';
      if (!writeRows(items)) return std::nullopt;
      items += ']';
      data.text("splitPoint", plan.next);
      data.text("ticks", now);
    }
    envelope.text("message", "");
    envelope.text("result", "0");
  }
  return reply;
}

// A page of the my-bid list: only the page's cars are copied and written out; the count is of
// every car the dealer bid on. The list's ids come from the index while the catalogue has not
// changed since they were kept, and the page's cars by their ids, each as it reads now; should a
// car change meanwhile, the list is read again at one moment of the catalogue (and its ids kept
// for the pages after).
Response bidCarPage(const CarCatalogue& catalogue, BidListIndex& index, const std::string& userId,
                    const std::string& now, const json& req) {
  auto writeRow = [&](std::string& items, const CatalogueCar& car, std::time_t wallNow) {
    if (items.back() != '[') items += ',';
    JsonObjectText row(items);
    writeBidCar(row, catalogue, car, userId, now, wallNow);
  };
  const std::string cursor = cursorCarOf(req);
  // The row of the cursor car among `ids` (the list read at `rowOf`), none when it is none of them.
  auto rowIn = [&cursor](const std::vector<std::string>& ids, const auto& rowOf) -> std::optional<std::size_t> {
    if (cursor.empty()) return std::nullopt;
    const std::size_t row = rowOf(cursor);
    return row < ids.size() ? std::optional<std::size_t>(row) : std::nullopt;
  };
  const std::uint64_t version = catalogue.version();
  const auto list = index.at(userId, version);
  const auto keptAt = list ? rowIn(list->ids(), [&list](const std::string& id) { return list->rowOf(id); }) : std::nullopt;
  // A cursor car the list no longer holds is placed where it stood, from the list read whole.
  const bool cursorLeft = list && !cursor.empty() && !keptAt;
  if (list && !cursorLeft) {
    const auto& ids = list->ids();
    const PagePlan plan = planPage(ids, req, CursorPlace{keptAt, false});
    auto reply = bidListReply(plan, now, [&](std::string& items) {
      return catalogue.readEachNow(ids, plan.from, plan.to, [&](const CatalogueCar& car, std::time_t wallNow) {
        // A car the dealer no longer has a stake in is not the list's: the list is read again.
        if (!car.stakes.count(userId)) return false;
        writeRow(items, car, wallNow);
        return true;
      });
    });
    if (reply && catalogue.version() == version) return std::move(*reply);
  }
  PagePlan plan;
  std::vector<CatalogueCar> cars;
  bool cursorListed = cursor.empty();
  if (!cursorLeft) {
    std::vector<std::string> listed;
    cars = catalogue.carsWhere(bidOn(userId), [&](const std::vector<std::string>& ids) {
      listed = ids;
      const auto at = rowIn(ids, [&ids](const std::string& id) {
        return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
      });
      cursorListed = cursorListed || at.has_value();
      plan = planPage(ids, req, CursorPlace{at, false});
      return CarCatalogue::Run{plan.from, plan.to};
    });
    if (catalogue.version() == version) index.keep(userId, version, std::move(listed));
  }
  if (!cursorListed) {
    const CursorList list = readWithCursor(catalogue, bidOn(userId), nullptr, cursor);
    std::vector<std::string> ids;
    for (const auto& car : list.cars) ids.push_back(car.publishId);
    plan = planPage(ids, req, list);
    cars.assign(list.cars.begin() + static_cast<std::ptrdiff_t>(plan.from), list.cars.begin() + static_cast<std::ptrdiff_t>(plan.to));
  }
  const std::time_t wallNow = catalogue.wallNow();
  return *bidListReply(plan, now, [&](std::string& items) {
    for (const auto& car : cars) writeRow(items, car, wallNow);
    return true;
  });
}

}  // namespace

std::vector<json> bidCarRows(const CarCatalogue& catalogue, const std::string& userId, const std::string& now) {
  std::vector<json> rows;
  const std::time_t wallNow = catalogue.wallNow();
  for (const auto& car : catalogue.carsWhere(bidOn(userId))) {
    JsonObject row;
    writeBidCar(row, catalogue, car, userId, now, wallNow);
    rows.push_back(row.take());
  }
  return rows;
}

std::vector<json> boughtCarRows(const CarCatalogue& catalogue, const std::string& userId) {
  std::vector<json> rows;
  for (auto& purchase : purchasesOf(catalogue, userId)) rows.push_back(std::move(purchase.row));
  return rows;
}

std::vector<json> soldCarRows(const CarCatalogue& catalogue, const std::string& vendorId) {
  // The dealer's sales, the latest first: a car just marked sold heads the list. Each record is
  // known by its car's source id, which no other car has.
  std::vector<CatalogueCar> sales;
  for (const auto& car : catalogue.cars())
    if (!vendorId.empty() && car.sale && sellerVendorOf(*car.sale) == vendorId) sales.push_back(car);
  std::stable_sort(sales.begin(), sales.end(),
                   [](const auto& a, const auto& b) { return a.sale->sellTime > b.sale->sellTime; });
  std::vector<json> all;
  for (const auto& car : sales) {
    all.push_back({{"p_car_id", car.carSourceId},
                   {"car_province_id", car.cityId},
                   {"car_city_id", car.cityId},
                   {"car_province_name", car.cityName},
                   {"car_city_name", car.cityName},
                   {"car_name", car.auctionName},
                   {"price", car.highPrice},
                   {"sell_price", car.sale->sellPrice},
                   {"sell_time", car.sale->sellTime},
                   {"regist_time", car.registDate},
                   {"mileage", car.mile},
                   {"pic", catalogue.photoUrl(car, 1)},
                   {"source_from", "1"},
                   {"publish_id", car.publishId}});
  }
  return all;
}

const std::vector<std::string>& boughtListTabs() {
  static const std::vector<std::string> tabs = {"0", "1", "2", "3"};
  return tabs;
}

void installMyCarsEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue) {
  seedEarlierPurchases(*catalogue);
  seedEarlierSales(*catalogue);
  // The demo dealer follows every other car still on sale, besides the seeded ones.
  int position = 0;
  for (const auto& car : catalogue->cars()) {
    if (onSale(car) && position++ % 2 == 0) {
      catalogue->update(car.publishId, [](CatalogueCar& held) { held.stakes[kDemoDealerUserId].attention = true; });
    }
  }

  // A list's page size is read here; the rest of "req" is its cursor's publish ids, compared as texts.
  const RouteShape listShape{{NumberField::whole("req.pageSize", 1, kMostPageSize, "20").orEmptyText()},
                             {Signing::Kind::Session, {}},
                             true,
                             [market](const Request& request) {
                               return market->sessionDealer(request) ? myCarsRefusal(kMyCarsBadRequestText)
                                                                     : CoreMarket::sessionInvalidReply();
                             }};
  server.route("POST", kFollowedListPath,
               listRoute(market, catalogue,
                         [catalogue](const std::string& userId, const std::string& now, const json& req, bool countOnly) {
                           const CursorList list = readWithCursor(*catalogue, followedOnSale(userId), nullptr,
                                                                  countOnly ? "" : cursorCarOf(req));
                           if (countOnly) return accepted({{"count", static_cast<int>(list.cars.size())}});
                           return myCarsPage(list, [&](const CatalogueCar& car) {
                             return followedCarJson(*catalogue, car, userId, now);
                           }, req, now);
                         },
                         /*followedList=*/true),
               listShape);

  server.route("POST", kBidListPath,
               listRoute(market, catalogue,
                         [catalogue, index = std::make_shared<BidListIndex>()](
                             const std::string& userId, const std::string& now, const json& req, bool) {
                           return bidCarPage(*catalogue, *index, userId, now, req);
                         },
                         /*followedList=*/false),
               listShape);

  // The dealer's purchases ("after" 1 delivering, 2 complete, 3 disputed; 0 all of them).
  server.route("POST", kBoughtListPath, [market, catalogue](const Request& request) {
    auto dealer = market->sessionDealer(request);
    if (!dealer) return CoreMarket::sessionInvalidReply();
    json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
    if (req.is_discarded() || !req.is_object() || text(req, "vendorId") != profileText(*dealer, "vendorId")) {
      return myCarsRefusal(kMyCarsBadRequestText);
    }
    const std::string after = text(req, "after");
    const auto& tabs = boughtListTabs();
    if (std::find(tabs.begin(), tabs.end(), after) == tabs.end()) return myCarsRefusal(kMyCarsBadRequestText);
    const std::string now = catalogue->wallTimeText();
    const std::string userId = profileText(*dealer, "userId");
    // The order moves on as the car is read, so its delivery is asked of the car as it reads now.
    const CursorList list = readWithCursor(
        *catalogue, boughtBy(userId), newestDealFirst,
        cursorCarOf(req), [&](const CatalogueCar& car) {
          return after == "0" || after == std::to_string(static_cast<int>(deliveryOf(*car.order)));
        });
    return myCarsPage(list, [&](const CatalogueCar& car) { return boughtCarJson(*catalogue, car, *car.order); }, req, now);
  }, listShape);

  // The mobile web host's pages of the bought cars: an order's delivery progress and the rules of
  // a delivery dispute.
  // The page is the buyer's alone: its address carries a token of his live session, as the other
  // pages of an order do.
  server.route("GET", "/m/Order/DeliverySchedule.aspx", [market, catalogue](const Request& request) {
    const std::string serial = request.field("orderid");
    const auto dealer = market->pageTokenDealer(request.field("t"), serial);
    if (!dealer) {
      Response ended = htmlReply("交付进度", std::string("<p>") + kSignInEndedText + "</p>");
      ended.status = 401;
      return ended;
    }
    return deliveryProgressPage(*catalogue, serial, userIdOf(*dealer));
  }, RouteShape{{}, {Signing::Kind::PageToken, {"orderid"}}, true, {}});
  server.route("GET", "/m/HtmlPage/DisputeRules.html", [](const Request&) {
    return htmlReply("争议处理细则",
                     "<h3>争议处理细则</h3>"
                     "<p>一、买家须在收到通知后5个小时内到场地支付余款并办理手续，逾期视为违约。</p>"
                     "<p>二、交付时车况与检测报告不符的，买家可在交付后3日内申请仲裁。</p>"
                     "<p>三、仲裁期间车辆暂停交付，平台在7个工作日内给出仲裁结果。</p>");
  }, RouteShape{{}, {}, true, {}});

  // A dealer's cars sold on, paged by page number; the token is the salted MD5 of the dealer id.
  RouteShape soldList{{NumberField::whole("page", 0, kMostSoldPage, "1"), NumberField::whole("per_page_num", 0, kMostSoldPerPage, "20")},
                      {Signing::Kind::Token, {"dealer_id"}}, true,
                      [](const Request&) { return Response::json({{"result", "-1"}, {"message", "参数错误"}}); }};
  server.route("POST", "/increment/GetSelledCarList.ashx", [market, catalogue](const Request& request) {
    const std::string dealerId = request.field("dealer_id");
    if (dealerId.empty() || request.field("token") != platform::md5Lower(std::string(kSoldListSalt) + dealerId)) {
      return Response::json({{"result", "-1"}, {"message", "签名错误"}});
    }
    // The token is made of the dealer id alone, so only the session says who asks.
    if (auto refused = market->ownerRefusal(request, dealerId, myCarsRefusal)) return *refused;
    const long long perPage = std::max(1LL, wholeIn(request.field("per_page_num"), 0, kMostSoldPerPage).value_or(1));
    const long long page = std::max(1LL, wholeIn(request.field("page"), 0, kMostSoldPage).value_or(1));
    const std::string pCarId = request.field("p_car_id");
    // Every dealer's own sales.
    const std::vector<json> all = soldCarRows(*catalogue, dealerId);
    std::size_t from = static_cast<std::size_t>((page - 1) * perPage);
    std::size_t to = std::min(all.size(), from + static_cast<std::size_t>(perPage));
    int index = 0;
    if (!pCarId.empty() && pCarId != "0") {
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]["p_car_id"] == pCarId) {
          index = static_cast<int>(i);
          from = 0;
          to = std::min(all.size(), (i / static_cast<std::size_t>(perPage) + 1) * static_cast<std::size_t>(perPage));
        }
      }
    }
    json data = json::array();
    for (std::size_t i = from; i < to && i < all.size(); ++i) data.push_back(all[i]);
    return Response::json({{"data", data}, {"p_car_id_index", index}});
  }, soldList);
}

}  // namespace demo
