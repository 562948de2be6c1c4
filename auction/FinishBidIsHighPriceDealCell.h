// State 8: the deal is made at the dealer's price.
#pragma once

#include <memory>
#include <string>

#include "auction/FinishBidHighPriceCell.h"

namespace app {

class FinishBidIsHighPriceDealCell : public FinishBidHighPriceCell {
 public:
  static constexpr char kLayoutName[] = "FinishBidIsHighPriceDealCell";
  FinishBidIsHighPriceDealCell();
  std::string className() const override { return kLayoutName; }
};

}  // namespace app
