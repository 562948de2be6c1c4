// One home banner of the city info: its title, text, picture and what a tap on it opens (the
// wire's "data" is the tap's address).
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMBannerItem : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> bannerTitel;
  std::optional<std::string> bannerContent1;
  std::optional<std::string> picURL;
  std::optional<std::string> action;
  std::optional<std::string> actionData;
};

}  // namespace app
