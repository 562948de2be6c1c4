/*
 * Ties each JSON key of a coupon to the member it fills.
 */
#include "money/KDMCouponListModel.h"

namespace app {

const ModelFields& KDMCouponListModel::fields() const {
  // Built on the first call and then shared, so the returned reference stays valid. A new member
  // needs its own line here to be filled from a reply.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("couponId", &KDMCouponListModel::couponId)
                                       .text("datePoint", &KDMCouponListModel::datePoint)
                                       .text("faceValue", &KDMCouponListModel::faceValue)
                                       .text("getMethod", &KDMCouponListModel::getMethod)
                                       .text("useCarName", &KDMCouponListModel::useCarName);
  return table;
}

}  // namespace app
