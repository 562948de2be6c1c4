// How far the dealer has come in the log-in coupon activity, as the voucher endpoint reports it:
// the activity whose coupon can be taken, the log-in days it asks for and those counted so far,
// and the coupon's value. Every field a text.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class LoginDaysInfoModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> aid;         // the activity whose coupon can be taken
  std::optional<std::string> number;      // log-in days the activity asks for
  std::optional<std::string> loginTimes;  // log-in days counted so far
  std::optional<std::string> coupon;      // kept, shown nowhere
  std::optional<std::string> amount;      // kept, shown nowhere
  std::optional<std::string> totalMoney;  // the coupon's value in yuan
};

}  // namespace app
