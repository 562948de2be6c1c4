// One city a new dealer may choose to buy cars in at sign-up.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class SelectBoughtCityModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("CityName", &SelectBoughtCityModel::CityName)
                                         .text("CityId", &SelectBoughtCityModel::CityId);
    return table;
  }

  std::optional<std::string> CityName;  // shown
  std::optional<std::string> CityId;    // sent as "cityid"
};

}  // namespace app
