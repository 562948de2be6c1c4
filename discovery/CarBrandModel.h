// One brand with cars on auction: its logo and its manufacturers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CarManufacturerModel.h"

namespace app {

class CarBrandModel : public KDMNetworkModelBase {
 public:
  explicit CarBrandModel(const platform::Json& dictionary);
  std::optional<std::string> brandID;
  std::optional<std::string> brandName;
  std::optional<std::string> brandLogoPath;
  std::vector<std::shared_ptr<CarManufacturerModel>> manufacturersArr;
};

}  // namespace app
