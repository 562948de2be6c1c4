// The slide of the push-like presentation: presenting slides the new page in from the right
// edge while the page beneath moves a third of its width to the left; dismissing reverses it.
#pragma once

#include "platform/ui/ViewController.h"

namespace app {

class PushPopAnimator : public platform::ViewControllerAnimatedTransitioning {
 public:
  static constexpr platform::Seconds kDuration = 0.3;

  explicit PushPopAnimator(bool isPop = false) : isPop_(isPop) {}
  bool isPop() const { return isPop_; }
  void setIsPop(bool pop) { isPop_ = pop; }

  platform::Seconds transitionDuration(platform::TransitionContext& context) override;
  void animateTransition(platform::TransitionContext& context) override;

 private:
  bool isPop_ = false;
};

}  // namespace app
