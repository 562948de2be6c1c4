// The charge rules of one car as served: the seller's city, the fee rules and the notes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "money/AuctionFeeModel.h"

namespace app {

class ChargeRulesBaseModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> sellerCityName;
  std::optional<std::string> feeRuleAttention;
  std::vector<std::shared_ptr<AuctionFeeModel>> auctionFeeRuleList;
  std::optional<std::string> transferInstr;
  std::optional<std::string> transferMoney;
  std::optional<std::string> tvaid;
  std::optional<std::string> deliveryType;
  std::optional<std::string> transferDeposit;
  std::optional<std::string> tradeType;
  std::optional<std::string> isIntroSeller;
  std::optional<std::string> sellerCityID;
};

}  // namespace app
