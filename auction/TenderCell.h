// The bidding area's row in the tender period, before the dealer has tendered. Holding its − or
// + button steps the price on a repeating timer; the page stops that timer whenever the table
// scrolls.
#pragma once

#include <memory>

#include "auction/CarPageAreaCell.h"
#include "platform/dispatch/RunLoop.h"

namespace app {

class TenderCell : public CarPageAreaCell {
 public:
  static constexpr char kLayoutName[] = "TenderCell";
  TenderCell() : CarPageAreaCell(kLayoutName) {}

  const std::shared_ptr<platform::Timer>& priceStepTimer() const { return priceStepTimer_; }
  void setPriceStepTimer(std::shared_ptr<platform::Timer> timer) { priceStepTimer_ = std::move(timer); }
  // Ends a running press-and-hold step and forgets it; nothing when none runs.
  void cancleTimer() {
    if (!priceStepTimer_) return;
    priceStepTimer_->invalidate();
    priceStepTimer_.reset();
  }

 private:
  std::shared_ptr<platform::Timer> priceStepTimer_;
};

}  // namespace app
