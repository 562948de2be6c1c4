// Turns one car's charge rules into the rows of the charge rules page: the intro tip, the trade
// commission and the delivery service fee (as a sentence, a table of price tiers or a table by
// account type, by the seller's city, the rules and the car's transfer mode) and the notes.
// Fees are compared, tiers divided and rates scaled as exact decimals.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "money/ChargeRulesBaseModel.h"
#include "money/ChargeRulesSectionModel.h"
#include "money/SheetModel.h"

namespace app {

class ChargeRulesTranferFeeHandleModel : public KDMNetworkModelBase {
 public:
  using Rows = std::vector<std::shared_ptr<KDMNetworkModelBase>>;
  using Rules = std::vector<std::shared_ptr<AuctionFeeModel>>;

  // Inputs, set before building.
  bool isProductType = false;
  bool isAgentTransfer = false;
  std::optional<std::string> selfPayFee;
  std::optional<std::string> carSourceType;
  std::shared_ptr<ChargeRulesBaseModel> chargeModel;

  // One section holding every row; keeps `response` as chargeModel first.
  std::vector<std::shared_ptr<ChargeRulesSectionModel>> sortChargeRulesAndTranferFeeWithResponse(
      const std::shared_ptr<ChargeRulesBaseModel>& response);

  Rows getChargeRulesTitleAndTips() const;
  Rows sortAuctionFeeList(const Rules& list) const;
  Rows sortCommissionFeeWithArray(const Rules& rules) const;
  Rows sortDealFeeWithDealArray(const Rules& rules) const;
  Rows getPublicAndPrivateDealFeeSheet(const Rules& rules) const;
  Rows getSheetModelsFromArray(const Rules& rules) const;
  // Called by nothing on the page; kept for the transfer instruction block.
  std::shared_ptr<StringModel> getTranferString() const;
  Rows getTranferInstruction() const;
  static std::string dealWithString(const std::optional<std::string>& value);

  // The cities whose delivery fee is one sentence when its rules agree.
  static bool isSentenceCity(const std::string& city);

 private:
  std::optional<std::string> city() const;
};

}  // namespace app
