/*
 * Declares one emission result as optional texts, so a value that was never set stays distinct
 * from an empty one.
 */
#pragma once

#include <optional>
#include <string>

#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

class VehicleEmissionRecordStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  std::string storeId() const override { return "VehicleEmissionRecordStoreModel"; }

  std::optional<std::string> carModelName, factoryDate, emissionStandard, carBrand;
};

}  // namespace app
