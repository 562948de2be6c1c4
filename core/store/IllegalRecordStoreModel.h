/*
 * A single record, kept as six optional texts, with a constant id that cannot tell one instance
 * from another.
 */
#pragma once

#include <optional>
#include <string>

#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

class IllegalRecordStoreModel : public KDMKeyValueStoreModel {
 public:
  const ModelFields& fields() const override;
  std::string storeId() const override { return "IllegalRecordStoreModel"; }

  std::optional<std::string> content, date, place, cutScore, fine, isHandled;
};

}  // namespace app
