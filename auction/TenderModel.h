// A tender the marketplace took: its price, whether it is the highest, and the car's promotion
// (whole yuan). The other figures are kept as served.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class TenderModel : public KDMNetworkModelBase {
 public:
  TenderModel() = default;
  // "isHighestPrice" is true exactly for the text (or number) 1.
  explicit TenderModel(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  std::optional<std::string> tenderPrice;
  std::optional<std::string> tenderCount;
  bool isHighestPrice = false;
  std::optional<std::string> publishType;
  std::optional<std::string> promotionFee;
  std::optional<std::string> buyerTotalFee;
  std::optional<std::string> buyerAgentFee;
  std::optional<std::string> buyerTradeFee;
};

}  // namespace app
