// A city the valuation back end serves.
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCarValuationCity : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCity;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("city_code", &M::city_code)
        .text("city_name", &M::city_name);
    return table;
  }

  std::optional<std::string> city_code, city_name;
};

}  // namespace app
