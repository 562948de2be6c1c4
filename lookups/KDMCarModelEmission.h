// One car model that matches an emission query, with its emission standard.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCarModelEmission : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarModelEmission;
    // Starts from a copy of the base table, so the base fields stay included and the base's own
    // table is unchanged. The key "EmissionStander" is also the spelling KDMCityEmissionResponse
    // reads; keep it when renaming members.
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("Brand", &M::Brand)
                                         .text("Name", &M::Name)
                                         .text("EmissionStander", &M::EmissionStander)
                                         .text("ProductDate", &M::ProductDate);
    return table;
  }

  std::optional<std::string> Brand, Name, EmissionStander, ProductDate;
};

}  // namespace app
