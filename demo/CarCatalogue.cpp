#include "demo/CarCatalogue.h"
#include "demo/CarPageSeeds.h"
#include "demo/Parsing.h"
#include "demo/Sale.h"
#include "demo/Snapshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

namespace demo {

namespace {

struct City {
  const char* id;
  const char* name;
  const char* plate;  // plate province character
  const char* market;
  const char* address;
  const char* lng;
  const char* lat;
  const char* channelType;
};

// The eight centre cities the client knows before it has asked for them, with the market where
// each city's cars stand.
constexpr City kCities[] = {
    {"201", "北京", "京", "北京花乡二手车交易市场", "北京市丰台区花乡四合庄路6号", "116.276512", "39.828437", "2"},
    {"2401", "上海", "沪", "上海二手车交易中心", "上海市闵行区虹梅南路1755号", "121.405318", "31.118027", "0"},
    {"2601", "天津", "津", "天津机动车交易市场", "天津市河西区解放南路420号", "117.231044", "39.084512", "0"},
    {"3001", "杭州", "浙", "杭州二手车交易市场", "杭州市江干区石桥路278号", "120.188317", "30.314206", "0"},
    {"2501", "成都", "川", "成都西部汽车城", "成都市金牛区蜀汉路198号", "104.033712", "30.693548", "0"},
    {"501", "广州", "粤", "广州华南二手车市场", "广州市白云区机场路1168号", "113.272741", "23.175618", "0"},
    {"1201", "武汉", "鄂", "武汉二手车交易中心", "武汉市江汉区常青路120号", "114.237306", "30.619102", "0"},
    {"502", "深圳", "粤", "深圳二手车交易市场", "深圳市福田区笋岗西路3008号", "114.070425", "22.559931", "3"},
};

// One seeded car. Prices in units of 100 yuan (0.01 of ten thousand). State: 'T' tender period,
// 'W' waiting for the bidding, 'B' bidding, 'E' ended. Marks: n new car, o start price labelled as
// the reserve, p partner circle, l lottery, c centre-city listing; what the demo dealer did: a
// follows, m tendered or bid (and leads), x bid and lost, b bought, f bought but the trade failed,
// s sold it.
struct Row {
  const char* brand;
  const char* series;
  const char* model;
  int city;
  const char* plate;  // "N", or "未上" for a car without plates
  const char* color;
  const char* mile;
  const char* regist;
  const char* grade;
  const char* small;
  int start;
  int reserve;
  char state;
  int report;
  const char* marks;
};

constexpr Row kRows[] = {
    {"大众", "帕萨特", "2012款 1.8TSI DSG尊荣版", 0, "N", "黑色", "8.62", "2012-05-18", "B级", "+级", 980, 1120, 'B', 3, "ma"},
    {"丰田", "凯美瑞", "2013款 2.5G 豪华导航版", 0, "Q", "白色", "6.35", "2013-09-02", "A级", "++级", 1350, 1480, 'B', 3, "la"},
    {"本田", "雅阁", "2011款 2.4L EX Navi", 0, "P", "银色", "11.20", "2011-03-15", "C级", "+级", 760, 880, 'T', 2, ""},
    {"宝马", "3系", "2014款 320Li 时尚型", 0, "A", "白色", "4.80", "2014-07-21", "A级", "+级", 2380, 2600, 'W', 3, "c"},
    {"奥迪", "A6L", "2012款 TFSI 舒适型", 0, "E", "黑色", "9.76", "2012-11-08", "B级", "-级", 2050, 2280, 'E', 3, "b"},
    {"别克", "英朗", "2015款 15N 自动精英型", 0, "未上", "白色", "0.01", "", "需看车", "--", 1120, 1160, 'T', 3, "n"},
    {"日产", "轩逸", "2012款 1.6XL CVT豪华版", 0, "L", "灰色", "7.40", "2012-02-10", "B级", "+级", 590, 690, 'E', 2, "s"},
    {"现代", "朗动", "2013款 1.6L 自动尊贵型", 0, "H", "红色", "5.10", "2013-06-30", "需看车", "--", 620, 700, 'W', 2, ""},
    {"大众", "途观", "2013款 1.8TSI 自动两驱舒适版", 1, "C", "白色", "7.85", "2013-04-12", "B级", "+级", 1460, 1620, 'B', 3, "m"},
    {"奔驰", "C级", "2013款 C260 时尚型", 1, "A", "黑色", "5.92", "2013-08-19", "A级", "++级", 2480, 2750, 'T', 3, "ma"},
    {"别克", "君威", "2014款 2.0L 领先型", 1, "B", "棕色", "4.30", "2014-01-06", "A级", "+级", 1320, 1450, 'W', 2, "p"},
    {"雪佛兰", "科鲁兹", "2012款 1.6L SL天地版 AT", 1, "D", "蓝色", "9.10", "2012-06-25", "C级", "-级", 480, 560, 'E', 2, "x"},
    {"荣威", "550", "2013款 1.8L 自动启逸版", 1, "E", "银色", "6.05", "2013-02-14", "B级", "+级", 520, 600, 'B', 2, "o"},
    {"斯柯达", "明锐", "2014款 1.6L 自动逸杰版", 1, "未上", "灰色", "0.02", "", "A级", "++级", 1090, 1150, 'T', 3, "n"},
    {"奥迪", "Q5", "2012款 2.0TFSI 技术型", 1, "A", "白色", "8.90", "2012-10-30", "B级", "+级", 2660, 2980, 'E', 3, "bl"},
    {"丰田", "卡罗拉", "2011款 1.6L 自动GL", 2, "A", "白色", "9.80", "2011-09-09", "B级", "+级", 560, 640, 'B', 2, ""},
    {"马自达", "6", "2012款 2.0L 自动时尚型", 2, "B", "红色", "7.20", "2012-12-01", "B级", "-级", 590, 660, 'T', 2, "l"},
    {"起亚", "K5", "2014款 2.0L 自动GLS", 2, "C", "黑色", "3.85", "2014-03-28", "A级", "+级", 1050, 1160, 'W', 3, ""},
    {"哈弗", "H6", "2013款 升级版 1.5T 手动两驱精英型", 2, "A", "白色", "6.70", "2013-05-16", "需看车", "--", 650, 720, 'E', 2, "s"},
    {"福特", "福克斯", "2012款 两厢 1.6L 自动舒适型", 2, "D", "银色", "8.15", "2012-08-08", "C级", "+级", 470, 540, 'T', 2, ""},
    {"吉利", "帝豪EC7", "2013款 1.8L CVT精英型", 3, "A", "白色", "5.60", "2013-07-07", "B级", "+级", 450, 520, 'B', 3, ""},
    {"本田", "CR-V", "2013款 2.4L 四驱豪华版", 3, "A", "灰色", "6.80", "2013-03-22", "A级", "++级", 1780, 1960, 'T', 3, "mc"},
    {"大众", "速腾", "2012款 1.6L 自动舒适型", 3, "B", "黑色", "10.30", "2012-01-19", "C级", "-级", 620, 700, 'W', 2, ""},
    {"沃尔沃", "S60L", "2015款 T5 智驭版", 3, "未上", "白色", "0.01", "", "需看车", "无评级", 2980, 3060, 'W', 3, "n"},
    {"标致", "408", "2013款 1.8L 自动豪华版", 3, "C", "白色", "7.45", "2013-10-11", "B级", "+级", 560, 630, 'E', 2, "f"},
    {"三菱", "帕杰罗·劲畅", "2013款 3.0L 四驱豪华版", 3, "A", "黑色", "9.20", "2013-06-01", "B级", "+级", 2150, 2380, 'B', 3, "o"},
    {"大众", "朗逸", "2013款 1.6L 自动舒适版", 4, "A", "白色", "6.90", "2013-04-02", "B级", "+级", 690, 770, 'B', 2, "l"},
    {"长安", "CS35", "2014款 1.6L 自动豪华型", 4, "A", "红色", "2.90", "2014-05-18", "A级", "++级", 640, 700, 'T', 3, ""},
    {"奇瑞", "瑞虎3", "2014款 1.6L CVT智尚版", 4, "未上", "白色", "0.01", "", "A级", "++级", 720, 760, 'W', 3, "n"},
    {"雪铁龙", "世嘉", "2012款 三厢 1.6L 自动品享型", 4, "B", "银色", "8.40", "2012-03-09", "C级", "-级", 380, 440, 'E', 2, "b"},
    {"丰田", "汉兰达", "2012款 2.7L 两驱7座紫金版", 4, "A", "黑色", "9.60", "2012-09-27", "B级", "+级", 2460, 2700, 'T', 3, "a"},
    {"本田", "飞度", "2013款 1.5L EXLI CVT领先型", 5, "A", "黄色", "4.20", "2013-11-15", "A级", "+级", 620, 690, 'B', 3, ""},
    {"日产", "天籁", "2013款 2.0L XL舒适版", 5, "A", "白色", "6.10", "2013-05-05", "B级", "+级", 1260, 1380, 'W', 2, "p"},
    {"广汽传祺", "GS5", "2013款 2.0L 自动两驱精英版", 5, "A", "灰色", "5.30", "2013-08-23", "需看车", "--", 890, 980, 'T', 2, ""},
    {"比亚迪", "S6", "2012款 2.4L 自动尊贵型", 5, "E", "黑色", "9.90", "2012-07-12", "C级", "-级", 420, 500, 'E', 2, "s"},
    {"马自达", "CX-5", "2014款 2.5L 自动四驱豪华型", 5, "未上", "白色", "0.02", "", "A级", "++级", 1820, 1900, 'B', 3, "n"},
    {"东风标致", "3008", "2013款 2.0L 自动至尚版", 6, "A", "白色", "5.75", "2013-09-14", "B级", "+级", 1030, 1140, 'B', 2, ""},
    {"雪铁龙", "C5", "2013款 2.3L 自动尊享型", 6, "A", "黑色", "7.05", "2013-01-28", "B级", "-级", 1070, 1200, 'T', 3, "l"},
    {"本田", "思域", "2012款 1.8L 自动经典版", 6, "A", "银色", "8.80", "2012-04-18", "C级", "+级", 690, 780, 'E', 2, "x"},
    {"现代", "ix35", "2013款 2.0L 自动两驱舒适型GLS", 6, "B", "棕色", "6.45", "2013-12-20", "A级", "+级", 1090, 1200, 'W', 3, ""},
    {"宝马", "X1", "2013款 sDrive18i 领先型", 7, "B", "白色", "5.20", "2013-06-08", "A级", "++级", 2180, 2400, 'B', 3, "c"},
    {"奔驰", "E级", "2012款 E260L CGI优雅型", 7, "B", "黑色", "8.30", "2012-08-30", "B级", "+级", 3150, 3450, 'T', 3, "ma"},
    {"大众", "高尔夫", "2014款 1.4TSI 自动舒适型", 7, "B", "红色", "3.10", "2014-02-12", "A级", "+级", 1180, 1280, 'W', 2, ""},
    {"丰田", "锐志", "2010款 2.5V 风度菁英版", 7, "B", "灰色", "12.60", "2010-10-10", "D级", "-级", 610, 720, 'E', 2, "s"},
    {"英菲尼迪", "Q50", "2014款 2.0T 舒适版", 7, "未上", "黑色", "0.01", "", "需看车", "无评级", 2860, 2960, 'T', 3, "n"},
};

std::string price(int hundreds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", hundreds / 100, hundreds % 100);
  return text;
}

bool marked(const Row& row, char mark) { return std::string(row.marks).find(mark) != std::string::npos; }

// A buyer's trade commission in yuan for a price in units of 100 yuan.
int tradeFee(int hundreds) { return CarCatalogue::tradeFeeYuan(hundreds * 100LL); }

// Parses "12.34" into units of 100 yuan (at most what an order comes to); 0 for anything else.
int hundredsOf(const std::string& text) {
  const auto value = hundredthsIn(text, snapshot::kMostPayHundreds);
  return value ? static_cast<int>(*value) : 0;
}

// Yuan of a fee or a prize an order keeps ("300"), at most a price's most; 0 for anything else.
long long feeYuanOf(const std::string& text) { return wholeIn(text, 0, snapshot::kMostHundreds * 100LL).value_or(0); }

const char* kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";

std::string pick(unsigned seed, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    out += kLetters[(seed >> 16) % 34];
  }
  return out;
}

std::string digits(unsigned seed, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    out += static_cast<char>('0' + (seed >> 16) % 10);
  }
  return out;
}

