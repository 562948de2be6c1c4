/*
 * Turns one JSON row of the followed or bid list into a typed record. A static table per class
 * pairs JSON keys with text members, and reflectDataFromJsonObject fills the record through it.
 * The constructors then add what a plain copy can't give: the grade shown, the auction kind, the
 * split plate and the lottery flag. That second pass reads members the first has filled, so the
 * order is fixed. CarListPostItem also lends its grade and auction-kind rules to the bid record,
 * which keeps both lists in the same wording.
 */
#include "mycars/CarListPostItem.h"
#include "mycars/CarListPost_BidCarItem.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// Checks for an object first, so a row that is an array, a number or null gives no text instead of
// a keyed lookup on the wrong kind of value.
std::optional<std::string> textAt(const platform::Json& dictionary, const char* key) {
  if (!dictionary.is_object()) return std::nullopt;
  return platform::stringForKey(dictionary, key);
}

// A row that is not an object reads as 0, which for isLottery is also the member's default in
// MyCarRecordItem.
int64_t integerAt(const platform::Json& dictionary, const char* key) {
  return dictionary.is_object() ? platform::integerForKey(dictionary, key) : 0;
}

}  // namespace

// The server's grade wins unless it is missing, empty or the placeholder "--". Then the condition
// text is searched for "需看车" at any position, and failing that the row is ungraded. So "A" stays
// "A", while "--" with a condition of "事故，需看车" gives "需看车". The result is never empty.
std::string CarListPostItem::conditionGradeFor(const std::optional<std::string>& grade,
                                               const std::optional<std::string>& vehicleCondition) {
  if (grade && !grade->empty() && *grade != "--") return *grade;
  if (vehicleCondition && vehicleCondition->find("需看车") != std::string::npos) return "需看车";
  return "无评级";
}

// The leading space is part of the text, because bidCarStatus joins it straight onto the channel
// name. Kind 2 and unknown numbers give "", which leaves the channel name alone.
std::string CarListPostItem::auctionKindText(int64_t auctionType) {
  switch (auctionType) {
    case 0: return " (在线)";
    case 1: return " (现场)";
    case 3: return " (快拍)";
    default: return "";
  }
}

const ModelFields& CarListPostItem::fields() const {
  using M = CarListPostItem;
  // Built once, on the first call, from a copy of the base table, so the additions here don't
  // reach other records. Some keys differ from their members, such as "vin" for
  // carRecognizeNumber; a renamed member must keep its key.
  static const ModelFields table =
      CarModelAndCity::addFields<M>(ModelFields(KDMNetworkModelBase::fields())
                                        .text("origin", &M::origin)
                                        .text("auctionTitle", &M::auctionTitle)
                                        .text("startPrice", &M::startPrice)
                                        .text("vehicleCondition", &M::vehicleCondition)
                                        .text("year", &M::year)
                                        .text("kilometers", &M::kilometers)
                                        .text("auctionId", &M::auctionId)
                                        .text("auctionStatus", &M::auctionStatus)
                                        .text("picture", &M::picture)
                                        .text("plateType", &M::plateType)
                                        .text("channelName", &M::channelName)
                                        .text("promotions", &M::promotions)
                                        .text("carUseType", &M::carUseType)
                                        .text("priceStatus", &M::priceStatus)
                                        .text("tenderStopTime", &M::tenderStopTime)
                                        .text("seatsNumber", &M::seatsNumber)
                                        .text("carSourceID", &M::carSourceID)
                                        .text("isBid", &M::isBid)
                                        .text("isPartner", &M::isPartner)
                                        .text("isOut", &M::isOut)
                                        .text("vin", &M::carRecognizeNumber)
                                        .text("engine", &M::engineNumber)
                                        .text("licenseNumberFull", &M::carPlateNumberFull)
                                        .text("licenseCityName", &M::city)
                                        .text("licenseCityCode", &M::cityCode));
  return table;
}

CarListPostItem::CarListPostItem(const platform::Json& dictionary)
    : KDMNetworkModelBase(dictionary) {
  // Must come first: the grade below falls back on vehicleCondition, and the plate split reads
  // carPlateNumberFull, both filled here.
  reflectDataFromJsonObject(dictionary);
  auctionType = auctionKindText(integerAt(dictionary, "auctionType"));
  conditionGradeSmall =
      conditionGradeFor(textAt(dictionary, "conditionGradeSmall"), vehicleCondition);
  // The province abbreviation is the plate's first character (a whole UTF-8 character).
  if (carPlateNumberFull && platform::utf16Length(*carPlateNumberFull) > 1) {
    // The split is found in UTF-16 units but cut in bytes. For "京A12345" one unit ends at byte 3,
    // giving the area "京" and the number "A12345". A plate of one character or none is not split.
    const std::size_t first = platform::byteOffsetOfUtf16(*carPlateNumberFull, 1);
    carPlateArea = carPlateNumberFull->substr(0, first);
    carPlateNumber = carPlateNumberFull->substr(first);
  }
  isLottery = integerAt(dictionary, "isLottery");
}

const ModelFields& MyCarRecordItem::fields() const {
  using M = MyCarRecordItem;
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("origin", &M::origin)
                                       .text("auctionTitle", &M::auctionTitle)
                                       .text("buyPrice", &M::buyPrice)
                                       .text("vehicleCondition", &M::vehicleCondition)
                                       .text("year", &M::year)
                                       .text("kilometers", &M::kilometers)
                                       .text("auctionId", &M::auctionId)
                                       .text("picture", &M::picture)
                                       .text("plateType", &M::plateType)
                                       .text("channelName", &M::channelName)
                                       .text("promotions", &M::promotions)
                                       .text("auctionStatus", &M::auctionStatus)
                                       .text("tstResult", &M::tstResult)
                                       .text("tstStatus", &M::tstStatus)
                                       .text("appealStatus", &M::appealStatus)
                                       .text("tenderStopTime", &M::tenderStopTime)
                                       .text("nowTimeOfServer", &M::nowTimeOfServer)
                                       .text("priceStatus", &M::priceStatus)
                                       .text("seatsNumber", &M::seatsNumber)
                                       .text("isPartner", &M::isPartner);
  return table;
}

// Works in the same order as the followed car's constructor: the table first, since the grade may
// need vehicleCondition.
void MyCarRecordItem::readRecord(const platform::Json& dictionary) {
  reflectDataFromJsonObject(dictionary);
  conditionGradeSmall = CarListPostItem::conditionGradeFor(
      textAt(dictionary, "conditionGradeSmall"), vehicleCondition);
  isLottery = integerAt(dictionary, "isLottery");
}

const ModelFields& CarListPost_BidCarItem::fields() const {
  using M = CarListPost_BidCarItem;
  // Starts from a copy of the shared table, so a key added to MyCarRecordItem is read here as
  // well.
  static const ModelFields table = ModelFields(MyCarRecordItem::fields())
                                       .text("finalTvaId", &M::finalTvaId)
                                       .text("isOldData", &M::isOldData);
  return table;
}

CarListPost_BidCarItem::CarListPost_BidCarItem(const platform::Json& dictionary)
    : MyCarRecordItem(dictionary) {
  readRecord(dictionary);
  // The auction kind is a number in the JSON and a text in the record, so it is converted here and
  // has no entry in the table.
  auctionType = CarListPostItem::auctionKindText(integerAt(dictionary, "auctionType"));
}

}  // namespace app
