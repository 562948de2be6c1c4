// A hot brand: its logo and where the full brand stands in the index groups (the group's title
// and the brand's position in it, 0 when the reply gives none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class TopBrandModel : public KDMNetworkModelBase {
 public:
  explicit TopBrandModel(const platform::Json& dictionary);
  std::optional<std::string> brandId;
  std::optional<std::string> brandName;
  std::optional<std::string> image;
  std::optional<std::string> titleIndex;
  int64_t brandIndex = 0;
};

}  // namespace app
