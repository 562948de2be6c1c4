/*
 * Answers the POST requests behind a car's detail and inspection-report pages, and draws a static
 * map picture as PNG. installCarDetailEndpoints registers the routes. Each POST route first
 * resolves the session's dealer, then the requested car, and only then builds its answer. The
 * detail routes start from carDetailJson, which combines the listing with the dealer's stake, and
 * overwrite or add keys for a bid, an order or a sale. The report builders derive their made-up
 * findings from the numeric publish id, so a car shows the same report each time.
 */
#include "demo/CarDetailEndpoints.h"
#include "demo/CarPageSeeds.h"
#include "demo/Parsing.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace demo {

namespace {

using nlohmann::json;

// Reads an id that may arrive as JSON text or as a number: "123" and 123 both give 123. Null,
// booleans, arrays and objects give an empty string, so a missing key can be handled as a
// mismatch, not an exception.
std::string text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return "";
}

const char* flag(bool value) { return value ? "1" : "0"; }

// A refusal carries result "3" and the message but no "data" key, which only success() adds.
Response carDetailRefusal(const std::string& message) { return Response::json({{"result", "3"}, {"message", message}}); }

Response success(json data) { return Response::json({{"result", "0"}, {"message", ""}, {"data", std::move(data)}}); }

// Returns a copy, and a default stake for a dealer who has none in this car, so callers need no
// separate case for strangers to the round.
DealerStake stakeOf(const CatalogueCar& car, const std::string& userId) {
  auto found = car.stakes.find(userId);
  return found == car.stakes.end() ? DealerStake{} : found->second;
}

// The detail requests send the publish id itself as "req".
std::optional<CatalogueCar> requestedCar(const CarCatalogue& catalogue, const Request& request) {
  return catalogue.byPublishId(request.field("req"));
}

// The seed for everything the reports invent. It depends on the publish id alone, so repeated
// requests agree; an id that does not begin with a number gives 0.
int stableIndex(const CatalogueCar& car) { return std::atoi(car.publishId.c_str()); }

// --- version 2 report -----------------------------------------------------------------------

constexpr std::array<const char*, 10> kParts = {"左前门", "右前门", "前保险杠", "后保险杠", "左前翼子板",
                                                "右后翼子板", "发动机盖", "后备箱盖", "左后视镜", "车顶"};
// damageItems and carReportV3Json index both tables modulo their size, so entries can be added
// without touching the index arithmetic, though this changes which findings existing cars show.
constexpr std::array<const char*, 6> kDefects = {"划痕", "凹陷", "钣金修复", "喷漆", "更换", "裂纹"};

// Builds `count` findings for one group. `picture` is shared by reference and advanced before each
// use, so consecutive groups get consecutive photo numbers.
json damageItems(const CarCatalogue& catalogue, const CatalogueCar& car, int group, int count, int& picture) {
  json items = json::array();
  // Multiplying the group by 7 shifts each group's choices. For publish id 12 and group 1 the seed
  // is 19: the first item takes part 19 % 10 = 9, defect 19 % 6 = 1 and level 1 + 19 % 3 = 2.
  const int seed = stableIndex(car) + group * 7;
  for (int i = 0; i < count; ++i) {
    // Parts advance by 3 through a table of ten, so a group repeats no part before its eleventh
    // item. Odd items carry the level as a number and even ones as text, which puts both forms in
    // one report.
    items.push_back({{"defectPic", catalogue.photoUrl(car, ++picture)},
                     {"detectItemName", kParts[(seed + i * 3) % kParts.size()]},
                     {"detectDefectName", kDefects[(seed + i) % kDefects.size()]},
                     // The level arrives as a number from some back ends and as text from others.
                     {"detectLevel", i % 2 ? json(1 + (seed + i) % 3) : json(std::to_string(1 + (seed + i) % 3))}});
  }
  return items;
}

// Both report versions use these lines. A grade other than the three named here, an empty one
// included, gets the last and least favourable set.
std::vector<std::string> summaryLines(const CatalogueCar& car) {
  if (car.conditionGrade == "需看车") return {"本车需到场看车后确认车况", "手续齐全"};
  if (car.conditionGrade == "A级") return {"车身骨架无碰撞痕迹", "发动机、变速箱工作正常", "内饰干净整洁"};
  if (car.conditionGrade == "B级") return {"车门有钣金修复痕迹", "发动机、变速箱功能正常"};
  return {"水箱框架有修复痕迹", "发动机有轻微异响", "建议到场看车"};
}

