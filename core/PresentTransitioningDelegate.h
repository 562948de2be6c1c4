// The delegate of a push-like presentation: it hands out the slide animators and lets the
// presented page be swiped away from its left edge, interactively.
//
// When the presented page is a navigation controller holding more than one page, the
// navigation controller's own swipe pops its pages one by one; only when its root page is left
// does the swipe take the whole stack away.
#pragma once

#include <memory>

#include "core/PushPopAnimator.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ViewController.h"

namespace app {

class PresentTransitioningDelegate : public platform::ViewControllerTransitioningDelegate,
                                     public platform::GestureRecognizerDelegate,
                                     public std::enable_shared_from_this<PresentTransitioningDelegate> {
 public:
  std::shared_ptr<platform::ViewController> delegatedViewController() const { return delegated_.lock(); }
  // Held weakly. Installs the swipe-back pan on the page's view (and, for a navigation
  // controller, becomes the delegate of its own swipe).
  void setDelegatedViewController(const std::shared_ptr<platform::ViewController>& page);

  std::shared_ptr<platform::PanGestureRecognizer> panRecognizer() const { return pan_; }
  // Present only while a swipe-back dismissal is in progress.
  std::shared_ptr<platform::PercentDrivenInteractiveTransition> interactionController() const {
    return interaction_;
  }
  std::shared_ptr<PushPopAnimator> popAnimator() const { return popAnimator_; }

  // Transitioning delegate.
  std::shared_ptr<platform::ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
      platform::ViewController& presented, platform::ViewController& presenting,
      platform::ViewController& source) override;
  std::shared_ptr<platform::ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
      platform::ViewController& dismissed) override;
  std::shared_ptr<platform::ViewControllerInteractiveTransitioning> interactionControllerForPresentation(
      platform::ViewControllerAnimatedTransitioning& animator) override;
  std::shared_ptr<platform::ViewControllerInteractiveTransitioning> interactionControllerForDismissal(
      platform::ViewControllerAnimatedTransitioning& animator) override;

  // Gesture delegate.
  bool gestureRecognizerShouldBegin(platform::GestureRecognizer& g) override;
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(platform::GestureRecognizer& g,
                                                          platform::GestureRecognizer& other) override;

  // The pan's action.
  void pan(platform::PanGestureRecognizer& pan);

 private:
  std::weak_ptr<platform::ViewController> delegated_;
  std::shared_ptr<platform::PanGestureRecognizer> pan_;
  std::shared_ptr<platform::PercentDrivenInteractiveTransition> interaction_;
  std::shared_ptr<PushPopAnimator> popAnimator_;
};

}  // namespace app
