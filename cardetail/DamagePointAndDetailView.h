// One damage marker on a condition photo: a pulsing dot, a coloured circle and the damage's text
// on the right or the left of the point, which is the view's centre (160, 16) of its 320 x 32.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace app {

class DamagePointAndDetailView : public platform::View {
 public:
  static constexpr double kWidth = 320;
  static constexpr double kHeight = 32;
  DamagePointAndDetailView();
  std::string className() const override { return "DamagePointAndDetailView"; }
  void awakeFromNib() override;

  // Colour code "1" draws the red circle, any other the yellow one; direction "L" puts the text to
  // the right of the point, any other to the left.
  void setCircleImageWithColor(const std::string& colour, const std::string& text, const std::string& direction);
  // The dot grows from 4 x 4 to 32 x 32 around the point while fading out, once a second, for as
  // long as the marker lives.
  void beginAnimation();

  std::shared_ptr<platform::ImageView> blackPointImageView() const { return blackPointImageView_; }
  std::shared_ptr<platform::ImageView> damagePointImageView() const { return damagePointImageView_; }
  std::shared_ptr<platform::ImageView> damageDetailRightBgView() const { return rightBg_; }
  std::shared_ptr<platform::Label> damageDetailRightLabel() const { return rightLabel_; }
  std::shared_ptr<platform::ImageView> damageDetailLeftBgView() const { return leftBg_; }
  std::shared_ptr<platform::Label> damageDetailLeftLabel() const { return leftLabel_; }

 private:
  std::shared_ptr<platform::ImageView> blackPointImageView_;
  std::shared_ptr<platform::ImageView> damagePointImageView_;
  std::shared_ptr<platform::ImageView> rightBg_;
  std::shared_ptr<platform::Label> rightLabel_;
  std::shared_ptr<platform::ImageView> leftBg_;
  std::shared_ptr<platform::Label> leftLabel_;
  bool pulsing_ = false;
  // The pulse's next round; held here so the loop ends with the marker.
  std::shared_ptr<std::function<void()>> pulseLoop_;
};

}  // namespace app
