/*
 * Lists the four texts of one emission result under their storage keys, on top of the inherited
 * createDate.
 */
#include "core/store/VehicleEmissionRecordStoreModel.h"

namespace app {

const ModelFields& VehicleEmissionRecordStoreModel::fields() const {
  using M = VehicleEmissionRecordStoreModel;
  // Built once on first use; the quoted keys must keep matching the rows already stored.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("carModelName", &M::carModelName)
                                       .text("factoryDate", &M::factoryDate)
                                       .text("emissionStandard", &M::emissionStandard)
                                       .text("carBrand", &M::carBrand);
  return table;
}

}  // namespace app
