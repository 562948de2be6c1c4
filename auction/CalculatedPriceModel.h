// What a tender price would cost the buyer, as the fee calculation answers it (all in ten-thousand
// yuan).
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CalculatedPriceModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> buyerAgentFee;       // shown as the service fee
  std::optional<std::string> buyerTradeFee;       // shown as the trade fee
  std::optional<std::string> buyerTotalFee;       // price plus fees
  std::optional<std::string> mobilePromotionFee;  // taken off the total when above 0
  std::optional<std::string> favourableFee;       // served, not shown
};

}  // namespace app
