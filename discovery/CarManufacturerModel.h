// One manufacturer of a brand and its series on auction.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CarSeriesModel.h"

namespace app {

class CarManufacturerModel : public KDMNetworkModelBase {
 public:
  explicit CarManufacturerModel(const platform::Json& dictionary);
  std::optional<std::string> manufacturerID;
  std::optional<std::string> manufacturerName;
  std::vector<std::shared_ptr<CarSeriesModel>> seriesArr;
};

}  // namespace app
