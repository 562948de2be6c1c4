/*
 * Describes an emission query together with its nested results, and derives the row id under which
 * a repeated query replaces the earlier one.
 */
#include "core/store/VehicleEmissionStoreModel.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Text.h"

namespace app {

const ModelFields& VehicleEmissionStoreModel::fields() const {
  using M = VehicleEmissionStoreModel;
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("carModel", &M::carModel)
                                       .text("carName", &M::carName)
                                       .text("carTypeId", &M::carTypeId)
                                       .models("emissionRecords", &M::emissionRecords);
  return table;
}

std::string VehicleEmissionStoreModel::storeId() const {
  // The type id wins when it has text, even if carModel is set too; a missing or empty one falls
  // back to the model.
  if (carTypeId && !carTypeId->empty()) {
    return platform::MD5Hash(platform::format("emission_carTypeId_%@", carTypeId));
  }
  return platform::MD5Hash(platform::format("emission_carmodel_%@", carModel));
}

}  // namespace app
