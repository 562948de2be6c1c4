// The recommendation pop-up laid over the whole window: up to two recommended cars, a check box
// that switches the daily pop-up off, a close and a confirm button. Its completion hears YES on
// confirm and NO on close; either way the pop-up fades out.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "discovery/HomeGuessLikeCar.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class HomeGuessLikeView : public platform::View {
 public:
  static constexpr double kFadeSeconds = 0.2;

  HomeGuessLikeView();
  std::string className() const override { return "HomeGuessLikeView"; }
  void layoutSubviews() override;

  void setCars(const std::vector<HomeGuessLikeCar>& cars);
  void showWithCompletion(std::function<void(bool)> completion);
  void dismiss();
  void clickConfirmButton();
  void clickCloseButton();
  void clickCheckButton();

  const std::shared_ptr<platform::Label>& carNameLabel1() const { return carNameLabel1_; }
  const std::shared_ptr<platform::Label>& carDescLabel1() const { return carDescLabel1_; }
  const std::shared_ptr<platform::Label>& carNameLabel2() const { return carNameLabel2_; }
  const std::shared_ptr<platform::Label>& carDescLabel2() const { return carDescLabel2_; }
  const std::shared_ptr<platform::View>& sepLine() const { return sepLine_; }
  const std::shared_ptr<platform::Button>& checkButton() const { return checkButton_; }
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }

 private:
  std::shared_ptr<platform::Button> makeButton(const std::string& title);

  std::function<void(bool)> completion_;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> carNameLabel1_, carDescLabel1_, carNameLabel2_, carDescLabel2_;
  std::shared_ptr<platform::View> sepLine_;
  std::shared_ptr<platform::Button> checkButton_, closeButton_, confirmButton_;
};

}  // namespace app
