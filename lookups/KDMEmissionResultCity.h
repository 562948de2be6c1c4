// A city that accepts an emission level: its key (unused) and name.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMEmissionResultCity : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMEmissionResultCity;
    static const ModelFields table =
        ModelFields(KDMNetworkModelBase::fields()).text("key", &M::key).text("value", &M::value);
    return table;
  }

  std::optional<std::string> key, value;
};

}  // namespace app
