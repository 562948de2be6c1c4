/*
 * Maps the keys of the served charge rules to the members of the model, through one table that all
 * instances share.
 */
#include "money/ChargeRulesBaseModel.h"

namespace app {

// Extends a copy of the base class's table, so the base fields stay mapped. The static is built on
// the first call and the returned reference stays valid afterwards. A new member is not mapped
// until it gets an entry here.
const ModelFields& ChargeRulesBaseModel::fields() const {
  using M = ChargeRulesBaseModel;
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("sellerCityName", &M::sellerCityName)
                                       .text("feeRuleAttention", &M::feeRuleAttention)
                                       .models("auctionFeeRuleList", &M::auctionFeeRuleList)
                                       .text("transferInstr", &M::transferInstr)
                                       .text("transferMoney", &M::transferMoney)
                                       .text("tvaid", &M::tvaid)
                                       .text("deliveryType", &M::deliveryType)
                                       .text("transferDeposit", &M::transferDeposit)
                                       .text("tradeType", &M::tradeType)
                                       .text("isIntroSeller", &M::isIntroSeller)
                                       .text("sellerCityID", &M::sellerCityID);
  return table;
}

}  // namespace app