// Whole days and seconds on the demo clock.
constexpr std::time_t kDay = 24 * 3600;

CatalogueCar carFromRow(const Row& row, int index, std::time_t now) {
  const City& city = kCities[row.city];
  CatalogueCar car;
  const unsigned seed = 7919u * static_cast<unsigned>(index + 1);
  car.publishId = std::to_string(31001 + index);
  car.carSourceId = std::to_string(52001 + index * 3);
  car.tvaid = marked(row, 's') ? kDemoDealerVendorId : std::to_string(4100 + row.city * 10 + index % 7);
  car.brandName = row.brand;
  car.seriesName = row.series;
  car.auctionName = std::string(row.brand) + row.series + " " + row.model;
  car.color = row.color;
  car.mile = row.mile;
  car.registDate = row.regist;
  car.newCar = marked(row, 'n');
  car.carPlaceCity = car.newCar ? "未上" : std::string(city.plate) + row.plate;
  car.licenseNumber = car.newCar ? "" : car.carPlaceCity + pick(seed, 5);
  car.conditionGrade = row.grade;
  // The grade every list and page shows is the letter grade the condition filter picks by.
  car.conditionGradeSmall = car.conditionGrade == "需看车" ? "--" : car.conditionGrade;
  car.carUseType = "非营运";
  car.seatsNumber = std::string(row.model).find("7座") != std::string::npos ? "7" : "5";
  car.vin = "LV" + pick(seed + 1, 7) + digits(seed + 2, 8);
  car.engineNumber = pick(seed + 3, 3) + digits(seed + 4, 6);
  car.fuelType = "汽油";
  car.effluent = std::string(row.regist) >= "2014" || car.newCar ? "国五" : "国四";
  car.reportVersion = row.report;
  // A version 3 report shows its documents, the main photo, the condition and the equipment
  // photos (about forty); a version 2 report the 18 fixed shots, or only 4 for older listings.
  car.photoCount = row.report == 3 ? 30 + index % 12 : (index % 5 == 4 ? 4 : 18);

  car.cityId = city.id;
  car.cityName = city.name;
  car.marketName = city.market;
  car.placeAddress = city.address;
  car.lng = city.lng;
  car.lat = city.lat;
  car.parkingNumber = std::string(1, static_cast<char>('A' + index % 4)) + "-" + std::to_string(10 + index * 7 % 80);
  car.chanelId = std::to_string(70 + row.city);
  car.channelName = std::string(city.name) + "精品专场";
  car.channelType = city.channelType;

  int high = row.start;
  int count = 0;
  int tenderHigh = 0;
  switch (row.state) {
    case 'T':
      car.state = "0";
      car.tenderSeconds = 1800 + index * 120;
      car.tenderEndsAt = now + car.tenderSeconds;
      car.biddingStartsAt = car.tenderEndsAt + kWaitAfterTenderSeconds;
      break;
    case 'W':
      car.state = "1";
      tenderHigh = row.start + 20;
      // The live sales set the true start when they take the car.
      car.biddingStartsAt = now + 600 + index * 60;
      break;
    case 'B':
      car.state = "3";
      count = 3 + index % 7;
      high = index % 3 == 0 ? row.reserve + 10 : row.start + count * 5;
      tenderHigh = row.start + 20;
      car.bidEndsAt = 120 + index * 15;  // seconds after the catalogue opens
      car.biddingStartsAt = now - 60;
      break;
    default:
      car.state = "2";
      count = 6 + index % 5;
      high = marked(row, 's') || marked(row, 'b') || marked(row, 'f') ? row.reserve + 20 : row.start + count * 5;
      tenderHigh = row.start + 20;
      car.biddingStartsAt = now - (3 + index % 6) * kDay - 3600;
      break;
  }
  car.startPrice = price(row.start);
  // A car whose start price is labelled as the reserve is judged by it: the price its page shows.
  car.resPrice = price(marked(row, 'o') ? row.start : row.reserve);
  car.highPrice = price(high);
  car.tenderHighPrice = tenderHigh ? price(tenderHigh) : "";
  car.auctionCount = count;

  car.isOut = marked(row, 'o');
  car.isPartner = marked(row, 'p');
  car.isLottery = marked(row, 'l');
  car.centre = marked(row, 'c');
  car.agentTransfer = index % 3 != 1;
  car.canCostRule = true;
  car.promotionFee = index % 4 == 1 ? "500" : "0";
  car.buyerAgentFee = car.agentTransfer ? "300" : "0";
  car.buyerTradeFee = std::to_string(tradeFee(high));
  car.carSourceType = index % 2 ? "1" : "2";
  car.isRelocation = row.city == 0 ? "3" : (index % 3 == 0 ? "1" : "2");
  car.transferType = index % 2 ? "1" : "2";
  car.transferAdr = std::string(city.name) + "市车辆管理所";
  car.documentProvided = std::to_string(index % 8);
  car.payTypeSelect = "48";
  car.carDemand = "72";
  car.expectTransferExpired = index % 4 == 0 ? "0" : "15";
  if (index % 5 == 0) car.specialItems.push_back("车辆有一次小额出险记录");
  if (index % 7 == 2) car.specialItems.push_back("需本人到场办理过户手续");

  DealerStake demo;
  if (marked(row, 'a')) demo.attention = true;
  if (marked(row, 'm')) {
    demo.attention = true;
    if (row.state == 'T' || row.state == 'W') {
      demo.myTenderPrice = price(row.start + 20);
      car.tenderHighPrice = demo.myTenderPrice;
    } else {
      demo.myPrice = car.highPrice;
    }
  }
  if (marked(row, 'x')) demo.myPrice = price(high - 5);
  if (marked(row, 'b') || marked(row, 'f') || marked(row, 's')) {
    // A car sold on was bought in an earlier sale, whose bids the bid list no longer shows.
    if (!marked(row, 's')) {
      demo.attention = true;
      demo.myPrice = car.highPrice;
    }
    CarOrder order;
    order.buyerUserId = kDemoDealerUserId;
    order.orderSerial = "DD20261203" + digits(seed + 5, 5);
    CarCatalogue::priceOrder(order, car, high);
    order.isOldData = "0";
    // The commission is paid with the order, as every order's is.
    order.isTradeServiceFee = "0";
    order.isAbrStatus = "0";
    order.isArbCar = "0";
    order.arbitrationBargainAmount = "0";
    order.lotteryAmount = "0";
    order.canLottery = "0";
    // The orders are in each stage: waiting for payment, waiting for collection, done; a car sold
    // on was bought and handed over first.
    const int stage = marked(row, 's') ? 3 : 1 + index % 3;
    // Dealt at the time its stage stands at on the demo's clock when the marketplace opens: a few
    // minutes ago while it waits for payment, half an hour ago while it waits for collection, days
    // ago when done; the round ended twenty minutes or so before its deal.
    const std::time_t dealtAt = marked(row, 'f') || stage == 3 ? car.biddingStartsAt + 1200 + index % 10 * 60 + 8
                                : stage == 1                   ? now - 180 - index % 5 * 10
                                                               : now - 1800 - index % 5 * 60;
    car.biddingStartsAt = dealtAt - 1200 - index % 10 * 60 - 8;
    order.dealTime = localTimeTextAt(dealtAt);
    if (marked(row, 'f')) {
      order.tstBuyerResult = "3";
      order.publishStatus = "1";
      order.payTotal = "0";
      order.isArbCar = "1";
      order.isAbrStatus = "1";
      order.arbitrationBargainAmount = "1500";
      CarCatalogue::settleTotal(order);
    } else {
      order.tstBuyerResult = "1";
      order.publishStatus = std::to_string(stage);
      // A listing with a lottery opens it when its order is paid; a done order drew it.
      if (marked(row, 'l') && stage == 3) {
        order.canLottery = "2";
        order.lotteryAmount = std::to_string(kSeededDrawnPrizeYuan);
      } else if (marked(row, 'l') && stage == 2) {
        order.canLottery = "1";
      }
      CarCatalogue::settlePayTotal(order);
    }
    car.order = order;
  }
  if (marked(row, 's')) {
    // Sold on at its own price a day or two after it was bought.
    CarSale sale;
    sale.sellerUserId = kDemoDealerUserId;
    sale.sellerVendorId = kDemoDealerVendorId;
    sale.sellPrice = price(high + 40 + index % 4 * 10);
    car.order->sellPrice = sale.sellPrice;
    sale.payTotal = car.order->payTotal;
    sale.sellTime = localTimeTextAt(car.biddingStartsAt + 1200 + index % 10 * 60 + (1 + index % 2) * kDay + 341);
    sale.publishStatus = "3";
    car.sale = sale;
  }
  if (demo.attention || !demo.myPrice.empty() || !demo.myTenderPrice.empty()) car.stakes[kDemoDealerUserId] = demo;
  return car;
}

}  // namespace

