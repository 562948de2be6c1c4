/*
 * Ties a city's name and its list of record models to their dictionary keys, added to the base's
 * "createDate".
 */
#include "core/store/IllegalCityRecordsStoreModel.h"

namespace app {

const ModelFields& IllegalCityRecordsStoreModel::fields() const {
  using M = IllegalCityRecordsStoreModel;
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("city", &M::city)
                                       .models("records", &M::records);
  return table;
}

}  // namespace app
