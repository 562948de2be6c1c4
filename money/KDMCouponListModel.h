// One coupon of the dealer's coupon lists, as the PHP host serves it; every field a text.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCouponListModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> couponId;
  // End of validity (unused), day of use (used) or day of expiry (expired).
  std::optional<std::string> datePoint;
  std::optional<std::string> faceValue;  // yuan
  std::optional<std::string> getMethod;  // how it was obtained, shown unchanged
  std::optional<std::string> useCarName; // the car it was used on (used coupons)
};

}  // namespace app
