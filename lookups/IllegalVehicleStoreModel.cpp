/*
 * Ties the names of a stored violation query to the members that hold them, and derives the row's
 * id from its plate. The id depends on region and plateNumber alone, so changing the city, the
 * numbers or the results leaves it the same.
 */
#include "lookups/IllegalVehicleStoreModel.h"

#include "platform/foundation/Crypto.h"

namespace app {

const ModelFields& IllegalVehicleStoreModel::fields() const {
  using M = IllegalVehicleStoreModel;
  // Built on the first call and shared by all instances, as it holds member pointers, not values.
  // The qualified base call avoids virtual dispatch, which would re-enter this override.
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
                                       .text("numbersAsSent", &M::numbersAsSent)
                                       .models("cityRecords", &M::cityRecords);
  return table;
}

std::string IllegalVehicleStoreModel::storeId() const {
  // Region "京" with plateNumber "A12345" hashes "京A12345"; an unset part counts as "".
  return platform::MD5Hash(region.value_or("") + plateNumber.value_or(""));
}

}  // namespace app