// Whether the dealer's price stands highest in a round still on sale, as the round's deposit hold
// names its holder: a dealer's sealed tender stands over the bids while no bid went past it (tenders
// never tie), else the last bid stands, which is the car's high price.
bool leadsOpenRound(const CatalogueCar& car, const DealerStake& mine) {
  // Zero stands for no tender at all, which is why the test below asks for more than zero before
  // it compares with the bids.
  int topTender = 0;
  for (const auto& entry : car.stakes) topTender = std::max(topTender, CarCatalogue::hundreds(entry.second.myTenderPrice));
  const bool bids = car.auctionCount > 0;
  // A tender equal to the high bid still leads because of the >=. With a top tender of 500
  // hundreds, a bid of 500 leaves the tender holder in front and a bid of 501 hands the lead to
  // the bidder.
  if (topTender > 0 && (!bids || topTender >= CarCatalogue::hundreds(car.highPrice)))
    return CarCatalogue::hundreds(mine.myTenderPrice) == topTender;
  // The bid is matched as text, so both prices must be written the same way. The empty check keeps
  // a dealer without a bid from matching an empty high price.
  return bids && !mine.myPrice.empty() && mine.myPrice == car.highPrice;
}

}  // namespace

// Sorts the dealer's position in three steps whose order matters: a car on sale is judged by its
// prices, a sold one by its order's buyer, and only an ended car without an order by
// bidOutcomeFor.
RoundStake roundStakeOf(const CatalogueCar& car, const std::string& userId) {
  // A static empty stake gives the reference below something that outlives the expression, so no
  // stake has to be copied.
  static const DealerStake kNone;
  const auto found = car.stakes.find(userId);
  const DealerStake& mine = found == car.stakes.end() ? kNone : found->second;
  // While the car is on sale, everyone who does not lead is Open, including a dealer who has not
  // bid.
  if (onSale(car)) return leadsOpenRound(car, mine) ? RoundStake::Leading : RoundStake::Open;
  if (car.order) return car.order->buyerUserId == userId ? RoundStake::Won : RoundStake::Lost;
  // Ended without an order: as the round's end told him (or as its prices tell it).
  const BidOutcome outcome = bidOutcomeFor(car, mine, userId);
  // Return type "1" is the waiting state, split by whether his price was the high one; "3" and "4"
  // both count as lost, and whatever is left falls through to Unsold.
  if (outcome.returnType == "1") return outcome.isHighPrice == "1" ? RoundStake::WaitingLeading : RoundStake::WaitingBehind;
  if (outcome.returnType == "3" || outcome.returnType == "4") return RoundStake::Lost;
  return RoundStake::Unsold;
}

// Decides whether carDetailJson shows the promotion fee and the lottery. A dealer waiting behind
// the high price is treated like one who lost, while one waiting in the lead keeps the offer.
bool offersTheListing(RoundStake stake) {
  // With no default label, compilers that check enum switches can warn when a new RoundStake is
  // not handled here. The return after the switch covers a value outside the enum.
  switch (stake) {
    case RoundStake::Open:
    case RoundStake::Leading:
    case RoundStake::WaitingLeading:
    case RoundStake::Won:
      return true;
    case RoundStake::WaitingBehind:
    case RoundStake::Lost:
    case RoundStake::Unsold:
      return false;
  }
  return false;
}

json carDetailJson(const CatalogueCar& car, const std::string& userId) { return carDetailJson(car, userId, demoNow()); }

