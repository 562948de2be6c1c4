/*
 * Tells the model base which served fields fill a fee rule's text members, and converts its three
 * type codes to integers on request.
 */
#include "money/AuctionFeeModel.h"

#include "platform/foundation/Text.h"

namespace app {

const ModelFields& AuctionFeeModel::fields() const {
  // Built on the first call and shared by all rules, which works because the entries are member
  // pointers, not values. The qualified base call avoids dispatching back to this override and
  // keeps the inherited fields.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("barginFeeType", &AuctionFeeModel::barginFeeType)
                                       .text("chargeFeeType", &AuctionFeeModel::chargeFeeType)
                                       .text("mainCityType", &AuctionFeeModel::mainCityType)
                                       .text("lowerNumber", &AuctionFeeModel::lowerNumber)
                                       .text("highNumber", &AuctionFeeModel::highNumber)
                                       .text("transferFee", &AuctionFeeModel::transferFee)
                                       .text("premiumRate", &AuctionFeeModel::premiumRate);
  return table;
}

// An absent code converts exactly as an empty text does, so callers cannot tell the two apart.
int64_t AuctionFeeModel::barginFeeTypeValue() const { return platform::integerValue(barginFeeType.value_or("")); }
int64_t AuctionFeeModel::chargeFeeTypeValue() const { return platform::integerValue(chargeFeeType.value_or("")); }
int64_t AuctionFeeModel::mainCityTypeValue() const { return platform::integerValue(mainCityType.value_or("")); }

}  // namespace app
