// A letter group of brands: the letter heads its section of the brand list and is its entry in the
// index column.
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "valuation/KDMCarValuationCarModel.h"

namespace app {

class KDMCarValuationCarSet : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCarSet;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("letter", &M::letter)
        .models("content", &M::content);
    return table;
  }

  std::optional<std::string> letter;
  std::vector<std::shared_ptr<KDMCarValuationCarModel>> content;
};

}  // namespace app