// All times in the answer come from the one `now` passed in, so the start, the stop, the tender
// countdown and the today flag cannot disagree within a response.
json carDetailJson(const CatalogueCar& car, const std::string& userId, std::time_t now) {
  const DealerStake stake = stakeOf(car, userId);
  // The listing's promotion and lottery, where his stake is offered them.
  const bool offered = offersTheListing(roundStakeOf(car, userId));
  const int high = CarCatalogue::hundreds(car.highPrice);
  // The price flags below also require this, so a car without bids is not reported as having a
  // high bid or as being over its reserve.
  const bool bids = car.auctionCount > 0;
  // The fees beside the price the car page shows, by the one fee rule.
  const BuyerFees fees = CarCatalogue::buyerFees(car, CarCatalogue::shownPriceHundreds(car, userId) * 100LL);
  // The bidding's start, and two hours of it, on the demo clock as it is now.
  const std::time_t biddingStart = biddingStartOf(car, now);
  // Starting from json::array() makes a car without special items serialise as [] and not as null.
  json specialItems = json::array();
  for (const auto& item : car.specialItems) specialItems.push_back(item);
  // Each entry must stay a pair that starts with a string key, because nlohmann::json would
  // otherwise build an array from the whole list. plateStrFirstWord takes three bytes, which is
  // one Chinese character in UTF-8: "北京" gives "北". The neighbour ids here are the car's own;
  // routes that link only to cars on sale replace them afterwards.
  return {
      {"tvaid", car.tvaid},
      {"publishID", car.publishId},
      {"carSourceID", car.carSourceId},
      {"auctionName", car.auctionName},
      {"mile", car.mile},
      {"color", car.color},
      {"registDate", car.registDate},
      {"priceStartTime", localTimeTextAt(biddingStart)},
      {"priceStopTime", localTimeTextAt(biddingStart + 2 * 3600)},
      {"withStopTime", std::to_string(car.bidSeconds)},
      {"isAttention", flag(stake.attention)},
      {"isRelocation", car.isRelocation},
      {"cityName", car.cityName},
      {"brandName", car.brandName},
      {"carSourceOwner", car.tvaid == kDemoDealerVendorId ? "建国二手车行" : "个人"},
      {"carPlaceCity", car.carPlaceCity},
      {"plateStrFirstWord", car.carPlaceCity.substr(0, car.carPlaceCity.empty() ? 0 : 3)},
      {"conditionGrade", car.conditionGrade},
      {"conditionGradeSmall", car.conditionGradeSmall},
      {"startPrice", car.startPrice},
      {"outStartPrice", car.startPrice},
      {"resPrice", car.resPrice},
      {"outResPrice", car.resPrice},
      {"isOut", car.isOut ? "2" : "1"},
      {"transferAdr", car.transferAdr},
      {"productType", car.centre ? "4" : "1"},
      {"payType", "1"},
      {"isAgentTransfer", flag(car.agentTransfer)},
      {"canAuction", flag(!car.isPartner || userId == kDemoDealerUserId)},
      // "0" marks a new car on this key.
      {"isNewCar", car.newCar ? "0" : "1"},
      {"myAgentFee", std::to_string(fees.agentYuan)},
      {"placeAddress", car.placeAddress},
      {"specialItems", specialItems},
      {"isLottery", flag(offered && car.isLottery)},
      {"payTypeSelect", car.payTypeSelect},
      {"carDemand", car.carDemand},
      {"documentProvided", car.documentProvided},
      {"expectTransferExpired", car.expectTransferExpired},
      {"isSmallVender", "0"},
      {"myPrice", stake.myPrice},
      {"myTenderPrice", stake.myTenderPrice},
      {"highPrice", car.highPrice},
      {"ishigh", flag(bids && stake.myPrice == car.highPrice)},
      // Counts travel as numbers; the client turns them into text.
      {"auctionCount", car.auctionCount},
      {"transferType", car.transferType},
      {"myTempTransferType", car.transferType},
      {"selectTransferAdr", ""},
      {"state", car.state},
      {"tenderHighPrice", car.tenderHighPrice},
      {"isPart", flag(!stake.myTenderPrice.empty())},
      {"tenderEndTime", tenderSecondsLeft(car, now)},
      {"isSeller", flag(car.tvaid == kDemoDealerVendorId && userId == kDemoDealerUserId)},
      {"selectPayType", "1"},
      {"isTransfer", "1"},
      // "1" when the bidding starts today, "0" for tomorrow (the row's words).
      {"isTodayOrTemoAuction", flag(localTimeTextAt(biddingStart, "%Y-%m-%d") == localTimeTextAt(now, "%Y-%m-%d"))},
      {"priPublishID", car.priPublishID},
      {"nextPublishID", car.nextPublishID},
      {"chanelId", car.chanelId},
      {"currentIndex", car.currentIndex},
      {"channelCount", car.channelCount},
      {"channelName", car.channelName},
      {"isReadInfo", "1"},
      {"cityID", car.cityId},
      {"auctionPriceStartTime", localTimeTextAt(biddingStart, "%H:%M")},
      {"promotionFee", offered ? car.promotionFee : std::string("0")},
      {"canTransfer", "1"},
      {"canCostRule", flag(car.canCostRule)},
      {"isPartner", flag(car.isPartner)},
      {"lockDaysType", "0"},
      {"isFee", "1"},
      {"isVirtual", "0"},
      {"vendorCityName", car.cityName},
      {"isVuvizoLiveAuction", flag(car.isRelocation == "3")},
      {"buyerAgentFee", std::to_string(fees.agentYuan)},
      {"buyerTradeFee", std::to_string(fees.tradeYuan)},
      {"buyerTotalFee", fees.total},
      {"marketName", car.marketName},
      {"lng", car.lng},
      {"lat", car.lat},
      {"orderSerial", car.order ? car.order->orderSerial : ""},
      {"autoSuccedTime", ""},
      {"carSourceType", car.carSourceType},
      {"isHighTenderPrice", flag(!stake.myTenderPrice.empty() && stake.myTenderPrice == car.tenderHighPrice)},
      {"isOverHighTenderPrice", flag(bids && high > CarCatalogue::hundreds(car.tenderHighPrice))},
      {"isOverResPrice", flag(bids && high >= CarCatalogue::hundreds(car.resPrice))},
      {"sourceFrom", car.reportVersion == 3 ? "3" : "1"},
  };
}

