// One centre city as the centre-city list serves it: its id, name and one-character short name.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCenterCity : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> cityID;
  std::optional<std::string> cityName;
  std::optional<std::string> cityShortName;
};

}  // namespace app
