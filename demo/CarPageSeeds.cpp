#include "demo/CarPageSeeds.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

namespace {

// The first ended car of the seed with a report of this version, to make the others from.
const CatalogueCar* templateCar(const std::vector<CatalogueCar>& cars, int reportVersion) {
  for (const auto& car : cars)
    if (car.state == "2" && car.reportVersion == reportVersion && !car.newCar) return &car;
  return nullptr;
}

// Dealt a week before the demo started, a minute apart.
CarOrder baseOrder(const CatalogueCar& car, int n, std::time_t now) {
  return CarCatalogue::newOrder(car, kDemoDealerUserId, "DD202612050" + std::to_string(100 + n),
                                localTimeTextAt(now - 7 * 24 * 3600 + n * 60), CarCatalogue::hundreds(car.highPrice));
}

struct CarSpec {
  const char* brand;
  const char* series;
  const char* title;
  int reportVersion;
  std::function<void(CatalogueCar&, CarOrder&)> order;  // empty: a car bid on only
  std::optional<BidOutcome> outcome;
};

// A deal: the server's "returnType" of a deal, for its buyer ("3") or for the others ("4").
bool dealt(const BidOutcome& outcome) { return outcome.returnType == "3" || outcome.returnType == "4"; }

constexpr int kFirstCarPageId = 31901;

const std::vector<CarSpec>& carPageSpecs() {
  static const std::vector<CarSpec> specs = {
      // Bought: waiting for payment, no dispute flag served at all.
      {"大众", "迈腾", "大众迈腾 2013款 1.8TSI 豪华型", 2,
       [](CatalogueCar&, CarOrder& o) { o.isArbCar = ""; }, std::nullopt},
      // Waiting for pick-up, under arbitration with 300 yuan agreed, its listing's lottery to draw,
      // a promotion taken off.
      {"丰田", "锐志", "丰田锐志 2012款 2.5V 尊锐导航版", 3,
       [](CatalogueCar& car, CarOrder& o) {
         car.promotionFee = "200";
         car.isLottery = true;
         o.publishStatus = "2";
         o.isAbrStatus = "1";
         o.isArbCar = "1";
         o.arbitrationBargainAmount = "300";
         o.canLottery = "1";
       },
       std::nullopt},
      // Done, a centre car with 0.8 yuan agreed (no arbitration), its listing's lottery to draw.
      {"宝马", "5系", "宝马5系 2013款 525Li 豪华型", 3,
       [](CatalogueCar& car, CarOrder& o) {
         car.centre = true;
         car.isLottery = true;
         o.publishStatus = "3";
         o.arbitrationBargainAmount = "0.8";
         o.canLottery = "1";
       },
       std::nullopt},
      // Done, the lottery of its listing drawn before the marketplace opened, a promotion taken off.
      {"奥迪", "A4L", "奥迪A4L 2013款 35TFSI 自动舒适型", 2,
       [](CatalogueCar& car, CarOrder& o) {
         car.promotionFee = "100";
         car.isLottery = true;
         o.publishStatus = "3";
         o.canLottery = "2";
         o.lotteryAmount = std::to_string(kSeededDrawnPrizeYuan);
       },
       std::nullopt},
      // Failed before payment, 300 yuan agreed in arbitration.
      {"本田", "雅阁", "本田雅阁 2012款 2.4L SE", 2,
       [](CatalogueCar&, CarOrder& o) {
         o.tstBuyerResult = "3";
         o.publishStatus = "1";
         o.isAbrStatus = "1";
         o.isArbCar = "1";
         o.arbitrationBargainAmount = "300";
       },
       std::nullopt},
      // Failed after payment, a centre car: its delivery progress stays reachable.
      {"日产", "天籁", "日产天籁 2013款 2.5L XL领先版", 3,
       [](CatalogueCar& car, CarOrder& o) {
         car.centre = true;
         o.tstBuyerResult = "3";
         o.publishStatus = "3";
       },
       std::nullopt},
      // Waiting for payment with 300 yuan agreed and no dispute.
      {"别克", "君越", "别克君越 2013款 2.4L SIDI豪华舒适型", 3,
       [](CatalogueCar&, CarOrder& o) { o.arbitrationBargainAmount = "300"; }, std::nullopt},
      // Done long ago: an old record with a version 2 report.
      {"福特", "蒙迪欧-致胜", "福特蒙迪欧-致胜 2011款 2.0T GTDi240 至尊型", 2,
       [](CatalogueCar&, CarOrder& o) {
         o.publishStatus = "3";
         o.isOldData = "1";
         o.isTradeServiceFee = "0";
       },
       std::nullopt},
      // Bid on, every outcome the server tells (a dealer whose highest price was a tender only
      // tendered).
      {"现代", "索纳塔", "现代索纳塔 2013款 2.0L 自动豪华版", 3, {}, BidOutcome{"1", "1", "2", "1", "2"}},
      {"马自达", "睿翼", "马自达睿翼 2012款 2.0L 自动豪华版", 2, {}, BidOutcome{"1", "2", "2", "2", "2"}},
      // Won: the deal made the order, waiting for payment.
      {"雪佛兰", "迈锐宝", "雪佛兰迈锐宝 2013款 2.4L 自动豪华版", 3, [](CatalogueCar&, CarOrder&) {}, BidOutcome{"1", "3", "2", "1", "2"}},
      {"起亚", "K5", "起亚K5 2012款 2.0L 自动Premium", 2, {}, BidOutcome{"0", "1", "2", "1", "2"}},
      {"标致", "508", "标致508 2012款 2.3L 自动旗舰版", 3, {}, BidOutcome{"0", "2", "2", "0", "1"}},
      {"大众", "CC", "大众CC 2013款 1.8TSI 豪华型", 2, {}, BidOutcome{"0", "4", "2", "1", "2"}},
      {"斯柯达", "昊锐", "斯柯达昊锐 2012款 1.8TSI 自动优雅版", 3, {}, BidOutcome{"0", "3", "2", "2", "2"}},
  };
  return specs;
}

}  // namespace