// Mixes the car's real fields with answers chosen by remainders of the seed. Different divisors
// make the answers vary independently from car to car.
json carReportV2Json(const CarCatalogue& catalogue, const CatalogueCar& car) {
  const int seed = stableIndex(car);
  json summary = json::array();
  for (const auto& line : summaryLines(car)) summary.push_back(line);
  // Separates used from new cars: a new one gets a fixed registration month and wording for
  // warranty, inspection and papers that suits a car not yet registered.
  const bool used = !car.newCar;
  // The mileage is held in units of ten thousand, so "3.5" becomes "35000"; text that is no number
  // becomes "0". The made-up months are 1 + seed % 9, which stays a single digit after the "0":
  // seed 12 gives "2017-04".
  json detail = {
      {"carName", car.auctionName},
      {"mileage", std::to_string(static_cast<int>(std::atof(car.mile.c_str()) * 10000))},
      {"carCity", car.cityName},
      {"registDate", used ? car.registDate.substr(0, 7) : "2015-10"},
      {"licenseDate", car.registDate},
      {"carUseType", car.carUseType},
      {"carOwner", seed % 3 ? "个人" : "公司"},
      {"newCarWarranty", used ? "已过保" : "三年或十万公里"},
      {"annualDetectionDate", used ? "2017-0" + std::to_string(1 + seed % 9) : "新车免检"},
      {"comInsurance", seed % 2 ? "有" : "无"},
      {"foInsuranceDate", "2017-0" + std::to_string(1 + seed % 9) + "-15"},
      {"isFirstHand", seed % 4 ? "是" : "否"},
      {"maintainRecord", seed % 3 ? "4S店定期保养" : "无记录"},
      {"carShipTaxExpireDate", "2016-12-31"},
      {"fuelType", car.fuelType},
      {"engineNum", car.engineNumber},
      {"carIdentityNumber", car.vin},
      {"effluentYellow", car.effluent},
      {"licenseNumber", car.licenseNumber},
      {"carOriginalColor", car.color},
      {"efitContent", "无"},
      {"vehicleType", std::to_string(1 + seed % 4)},
      {"carConfigInfo", "ABS、倒车雷达、定速巡航"},
      {"personalityInfo", seed % 2 ? "加装行车记录仪" : "无"},
      {"isHaveCard", used ? "有" : "未上牌"},
      {"register", "有"},
      {"drivingCertification", used ? "有" : "无"},
      {"oldCarDate", "有"},
      {"transferInvoice", used ? "有" : "无"},
      {"purchaseTax", "有"},
      {"carKeys", seed % 3 ? "2把" : "1把"},
      {"explainBook", "有"},
      {"formalitiesSide", "补办费用约500元"},
      {"additionDesc", "手续齐全"},
      {"starter", "正常"},
      {"bodyLamps", "正常"},
      {"engine", seed % 5 ? "正常" : "轻微渗油"},
      {"toolStatus", "齐全"},
      {"transmission", "正常"},
      {"spareTireState", "有"},
      {"shockAbsorbers", "正常"},
      {"tode", "正常"},
      {"chassis", seed % 4 ? "正常" : "底盘有磕碰"},
      {"cKeys", "正常"},
      {"brake", "正常"},
      {"exhaustSystem", "正常"},
      {"electricalSystem", "正常"},
      {"conditionsRemark", "车况与描述一致"},
      {"attachmentRemark", "附件齐全"},
  };
  json carFile = json::array();
  for (const auto& url : catalogue.photoUrls(car)) carFile.push_back({{"fileName", url}});
  // Extra pictures are numbered past the car's own count. With photoCount 20 the five overview
  // pictures take 21 to 25, and the damage groups go on from 26.
  int picture = car.photoCount;
  json five = json::array();
  for (int i = 0; i < 5; ++i) five.push_back(catalogue.photoUrl(car, ++picture));
  // The entries of a braced list are evaluated left to right, so the groups draw their picture
  // numbers in the order written; reordering them renumbers the photos. For seed 12 the counts are
  // 0, 1, 2, 1, 2 and 0, which uses pictures 26 to 31 when photoCount is 20.
  json detectInfo = {
      {"importantDetect", damageItems(catalogue, car, 0, seed % 2, picture)},
      {"generalDetect", damageItems(catalogue, car, 1, 1 + seed % 3, picture)},
      {"slightDetect", damageItems(catalogue, car, 2, 2 + seed % 2, picture)},
      {"skeleDetect", damageItems(catalogue, car, 3, seed % 3 == 0 ? 1 : 0, picture)},
      {"outerDetect", damageItems(catalogue, car, 4, 2 + seed % 3, picture)},
      {"innerDetect", damageItems(catalogue, car, 5, seed % 2, picture)},
      {"specialNote", car.specialItems.empty() ? "" : car.specialItems.front()},
  };
  // Here isNewCar is "1" for a new car, the opposite of the same key in carDetailJson, so the two
  // must not share a helper.
  return {
      {"summary", summary},
      {"parkingNumber", car.parkingNumber},
      {"isNewCar", car.newCar ? "1" : "0"},
      // "0" asks the report to show the cost of re-issuing lost documents.
      {"isLost", seed % 3 == 0 ? "0" : "1"},
      {"detail", detail},
      {"carFile", carFile},
      {"detectFivePic", five},
      {"detectInfo", detectInfo},
  };
}

