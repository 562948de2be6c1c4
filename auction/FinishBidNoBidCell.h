// State 6: bidding ended without a price of the dealer's.
#pragma once

#include <memory>
#include <string>

#include "auction/FinishBidBaseCell.h"

namespace app {

class FinishBidNoBidCell : public FinishBidBaseCell {
 public:
  static constexpr char kLayoutName[] = "FinishBidNoBidCell";
  FinishBidNoBidCell();
  std::string className() const override { return kLayoutName; }
  void setStatusImageWithName(const std::string& imageName, const std::string& title);
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> wordsLabel_;
};

}  // namespace app
