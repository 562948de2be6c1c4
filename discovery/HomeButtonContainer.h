// One feature button of the home page: a picture over a title. It answers touches itself: it
// shrinks to 95 % while pressed, and when let go calls its click handler at once while it springs
// back; a cancelled touch springs back without calling it. It is a control so that the console and
// assistive tools list it among what can be tapped.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class HomeButtonContainer : public platform::Control {
 public:
  static constexpr double kPressedScale = 0.95;
  static constexpr double kPressSeconds = 0.2;
  static constexpr double kReleaseSeconds = 0.5;

  HomeButtonContainer(platform::Rect frame, const std::string& title, const std::string& imageName);
  std::string className() const override { return "HomeButtonContainer"; }

  void setClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }

  void touchesBegan(const platform::Touch& touch) override;
  void touchesMoved(const platform::Touch& touch) override;
  void touchesEnded(const platform::Touch& touch) override;
  void touchesCancelled(const platform::Touch& touch) override;

 private:
  std::function<void()> clickHandler_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Label> titleLabel_;
};

}  // namespace app