// Builds the newer report, whose findings sit in captions and marks on the photos themselves, not
// in separate damage lists.
json carReportV3Json(const CarCatalogue& catalogue, const CatalogueCar& car) {
  static constexpr std::array<const char*, 6> kProcedures = {"行驶证", "登记证书第1页", "登记证书第2页",
                                                             "交强险保单", "购置税证", "钥匙"};
  static constexpr std::array<const char*, 16> kViews = {
      "左前45度", "正前方", "右前45度", "右侧", "右后45度", "正后方", "左后45度", "左侧",
      "中控台",   "前排座椅", "后排座椅", "仪表盘", "发动机舱", "后备箱", "轮胎", "底盘"};
  static constexpr std::array<const char*, 10> kConfigs = {"导航", "倒车影像", "天窗", "真皮座椅", "定速巡航",
                                                           "多功能方向盘", "自动空调", "氙气大灯", "电动座椅",
                                                           "无钥匙启动"};
  const int seed = stableIndex(car);
  // The number of the last photo handed out. Each call of photo() advances it, so the order of the
  // calls below fixes which picture gets which caption.
  int n = 0;
  auto photo = [&](const std::string& caption, int type) {
    return json{{"FileName", catalogue.photoUrl(car, ++n)}, {"PicDes", caption}, {"FileType", type},
                {"color", ""}, {"tag", ""}, {"Point", ""}};
  };
  json procedures = json::array();
  for (const char* caption : kProcedures) procedures.push_back(photo(caption, 1));
  // The procedure captions have used photos 1 to 6 by now, so the main picture is number 7.
  json main = photo("车辆主图", 1);
  // Condition photos fill what the procedure, main and equipment photos leave of the car's count.
  const int configCount = 8;
  // The table size is cast to int so that the subtraction can go below zero and be caught by max,
  // where an unsigned one would wrap. With 30 photos, 30 - 6 - 1 - 8 leaves 15 condition photos,
  // numbered 8 to 22. With fewer than 15 there are none, and the fixed photos still run to number
  // 15.
  const int conditionCount = std::max(0, car.photoCount - static_cast<int>(kProcedures.size()) - 1 - configCount);
  json conditions = json::array();
  for (int i = 0; i < conditionCount; ++i) {
    // After sixteen photos the views start again from the first.
    const std::string view = kViews[i % kViews.size()];
    // This photo takes the place of the sixth view, so that view is left out of the first round.
    // The continue also keeps photo() to one call per pass, so no number is skipped.
    if (i == 5) {
      // One photo of damage outside the regular views.
      json other = photo("其他损伤-轮毂刮伤", 0);
      other["color"] = "0";
      other["tag"] = "R";
      other["Point"] = "0.46,0.71";
      conditions.push_back(other);
      continue;
    }
    json item = photo(view, 1 + i % 3);
    // Marks every third photo among the first eight as damaged; the seed shifts where the series
    // starts. Seed 12 picks i = 0, 3 and 6.
    if ((i + seed) % 3 == 0 && i < 8) {
      // The two parts lie four apart in a table of ten, so they always differ. Seed 12 at i = 0
      // gives parts 2 and 6.
      const std::string a = kParts[(seed + i) % kParts.size()], b = kParts[(seed + i + 4) % kParts.size()];
      // Replaces the plain view name with view, dash and two findings parted by a comma. Seed 12
      // at i = 0 reads "左前45度-前保险杠划痕,发动机盖凹陷".
      item["PicDes"] = view + "-" + a + kDefects[(seed + i) % kDefects.size()] + "," + b +
                       kDefects[(seed + i + 1) % kDefects.size()];
      // The marks hold two values each, in the order of the two findings: color and tag are split
      // by a comma, Point by a bar between its coordinate pairs.
      item["color"] = (seed + i) % 2 ? "1,0" : "0,0";
      item["tag"] = "L,R";
      item["Point"] = "0.32,0.45|0.68,0.57";
    }
    conditions.push_back(item);
  }
  json configs = json::array();
  for (int i = 0; i < configCount; ++i) {
    // Eight neighbouring entries of a table of ten, so no equipment is named twice. The condition
    // groups as (i == 3 && seed % 2), so only the fourth photo of a car with an odd seed gets type
    // 0; the others get 2.
    json item = photo(kConfigs[(seed + i) % kConfigs.size()], i == 3 && seed % 2 ? 0 : 2);
    configs.push_back(item);
  }
  json summary = json::array();
  // Each line gets its own closing full-width semicolon, the last one too, unlike the plain lines
  // of the version 2 report.
  for (const auto& line : summaryLines(car)) summary.push_back(line + "；");
  json detail = {
      {"FormalitiesSide", car.newCar ? "新车手续齐全" : "登记证书、行驶证、购置税证齐全"},
      {"obeyRuleDes", seed % 3 ? "" : "违章2次，扣6分，罚款400元"},
      {"PaintRepair", seed % 2 ? "左前门、前保险杠补漆" : "原版漆"},
      {"CarConfigInfo", "原厂导航、倒车影像"},
      {"ConditionsRemark", "车况与描述一致"},
      {"isWaterCar", "0"},
      {"EngineOilRemark", "油质正常"},
      {"AntifreezeRemark", "正常"},
      {"Starter", "启动正常"},
      {"Engine", seed % 5 ? "运转平稳" : "怠速轻微抖动"},
      {"SteeringAssistRemark", "正常"},
      {"SmokeCheckRemark", "无异常排烟"},
      {"CarIdentityNumber", car.vin},
      {"WorkCheckRemark", "行驶正常"},
      {"AbnormalSoundRemark", "无"},
      {"ZuoGongCheckRemark", ""},
      {"Transmission", "换挡平顺"},
      {"ElectricalSystem", "正常"},
      {"EfitContent", "无"},
      {"CarKeys", seed % 3 ? "2把" : "1把"},
      {"SpareTireState", "有"},
      {"ToolStatus", "齐全"},
      {"RoadTest", seed % 4 ? "1" : "0"},
  };
  return {{"Summary", summary},          {"Detail", detail},          {"carProcedurePicsInfo", procedures},
          {"defaultPic", main},          {"carConditionPicInfo", conditions}, {"carConfigPicsInfo", configs}};
}