int lotteryPrizeYuan(const std::string& publishId) { return 88 + (std::atoi(publishId.c_str()) % 7) * 50; }

bool carPageCar(const CatalogueCar& car) {
  const int id = std::atoi(car.publishId.c_str());
  return id >= kFirstCarPageId && id < kFirstCarPageId + static_cast<int>(carPageSpecs().size());
}

void addCarPageCars(std::vector<CatalogueCar>& cars, std::time_t now) {
  const CatalogueCar* v2 = templateCar(cars, 2);
  const CatalogueCar* v3 = templateCar(cars, 3);
  if (!v2 || !v3) return;
  int n = 0;
  for (const auto& spec : carPageSpecs()) {
    // A car of its own, not the one it was made from: its plate, VIN and mileage.
    CatalogueCar car =
        carOfItsOwn(spec.reportVersion == 3 ? *v3 : *v2, std::to_string(kFirstCarPageId + n), std::to_string(59001 + n * 3));
    car.mile = CarCatalogue::priceText(std::max(1, CarCatalogue::hundreds(car.mile) - 23 * (n + 1)));
    car.brandName = spec.brand;
    car.seriesName = spec.series;
    car.auctionName = spec.title;
    // Registered in its title's model year.
    const std::string modelYear = car.auctionName.substr(car.brandName.size() + car.seriesName.size() + 1, 4);
    car.registDate = modelYear + car.registDate.substr(std::min<std::size_t>(4, car.registDate.size()));
    car.tvaid = std::to_string(4300 + n);
    // Their rounds ended a week before the demo started, whatever the car they were made from.
    car.biddingStartsAt = now - 7 * 24 * 3600 - 3600 + n * 60;
    // A deal is made at the reserve price or above; a car waiting for its seller or unsold stayed
    // below it (and above the start price).
    const int reserve = CarCatalogue::hundreds(car.resPrice);
    const bool deal = !spec.outcome || dealt(*spec.outcome);
    car.highPrice = CarCatalogue::priceText(deal ? reserve + 30 + n * 10 : reserve - 5 - 5 * (n % 4));
    if (spec.outcome && spec.outcome->returnType == "1") {
      // Waiting for its seller: its round (90 seconds of bidding) ended as the demo started, so that
      // the live sales take it as a round of their own whose seller answers by their rule on the
      // demo's clock. Its price is one a round's bids reach: the start price and whole steps of 500
      // yuan, still below the reserve.
      car.biddingStartsAt = now - 90;
      const int start = CarCatalogue::hundreds(car.startPrice);
      car.highPrice = CarCatalogue::priceText(start + std::max(1, (CarCatalogue::hundreds(car.highPrice) - start) / 5) * 5);
    }
    car.buyerTradeFee = CarCatalogue::tradeFeeForPrice(car.highPrice);
    DealerStake stake;
    stake.myPrice = car.highPrice;
    if (spec.order) {
      CarOrder order = baseOrder(car, n, now);
      spec.order(car, order);
      // An order that waits for payment was dealt a few minutes ago, so that it is paid on the demo's
      // clock as every order is (CarCatalogue::moveOrderOn); one under arbitration or failed waits.
      if (order.publishStatus == "1" && order.tstBuyerResult != "3" && order.isAbrStatus != "1")
        order.dealTime = localTimeTextAt(now - 240 + n * 5);
      // Priced again after the seed's own changes to the car (its promotion) and the order.
      CarCatalogue::priceOrder(order, car, CarCatalogue::hundreds(car.highPrice));
      CarCatalogue::settlePayTotal(order);
      car.order = order;
    }
    if (spec.outcome) {
      stake.outcome = spec.outcome;
      if (spec.outcome->isHighPrice != "1") stake.myPrice = CarCatalogue::priceText(CarCatalogue::hundreds(car.highPrice) - 20);
      if (spec.outcome->myHighPriceSource == "1") {
        std::swap(stake.myPrice, stake.myTenderPrice);
        if (CarCatalogue::hundreds(stake.myTenderPrice) > CarCatalogue::hundreds(car.tenderHighPrice))
          car.tenderHighPrice = stake.myTenderPrice;
      }
    }
    car.stakes[kDemoDealerUserId] = stake;
    cars.push_back(std::move(car));
    ++n;
  }
}

