// The car page's deal card: laid over the window when the dealer has won the car, gone after four
// seconds or at its button, whichever comes first.
#include "auction/AuctionViewController.h"
#include "auction/CongratulationViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

constexpr double kSlideIn = 0.3;
constexpr double kShownFor = 4.0;

// Takes one card off the window; the page forgets it when it is the card it holds.
void removeCard(const std::shared_ptr<CongratulationViewController>& card, AuctionViewController* page) {
  if (!card) return;
  if (auto v = card->viewIfLoaded(); v && v->superview()) {
    card->beginAppearanceTransition(false, false);
    v->removeFromSuperview();
    card->endAppearanceTransition();
  }
  if (page && page->congratulationVC() == card) page->forgetCongratulationVC();
}

}  // namespace

void AuctionViewController::presentCongratulationControllerWithPrice(const std::string& price) {
  auto window = view()->window();
  if (!window) return;
  // A card still showing goes first: the page holds one card, and none is left without a way off.
  dismissCongratulationVC();
  auto card = std::make_shared<CongratulationViewController>();
  congratulationVC_ = card;
  card->setTotalPrice(price);
  std::weak_ptr<CongratulationViewController> weakCard = card;
  // The button takes off its own card, also when the car page has gone meanwhile.
  card->setDismissButtonClicked([weakCard, page = weak_from_this()] {
    auto shown = weakCard.lock();
    auto alive = std::static_pointer_cast<AuctionViewController>(page.lock());
    removeCard(shown, alive.get());
  });
  auto cardView = card->view();
  const platform::Rect screen = platform::screenBounds();
  window->addSubview(cardView);
  cardView->setFrame({0, -screen.size.height, screen.size.width, screen.size.height});
  card->beginAppearanceTransition(true, true);
  platform::View::animate(
      kSlideIn, 0, 0, [cardView, screen] { cardView->setFrame({0, 0, screen.size.width, screen.size.height}); },
      [card, page = weak_from_this()](bool) {
        card->endAppearanceTransition();
        // Four seconds later this card goes, whatever card the page shows by then.
        platform::after(kShownFor, platform::mainQueue(), [card, page] {
          auto alive = std::static_pointer_cast<AuctionViewController>(page.lock());
          removeCard(card, alive.get());
        });
      });
}

void AuctionViewController::dismissCongratulationVC() {
  if (!congratulationVC_) return;
  removeCard(congratulationVC_, this);
}

}  // namespace app