namespace {

// A street map of `width` x `height` pixels around the place, with an orange marker in the middle:
// blocks, a park, a river, streets and a ring road, laid out from the coordinates so each place
// looks its own. PNG bytes.
std::string staticMapPng(int width, int height, double lng, double lat) {
  // RGB24 has no transparency, so the picture is opaque. The route has already limited both sides
  // to 1 to 2000 pixels, which bounds the memory used here.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // Dropping the signs keeps the conversion to unsigned defined for western and southern places.
  // Longitude 121.5 and latitude 31.25 give 121500 + 31250 = 152750; points that agree to about a
  // thousandth of a degree tend to look alike.
  const unsigned seed = static_cast<unsigned>(std::fabs(lng * 1000) + std::fabs(lat * 1000));
  // Later shapes cover earlier ones, so the drawing order is the stacking order, from the ground
  // colour up to the marker.
  cairo_set_source_rgb(cr, 0.93, 0.92, 0.89);  // blocks
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.80, 0.90, 0.76);  // a park
  cairo_rectangle(cr, width * 0.08, height * 0.12, width * 0.22, height * 0.3);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.67, 0.82, 0.95);  // a river
  cairo_set_line_width(cr, height * 0.06);
  // The seed moves the river's left end between 75 and 81 percent of the height; the rest of the
  // curve is fixed.
  cairo_move_to(cr, 0, height * (0.75 + (seed % 7) * 0.01));
  cairo_curve_to(cr, width * 0.3, height * 0.62, width * 0.6, height * 0.95, width, height * 0.8);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);  // streets
  // Streets lie 60 to 84 pixels apart. Seed 152750 gives 60, with the first vertical street at
  // fmod(1069250, 60) = 50 and the next at 110.
  const double step = 60 + seed % 25;
  for (double x = std::fmod(seed * 7.0, step); x < width; x += step) {
    // Every third street is drawn wider. At a step of 60 the street at x = 50 has index 0 and is 9
    // wide, and the one at 110 has index 1 and is 5 wide.
    cairo_set_line_width(cr, static_cast<int>(x / step) % 3 == 0 ? 9 : 5);
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, height);
    cairo_stroke(cr);
  }
  for (double y = std::fmod(seed * 3.0, step); y < height; y += step) {
    cairo_set_line_width(cr, static_cast<int>(y / step) % 3 == 1 ? 9 : 5);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, width, y);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0.99, 0.85, 0.55);  // a ring road
  cairo_set_line_width(cr, 10);
  // Taking the shorter side keeps the ring inside the picture whatever its proportions.
  cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) * 0.42, 0, 2 * M_PI);
  cairo_stroke(cr);
  // The marker: an orange pin whose point stands on the place.
  const double x = width / 2.0, y = height / 2.0, r = std::max(10.0, height * 0.05);
  cairo_set_source_rgb(cr, 1.0, 132 / 255.0, 0);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x - r * 0.8, y - r * 1.4);
  // Angles grow clockwise on the screen, so the arc runs from the lower left over the top to the
  // lower right, and closing the path returns to the point. At a height of 400, r is 20 and the
  // pin stands 2.8 * r = 56 pixels tall.
  cairo_arc(cr, x, y - r * 1.8, r, M_PI * 0.8, M_PI * 2.2);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, x, y - r * 1.8, r * 0.4, 0, 2 * M_PI);
  cairo_fill(cr);
  // Releases only the drawing context; the surface has its own reference and is still needed for
  // the encoding below.
  cairo_destroy(cr);
  std::string png;
  // Cairo hands over the PNG in pieces, and the callback appends each to `png` through the closure
  // pointer. The explicit length matters because PNG data contains zero bytes.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace

// The handlers hold copies of the shared pointers, so the market and the catalogue live at least
// as long as the routes. The server is captured by reference only in the helpers that run during
// this call.
void installCarDetailEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                               std::shared_ptr<CarCatalogue> catalogue) {
  // Runs `answer` for the session's dealer and the requested car, or answers the refusal.
  using Answer =
      std::function<Response(const Request&, const Dealer&, const std::string& userId, const CatalogueCar&, std::time_t now)>;
  auto detailRoute = [&server, market, catalogue](const std::string& path, Answer answer) {
    server.route("POST", path, [market, catalogue, answer](const Request& request) {
      // The session is checked before the car, so a request without a valid session is not told
      // whether a car exists.
      auto dealer = market->sessionDealer(request);
      if (!dealer) return CoreMarket::sessionInvalidReply();
      auto car = requestedCar(*catalogue, request);
      if (!car) return carDetailRefusal("车辆信息不存在");
      // The clock is read once per request and passed on, so the whole answer is built for the
      // same moment.
      return answer(request, *dealer, userIdOf(*dealer), *car, catalogue->wallNow());
    }, RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  };

  // The map service's static picture of a place: "markers" holds "lng,lat", "width" the pixels
  // (height 400 unless given). Sizes outside 1 to 2000 pixels are refused.
  // A place's longitude and latitude are degrees; anything else is no place.
  server.route("GET", "/staticimage", [](const Request& request) {
    const auto width = wholeIn(request.field("width"), 1, 2000);
    const auto height = request.field("height").empty() ? std::optional<long long>(400) : wholeIn(request.field("height"), 1, 2000);
    if (!width || !height) return Response::text("bad size", 400);
    const std::string markers = request.field("markers");
    // Without a comma the whole text is read as the longitude and the latitude becomes 0.
    const auto comma = markers.find(',');
    // An empty part counts as 0 degrees, so a request without markers still gets a picture, while
    // a part that cannot be read or lies out of range leads to the 400 below.
    const auto degrees = [](const std::string& text, double most) {
      return text.empty() ? std::optional<double>(0) : decimalIn(text, -most, most);
    };
    const auto lng = degrees(markers.substr(0, comma), 180);
    const auto lat = degrees(comma == std::string::npos ? "" : markers.substr(comma + 1), 90);
    if (!lng || !lat) return Response::text("bad markers", 400);
    Response response;
    response.body = staticMapPng(static_cast<int>(*width), static_cast<int>(*height), *lng, *lat);
    response.contentType = "image/png";
    return response;
  }, {{NumberField::whole("width", 1, 2000, "600"), NumberField::whole("height", 1, 2000, "400")}, {}, true,
      [](const Request&) { return Response::text("bad size", 400); }});

  // The car page moves on to the previous or next car of the session still on sale.
  const auto linkedOnSale = [catalogue](json data, const CatalogueCar& car) {
    data["priPublishID"] = catalogue->neighbourOnSale(car, false);
    data["nextPublishID"] = catalogue->neighbourOnSale(car, true);
    return data;
  };
  // The ended car is refused before any detail is built, with an extra key beside the usual result
  // and message.
  detailRoute("/ChannelData/GetAuctionDetail.ashx", [linkedOnSale, catalogue](const Request&, const Dealer&,
                                                                              const std::string& userId,
                                                                              const CatalogueCar& car, std::time_t now) {
    // An ended car still names the next car of its sale on sale, for a page that turns past it.
    if (car.state == "2") {
      return Response::json({{"result", "3"},
                             {"message", "当前拍品已结束"},
                             {"nextPublishID", catalogue->neighbourOnSale(car, true)}});
    }
    return success(linkedOnSale(carDetailJson(car, userId, now), car));
  });
  detailRoute("/ChannelData/GetMyBidCarDetail.ashx",
              [linkedOnSale](const Request&, const Dealer&, const std::string& userId, const CatalogueCar& car, std::time_t now) {
                const DealerStake stake = stakeOf(car, userId);
                // A bid or a sealed tender is enough to open this page; a stake that holds
                // neither, such as a mere bookmark, is not.
                if (stake.myPrice.empty() && stake.myTenderPrice.empty()) return carDetailRefusal("未找到您的出价记录");
                json data = linkedOnSale(carDetailJson(car, userId, now), car);
                // For an ended car this value is replaced by the outcome's return type in the
                // update below; "0" remains for a car whose auction has not ended.
                data["returnType"] = car.state == "2" ? "1" : "0";
                // update() overwrites keys that are already present, such as highPrice, and adds
                // the rest, so it has to come after the detail is complete.
                if (car.state == "2") {
                  // The outcome of the ended auction for this dealer.
                  const BidOutcome outcome = bidOutcomeFor(car, stake, userId);
                  const BuyerFees fees = CarCatalogue::buyerFees(car);
                  // The promotion and the draw are the detail's, by his stake in the round.
                  data.update({{"isHighPrice", outcome.isHighPrice},
                               {"returnType", outcome.returnType},
                               {"highPrice", car.highPrice},
                               {"highPriceSource", outcome.highPriceSource},
                               {"myHighPrice", highestOwnPrice(stake)},
                               {"myHighPriceType", outcome.myHighPriceType},
                               {"myHighPriceSource", outcome.myHighPriceSource},
                               {"tradeServiceFee", std::to_string(fees.tradeYuan)},
                               {"serviceDeliveryFee", std::to_string(fees.agentYuan)}});
                }
                return success(data);
              });
  // Needs only the catalogue's base address, which is copied once when the route is installed.
  detailRoute("/ChannelData/GetEndAuctionDetail.ashx",
              [baseUrl = catalogue->baseUrl()](const Request& request, const Dealer&, const std::string& userId, const CatalogueCar& car, std::time_t now) {
                // A missing order and another dealer's order get the same message, so the reply
                // does not reveal that someone else bought the car.
                if (!car.order || car.order->buyerUserId != userId) return carDetailRefusal("未找到您的订单");
                const CarOrder& order = *car.order;
                json data = carDetailJson(car, userId, now);
                // The order's own figures take precedence over the listing's on shared keys such
                // as orderSerial. The publish status goes out under two spellings, publishStatus
                // and publish_status, with the same value.
                data.update({{"orderSerial", order.orderSerial},
                             {"copePayTotal", order.copePayTotal},
                             {"payTotal", order.payTotal},
                             {"carPrice", order.carPrice},
                             {"tradeServiceFee", order.tradeServiceFee},
                             {"serviceDeliveryFee", order.serviceDeliveryFee},
                             {"dealTime", order.dealTime},
                             {"voucherFee", order.voucherFee},
                             {"lotteryAmount", order.lotteryAmount},
                             {"isAbrStatus", order.isAbrStatus},
                             {"canLottery", order.canLottery},
                             {"lotteryAddress", order.lotteryAddress},
                             {"publishStatus", order.publishStatus},
                             {"isTradeServiceFee", order.isTradeServiceFee},
                             {"publish_status", order.publishStatus},
                             {"tstBuyerResult", order.tstBuyerResult},
                             {"sellPrice", order.sellPrice},
                             {"arbitrationBargainAmount", order.arbitrationBargainAmount},
                             {"isArbCar", order.isArbCar},
                             {"arbAddress", order.arbAddress}});
                // The order's web pages on the demo's own host unless the order names others.
                // Each address carries a token of the session it is served to, made now.
                const std::string session = CoreMarket::sessionIdOf(request);
                // The test reads the order, not the answer, so an address given by the order stays
                // as it is and only an empty one is replaced.
                if (order.lotteryAddress.empty())
                  data["lotteryAddress"] = orderPageAddress(baseUrl, kLotteryPagePath, session, order.orderSerial);
                if (order.arbAddress.empty())
                  data["arbAddress"] = orderPageAddress(baseUrl, kDisputePagePath, session, order.orderSerial);
                // An order without the dispute flag is served without the key.
                if (order.isArbCar.empty()) data.erase("isArbCar");
                return success(data);
              });
  detailRoute("/MyBookmarked/GetSellerDetail.ashx",
              [](const Request&, const Dealer&, const std::string& userId, const CatalogueCar& car, std::time_t now) {
                // Only the seller named in the sale record gets the page, and a car without a sale
                // record is refused the same way.
                if (!car.sale || car.sale->sellerUserId != userId) return carDetailRefusal("未找到您的卖车记录");
                json data = carDetailJson(car, userId, now);
                data.update({{"payTotal", car.sale->payTotal},
                             {"sellPrice", car.sale->sellPrice},
                             {"sellTime", car.sale->sellTime},
                             {"publish_status", car.sale->publishStatus}});
                return success(data);
              });

  // Unlike the detail routes, these receive "req" as a JSON object in text form, so they parse and
  // check it themselves before looking up the car.
  auto reportRoute = [&server, market, catalogue](const std::string& path, bool v3) {
    server.route("POST", path, [market, catalogue, v3](const Request& request) {
      auto dealer = market->sessionDealer(request);
      if (!dealer) return CoreMarket::sessionInvalidReply();
      json req = json::parse(request.field("req"), nullptr, /*allow_exceptions=*/false);
      // With exceptions turned off, bad JSON comes back as a discarded value. The object test is
      // needed too, because value() throws when called on an array or a plain value.
      if (req.is_discarded() || !req.is_object()) return carDetailRefusal("请求参数错误");
      // The user named in the request must be the session's dealer. A missing userId becomes null,
      // then an empty string, and is refused unless the ids match.
      if (text(req.value("userId", json())) != userIdOf(*dealer)) return carDetailRefusal("请求参数错误");
      auto car = catalogue->byPublishId(text(req.value("auctionId", json())));
      if (!car) return carDetailRefusal("车辆信息不存在");
      if (!v3) return success(carReportV2Json(*catalogue, *car));
      // Only the version 3 request must also name the car source that belongs to the publish id;
      // version 2 is answered before this check.
      if (text(req.value("carSourceID", json())) != car->carSourceId) return carDetailRefusal("请求参数错误");
      return success(carReportV3Json(*catalogue, *car));
    }, RouteShape{{}, {Signing::Kind::Session, {}}, true, {}});
  };
  reportRoute("/AuctionBid/GetPubInfo.ashx", false);
  reportRoute("/AuctionBid/GetPubInfoFor3Report.ashx", true);
}

}  // namespace demo
