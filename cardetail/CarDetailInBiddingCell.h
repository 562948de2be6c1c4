// The header row of a live or my-bid car: name, the city-year-mileage-colour-level line, the start
// (or reserve) price with the dealer's tender, and the promotion badge.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// The constructor builds the five views once, layoutSubviews places them from the current width,
// and the setters change only content and visibility, so they may be called in any order and more
// than once.
class CarDetailInBiddingCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CarDetailInBiddingCell";
  // The badge is the lowest view and ends at 82, so 94 leaves 12 points below it, the same as
  // above the name. Moving a row in layoutSubviews means changing this too.
  static double cellHeight() { return 94; }
  CarDetailInBiddingCell();
  std::string className() const override { return "CarDetailInBiddingCell"; }

  void setAuctionNameWithName(const std::string& name);
  void setYearMileColorWithYear(const std::string& year, const std::string& mile, const std::string& color,
                                const std::string& carLevel, const std::string& plateNum);
  // Writes the same label as the next method, whose name differs only in the case of one letter;
  // the later call wins.
  void setStartLabelWithIsOut(bool isOut, const std::string& startPrice);
  void setstartLabelWithIsOut(bool isOut, const std::string& startPrice, const std::string& tenderPrice);
  // With isLottery set the fee is ignored; otherwise a zero fee hides the badge.
  void setPromotionFeeWithFee(const std::string& fee, bool isLottery);

  std::shared_ptr<platform::Label> carNameLabel() const { return carNameLabel_; }
  std::shared_ptr<platform::Label> yearMileColorLabel() const { return yearMileColorLabel_; }
  std::shared_ptr<platform::Label> priceTitleLabel() const { return priceTitleLabel_; }
  std::shared_ptr<platform::ImageView> promotionBgView() const { return promotionBgView_; }
  std::shared_ptr<platform::Label> promotionFeeLabel() const { return promotionFeeLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> carNameLabel_;
  std::shared_ptr<platform::Label> yearMileColorLabel_;
  std::shared_ptr<platform::Label> priceTitleLabel_;
  std::shared_ptr<platform::ImageView> promotionBgView_;
  std::shared_ptr<platform::Label> promotionFeeLabel_;
};

}  // namespace app
