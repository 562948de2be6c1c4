// The coupon row of screens 414 pt wide or more: larger, and with its own wording of the used
// coupon's car name and of expired coupons.
#pragma once

#include <string>

#include "money/CouponListCell.h"

namespace app {

class CouponList6PCell : public CouponListCell {
 public:
  static constexpr char kLayoutName[] = "CouponList6PCell";
  static constexpr double kRowHeight = 103;

  CouponList6PCell();
  std::string className() const override { return "CouponList6PCell"; }

  // Used: the text alone in the label's own colour; expired: only "券号" grey.
  void couponNumberText(const std::string& text) override;
  // Expired: "本券已于%@过期".
  void couponDateText(const std::string& text) override;
};

}  // namespace app
