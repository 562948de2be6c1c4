/*
 * Maps a valuation record's text fields to their stored keys and derives the registration state
 * from loginTime alone. The request date builds on that state, falling back to today.
 */
#include "valuation/CarValuationStoreModel.h"

#include "core/util/Function.h"

namespace app {

const ModelFields& CarValuationStoreModel::fields() const {
  using M = CarValuationStoreModel;
  // Starts from a copy of the base fields, so inherited ones stay in the table. It is built once
  // and shared, as it holds member pointers, not values.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("fld_trimid", &M::fld_trimid)
                                       .text("fld_trim", &M::fld_trim)
                                       .text("cityname", &M::cityname)
                                       .text("cityid", &M::cityid)
                                       .text("loginTime", &M::loginTime)
                                       .text("mileage", &M::mileage)
                                       .text("mileageType", &M::mileageType)
                                       .text("province", &M::province)
                                       .text("province_A", &M::province_A)
                                       .text("checkDate", &M::checkDate);
  return table;
}

std::string CarValuationStoreModel::storeId() const { return Function::getCurrentDataForTimeStamp(); }

// A dash marks a date: "2019-3-1" passes, while "未上牌" and an unset value do not.
bool CarValuationStoreModel::isRegistered() const { return loginTime && loginTime->find('-') != std::string::npos; }

std::string CarValuationStoreModel::requestDate() const {
  // Dereferencing is valid here because isRegistered has already ruled out an unset loginTime.
  return isRegistered() ? *loginTime : Function::getStringCurrentDateWithFormate("yyyy-MM-d");
}

}  // namespace app
