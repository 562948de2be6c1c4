// State 9: unsold although the dealer was highest.
#pragma once

#include <memory>
#include <string>

#include "auction/FinishBidBaseCell.h"
#include "platform/ui/Label.h"

namespace app {

// Extends the base cell with a description label and a line for the dealer's own price. The status
// setter takes image, title and description together, while the price line has its own setter, so
// filling a row completely takes both calls. The accessors hand out the shared labels themselves,
// so outside code can alter them.
class FinishBidIsHighPriceUnSoldCell : public FinishBidBaseCell {
 public:
  static constexpr char kLayoutName[] = "FinishBidIsHighPriceUnSoldCell";
  FinishBidIsHighPriceUnSoldCell();
  std::string className() const override { return kLayoutName; }
  void setStatusImageWithName(const std::string& imageName, const std::string& title, const std::string& description);
  // "您是拍卖最高价: <type><price>万元 (<source>)" with the price (two decimals) in orange.
  void setMyPriceDetailWithPrice(const std::string& price, const std::string& type, const std::string& source);
  std::shared_ptr<platform::Label> descriptionLabel() const { return descriptionLabel_; }
  std::shared_ptr<platform::Label> myPriceDetailLabel() const { return myPriceDetailLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> descriptionLabel_;
  std::shared_ptr<platform::Label> myPriceDetailLabel_;
};

}  // namespace app
