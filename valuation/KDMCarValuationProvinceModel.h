// A province the valuation back end serves, with its cities under "series".
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "valuation/KDMCarValuationCity.h"

namespace app {

class KDMCarValuationProvinceModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationProvinceModel;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("proince_code", &M::proince_code)
        .text("proince_name", &M::proince_name)
        .models("series", &M::series);
    return table;
  }

  std::optional<std::string> proince_code, proince_name;
  std::vector<std::shared_ptr<KDMCarValuationCity>> series;
};

}  // namespace app
