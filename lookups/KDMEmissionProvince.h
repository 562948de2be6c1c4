// A province of the emission lookups' area list and its cities (under "series").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "lookups/KDMEmissionCity.h"

namespace app {

class KDMEmissionProvince : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMEmissionProvince;
    // Built on the first call and then shared by all instances. It starts from a copy of the base
    // class's fields, so those stay in the table beside the ones added here.
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("proince_code", &M::proince_code)
                                         .text("proince_name", &M::proince_name)
                                         .models("series", &M::series);
    return table;
  }

  std::optional<std::string> proince_code, proince_name;
  // Starts empty, so a province without cities needs no null check on the list.
  std::vector<std::shared_ptr<KDMEmissionCity>> series;
};

}  // namespace app
