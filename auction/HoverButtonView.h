// The floating price button of the car page: the current price while the car is bidding, a plain
// "no price" look otherwise. The page shows it once the bidding row has scrolled away; a tap runs
// the page's callback (back to the top).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace app {

class HoverButtonView : public platform::View {
 public:
  static constexpr double kWidth = 60;
  static constexpr double kHeight = 81;
  static constexpr double kSize = kWidth;
  HoverButtonView();
  std::string className() const override { return "HoverButtonView"; }

  // "<price>万\n当前价": the price in 14-point, "万" in 9-point, "当前价" in 8-point type, white.
  void setCurrentPriceWith(const std::string& price);
  // No title, on the no-price images (the title colour of an earlier price look stays).
  void setNoPrice();
  void setHoverButtonClickedBlock(std::function<void()> block) { hoverButtonClickedBlock_ = std::move(block); }
  // The button's tap: runs the callback when one is set.
  void hoverButtonClicked();

  std::shared_ptr<platform::Button> hoverButton() const { return button_; }
  std::shared_ptr<platform::Button> button() const { return button_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Button> button_;
  std::function<void()> hoverButtonClickedBlock_;
};

}  // namespace app
