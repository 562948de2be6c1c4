/*
 * Acts as transitioning delegate and gesture delegate for one presented page, so the object that
 * follows the finger also supplies the transition it drives. A pan beginning near the left edge
 * stores an interaction and asks for the dismissal; the platform then fetches that interaction
 * here, and later pan events move, finish or cancel it. A stored interaction therefore means a
 * swipe is under way, and none makes a dismissal run by itself. The object must be owned by a
 * shared_ptr before a page is set, because its callbacks reach it through weak_from_this.
 */
#include "core/PresentTransitioningDelegate.h"

#include <cmath>

#include "platform/ui/NavigationController.h"

namespace app {

using platform::GestureState;
using platform::NavigationController;

void PresentTransitioningDelegate::setDelegatedViewController(const std::shared_ptr<platform::ViewController>& page) {
  // The pan belongs to one page's view, so it is taken off the former page before another gets its
  // own. A null page only detaches.
  if (pan_) {
    if (auto view = pan_->view()) view->removeGestureRecognizer(*pan_);
    pan_.reset();
  }
  delegated_ = page;
  if (!page) return;
  std::weak_ptr<PresentTransitioningDelegate> weak = weak_from_this();
  pan_ = std::make_shared<platform::PanGestureRecognizer>();
  pan_->addTarget(this, [weak](platform::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->pan(static_cast<platform::PanGestureRecognizer&>(g));
  });
  pan_->setDelegate(weak);
  page->view()->addGestureRecognizer(pan_);
  // Both swipes then ask gestureRecognizerShouldBegin, which lets just one of them start.
  if (auto* nav = dynamic_cast<NavigationController*>(page.get())) {
    nav->interactivePopGestureRecognizer()->setDelegate(weak);
  }
}

std::shared_ptr<platform::ViewControllerAnimatedTransitioning>
PresentTransitioningDelegate::animationControllerForPresentedController(platform::ViewController& presented,
                                                                        platform::ViewController& presenting,
                                                                        platform::ViewController& source) {
  (void)presented, (void)presenting, (void)source;
  return std::make_shared<PushPopAnimator>(false);
}

std::shared_ptr<platform::ViewControllerAnimatedTransitioning>
PresentTransitioningDelegate::animationControllerForDismissedController(platform::ViewController& dismissed) {
  (void)dismissed;
  // Each dismissal gets a new animator, kept so that popAnimator() can return the latest one.
  popAnimator_ = std::make_shared<PushPopAnimator>(true);
  return popAnimator_;
}

std::shared_ptr<platform::ViewControllerInteractiveTransitioning>
PresentTransitioningDelegate::interactionControllerForPresentation(platform::ViewControllerAnimatedTransitioning& animator) {
  (void)animator;
  return nullptr;
}

std::shared_ptr<platform::ViewControllerInteractiveTransitioning>
PresentTransitioningDelegate::interactionControllerForDismissal(platform::ViewControllerAnimatedTransitioning& animator) {
  (void)animator;
  // Null unless a pan began this dismissal, so one started by a button plays without a finger
  // driving it.
  return interaction_;
}

bool PresentTransitioningDelegate::gestureRecognizerShouldBegin(platform::GestureRecognizer& g) {
  auto page = delegated_.lock();
  auto* nav = dynamic_cast<NavigationController*>(page.get());
  if (!nav) return true;
  const auto count = nav->viewControllers().size();
  // The two conditions exclude each other. With three pages in the stack only the navigation
  // controller's swipe may begin; after two pops one page is left and only this pan may.
  if (&g == pan_.get()) return count == 1;
  if (&g == nav->interactivePopGestureRecognizer().get()) return count > 1;
  return true;
}

bool PresentTransitioningDelegate::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    platform::GestureRecognizer& g, platform::GestureRecognizer& other) {
  (void)g, (void)other;
  return false;
}

void PresentTransitioningDelegate::pan(platform::PanGestureRecognizer& pan) {
  auto page = delegated_.lock();
  auto view = page ? page->viewIfLoaded() : nullptr;
  switch (pan.state()) {
    case GestureState::Began: {
      if (!view || interaction_) return;
      // Half of the middle is a quarter of the width: in a view 320 wide a touch at 79 counts and
      // one at 80 does not.
      const bool leftQuarter = pan.locationInView(view.get()).x < view->bounds().midX() / 2;
      auto presenting = page->presentingViewController();
      auto* nav = dynamic_cast<NavigationController*>(page.get());
      const bool rootOnly = !nav || nav->viewControllers().size() == 1;
      if (!leftQuarter || !presenting || !rootOnly) return;
      // Stored before the dismissal is requested, because the platform asks
      // interactionControllerForDismissal for it; set afterwards, the dismissal could run without
      // following the finger.
      interaction_ = std::make_shared<platform::PercentDrivenInteractiveTransition>();
      presenting->dismissViewControllerAnimated(true);
      // A dismissal the platform refused must not leave an interaction behind for the next,
      // non-interactive one.
      if (!page->isBeingDismissed()) interaction_.reset();
      return;
    }
    case GestureState::Changed: {
      if (!interaction_ || !view) return;
      const double width = view->bounds().width();
      // The fraction of the width travelled: 80 points in a view 320 wide give 0.25. A view
      // without width gives 0 instead of a division by zero.
      interaction_->updateInteractiveTransition(width > 0 ? std::fabs(pan.translationInView(view.get()).x) / width : 0);
      return;
    }
    case GestureState::Ended: {
      // Moving the pointer out empties the member before the transition is settled, so the next
      // dismissal does not pick up a used interaction.
      auto interaction = std::move(interaction_);
      if (!interaction) return;
      // Direction at release decides, not distance: a short drag still moving right dismisses the
      // page, while a long one that has stopped or turned back returns it.
      if (pan.velocityInView(view.get()).x > 0) {
        interaction->finishInteractiveTransition();
      } else {
        interaction->cancelInteractiveTransition();
      }
      return;
    }
    case GestureState::Cancelled:
    case GestureState::Failed: {
      // The platform took the gesture away: the page slides back and stays.
      auto interaction = std::move(interaction_);
      if (interaction) interaction->cancelInteractiveTransition();
      return;
    }
    case GestureState::Possible:
      return;
  }
}

}  // namespace app
