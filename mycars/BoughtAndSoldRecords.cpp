#include "mycars/CarListPostItem.h"
#include "mycars/CarListPost_BoughtCarItem.h"
#include "mycars/SoldoutCarItem.h"

namespace app {

const ModelFields& CarListPost_BoughtCarItem::fields() const {
  using M = CarListPost_BoughtCarItem;
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("origin", &M::origin)
                                       .text("auctionTitle", &M::auctionTitle)
                                       .text("buyPrice", &M::buyPrice)
                                       .text("vehicleCondition", &M::vehicleCondition)
                                       .text("year", &M::year)
                                       .text("auctionId", &M::auctionId)
                                       .text("auctionType", &M::auctionType)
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
                                       .text("markedPrice", &M::markedPrice)
                                       .text("sellState", &M::sellState)
                                       .text("sellPrice", &M::sellPrice)
                                       .text("seatsNumber", &M::seatsNumber)
                                       .text("carSourceId", &M::carSourceId)
                                       .text("isPartner", &M::isPartner)
                                       .text("kilometers", &M::kilometers)
                                       .text("draftTime", &M::buyTime)
                                       .text("orderSerial", &M::orderSerial)
                                       .text("carTypeId", &M::carTypeId)
                                       .text("cityId", &M::cityId)
                                       .text("cityName", &M::cityName)
                                       .text("masterBrandId", &M::masterBrandId)
                                       .text("masterBrandName", &M::masterBrandName)
                                       .text("brandID", &M::brandID)
                                       .text("masterbrandNameBrandId", &M::brandName)
                                       .text("licenseMonth", &M::licenseMonth)
                                       .text("province", &M::province)
                                       .text("carTypeName", &M::carTypeName);
  return table;
}

CarListPost_BoughtCarItem::CarListPost_BoughtCarItem(const platform::Json& dictionary)
    : KDMNetworkModelBase(dictionary) {
  reflectDataFromJsonObject(dictionary);
  const bool object = dictionary.is_object();
  isOldData = object && platform::boolForKey(dictionary, "isOldData");
  isCenterCity = object && platform::boolForKey(dictionary, "isCenterCity");
  isLottery = object ? platform::integerForKey(dictionary, "isLottery") : 0;
  conditionGradeSmall = CarListPostItem::conditionGradeFor(
      object ? platform::stringForKey(dictionary, "conditionGradeSmall") : std::nullopt, vehicleCondition);
}

const ModelFields& SoldoutCarItem::fields() const {
  using M = SoldoutCarItem;
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("p_car_id", &M::p_car_id)
                                       .text("car_province_id", &M::car_province_id)
                                       .text("car_city_id", &M::car_city_id)
                                       .text("car_province_name", &M::car_province_name)
                                       .text("car_city_name", &M::car_city_name)
                                       .text("car_name", &M::car_name)
                                       .text("price", &M::price)
                                       .text("sell_price", &M::sell_price)
                                       .text("sell_time", &M::sell_time)
                                       .text("regist_time", &M::regist_time)
                                       .text("mileage", &M::mileage)
                                       .text("pic", &M::pic)
                                       .text("source_from", &M::source_from)
                                       .text("publish_id", &M::publish_id);
  return table;
}

SoldoutCarItem::SoldoutCarItem(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  reflectDataFromJsonObject(dictionary);
}

}  // namespace app
