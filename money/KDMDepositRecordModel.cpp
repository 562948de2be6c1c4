/*
 * Ties the keys of a deposit record to text members and turns three of those texts into integers
 * on request. The field table continues the base's own, and the integer getters parse the current
 * text at each call, so they follow whatever was last stored.
 */
#include "money/KDMDepositRecordModel.h"

#include "platform/foundation/Text.h"

namespace app {

const ModelFields& KDMDepositRecordModel::fields() const {
  // Built once, on the first call, and shared by every record: the entries are member pointers,
  // which belong to no single object.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("billAmount", &KDMDepositRecordModel::billAmount)
                                       .text("billDetail", &KDMDepositRecordModel::billDetail)
                                       .text("createTime", &KDMDepositRecordModel::createTime)
                                       .text("currActiveBalance", &KDMDepositRecordModel::currActiveBalance)
                                       .text("guaFundBillType", &KDMDepositRecordModel::guaFundBillTypeText)
                                       .text("rechargeType", &KDMDepositRecordModel::rechargeTypeText)
                                       .text("paymentType", &KDMDepositRecordModel::paymentTypeText);
  return table;
}

// A missing text is parsed as "", so this getter can't tell an absent type from an empty one; the
// Text member can.
int64_t KDMDepositRecordModel::guaFundBillType() const { return platform::integerValue(guaFundBillTypeText.value_or("")); }
int64_t KDMDepositRecordModel::rechargeType() const { return platform::integerValue(rechargeTypeText.value_or("")); }
int64_t KDMDepositRecordModel::paymentType() const { return platform::integerValue(paymentTypeText.value_or("")); }

}  // namespace app
