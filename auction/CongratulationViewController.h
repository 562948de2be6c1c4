// The deal card: laid over the whole window when a live auction ends in a deal at the dealer's own
// highest price. It shows what the dealer now owes (car price plus the buyer's fees, in ten-thousand
// yuan) with a short bounce of the car picture. It is never pushed or presented: the car page adds
// its view to the window and removes it again; its one button only tells the car page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

namespace app {

class CongratulationViewController : public platform::ViewController {
 public:
  static constexpr char kLayoutName[] = "CongratulationViewController";
  CongratulationViewController();
  std::string className() const override { return "CongratulationViewController"; }
  static void registerLayout();

  // The amount payable, already written with two decimals ("12.53"); set before the view loads.
  const std::string& totalPrice() const { return totalPrice_; }
  void setTotalPrice(std::string price) { totalPrice_ = std::move(price); }
  // Run when the button is tapped; the card does nothing else on a tap.
  void setDismissButtonClicked(std::function<void()> callback) { dismissButtonClicked_ = std::move(callback); }
  void dismissButtonClicked();

  void viewDidLoad() override;
  // Logs the card's view and runs the car picture's bounce (0.5 s, 0.08 s, 0.12 s).
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<platform::View> bgView() const { return outlet("bgView"); }
  std::shared_ptr<platform::ImageView> carImageView() const { return outlet<platform::ImageView>("carImageView"); }
  std::shared_ptr<platform::Label> totalPriceLabel() const { return outlet<platform::Label>("totalPriceLabel"); }
  std::shared_ptr<platform::Button> dismissButton() const { return outlet<platform::Button>("dismissButton"); }
  const std::shared_ptr<platform::LayoutConstraint>& carImageWidthContraint() const { return carImageWidthContraint_; }
  const std::shared_ptr<platform::LayoutConstraint>& carImageHeightContraint() const { return carImageHeightContraint_; }
  const std::shared_ptr<platform::LayoutConstraint>& congratulationTopContraint() const {
    return congratulationTopContraint_;
  }

 private:
  void setCarImageSide(double side);

  std::string totalPrice_;
  std::function<void()> dismissButtonClicked_;
  std::shared_ptr<platform::LayoutConstraint> carImageWidthContraint_;
  std::shared_ptr<platform::LayoutConstraint> carImageHeightContraint_;
  std::shared_ptr<platform::LayoutConstraint> congratulationTopContraint_;
};

}  // namespace app
