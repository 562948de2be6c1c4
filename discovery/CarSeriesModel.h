// One series of a brand with cars on auction, and how many; the server spells its keys "serial".
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CarSeriesModel : public KDMNetworkModelBase {
 public:
  explicit CarSeriesModel(const platform::Json& dictionary);
  std::optional<std::string> seriesID;
  std::optional<std::string> seriesName;
  std::optional<std::string> carNum;
};

}  // namespace app
