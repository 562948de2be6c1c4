/*
 * A vehicle whose records are grouped by city: cityRecords holds the city models, and each of
 * those holds its own record models.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/IllegalCityRecordsStoreModel.h"
#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

class IllegalVehicleStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // Upper-case MD5 of region followed by plateNumber.
  std::string storeId() const override;

  // The totals and counts are texts too, so code that calculates with them has to parse them
  // first.
  std::optional<std::string> region, plateNumber, city, cityCode, recognizeNumber, engineNumber,
      totalCutScore, totalFine, attention, unHandledCount;
  std::optional<std::vector<std::shared_ptr<IllegalCityRecordsStoreModel>>> cityRecords;
};

}  // namespace app
