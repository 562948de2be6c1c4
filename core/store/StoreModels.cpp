/*
 * Ties each record's members to the keys they are stored under and works out the row ids that
 * decide which queries share a row. Every fields() below the base starts from a copy of the base
 * table and appends its own entries, so createDate travels with each record. Lists of child
 * records are entered with models(), and each child type brings its own table.
 */
#include "core/store/StoreModels.h"

#include "core/util/Function.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Text.h"

namespace app {

// The table is built on the first call and shared by all instances; it holds pointers to members,
// not values, so one table can serve every object.
const ModelFields& KDMKeyValueStoreModel::fields() const {
  static const ModelFields table = ModelFields().text("createDate", &KDMKeyValueStoreModel::createDate);
  return table;
}

std::string KDMKeyValueStoreModel::storeId() const { return "KDMKeyValueStoreModel"; }

const ModelFields& IllegalRecordStoreModel::fields() const {
  using M = IllegalRecordStoreModel;
  // Starting from the base table is what keeps createDate among the fields; without it the date
  // would be neither saved nor filled back.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("content", &M::content)
                                       .text("date", &M::date)
                                       .text("place", &M::place)
                                       .text("cutScore", &M::cutScore)
                                       .text("fine", &M::fine)
                                       .text("isHandled", &M::isHandled);
  return table;
}

const ModelFields& IllegalCityRecordsStoreModel::fields() const {
  using M = IllegalCityRecordsStoreModel;
  // The records entry nests a list of IllegalRecordStoreModel, so one city's violations are stored
  // inside the city's own JSON and not as separate rows.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("city", &M::city)
                                       .models("records", &M::records);
  return table;
}

const ModelFields& IllegalVehicleStoreModel::fields() const {
  using M = IllegalVehicleStoreModel;
  // Three levels end up in one row: the vehicle, its cityRecords and each city's records. The
  // quoted keys are what rows already on devices contain, so a member may be renamed but its key
  // must stay, or old rows would come back without that value.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("region", &M::region)
                                       .text("plateNumber", &M::plateNumber)
                                       .text("city", &M::city)
                                       .text("cityCode", &M::cityCode)
                                       .text("recognizeNumber", &M::recognizeNumber)
                                       .text("engineNumber", &M::engineNumber)
                                       .text("totalCutScore", &M::totalCutScore)
                                       .text("totalFine", &M::totalFine)
                                       .text("attention", &M::attention)
                                       .text("unHandledCount", &M::unHandledCount)
                                       .models("cityRecords", &M::cityRecords);
  return table;
}

// Region "A" with plateNumber "12345" hashes "A12345", so a repeated query for the same plate
// replaces its row and becomes the newest. A missing part counts as empty text.
std::string IllegalVehicleStoreModel::storeId() const {
  return platform::MD5Hash(region.value_or("") + plateNumber.value_or(""));
}

const ModelFields& VehicleEmissionRecordStoreModel::fields() const {
  using M = VehicleEmissionRecordStoreModel;
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("carModelName", &M::carModelName)
                                       .text("factoryDate", &M::factoryDate)
                                       .text("emissionStandard", &M::emissionStandard)
                                       .text("carBrand", &M::carBrand);
  return table;
}

const ModelFields& VehicleEmissionStoreModel::fields() const {
  using M = VehicleEmissionStoreModel;
  // The query's own three texts sit beside the list of results, so reading one row restores both.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("carModel", &M::carModel)
                                       .text("carName", &M::carName)
                                       .text("carTypeId", &M::carTypeId)
                                       .models("emissionRecords", &M::emissionRecords);
  return table;
}

// The prefixes keep the two kinds of id apart: type id "12" hashes "emission_carTypeId_12", while
// model text "12" hashes "emission_carmodel_12". Changing either prefix would make a repeated
// query add a second row next to the one already stored.
std::string VehicleEmissionStoreModel::storeId() const {
  // An empty type id is treated like a missing one; otherwise all queries without a type would
  // share one row and overwrite each other.
  if (carTypeId && !carTypeId->empty()) {
    return platform::MD5Hash(platform::format("emission_carTypeId_%@", carTypeId));
  }
  return platform::MD5Hash(platform::format("emission_carmodel_%@", carModel));
}

const ModelFields& CarValuationStoreModel::fields() const {
  using M = CarValuationStoreModel;
  // The history sort reads the inherited createDate; checkDate and loginTime are stored as plain
  // text and play no part in the order.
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

// The clock is read on each call, so a caller that needs the same id twice must keep the first
// answer. Saves at 10:15:30 and 10:15:31 make two rows, while two within one second share an id
// and the later replaces the earlier.
std::string CarValuationStoreModel::storeId() const { return Function::getCurrentDataForTimeStamp(); }

}  // namespace app
