// The figures of a tender price that passed the check, in ten-thousand yuan.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CheckTenderModel : public KDMNetworkModelBase {
 public:
  CheckTenderModel() = default;
  explicit CheckTenderModel(const platform::Json& dictionary) { reflectDataFromJsonObject(dictionary); }
  const ModelFields& fields() const override;

  std::optional<std::string> tenderPrice;
  std::optional<std::string> buyerTotalFee;  // price plus fees
  std::optional<std::string> buyerAgentFee;  // shown as the delivery service fee
  std::optional<std::string> buyerTradeFee;  // shown as the trade commission
};

}  // namespace app
