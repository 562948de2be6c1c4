/*
 * Ties the JSON keys of bought-car and sold-car records to their members. Each fields() starts
 * from a copy of its base class's table and adds its own keys, so inherited fields are covered as
 * well. The constructors let the base class go first and then fill the members from the
 * dictionary.
 */
#include "mycars/CarListPostItem.h"
#include "mycars/CarListPost_BoughtCarItem.h"
#include "mycars/SoldoutCarItem.h"

namespace app {

const ModelFields& CarListPost_BoughtCarItem::fields() const {
  using M = CarListPost_BoughtCarItem;
  // Built on the first call and shared by all records after that, so it must not depend on one
  // object's state. The key draftTime fills buyTime; the other keys listed here match their
  // members' names.
  static const ModelFields table =
      CarModelAndCity::addFields<M>(ModelFields(MyCarRecordItem::fields())
                                        .text("auctionType", &M::auctionType)
                                        .text("markedPrice", &M::markedPrice)
                                        .text("sellState", &M::sellState)
                                        .text("sellPrice", &M::sellPrice)
                                        .text("carSourceId", &M::carSourceId)
                                        .text("draftTime", &M::buyTime)
                                        .text("orderSerial", &M::orderSerial));
  return table;
}

CarListPost_BoughtCarItem::CarListPost_BoughtCarItem(const platform::Json& dictionary)
    : MyCarRecordItem(dictionary) {
  // Reading has to wait until this body: while the base constructor runs, virtual calls do not
  // reach this class and its members are not yet constructed.
  readRecord(dictionary);
  // Both flags stay false when the dictionary is anything but a JSON object.
  const bool object = dictionary.is_object();
  isOldData = object && platform::boolForKey(dictionary, "isOldData");
  isCenterCity = object && platform::boolForKey(dictionary, "isCenterCity");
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
  // Called here and not left to the base constructor, for the same reason as the bought-car
  // record's read.
  reflectDataFromJsonObject(dictionary);
}

}  // namespace app
