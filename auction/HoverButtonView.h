// The floating price button of the car page: the current price while the car is bidding, a plain
// "no price" look otherwise. The page shows it once the bidding row has scrolled away.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace app {

class HoverButtonView : public platform::View {
 public:
  static constexpr double kSize = 60;
  HoverButtonView();
  std::string className() const override { return "HoverButtonView"; }

  // "<price>万\n当前价": the price in 14-point, "万" in 9-point, "当前价" in 8-point type, white.
  void setCurrentPriceWith(const std::string& price);
  // No title, on the no-price images.
  void setNoPrice();

  std::shared_ptr<platform::Button> button() const { return button_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Button> button_;
};

}  // namespace app
