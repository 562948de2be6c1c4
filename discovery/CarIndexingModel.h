// One index group of the brands on auction: its title (as a rule a letter) and its brands.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CarBrandModel.h"

namespace app {

class CarIndexingModel : public KDMNetworkModelBase {
 public:
  explicit CarIndexingModel(const platform::Json& dictionary);
  std::optional<std::string> indexStr;
  std::vector<std::shared_ptr<CarBrandModel>> brandArr;
};

}  // namespace app
