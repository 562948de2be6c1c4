// A vehicle office of a city, with its telephone number.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMEmissionVehicleOffice : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMEmissionVehicleOffice;
    // Copying the base table before extending it leaves the base class's own table unchanged for
    // its other subclasses.
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("Address", &M::Address)
                                         .text("Name", &M::Name)
                                         .text("Phone", &M::Phone);
    return table;
  }

  // Each starts unset, so a page can tell a missing detail from an empty one.
  std::optional<std::string> Address, Name, Phone;
};

}  // namespace app