BidOutcome bidOutcomeFor(const CatalogueCar& car, const DealerStake& stake, const std::string& userId) {
  if (stake.outcome) return *stake.outcome;
  BidOutcome outcome{"0", "4", "2", "1", "2"};
  const bool bought = car.order && car.order->buyerUserId == userId;
  const bool highest = bought || (!car.order && !stake.myPrice.empty() && stake.myPrice == car.highPrice);
  outcome.isHighPrice = highest ? "1" : "0";
  // The wire's kinds: "3" a deal for its buyer, "4" a deal seen by the others, "2" unsold. A price
  // that reached the reserve is a deal; whoever held it has the order.
  if (bought) {
    outcome.returnType = "3";
  } else if (car.order || CarCatalogue::hundreds(car.highPrice) >= CarCatalogue::hundreds(car.resPrice)) {
    outcome.returnType = "4";
  } else {
    outcome.returnType = "2";
  }
  // A dealer who only tendered priced by tender; when that tender was the highest price, so was
  // the highest price's source.
  if (stake.myPrice.empty() && !stake.myTenderPrice.empty()) {
    outcome.myHighPriceSource = "1";
    if (outcome.isHighPrice == "1") outcome.highPriceSource = "1";
  }
  return outcome;
}

namespace {

std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
         "</body></html>";
}

// The car whose order has this serial, if any.
std::optional<CatalogueCar> carOfOrder(const CarCatalogue& catalogue, const std::string& serial) {
  auto cars = catalogue.carsWhere([&serial](const CatalogueCar& car) { return car.order && car.order->orderSerial == serial; });
  if (cars.empty()) return std::nullopt;
  return std::move(cars.front());
}

Response htmlPage(const std::string& title, const std::string& body, int status = 200) {
  Response response = Response::text(page(title, body), status);
  response.contentType = "text/html; charset=utf-8";
  return response;
}

}  // namespace

Handler orderWebPage(std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue, std::string title,
                     OrderPage answer) {
  return [market, catalogue, title, answer](const Request& request) {
    const std::string serial = request.field("orderid");
    const auto dealer = market->pageTokenDealer(request.field("t"), serial);
    if (!dealer) return htmlPage(title, std::string("<p>") + kSignInEndedText + "</p>", 401);
    const auto car = serial.empty() ? std::nullopt : carOfOrder(*catalogue, serial);
    if (!car || car->order->buyerUserId != userIdOf(*dealer)) return htmlPage(title, "<p>订单不存在</p>", 404);
    return answer(request, *car);
  };
}

std::string orderPageAddress(const std::string& baseUrl, const char* path, const std::string& sessionId,
                             const std::string& orderSerial) {
  return baseUrl + path + "?orderid=" + orderSerial + "&t=" + CoreMarket::pageToken(sessionId, orderSerial);
}

void installCarPageEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue) {
  server.route("GET", kLotteryPagePath,
               orderWebPage(market, catalogue, "幸运大抽奖", [catalogue](const Request& request, const CatalogueCar& car) {
                 // Its 抽奖 link is the page's own address with "draw".
                 if (request.field("draw") == "1") catalogue->drawLottery(car.publishId);
                 // The order as it stands after the draw; its car may be gone meanwhile.
                 const auto after = catalogue->byPublishId(car.publishId);
                 if (!after || !after->order) return htmlPage("幸运大抽奖", "<p>订单不存在</p>", 404);
                 const CarOrder& order = *after->order;
                 const std::string link = "?orderid=" + order.orderSerial + "&t=" + request.field("t") + "&draw=1";
                 return htmlPage("幸运大抽奖", order.canLottery == "2"   ? "<p>恭喜您抽中" + order.lotteryAmount + "元！</p>"
                                                 : order.canLottery == "1" ? "<p><a href=\"" + link + "\">抽奖</a></p>"
                                                                           : "<p>本订单没有抽奖</p>");
               }),
               RouteShape{{}, {Signing::Kind::PageToken, {"orderid"}}, false, {}});
  server.route("GET", kDisputePagePath, orderWebPage(market, catalogue, "争议处理", [](const Request&, const CatalogueCar& car) {
                 return htmlPage("争议处理", "<p>订单" + car.order->orderSerial + "的争议由客户经理处理。</p>");
               }),
               RouteShape{{}, {Signing::Kind::PageToken, {"orderid"}}, true, {}});
  server.route("POST", kDrawLotteryPath, [catalogue](const Request& request) {
    const std::string publishId = request.field("publish_id");
    if (!catalogue->drawLottery(publishId)) return Response::json({{"drawn", false}}, 400);
    // Drawn; its car may be gone by now, and with it the prize to tell.
    const auto car = catalogue->byPublishId(publishId);
    if (!car || !car->order) return Response::json({{"drawn", true}, {"message", "车辆不存在"}}, 404);
    return Response::json({{"drawn", true}, {"lotteryAmount", car->order->lotteryAmount}});
  });
}

}  // namespace demo
