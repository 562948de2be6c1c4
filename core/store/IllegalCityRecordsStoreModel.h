/*
 * A city with its list of records, the middle level between a vehicle and its single records.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/IllegalRecordStoreModel.h"
#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

class IllegalCityRecordsStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  // The same for every instance, so two saved under it in one table replace each other.
  std::string storeId() const override { return "IllegalCityRecordsStoreModel"; }

  std::optional<std::string> city;
  std::optional<std::vector<std::shared_ptr<IllegalRecordStoreModel>>> records;
};

}  // namespace app
