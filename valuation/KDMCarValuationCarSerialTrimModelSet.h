// The trims of one model year.
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "valuation/KDMCarValuationCarSerialTrimModel.h"

namespace app {

class KDMCarValuationCarSerialTrimModelSet : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCarSerialTrimModelSet;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("year", &M::year)
        .models("content", &M::content);
    return table;
  }

  std::optional<std::string> year;
  std::vector<std::shared_ptr<KDMCarValuationCarSerialTrimModel>> content;
};

}  // namespace app
