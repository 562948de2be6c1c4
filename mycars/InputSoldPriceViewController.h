// The resale-price dialog: a small box over the bought car's page (which stays visible under it)
// where the dealer types the price the car was sold on at. The opener sets what cancel and confirm
// do; the dialog checks nothing, the server's answer decides. While the field is edited the dialog
// moves 100 points up, out of the keyboard's way; the return key or a touch anywhere on it ends the
// editing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInput.h"

namespace app {

class InputSoldPriceViewController : public BaseViewController, public platform::TextFieldDelegate {
 public:
  static constexpr char kLayoutName[] = "InputSoldPriceViewController";
  // How far the dialog moves up while the field is edited, and how long the move takes.
  static constexpr double kSlideDistance = 100;
  static constexpr double kSlideDuration = 0.3;

  InputSoldPriceViewController();
  std::string className() const override { return "InputSoldPriceViewController"; }
  static void registerLayout();

  void setCancleButtonClicked(std::function<void()> block) { cancleButtonClicked_ = std::move(block); }
  void setConfirmButtonClicked(std::function<void()> block) { confirmButtonClicked_ = std::move(block); }
  void cancleButtonClicke();
  void confirmButtonClicke();
  // An image of the rectangle's size filled with the colour.
  static platform::Image buttonImageFromColor(platform::Color color, platform::Rect frame);

  std::shared_ptr<platform::TextField> priceField() const { return priceField_.lock(); }
  std::shared_ptr<platform::View> bgView() const { return bgView_.lock(); }
  std::shared_ptr<platform::View> inputView() const { return inputView_.lock(); }
  std::shared_ptr<platform::Button> cancleButton() const { return cancleButton_.lock(); }
  std::shared_ptr<platform::Button> confirmButton() const { return confirmButton_.lock(); }

  void viewDidLoad() override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void touchesEnded(const platform::Touch& touch) override;

 private:
  void slide(double by);

  std::weak_ptr<platform::TextField> priceField_;
  std::weak_ptr<platform::View> bgView_;
  std::weak_ptr<platform::View> inputView_;
  std::weak_ptr<platform::Button> cancleButton_;
  std::weak_ptr<platform::Button> confirmButton_;
  std::function<void()> cancleButtonClicked_;
  std::function<void()> confirmButtonClicked_;
};

}  // namespace app
