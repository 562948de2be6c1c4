#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/KDMKeyValueStoreModel.h"
#include "core/store/VehicleEmissionRecordStoreModel.h"

namespace app {

class VehicleEmissionStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // MD5 of "emission_carTypeId_<id>" when the car type is known, else of
  // "emission_carmodel_<model>".
  std::string storeId() const override;

  std::optional<std::string> carModel, carName, carTypeId;
  std::optional<std::vector<std::shared_ptr<VehicleEmissionRecordStoreModel>>> emissionRecords;
};

}  // namespace app
