// A city of the emission lookups' area list; its code is what the city query sends.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMEmissionCity : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMEmissionCity;
    static const ModelFields table =
        ModelFields(KDMNetworkModelBase::fields()).text("city_code", &M::city_code).text("city_name", &M::city_name);
    return table;
  }

  std::optional<std::string> city_code, city_name;
};

}  // namespace app
