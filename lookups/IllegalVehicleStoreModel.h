#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lookups/IllegalCityRecordsStoreModel.h"
#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

class IllegalVehicleStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // Upper-case MD5 of region followed by plateNumber.
  std::string storeId() const override;

  std::optional<std::string> region, plateNumber, city, cityCode, recognizeNumber, engineNumber,
      totalCutScore, totalFine, attention, unHandledCount;
  // "1" when the two numbers are the ones the query sent (a hidden number as ""); rows stored
  // before kept the form's numbers, hidden ones too, and have none.
  std::optional<std::string> numbersAsSent;
  std::optional<std::vector<std::shared_ptr<IllegalCityRecordsStoreModel>>> cityRecords;
};

}  // namespace app
