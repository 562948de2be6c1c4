// State 7: the dealer is highest and the seller has yet to accept.
#pragma once

#include <memory>
#include <string>

#include "auction/FinishBidHighPriceCell.h"
#include "platform/ui/Label.h"

namespace app {

class FinishBidIsHighPriceWaitDealCell : public FinishBidHighPriceCell {
 public:
  static constexpr char kLayoutName[] = "FinishBidIsHighPriceWaitDealCell";
  FinishBidIsHighPriceWaitDealCell();
  std::string className() const override { return kLayoutName; }
  std::shared_ptr<platform::Label> congratulationLabel() const { return congratulationLabel_; }
  void layoutSubviews() override;

 protected:
  double feesTop() const override { return 70; }

 private:
  std::shared_ptr<platform::Label> congratulationLabel_;
};

}  // namespace app
