/*
 * Moves two page views sideways inside the transition's container, with isPop_ choosing the
 * direction. Each branch first puts the incoming view into the container and at its start
 * position, then animates both views together. Both branches share one completion that reports the
 * result to the context, which also keeps the context alive until then.
 */
#include "core/PushPopAnimator.h"

#include "platform/ui/Window.h"

namespace app {

using platform::Rect;
using platform::TransitionKey;
using platform::View;

namespace {

Rect withX(Rect r, double x) { return Rect::make(x, r.y(), r.width(), r.height()); }

}  // namespace

platform::Seconds PushPopAnimator::transitionDuration(platform::TransitionContext& context) {
  (void)context;
  return kDuration;
}

void PushPopAnimator::animateTransition(platform::TransitionContext& context) {
  auto ctx = context.shared_from_this();
  auto container = context.containerView();
  auto fromView = context.viewForKey(TransitionKey::From);
  auto toView = context.viewForKey(TransitionKey::To);
  // The animation's own finished flag is ignored; only the context knows whether the transition
  // was cancelled.
  auto finish = [ctx](bool) { ctx->completeTransition(!ctx->transitionWasCancelled()); };
  // With a view missing, or one view in both roles, nothing can slide, but the transition must
  // still be completed.
  if (!container || !fromView || !toView || fromView == toView) {
    finish(true);
    return;
  }
  auto* window = dynamic_cast<platform::Window*>(container.get());
  const double fromWidth = fromView->frame().width();
  const double toWidth = toView->frame().width();

  if (!isPop_) {
    // The page shown comes from just beyond the right edge, above the page it covers.
    if (window) {
      // The covered page can serve as the anchor only when it sits directly in this window.
      window->insertPageView(toView, fromView->superview() == container ? fromView.get() : nullptr);
    } else {
      container->insertSubviewAbove(toView, *fromView);
    }
    // Read before the view is moved off screen, since the slide must end here.
    const double restX = toView->frame().x();
    toView->setFrame(withX(toView->frame(), toWidth));
    View::animate(
        transitionDuration(context), 0, platform::AnimationCurveEaseInOut,
        [&] {
          // At a width of 390 the covered page moves 130 to the left.
          fromView->setFrame(withX(fromView->frame(), fromView->frame().x() - fromWidth / 3));
          toView->setFrame(withX(toView->frame(), restX));
        },
        finish);
    return;
  }

  // The page beneath waits a third of its width off the left edge, under the page leaving.
  if (toView->superview() != container) {
    if (window) {
      window->insertPageViewBelow(toView, *fromView);
    } else {
      container->insertSubviewBelow(toView, *fromView);
    }
  }
  toView->setFrame(withX(toView->frame(), -toWidth / 3));
  View::animate(
      transitionDuration(context), 0, platform::AnimationCurveEaseInOut,
      [&] {
        fromView->setFrame(withX(fromView->frame(), fromWidth));
        toView->setFrame(withX(toView->frame(), 0));
      },
      finish);
}

}  // namespace app
