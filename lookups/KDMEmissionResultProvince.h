// A province with the cities that accept an emission level (under "Citys").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "lookups/KDMEmissionResultCity.h"

namespace app {

class KDMEmissionResultProvince : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMEmissionResultProvince;
    // The function-local static is initialised once, even under concurrent first calls, and the
    // returned reference stays valid until the program exits.
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("ProvinceName", &M::ProvinceName)
                                         .models("Citys", &M::Citys);
    return table;
  }

  // Optional, so a name that was not set differs from an empty one.
  std::optional<std::string> ProvinceName;
  std::vector<std::shared_ptr<KDMEmissionResultCity>> Citys;
};

}  // namespace app
