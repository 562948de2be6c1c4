// One activity banner of the coupon page: the picture, and the page it opens with its title.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CouponActivityModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> action;       // kept, not used by the page
  std::optional<std::string> bannerTitel;  // the title of the page the banner opens
  std::optional<std::string> data;         // the address the banner opens
  std::optional<std::string> picURL;       // the banner picture
};

}  // namespace app