std::string sellerVendorOf(const CarSale& sale) {
  if (!sale.sellerVendorId.empty()) return sale.sellerVendorId;
  return sale.sellerUserId == kDemoDealerUserId ? kDemoDealerVendorId : "";
}

bool onSale(const CatalogueCar& car) { return car.state != "2" && !car.order && !car.sale; }

const std::string& highestOwnPrice(const DealerStake& stake) {
  return CarCatalogue::hundreds(stake.myTenderPrice) > CarCatalogue::hundreds(stake.myPrice) ? stake.myTenderPrice
                                                                                               : stake.myPrice;
}

Delivery deliveryOf(const CarOrder& order) {
  // An arbitration under way, or a trade that failed, is the dispute's business until it ends.
  if (order.isAbrStatus == "1" || order.tstBuyerResult == "3") return Delivery::Disputed;
  if (order.publishStatus == "3") return Delivery::Complete;
  return Delivery::Delivering;
}

namespace {

// Another plate of the same province, VIN and engine number, drawn from the car's publish id.
void makeCarOfItsOwn(CatalogueCar& car) {
  const unsigned seed = 104729u * static_cast<unsigned>(std::atoi(car.publishId.c_str()));
  if (!car.newCar && car.carPlaceCity.size() > 1) {
    // The plate's province (one character of several bytes) stays; the letter after it changes.
    const std::string province = car.carPlaceCity.substr(0, car.carPlaceCity.size() - 1);
    const std::string letters = "ABCDEFGHJKLMNQ";
    std::string plate = province + letters[seed % letters.size()];
    if (plate == car.carPlaceCity) plate = province + letters[(seed + 1) % letters.size()];
    car.carPlaceCity = plate;
    car.licenseNumber = plate + pick(seed, 5);
  }
  car.vin = "LV" + pick(seed + 1, 7) + digits(seed + 2, 8);
  car.engineNumber = pick(seed + 3, 3) + digits(seed + 4, 6);
}

}  // namespace

CatalogueCar carOfItsOwn(const CatalogueCar& car, const std::string& publishId, const std::string& carSourceId) {
  CatalogueCar copy = car;
  copy.publishId = publishId;
  copy.carSourceId = carSourceId;
  makeCarOfItsOwn(copy);
  copy.stakes.clear();
  copy.order.reset();
  copy.sale.reset();
  copy.currentIndex = "1";
  copy.channelCount = "1";
  copy.priPublishID = "0";
  copy.nextPublishID = "0";
  return copy;
}

std::time_t demoNow() { return std::time(nullptr); }

std::time_t biddingStartOf(const CatalogueCar& car, std::time_t /*now*/) { return car.biddingStartsAt; }

int tenderSecondsLeft(const CatalogueCar& car, std::time_t now) {
  if (car.state != "0") return 0;
  return static_cast<int>(std::max<std::time_t>(0, car.tenderEndsAt - now));
}

std::string localTimeText(const char* format) { return localTimeTextAt(demoNow(), format); }

