// One movement of the deposit, as the records endpoint serves it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMDepositRecordModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> billAmount;         // yuan
  std::optional<std::string> billDetail;
  std::optional<std::string> createTime;
  std::optional<std::string> currActiveBalance;  // after the movement
  std::optional<std::string> guaFundBillTypeText;
  std::optional<std::string> rechargeTypeText;
  std::optional<std::string> paymentTypeText;

  // The kind of movement (1 to 16), the top-up channel and the deposit purpose, as integers.
  int64_t guaFundBillType() const;
  int64_t rechargeType() const;
  int64_t paymentType() const;
};

}  // namespace app