std::string localTimeTextAt(std::time_t at, const char* format) {
  std::tm local{};
  localtime_r(&at, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::vector<CatalogueCar> CarCatalogue::seededCars(std::time_t now) {
  std::vector<CatalogueCar> cars;
  int index = 0;
  for (const Row& row : kRows) cars.push_back(carFromRow(row, index++, now));
  // Place each car in its city's session: position, count and the neighbours' publish ids.
  for (const City& city : kCities) {
    std::vector<CatalogueCar*> session;
    for (auto& car : cars)
      if (car.cityId == city.id) session.push_back(&car);
    for (std::size_t i = 0; i < session.size(); ++i) {
      session[i]->currentIndex = std::to_string(i + 1);
      session[i]->channelCount = std::to_string(session.size());
      session[i]->priPublishID = i > 0 ? session[i - 1]->publishId : "0";
      session[i]->nextPublishID = i + 1 < session.size() ? session[i + 1]->publishId : "0";
    }
  }
  // Ended cars of the demo dealer's own that show every outcome of a bid and every state of an
  // order on the car page (outside every live session).
  addCarPageCars(cars, now);
  return cars;
}

CarCatalogue::CarCatalogue(std::string baseUrl) : CarCatalogue(std::move(baseUrl), {}) {
  cars_ = seededCars(wallAnchor_);
  placeInSalesLocked();  // nothing else sees the catalogue yet
}

CarCatalogue::CarCatalogue(std::string baseUrl, std::vector<CatalogueCar> cars)
    : baseUrl_(std::move(baseUrl)), cars_(std::move(cars)), wallAnchor_(demoNow()) {
  const auto opened = std::chrono::steady_clock::now();
  clock_ = [opened] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(); };
  clockAnchor_ = clock_();
  placeInSalesLocked();
}

void CarCatalogue::setClock(std::function<double()> clock) {
  std::lock_guard lock(mutex_);
  if (!clock) return;
  // Wall time goes on from where it stands: only the clock's moves from now on move it.
  wallAnchor_ = wallNowLocked();
  clock_ = std::move(clock);
  clockShift_ = 0;
  clockAnchor_ = clock_();
  sessionsWhole_ = false;  // the cars met of late are those of the new clock's time
}

void CarCatalogue::moveClock(double seconds) {
  std::lock_guard lock(mutex_);
  if (seconds > 0) clockShift_ += seconds;
}

double CarCatalogue::nowLocked() const { return clock_() + clockShift_; }

std::time_t CarCatalogue::wallAt(double clockSeconds) const {
  std::lock_guard lock(mutex_);
  return wallAnchor_ + static_cast<std::time_t>(std::floor(clockSeconds - clockAnchor_));
}

std::time_t CarCatalogue::wallNowLocked() const {
  return wallAnchor_ + static_cast<std::time_t>(std::floor(nowLocked() - clockAnchor_));
}

std::time_t CarCatalogue::wallNow() const {
  std::lock_guard lock(mutex_);
  return wallNowLocked();
}

std::string CarCatalogue::wallTimeText(const char* format) const { return localTimeTextAt(wallNow(), format); }

double CarCatalogue::now() const {
  std::lock_guard lock(mutex_);
  return nowLocked();
}

bool CarCatalogue::readsNowAsKeptLocked(const CatalogueCar& car) const {
  // Only an order moves on with the wall time, only a round's end counts its seconds down, and
  // only a car on sale has a sale that the day's turn may change.
  return (!car.order || !orderMayMoveOn(*car.order)) && !car.bidEndsAt && !inASaleLocked(car);
}

bool CarCatalogue::inASaleLocked(const CatalogueCar& car) { return onSale(car) && !car.chanelId.empty(); }

CatalogueCar CarCatalogue::readNow(const CatalogueCar& car) const {
  CatalogueCar copy = car;
  const std::time_t wallNow = wallNowLocked();
  moveOrderOn(copy, wallNow);
  if (car.bidEndsAt) copy.bidSeconds = std::max(0, snapshot::toInt(std::ceil(*car.bidEndsAt - nowLocked() - 1e-9)));
  if (inASaleLocked(car)) placeInItsSaleLocked(copy, wallNow);
  return copy;
}

std::vector<const CatalogueCar*> CarCatalogue::saleCarsLocked(const Sale& sale) const {
  std::vector<const CatalogueCar*> cars;
  for (const std::string& publishId : sessionCarsLocked(sale.chanelId).onSale) {
    const auto at = positionLocked(publishId);
    if (at && inASaleLocked(cars_[*at]) && Sale::of(cars_[*at]) == sale) cars.push_back(&cars_[*at]);
  }
  std::sort(cars.begin(), cars.end(), [](const auto* a, const auto* b) { return comesBeforeInSale(*a, *b); });
  return cars;
}

std::pair<std::size_t, std::size_t> CarCatalogue::placeInSaleLocked(const CatalogueCar& car) const {
  std::size_t before = 0, others = 0;
  for (const CatalogueCar* each : saleCarsLocked(Sale::of(car))) {
    if (each->publishId == car.publishId) continue;
    ++others;
    before += comesBeforeInSale(*each, car) ? 1 : 0;
  }
  return {before + 1, others + 1};
}

void CarCatalogue::placeInItsSaleLocked(CatalogueCar& car, std::time_t wallNow) const {
  const auto [place, count] = placeInSaleLocked(car);
  car.currentIndex = std::to_string(place);
  car.channelCount = std::to_string(count);
  // The car as kept names its session.
  car.channelName = Sale::of(car).name(car.channelName, car.cityName, wallNow);
}

std::vector<CatalogueCar> CarCatalogue::cars() const {
  std::lock_guard lock(mutex_);
  std::vector<CatalogueCar> copies;
  copies.reserve(cars_.size());
  for (const auto& car : cars_) copies.push_back(readNow(car));
  return copies;
}

std::vector<CatalogueCar> CarCatalogue::carsWhere(const std::function<bool(const CatalogueCar&)>& keep) const {
  std::lock_guard lock(mutex_);
  std::vector<CatalogueCar> copies;
  for (const auto& car : cars_)
    if (keep(car)) copies.push_back(readNow(car));
  return copies;
}

std::vector<CatalogueCar> CarCatalogue::carsWhere(
    const std::function<bool(const CatalogueCar&)>& keep,
    const std::function<Run(const std::vector<std::string>& publishIds)>& pick) const {
  std::lock_guard lock(mutex_);
  std::vector<const CatalogueCar*> kept;
  std::vector<std::string> ids;
  for (const auto& car : cars_) {
    if (!keep(car)) continue;
    kept.push_back(&car);
    ids.push_back(car.publishId);
  }
  const auto [first, last] = pick(ids);
  std::vector<CatalogueCar> copies;
  for (std::size_t i = first; i < last && i < kept.size(); ++i) copies.push_back(readNow(*kept[i]));
  return copies;
}

std::optional<std::size_t> CarCatalogue::positionLocked(const std::string& publishId) const {
  // The end of a sale's chain names no car: a miss there must not rebuild the index.
  if (publishId.empty() || publishId == "0") return std::nullopt;
  auto at = positions_.find(publishId);
  const bool found = at != positions_.end();
  if (found && at->second < cars_.size() && cars_[at->second].publishId == publishId) return at->second;
  // A car the whole index does not hold is no car (a car gone); else the index is made again.
  if (!found && positionsWhole_) return std::nullopt;
  positions_.clear();
  for (std::size_t i = 0; i < cars_.size(); ++i) positions_.emplace(cars_[i].publishId, i);
  positionsWhole_ = true;
  at = positions_.find(publishId);
  if (at == positions_.end()) return std::nullopt;
  return at->second;
}

bool CarCatalogue::readEachNow(const std::vector<std::string>& publishIds, std::size_t from, std::size_t to,
                               const std::function<bool(const CatalogueCar& car, std::time_t wallNow)>& each) const {
  std::lock_guard lock(mutex_);
  const std::time_t wall = wallNowLocked();
  for (std::size_t i = from; i < to && i < publishIds.size(); ++i) {
    const auto at = positionLocked(publishIds[i]);
    if (!at) return false;
    const CatalogueCar& car = cars_[*at];
    if (!(readsNowAsKeptLocked(car) ? each(car, wall) : each(readNow(car), wall))) return false;
  }
  return true;
}

bool CarCatalogue::isHeld(const std::string& publishId) const {
  std::lock_guard lock(mutex_);
  const auto at = positionLocked(publishId);
  if (!at) return false;
  const CatalogueCar& car = cars_[*at];
  return !car.stakes.empty() || car.order.has_value() || car.sale.has_value();
}

std::optional<CatalogueCar> CarCatalogue::byPublishId(const std::string& publishId) const {
  std::lock_guard lock(mutex_);
  const auto at = positionLocked(publishId);
  if (publishId.empty() || !at) return std::nullopt;
  return readNow(cars_[*at]);
}

std::optional<CatalogueCar> CarCatalogue::byCarSourceId(const std::string& carSourceId) const {
  std::lock_guard lock(mutex_);
  auto found =
      std::find_if(cars_.begin(), cars_.end(), [&](const auto& car) { return car.carSourceId == carSourceId; });
  if (carSourceId.empty() || found == cars_.end()) return std::nullopt;
  return readNow(*found);
}

std::string CarCatalogue::neighbourOnSale(const CatalogueCar& car, bool forward) const {
  std::lock_guard lock(mutex_);
  if (car.chanelId.empty()) return "0";
  const auto cars = saleCarsLocked(Sale::of(car));
  if (forward) {
    for (const CatalogueCar* each : cars)
      if (comesBeforeInSale(car, *each)) return each->publishId;
  } else {
    for (auto each = cars.rbegin(); each != cars.rend(); ++each)
      if (comesBeforeInSale(**each, car)) return (*each)->publishId;
  }
  return "0";
}

void CarCatalogue::put(CatalogueCar car) {
  std::lock_guard lock(mutex_);
  ++changes_;
  changedLocked(car.publishId);
  raiseHighestIdsLocked(car);
  if (const auto at = positionLocked(car.publishId)) {
    // A copy as read names its sale: the car kept goes on naming its session.
    const CatalogueCar& kept = cars_[*at];
    if (car.chanelId == kept.chanelId && car.channelName != kept.channelName &&
        car.channelName == Sale::of(car).name(kept.channelName, car.cityName, wallNowLocked())) {
      car.channelName = kept.channelName;
    }
    cars_[*at] = std::move(car);
  } else {
    positions_[car.publishId] = cars_.size();
    cars_.push_back(std::move(car));
    told_.keysChanged();
  }
  sessionsWhole_ = false;
  placeInSalesLocked();
}

namespace {

// The first car of a chain of a session: no car before it, and a car after it or on sale itself.
bool headsLinks(const CatalogueCar& car) { return car.priPublishID == "0" && (car.nextPublishID != "0" || onSale(car)); }

}  // namespace

bool CarCatalogue::update(const std::string& publishId, const std::function<void(CatalogueCar&)>& change) {
  std::lock_guard lock(mutex_);
  const auto at = positionLocked(publishId);
  if (!at) return false;
  ++changes_;
  CatalogueCar& car = cars_[*at];
  changedLocked(car.publishId);
  const bool wasOnSale = onSale(car);
  const std::string session = car.chanelId;
  const std::string pri = car.priPublishID, next = car.nextPublishID;
  const std::time_t startsAt = car.biddingStartsAt;
  const bool headed = headsLinks(car);
  // The change meets the order as every reader meets it.
  moveOrderOn(car, wallNowLocked());
  change(car);
  // A car that leaves its sale keeps the place it had there as of now (the day may have turned
  // since the cars were last numbered).
  if (wasOnSale && !onSale(car) && !car.chanelId.empty()) {
    const auto [place, count] = placeInSaleLocked(car);
    car.currentIndex = std::to_string(place);
    car.channelCount = std::to_string(count);
  }
  raiseHighestIdsLocked(car);
  const bool linksChanged = car.priPublishID != pri || car.nextPublishID != next;
  // Where a session's links end is worked out again after links changed, or a first car came or went.
  if (linksChanged || headsLinks(car) != headed) forgetSessionEndsLocked();
  // A car stays in its session's sets as they hold it, unless it came on or went off sale, its links
  // changed or its round moved (most changes are a bid's, which change none of them).
  if (car.chanelId != session) {
    sessionsWhole_ = false;
  } else if (sessionsWhole_ && (onSale(car) != wasOnSale || linksChanged || car.biddingStartsAt != startsAt)) {
    indexCarLocked(car, wallNowLocked());
  }
  if (onSale(car) == wasOnSale) return true;
  if (car.chanelId != session) {
    placeInSalesLocked();
  } else {
    placeInSessionLocked(session);
  }
  return true;
}

void CarCatalogue::placeInSalesLocked() {
  std::map<std::string, std::vector<CatalogueCar*>> sessions;
  for (auto& car : cars_)
    if (onSale(car) && !car.chanelId.empty()) sessions[car.chanelId].push_back(&car);
  for (auto& [id, session] : sessions) numberSessionLocked(session);
}

void CarCatalogue::placeInSessionLocked(const std::string& chanelId) {
  if (chanelId.empty()) return;
  std::vector<CatalogueCar*> session;
  for (const std::string& publishId : sessionCarsLocked(chanelId).onSale)
    if (const auto at = positionLocked(publishId); at && onSale(cars_[*at])) session.push_back(&cars_[*at]);
  numberSessionLocked(session);
}

void CarCatalogue::numberSessionLocked(std::vector<CatalogueCar*>& session) {
  // Each sale of the session numbers its own cars.
  std::map<std::string, std::vector<CatalogueCar*>> sales;
  for (CatalogueCar* car : session) sales[Sale::of(*car).id()].push_back(car);
  for (auto& [id, cars] : sales) {
    std::sort(cars.begin(), cars.end(), [](const auto* a, const auto* b) { return comesBeforeInSale(*a, *b); });
    for (std::size_t i = 0; i < cars.size(); ++i) {
      std::string index = std::to_string(i + 1), count = std::to_string(cars.size());
      if (cars[i]->currentIndex == index && cars[i]->channelCount == count) continue;
      changedLocked(cars[i]->publishId);
      cars[i]->currentIndex = std::move(index);
      cars[i]->channelCount = std::move(count);
    }
  }
}

const std::map<std::string, CarCatalogue::SessionCars>& CarCatalogue::sessionsLocked() const {
  if (!sessionsWhole_) {
    sessionCars_.clear();
    offSaleOfLate_.clear();
    linkedFrom_.clear();
    const std::time_t wallNow = wallNowLocked();
    for (const auto& car : cars_) indexCarLocked(car, wallNow);
    sessionsWhole_ = true;
  }
  return sessionCars_;
}

const CarCatalogue::SessionCars& CarCatalogue::sessionCarsLocked(const std::string& chanelId) const {
  sessionsLocked();
  return sessionCars_[chanelId];
}

void CarCatalogue::noteLinksLocked(const CatalogueCar& car) const {
  for (const std::string* to : {&car.priPublishID, &car.nextPublishID})
    if (!to->empty() && *to != "0") linkedFrom_[*to].insert(car.publishId);
}

void CarCatalogue::indexCarLocked(const CatalogueCar& car, std::time_t wallNow) const {
  noteLinksLocked(car);
  SessionCars& session = sessionCars_[car.chanelId];
  session.all.insert(car.publishId);
  if (onSale(car)) {
    session.onSale.insert(car.publishId);
    return;
  }
  session.onSale.erase(car.publishId);
  // A car noted goes from the notes once its day is over (metOfLateLocked); the wall time never goes
  // back while the notes are whole (a clock set anew makes them again).
  if (car.biddingStartsAt >= wallNow - kDay) offSaleOfLate_.insert(car.publishId);
}

std::vector<const CatalogueCar*> CarCatalogue::metOfLateLocked(std::time_t wallNow) const {
  std::vector<const CatalogueCar*> met;
  for (const auto& [id, session] : sessionsLocked())
    for (const std::string& publishId : session.onSale)
      if (const auto at = positionLocked(publishId)) met.push_back(&cars_[*at]);
  for (auto it = offSaleOfLate_.begin(); it != offSaleOfLate_.end();) {
    const auto at = positionLocked(*it);
    if (!at || (!onSale(cars_[*at]) && cars_[*at].biddingStartsAt < wallNow - kDay)) {
      it = offSaleOfLate_.erase(it);
      continue;
    }
    if (!onSale(cars_[*at])) met.push_back(&cars_[*at]);
    ++it;
  }
  return met;
}

std::size_t CarCatalogue::lastLinkedLocked(std::size_t at) const {
  for (std::size_t steps = 0; steps <= cars_.size(); ++steps) {
    const auto next = positionLocked(cars_[at].nextPublishID);
    if (!next) break;
    at = *next;
  }
  return at;
}

std::pair<long long, long long> CarCatalogue::highestIdsLocked() const {
  if (!highestPublishId_ || !highestSourceId_) {
    long long publish = 0, source = 0;
    for (const auto& car : cars_) {
      publish = std::max(publish, std::atoll(car.publishId.c_str()));
      source = std::max(source, std::atoll(car.carSourceId.c_str()));
    }
    highestPublishId_ = publish;
    highestSourceId_ = source;
  }
  return {*highestPublishId_, *highestSourceId_};
}

void CarCatalogue::raiseHighestIdsLocked(const CatalogueCar& car) {
  if (highestPublishId_) highestPublishId_ = std::max(*highestPublishId_, std::atoll(car.publishId.c_str()));
  if (highestSourceId_) highestSourceId_ = std::max(*highestSourceId_, std::atoll(car.carSourceId.c_str()));
}

std::optional<std::string> CarCatalogue::newPublishIdLocked() const {
  // Cars that come on sale while the demo runs take publish ids of a range of their own.
  constexpr long long kFirstNewPublishId = 41001;
  const long long id = std::max(highestIdsLocked().first + 1, kFirstNewPublishId);
  if (id > snapshot::kMostCarId) return std::nullopt;
  return std::to_string(id);
}

std::optional<std::string> CarCatalogue::newSourceIdLocked() const {
  // The seeded cars' source ids step by 3.
  const long long id = highestIdsLocked().second + 3;
  if (id > snapshot::kMostCarId) return std::nullopt;
  return std::to_string(id);
}

CatalogueCar CarCatalogue::appendLocked(CatalogueCar car, std::size_t last) {
  car.chanelId = cars_[last].chanelId;
  car.channelName = cars_[last].channelName;
  car.priPublishID = cars_[last].publishId;
  car.nextPublishID = "0";
  cars_[last].nextPublishID = car.publishId;
  for (auto& [id, session] : sessionCars_)
    if (session.last == cars_[last].publishId) session.last = car.publishId;
  changedLocked(cars_[last].publishId);
  changedLocked(car.publishId);
  raiseHighestIdsLocked(car);
  cars_.push_back(std::move(car));
  told_.keysChanged();
  positions_[cars_.back().publishId] = cars_.size() - 1;
  if (sessionsWhole_) {
    noteLinksLocked(cars_[last]);
    indexCarLocked(cars_.back(), wallNowLocked());
  }
  placeInSessionLocked(cars_.back().chanelId);
  return readNow(cars_.back());
}

namespace {

// A listing as it comes on sale: waiting for its bidding, no bids, tenders, deal or sale.
void freshListing(CatalogueCar& car) {
  car.state = "1";
  car.highPrice = car.startPrice;
  car.tenderHighPrice = "";
  car.auctionCount = 0;
  car.bidSeconds = 0;
  car.bidEndsAt.reset();
  car.tenderEndsAt = 0;
  car.order.reset();
  car.sale.reset();
  car.buyerTradeFee = CarCatalogue::tradeFeeForPrice(car.startPrice);
}

// Makes `car`, made from `row`, a car of its own by `seed`: its model year (the seed's or one
// either side), registration, mileage (by its years, with a spread of its own), colour (of the
// seeds' colours), start and reserve (the seed's by its year, with a spread of its own), plate,
// VIN and engine number. A new car keeps its model year and stays without plates.
void drawOwnCar(CatalogueCar& car, const Row& row, unsigned seed) {
  static const char* const kColours[] = {"黑色", "白色", "银色", "灰色", "红色", "蓝色", "棕色", "黄色"};
  const auto draw = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  const int shift = car.newCar ? 0 : static_cast<int>(draw(3)) - 1;
  std::string model = row.model;
  if (!car.newCar && std::string(row.regist).size() >= 4) {
    const int year = std::atoi(row.regist) + shift;
    char regist[16];
    std::snprintf(regist, sizeof regist, "%04d-%02u-%02u", year, 1 + draw(12), 1 + draw(28));
    car.registDate = regist;
    if (model.size() >= 4 && model.compare(0, 2, "20") == 0) model.replace(0, 4, std::to_string(year));
    car.effluent = year >= 2014 ? "国五" : "国四";
  }
  car.auctionName = std::string(row.brand) + row.series + " " + model;
  // Mileage in hundreds of kilometres: a year older, some 15,000 km more.
  const int seedMile = hundredsOf(row.mile);
  const int mile = car.newCar ? 1 + static_cast<int>(draw(5))
                              : std::max(30, seedMile - shift * 150 + static_cast<int>(draw(201)) - 100);
  car.mile = price(mile);
  car.color = kColours[draw(std::size(kColours))];
  // Prices in steps of 0.10: some 8% a model year, and a spread of 5% either side.
  const int percent = 100 + shift * 8 + static_cast<int>(draw(11)) - 5;
  const int start = std::max(100, (row.start * percent / 100 + 5) / 10 * 10);
  const int gap = std::max(10, ((row.reserve - row.start) * percent / 100 + 5) / 10 * 10);
  car.startPrice = price(start);
  car.resPrice = price(car.isOut ? start : start + gap);
  if (!car.newCar) {
    static const std::string kLetters = "ABCDEFGHJKLMNPQ";
    car.carPlaceCity = car.carPlaceCity.substr(0, car.carPlaceCity.size() - 1) + kLetters[draw(kLetters.size())];
    car.licenseNumber = car.carPlaceCity + pick(seed, 5);
  }
  car.vin = "LV" + pick(seed + 1, 7) + digits(seed + 2, 8);
  car.engineNumber = pick(seed + 3, 3) + digits(seed + 4, 6);
}

}  // namespace

std::optional<std::size_t> CarCatalogue::sessionLastLocked(const std::string& chanelId) {
  sessionsLocked();
  SessionCars& cars = sessionCars_[chanelId];
  // Known since: still the end of the links, unless a change the memo missed made it otherwise.
  if (cars.last) {
    if (const auto at = positionLocked(*cars.last); at && !positionLocked(cars_[*at].nextPublishID)) return at;
  }
  // The session's last car: the end of the links from its first (a copy of a car elsewhere may carry
  // its links, but they lead into the session), or its only car.
  std::optional<std::size_t> first;
  for (const std::string& publishId : cars.all) {
    const auto at = positionLocked(publishId);
    if (!at || (first && *first < *at)) continue;
    if (headsLinks(cars_[*at])) first = at;
  }
  if (!first) return std::nullopt;
  const std::size_t last = lastLinkedLocked(*first);
  cars.last = cars_[last].publishId;
  return last;
}

void CarCatalogue::forgetSessionEndsLocked() {
  for (auto& [id, cars] : sessionCars_) cars.last.reset();
}

std::optional<CatalogueCar> CarCatalogue::addToSale(const std::string& chanelId) {
  std::lock_guard lock(mutex_);
  const auto lastAt = sessionLastLocked(chanelId);
  if (!lastAt) return std::nullopt;
  const std::size_t last = *lastAt;
  const SessionCars& cars = sessionCarsLocked(chanelId);
  // The seeds of the session's city, taken in turn as the session grows.
  std::vector<const Row*> rows;
  for (const Row& row : kRows)
    if (cars_[last].cityId == kCities[row.city].id) rows.push_back(&row);
  if (rows.empty()) return std::nullopt;
  const std::size_t inSession = cars.all.size();
  // The sale grows no more once its ids would pass what a stored id holds.
  const auto newId = newPublishIdLocked();
  const auto sourceId = newSourceIdLocked();
  if (!newId || !sourceId) return std::nullopt;
  const std::string publishId = *newId;
  const long long number = std::atoll(publishId.c_str());
  const Row& row = *rows[inSession % rows.size()];
  const std::time_t now = wallNowLocked();
  CatalogueCar car = carFromRow(row, static_cast<int>(number - 31001), now);
  // Another car met in the marketplace of late, whose plate, VIN, or title, mileage and start
  // together, would be this car's too.
  const std::vector<const CatalogueCar*> metOfLate = metOfLateLocked(now);
  const auto taken = [&](const CatalogueCar& mine) {
    return std::any_of(metOfLate.begin(), metOfLate.end(), [&](const CatalogueCar* met) {
      const CatalogueCar& other = *met;
      return (!mine.licenseNumber.empty() && other.licenseNumber == mine.licenseNumber) || other.vin == mine.vin ||
             (other.auctionName == mine.auctionName && other.mile == mine.mile && other.startPrice == mine.startPrice);
    });
  };
  for (unsigned attempt = 0; attempt == 0 || (taken(car) && attempt < 64); ++attempt)
    drawOwnCar(car, row, 104729u * static_cast<unsigned>(number) + 7919u * attempt);
  car.publishId = publishId;
  car.carSourceId = *sourceId;
  car.tvaid = std::to_string(4100 + (row.city * 10) + static_cast<int>(number % 7));
  freshListing(car);
  car.stakes.clear();
  ++changes_;
  return appendLocked(std::move(car), last);
}

std::optional<CatalogueCar> CarCatalogue::relist(const std::string& publishId) {
  std::lock_guard lock(mutex_);
  const auto at = positionLocked(publishId);
  if (!at) return std::nullopt;
  const std::size_t last = lastLinkedLocked(*at);
  const auto newId = newPublishIdLocked();
  if (!newId) return std::nullopt;
  ++changes_;
  CatalogueCar car = cars_[*at];
  car.publishId = *newId;
  freshListing(car);
  // The followers follow the car: its new listing, no longer the ended one. A stake left with
  // nothing in it goes.
  car.stakes.clear();
  changedLocked(publishId);
  for (auto it = cars_[*at].stakes.begin(); it != cars_[*at].stakes.end();) {
    DealerStake& stake = it->second;
    if (stake.attention) car.stakes[it->first].attention = true;
    stake.attention = false;
    if (stake.myPrice.empty() && stake.myTenderPrice.empty() && !stake.outcome) {
      it = cars_[*at].stakes.erase(it);
    } else {
      ++it;
    }
  }
  return appendLocked(std::move(car), last);
}

void CarCatalogue::remove(const std::vector<std::string>& publishIds) {
  std::lock_guard lock(mutex_);
  // The cars that go are found by the index and the cars that link to them by the links noted
  // with the sessions, so that a prune looks at what it touches rather than at every car kept.
  sessionsLocked();
  std::map<std::string, std::pair<std::string, std::string>> going;  // publish id -> its links
  std::set<std::string> sessionsLeft;  // the sessions the cars that go leave
  std::size_t firstGoing = cars_.size();
  bool highestGoes = false;  // a car that goes holds the highest publish or source id
  for (const std::string& publishId : publishIds) {
    const auto at = positionLocked(publishId);
    if (!at || going.count(publishId)) continue;
    const CatalogueCar& car = cars_[*at];
    going[car.publishId] = {car.priPublishID, car.nextPublishID};
    sessionsLeft.insert(car.chanelId);
    sessionCars_[car.chanelId].all.erase(car.publishId);
    sessionCars_[car.chanelId].onSale.erase(car.publishId);
    offSaleOfLate_.erase(car.publishId);
    firstGoing = std::min(firstGoing, *at);
    highestGoes = highestGoes || !highestPublishId_ || !highestSourceId_ ||
                  std::atoll(car.publishId.c_str()) >= *highestPublishId_ ||
                  std::atoll(car.carSourceId.c_str()) >= *highestSourceId_;
  }
  if (going.empty()) return;
  ++changes_;
  // Each link to a car that goes leads past it, to the first car that stays.
  auto pastGoing = [&](std::string id, bool forward) {
    for (std::size_t steps = 0; going.count(id) && steps <= going.size(); ++steps)
      id = forward ? going[id].second : going[id].first;
    return id;
  };
  // The cars before the first that goes keep their places.
  const auto firstMoved = cars_.begin() + static_cast<std::ptrdiff_t>(firstGoing);
  cars_.erase(std::remove_if(firstMoved, cars_.end(), [&](const auto& car) { return going.count(car.publishId) != 0; }),
              cars_.end());
  told_.keysChanged();
  // The cars after those that went moved: their places are told again, in the index as it stands
  // (made anew, were it not whole).
  for (const auto& [id, links] : going) positions_.erase(id);
  if (positionsWhole_) {
    for (std::size_t i = firstGoing; i < cars_.size(); ++i) {
      const auto at = positions_.find(cars_[i].publishId);
      if (at == positions_.end()) {
        positionsWhole_ = false;
        break;
      }
      at->second = i;
    }
  }
  if (!positionsWhole_) positions_.clear();
  // Worked out again from every car only when one of the highest went: the dealt cars that go
  // are old ones, and a long catch-up prunes many times.
  if (highestGoes) {
    highestPublishId_.reset();
    highestSourceId_.reset();
  }
  // The links of the cars beside them change too.
  std::set<std::string> linking;
  for (const auto& [id, links] : going) {
    changedLocked(id);
    if (const auto from = linkedFrom_.find(id); from != linkedFrom_.end()) {
      linking.insert(from->second.begin(), from->second.end());
      linkedFrom_.erase(from);
    }
    for (const std::string* to : {&links.first, &links.second})
      if (const auto from = linkedFrom_.find(*to); from != linkedFrom_.end()) from->second.erase(id);
  }
  // A session's links still end where they did, unless a car came to head links (an end that went
  // is found gone where it is used).
  bool endsMoved = false;
  for (const std::string& id : linking) {
    const auto at = positionLocked(id);
    if (!at) continue;
    CatalogueCar& car = cars_[*at];
    if (!going.count(car.priPublishID) && !going.count(car.nextPublishID)) continue;
    std::string pri = pastGoing(car.priPublishID, false), next = pastGoing(car.nextPublishID, true);
    if (pri == car.priPublishID && next == car.nextPublishID) continue;
    endsMoved = endsMoved || (pri == "0" && car.priPublishID != "0");
    changedLocked(car.publishId);
    car.priPublishID = std::move(pri);
    car.nextPublishID = std::move(next);
    noteLinksLocked(car);
  }
  if (endsMoved) forgetSessionEndsLocked();
  // Only the sessions the cars left count differently.
  for (const std::string& session : sessionsLeft) placeInSessionLocked(session);
}

std::string CarCatalogue::photoUrl(const CatalogueCar& car, int n) const {
  return baseUrl_ + "/images/car-" + car.carSourceId + "-" + std::to_string(n) + ".jpg";
}

std::vector<std::string> CarCatalogue::photoUrls(const CatalogueCar& car) const {
  std::vector<std::string> urls;
  for (int n = 1; n <= car.photoCount; ++n) urls.push_back(photoUrl(car, n));
  return urls;
}

int CarCatalogue::tradeFeeYuan(long long priceYuan) {
  if (priceYuan < 50000) return 800;
  if (priceYuan < 100000) return 1200;
  if (priceYuan < 200000) return 1500;
  return 2000;
}

BuyerFees CarCatalogue::buyerFees(long long priceYuan, int agentYuan, int promotionYuan) {
  BuyerFees fees;
  fees.tradeYuan = tradeFeeYuan(priceYuan);
  fees.agentYuan = agentYuan;
  fees.promotionYuan = promotionYuan;
  // Two decimals of ten thousand yuan are hundreds of yuan: a total between them rounds half up.
  const long long total = priceYuan + fees.tradeYuan + fees.agentYuan;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", (total + 50) / 10000, (total + 50) / 100 % 100);
  fees.total = text;
  return fees;
}

BuyerFees CarCatalogue::buyerFees(const CatalogueCar& car, long long priceYuan) {
  return buyerFees(priceYuan, std::atoi(car.buyerAgentFee.c_str()), std::atoi(car.promotionFee.c_str()));
}

BuyerFees CarCatalogue::buyerFees(const CatalogueCar& car) { return buyerFees(car, hundredsOf(car.highPrice) * 100LL); }

std::string CarCatalogue::buyerTotalFee(const CatalogueCar& car) { return buyerFees(car).total; }

void CarCatalogue::priceOrder(CarOrder& order, const CatalogueCar& car, int priceHundreds) {
  const BuyerFees fees = buyerFees(car, priceHundreds * 100LL);
  order.carPrice = price(priceHundreds);
  order.tradeServiceFee = std::to_string(fees.tradeYuan);
  order.serviceDeliveryFee = std::to_string(fees.agentYuan);
  // The car's promotion is the order's voucher, as every page of the car offered it.
  order.voucherFee = car.promotionFee;
  settleTotal(order);
}

void CarCatalogue::settlePayTotal(CarOrder& order) {
  if (order.publishStatus == "1") {
    order.payTotal = "0";
    return;
  }
  const long long yuan = std::max(0LL, hundredsOf(order.copePayTotal) * 100LL - feeYuanOf(order.voucherFee) -
                                           feeYuanOf(order.lotteryAmount));
  if (yuan % 100 == 0) {
    order.payTotal = price(static_cast<int>(yuan / 100));
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%04lld", yuan / 10000, yuan % 10000);
  order.payTotal = text;
}

void CarCatalogue::settleSale(CatalogueCar& car) {
  if (car.sale && car.order && car.order->buyerUserId == car.sale->sellerUserId) car.sale->payTotal = car.order->payTotal;
}

namespace {

std::optional<LotteryPrize> prizeOf(const CatalogueCar& car) {
  if (!car.order || car.order->canLottery != "2" || std::atoll(car.order->lotteryAmount.c_str()) <= 0) return std::nullopt;
  return LotteryPrize{car.order->buyerUserId, car.order->orderSerial, car.auctionName, car.order->lotteryAmount};
}

}  // namespace

bool CarCatalogue::drawLottery(const std::string& publishId) {
  std::optional<LotteryPrize> prize;
  update(publishId, [&](CatalogueCar& car) {
    if (!car.order || car.order->canLottery != "1") return;
    car.order->lotteryAmount = std::to_string(lotteryPrizeYuan(publishId));
    car.order->canLottery = "2";
    settlePayTotal(*car.order);
    settleSale(car);
    prize = prizeOf(car);
  });
  if (!prize) return false;
  std::lock_guard lock(prizeMutex_);
  if (prizeListener_) prizeListener_(*prize);
  return true;
}

void CarCatalogue::setPrizeListener(std::function<void(const LotteryPrize&)> listener) {
  std::vector<LotteryPrize> drawn;
  for (const auto& car : carsWhere([](const CatalogueCar& car) { return prizeOf(car).has_value(); })) {
    drawn.push_back(*prizeOf(car));
    drawn.back().beforeOpening = true;
  }
  std::lock_guard lock(prizeMutex_);
  prizeListener_ = std::move(listener);
  if (prizeListener_)
    for (const auto& prize : drawn) prizeListener_(prize);
}

bool CarCatalogue::payOrder(CatalogueCar& car) {
  if (!car.order) return false;
  CarOrder& order = *car.order;
  if (order.publishStatus != "1" || order.tstBuyerResult == "3") return false;
  order.publishStatus = "2";
  if (car.isLottery && order.canLottery == "0") order.canLottery = "1";
  settlePayTotal(order);
  settleSale(car);
  return true;
}

bool CarCatalogue::orderMayMoveOn(const CarOrder& order) {
  // A deal refused or disputed stays where it is, as does one paid for and handed over.
  if (order.tstBuyerResult == "3" || order.isAbrStatus == "1") return false;
  return order.publishStatus == "1" || order.publishStatus == "2";
}

void CarCatalogue::moveOrderOn(CatalogueCar& car, std::time_t wallNow) {
  if (!car.order || !orderMayMoveOn(*car.order)) return;
  CarOrder& order = *car.order;
  std::tm dealt{};
  if (!strptime(order.dealTime.c_str(), "%Y-%m-%d %H:%M:%S", &dealt)) return;
  dealt.tm_isdst = -1;
  const std::time_t dealtAt = std::mktime(&dealt);
  if (order.publishStatus == "1" && wallNow >= dealtAt + kPayAfterDealSeconds) payOrder(car);
  if (order.publishStatus == "2" && wallNow >= dealtAt + kHandOverAfterDealSeconds) order.publishStatus = "3";
}

bool CarCatalogue::payOrderNow(const std::string& orderSerial) {
  std::lock_guard lock(mutex_);
  if (orderSerial.empty()) return false;
  for (auto& car : cars_) {
    if (!car.order || car.order->orderSerial != orderSerial) continue;
    ++changes_;
    changedLocked(car.publishId);
    moveOrderOn(car, wallNowLocked());
    return payOrder(car);
  }
  return false;
}

void CarCatalogue::settleTotal(CarOrder& order) {
  // In yuan hundredths, so an agreed amount with a fraction ("0.8") is taken off exactly.
  const auto cents = [](const std::string& yuan) {
    long long whole = 0, fraction = 0;
    int digits = 0;
    const char* at = yuan.c_str();
    const bool negative = *at == '-';
    if (negative) ++at;
    for (; *at >= '0' && *at <= '9'; ++at) whole = whole * 10 + (*at - '0');
    if (*at == '.')
      for (++at; *at >= '0' && *at <= '9' && digits < 2; ++at, ++digits) fraction = fraction * 10 + (*at - '0');
    for (; digits < 2; ++digits) fraction *= 10;
    return (negative ? -1 : 1) * (whole * 100 + fraction);
  };
  const long long total = hundredsOf(order.carPrice) * 10000LL + cents(order.tradeServiceFee) +
                          cents(order.serviceDeliveryFee) - cents(order.arbitrationBargainAmount);
  // Two decimals of ten thousand yuan are hundreds of yuan: rounded half up, as the fee rule does.
  const long long hundreds = std::max(0LL, (total + 5000) / 10000);
  order.copePayTotal = price(static_cast<int>(hundreds));
}

int CarCatalogue::shownPriceHundreds(const CatalogueCar& car, const std::string& userId) {
  std::string tender;
  if (auto stake = car.stakes.find(userId); stake != car.stakes.end()) tender = stake->second.myTenderPrice;
  if ((car.state == "0" || car.state == "1") && hundredsOf(tender) > 0) return hundredsOf(tender);
  if (car.state == "0") return hundredsOf(car.startPrice) + 1;
  return hundredsOf(car.highPrice);
}

CarOrder CarCatalogue::newOrder(const CatalogueCar& car, const std::string& buyerUserId, const std::string& orderSerial,
                                const std::string& dealTime, int priceHundreds) {
  CarOrder order;
  order.buyerUserId = buyerUserId;
  order.orderSerial = orderSerial;
  priceOrder(order, car, priceHundreds);
  order.payTotal = "0";
  order.dealTime = dealTime;
  order.lotteryAmount = "0";
  order.canLottery = "0";
  order.publishStatus = "1";
  order.tstBuyerResult = "1";
  order.isTradeServiceFee = "0";
  order.isAbrStatus = "0";
  order.isArbCar = "0";
  order.arbitrationBargainAmount = "0";
  order.isOldData = "0";
  return order;
}

int CarCatalogue::hundreds(const std::string& text) { return hundredsOf(text); }

std::string CarCatalogue::priceText(int hundreds) { return price(hundreds); }

std::string CarCatalogue::tradeFeeForPrice(const std::string& priceText) {
  return std::to_string(tradeFee(hundredsOf(priceText)));
}

}  // namespace demo

// ---- the store's snapshot ----------------------------------------------------------------------

namespace demo {

namespace {

constexpr auto kBidOutcomeMembers = [](auto& outcome, auto&& member) {
  member("isHighPrice", outcome.isHighPrice);
  member("returnType", outcome.returnType);
  member("highPriceSource", outcome.highPriceSource);
  member("myHighPriceType", outcome.myHighPriceType);
  member("myHighPriceSource", outcome.myHighPriceSource);
};

constexpr auto kStakeMembers = [](auto& stake, auto&& member) {
  member("myPrice", stake.myPrice);
  member("myTenderPrice", stake.myTenderPrice);
  member("attention", stake.attention);
  member("outcome", stake.outcome);
};

constexpr auto kCarOrderMembers = [](auto& order, auto&& member) {
  member("buyerUserId", order.buyerUserId);
  member("orderSerial", order.orderSerial);
  member("copePayTotal", order.copePayTotal);
  member("payTotal", order.payTotal);
  member("carPrice", order.carPrice);
  member("tradeServiceFee", order.tradeServiceFee);
  member("serviceDeliveryFee", order.serviceDeliveryFee);
  member("dealTime", order.dealTime);
  member("voucherFee", order.voucherFee);
  member("lotteryAmount", order.lotteryAmount);
  member("canLottery", order.canLottery);
  member("lotteryAddress", order.lotteryAddress);
  member("publishStatus", order.publishStatus);
  member("tstBuyerResult", order.tstBuyerResult);
  member("isTradeServiceFee", order.isTradeServiceFee);
  member("isAbrStatus", order.isAbrStatus);
  member("isArbCar", order.isArbCar);
  member("arbitrationBargainAmount", order.arbitrationBargainAmount);
  member("arbAddress", order.arbAddress);
  member("sellPrice", order.sellPrice);
  member("isOldData", order.isOldData);
};

constexpr auto kSaleMembers = [](auto& sale, auto&& member) {
  member("sellerUserId", sale.sellerUserId);
  member("sellerVendorId", sale.sellerVendorId);
  member("payTotal", sale.payTotal);
  member("sellPrice", sale.sellPrice);
  member("sellTime", sale.sellTime);
  member("publishStatus", sale.publishStatus);
};

constexpr auto kCarMembers = [](auto& car, auto&& member) {
  member("publishId", car.publishId);
  member("carSourceId", car.carSourceId);
  member("tvaid", car.tvaid);
  member("brandName", car.brandName);
  member("seriesName", car.seriesName);
  member("auctionName", car.auctionName);
  member("color", car.color);
  member("mile", car.mile);
  member("registDate", car.registDate);
  member("carPlaceCity", car.carPlaceCity);
  member("conditionGrade", car.conditionGrade);
  member("conditionGradeSmall", car.conditionGradeSmall);
  member("carUseType", car.carUseType);
  member("seatsNumber", car.seatsNumber);
  member("licenseNumber", car.licenseNumber);
  member("vin", car.vin);
  member("engineNumber", car.engineNumber);
  member("fuelType", car.fuelType);
  member("effluent", car.effluent);
  member("newCar", car.newCar);
  member("reportVersion", car.reportVersion);
  member("photoCount", car.photoCount);
  member("cityId", car.cityId);
  member("cityName", car.cityName);
  member("marketName", car.marketName);
  member("placeAddress", car.placeAddress);
  member("lng", car.lng);
  member("lat", car.lat);
  member("parkingNumber", car.parkingNumber);
  member("chanelId", car.chanelId);
  member("channelName", car.channelName);
  member("channelType", car.channelType);
  member("currentIndex", car.currentIndex);
  member("channelCount", car.channelCount);
  member("priPublishID", car.priPublishID);
  member("nextPublishID", car.nextPublishID);
  member("state", car.state);
  member("startPrice", car.startPrice);
  member("resPrice", car.resPrice);
  member("highPrice", car.highPrice);
  member("tenderHighPrice", car.tenderHighPrice);
  member("auctionCount", car.auctionCount);
  member("tenderSeconds", car.tenderSeconds);
  member("bidSeconds", car.bidSeconds);
  member("bidEndsAt", car.bidEndsAt);
  member("biddingStartsAt", car.biddingStartsAt);
  member("tenderEndsAt", car.tenderEndsAt);
  member("isOut", car.isOut);
  member("isPartner", car.isPartner);
  member("isLottery", car.isLottery);
  member("centre", car.centre);
  member("agentTransfer", car.agentTransfer);
  member("canCostRule", car.canCostRule);
  member("promotionFee", car.promotionFee);
  member("buyerAgentFee", car.buyerAgentFee);
  member("buyerTradeFee", car.buyerTradeFee);
  member("carSourceType", car.carSourceType);
  member("isRelocation", car.isRelocation);
  member("transferType", car.transferType);
  member("transferAdr", car.transferAdr);
  member("documentProvided", car.documentProvided);
  member("payTypeSelect", car.payTypeSelect);
  member("carDemand", car.carDemand);
  member("expectTransferExpired", car.expectTransferExpired);
  member("specialItems", car.specialItems);
  member("stakes", car.stakes);
  member("order", car.order);
  member("sale", car.sale);
};

}  // namespace

void feed(snapshot::Digest& digest, const BidOutcome& outcome) { snapshot::feedMembers(digest, outcome, kBidOutcomeMembers); }
void feed(snapshot::Digest& digest, const DealerStake& stake) { snapshot::feedMembers(digest, stake, kStakeMembers); }
void feed(snapshot::Digest& digest, const CarOrder& order) { snapshot::feedMembers(digest, order, kCarOrderMembers); }
void feed(snapshot::Digest& digest, const CarSale& sale) { snapshot::feedMembers(digest, sale, kSaleMembers); }

void to_json(nlohmann::json& out, const BidOutcome& outcome) { out = snapshot::write(outcome, kBidOutcomeMembers); }
void from_json(const nlohmann::json& in, BidOutcome& outcome) { snapshot::read(in, outcome, kBidOutcomeMembers); }
void to_json(nlohmann::json& out, const DealerStake& stake) { out = snapshot::write(stake, kStakeMembers); }
void from_json(const nlohmann::json& in, DealerStake& stake) { snapshot::read(in, stake, kStakeMembers); }
void to_json(nlohmann::json& out, const CarOrder& order) { out = snapshot::write(order, kCarOrderMembers); }
void from_json(const nlohmann::json& in, CarOrder& order) { snapshot::read(in, order, kCarOrderMembers); }
void to_json(nlohmann::json& out, const CarSale& sale) { out = snapshot::write(sale, kSaleMembers); }
void from_json(const nlohmann::json& in, CarSale& sale) { snapshot::read(in, sale, kSaleMembers); }

nlohmann::json CarCatalogue::snapshot(const snapshot::Unchanged& unchanged) const {
  std::lock_guard lock(mutex_);
  nlohmann::json cars = nlohmann::json::array();
  if (told_.heldBy(unchanged, "/cars")) {
    // The store holds every car as last told: only the cars that changed since, and the keys when
    // a car came or went.
    nlohmann::json changed = nlohmann::json::object();
    for (const auto& publishId : told_.changedKeys())
      if (const auto at = positionLocked(publishId)) changed[publishId] = snapshot::write(cars_[*at], kCarMembers);
    std::optional<std::vector<std::string>> keys;
    if (told_.keysChangedSince()) {
      keys.emplace();
      keys->reserve(cars_.size());
      for (const auto& car : cars_) keys->push_back(car.publishId);
    }
    cars = snapshot::listChanges(std::move(changed), std::move(keys));
  } else {
    for (const auto& car : cars_) {
      if (unchanged) {
        auto [kept, added] = digests_.try_emplace(car.publishId, 0);
        if (added) {
          snapshot::Digest digest;
          snapshot::feedMembers(digest, car, kCarMembers);
          kept->second = digest.value();
        }
        if (unchanged("/cars", car.publishId, kept->second)) {
          cars.push_back(snapshot::heldRecord(car.publishId));
          continue;
        }
      }
      cars.push_back(snapshot::write(car, kCarMembers));
    }
  }
  told_.told(unchanged);
  // The clock is kept with any move ahead folded in, so a restored clock needs no shift. The save
  // is dated by the machine's clock, but never before the demo's first seed (the wall time its
  // clock read 0 at): a machine clock set back further than the marketplace is old would date it
  // before the marketplace began, which a restore refuses. Dated at the first seed instead, it is
  // ahead of the machine's clock, and the next start goes on with no time passed.
  const double clock = nowLocked();
  const std::time_t wall = wallNowLocked();
  const std::time_t firstSeed = wall - static_cast<std::time_t>(std::ceil(clock));
  return {{"cars", cars}, {"clock", clock}, {"wall", wall}, {"savedAt", std::max(demoNow(), firstSeed)}};
}

std::uint64_t CarCatalogue::version() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

void CarCatalogue::restore(const nlohmann::json& state) {
  auto cars = snapshot::readAll<CatalogueCar>(state.at("cars"), kCarMembers);
  // A car read back holds only what a car can: counts from nothing up, moments within reach.
  for (const auto& car : cars) {
    snapshot::within(car.reportVersion, 2, 3, "car's report version");
    snapshot::within(car.photoCount, 0, snapshot::kMostPhotos, "car's photo count");
    snapshot::within(car.auctionCount, 0, snapshot::kMostBids, "car's bid count");
    for (int seconds : {car.tenderSeconds, car.bidSeconds}) snapshot::moment(seconds, "car's seconds");
    snapshot::moment(car.bidEndsAt, "car's round end");
    for (std::time_t at : {car.biddingStartsAt, car.tenderEndsAt}) snapshot::moment(at, "car's time");
  }
  const double saved = state.at("clock").get<double>();
  const auto wall = snapshot::whole<std::time_t>(state.at("wall"), "wall time");
  const auto savedAt = snapshot::whole<std::time_t>(state.at("savedAt"), "moment of the save");
  snapshot::moment(saved, "clock");
  snapshot::within(wall, std::time_t{0}, static_cast<std::time_t>(snapshot::kMostSeconds), "wall time");
  snapshot::within(savedAt, std::time_t{0}, static_cast<std::time_t>(snapshot::kMostSeconds), "moment of the save");
  // The save comes after the demo's first seed (the wall time its clock read 0 at): one before it
  // would run the clock on for decades. A save ahead of the machine's clock (the clock set back
  // since, as a correction does) goes on from where it stopped, with no time passed.
  const std::time_t firstSeed = wall - static_cast<std::time_t>(std::ceil(saved)) - 1;
  if (savedAt < firstSeed) throw std::out_of_range("a stored moment of the save is out of range");
  const auto passed = std::max<std::time_t>(0, demoNow() - savedAt);
  const double resumed = saved + static_cast<double>(passed);
  const auto opened = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  cars_ = std::move(cars);
  ++changes_;
  clock_ = [opened, resumed] {
    return resumed + std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  };
  clockAnchor_ = resumed;
  clockShift_ = 0;
  wallAnchor_ = wall + passed;
  positions_.clear();
  positionsWhole_ = false;
  sessionsWhole_ = false;
  highestPublishId_.reset();
  highestSourceId_.reset();
  digests_.clear();
  // As the store read them back.
  told_.restored();
}

}  // namespace demo
