/*
 * Builds the welcome cover from three registered layouts and keeps the one on screen in a slot of
 * the current app context. showWelcome fills the slot and lays the controller's view over the key
 * window; viewDidLoad then finds the two pages and wires the start button and the scrolling.
 * viewWillAppear sets the pages side by side in the scroll view, and scrolling moves the
 * background behind them at half speed. The start button leads to dismissWelcome, whose animation
 * empties the slot when it ends, so a new cover can be shown only after that.
 */
#include "app/WelcomeView.h"

#include <algorithm>

#include "core/ViewExtensions.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "core/util/AppContext.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

// The welcome pages on screen, one per app context.
struct ShowingWelcome {
  std::shared_ptr<WelcomeViewController> welcome;
};
// Hands out a reference, so callers assign and reset the shared slot itself through it.
std::shared_ptr<WelcomeViewController>& showingWelcomeSlot() {
  return AppContext::current().shared<ShowingWelcome>().welcome;
}

platform::Rect screenRect() {
  const auto screen = platform::environment().screen();
  return {{0, 0}, {screen.width, screen.height}};
}

platform::Image buttonImage(const char* name) {
  constexpr double kCap = 3;
  return platform::Image::named(name).resizableImage({kCap, kCap, kCap, kCap}, platform::ImageResizingMode::Stretch);
}

void ensureLayouts() {
  // One missing name is enough to register all three again, which also replaces the layouts that
  // were still there.
  if (!platform::LayoutRegistry::hasLayout(WelcomeViewController::kLayoutName) ||
      !platform::LayoutRegistry::hasLayout(WelcomePage1::kLayoutName) ||
      !platform::LayoutRegistry::hasLayout(WelcomePage2::kLayoutName)) {
    WelcomeViewController::registerLayouts();
  }
}

}  // namespace

void WelcomePage2::clickStartButton() {
  if (startHandler_) startHandler_();
}

WelcomeViewController::WelcomeViewController() : platform::ViewController(kLayoutName) { ensureLayouts(); }

void WelcomeViewController::registerLayouts() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    const auto full = screenRect();
    auto view = platform::makeView<platform::View>(full);
    // Half a page wider than the screen: over the two pages it slides half a page.
    auto background = platform::makeView<platform::ImageView>(platform::Image::named("guide_background"));
    // On a 375-point screen the picture is 562.5 wide; moved 187.5 to the left on the second page,
    // its right edge still meets the screen's at 375.
    background->setFrame({{0, 0}, {full.size.width * 1.5, full.size.height}});
    auto scroll = platform::makeView<platform::ScrollView>(full);
    scroll->setPagingEnabled(true);
    scroll->setBounces(false);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    // The background goes in first so that the scroll view, and the pages in it, lie over it.
    view->addSubview(background);
    view->addSubview(scroll);
    platform::LayoutObjects o;
    o.topLevel = {view};
    o.outlets = {{"view", view}, {"scrollView", scroll}, {"backgroundView", background}};
    return o;
  });
  platform::LayoutRegistry::registerLayout(WelcomePage1::kLayoutName, [] {
    auto page = platform::makeView<WelcomePage1>();
    page->setFrame(screenRect());
    auto picture = platform::makeView<platform::ImageView>(platform::Image::named("guide_page1"));
    // Takes the page's bounds, so the page must have its own frame by now.
    picture->setFrame(page->bounds());
    picture->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    page->addSubview(picture);
    platform::LayoutObjects o;
    o.topLevel = {page};
    return o;
  });
  platform::LayoutRegistry::registerLayout(WelcomePage2::kLayoutName, [] {
    auto page = platform::makeView<WelcomePage2>();
    const auto full = screenRect();
    page->setFrame(full);
    auto picture = platform::makeView<platform::ImageView>(platform::Image::named("guide_page2"));
    picture->setFrame(page->bounds());
    picture->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    auto button = platform::Button::make();
    constexpr double kButtonWidth = 160, kButtonHeight = 44, kButtonBottomMargin = 60;
    // Centred, with its lower edge 60 points above the bottom: on a 375x667 screen it starts at x
    // = (375 - 160) / 2 = 107.5 and y = 667 - 60 - 44 = 563.
    button->setFrame({{(full.size.width - kButtonWidth) / 2, full.size.height - kButtonBottomMargin - kButtonHeight},
                      {kButtonWidth, kButtonHeight}});
    button->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
                                platform::AutoresizingFlexibleTopMargin);
    button->setBackgroundImage(buttonImage("guide_button"), platform::ControlState::Normal);
    button->setBackgroundImage(buttonImage("guide_button_pressed"), platform::ControlState::Highlighted);
    // The page holds the button and the button holds this action, so the action refers to the page
    // weakly; a strong reference would keep both alive for good.
    button->addTarget(page.get(), platform::ControlEventTouchUpInside,
                      platform::weakBind(page, [](WelcomePage2& p, platform::Control&) { p.clickStartButton(); }));
    page->addSubview(picture);
    page->addSubview(button);
    page->setStartButton(button);
    platform::LayoutObjects o;
    o.topLevel = {page};
    return o;
  });
}

void WelcomeViewController::showWelcome() {
  auto& slot = showingWelcomeSlot();
  // The slot stays full until a slide-out has ended, so a call during the slide shows nothing new.
  if (slot) return;
  auto window = platform::Window::keyWindow();
  if (!window) return;
  auto welcome = std::make_shared<WelcomeViewController>();
  // Only the view goes into the window; the slot is what keeps the controller alive after this
  // method returns. It is filled after the window check, so a call without a key window leaves it
  // empty and a later call can succeed.
  slot = welcome;
  auto view = welcome->view();
  view->setFrame(screenRect());
  // The cover is no child of any page, so it runs its own appearance callbacks.
  welcome->beginAppearanceTransition(true, false);
  window->addSubview(view);
  welcome->endAppearanceTransition();
}

std::shared_ptr<WelcomeViewController> WelcomeViewController::showingWelcome() { return showingWelcomeSlot(); }

void WelcomeViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  page1_ = firstObjectOfClass<WelcomePage1>();
  page2_ = firstObjectOfClass<WelcomePage2>();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  if (page2_) {
    // The controller owns the page that stores this handler, so the handler holds the controller
    // weakly.
    page2_->setStartHandler(platform::weakBind(this, [](WelcomeViewController& self) { self.dismissWelcome(); }));
  }
  if (auto scroll = scrollView()) {
    scroll->setDelaysContentTouches(false);  // the start button reacts at once
    auto self = weak.lock();
    // Shares ownership with the controller but points at its ScrollViewDelegate base, which is
    // another subobject than the one the controller's own pointer names.
    if (self) scroll->setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(self, this));
  }
}

void WelcomeViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  auto scroll = scrollView();
  auto root = viewIfLoaded();
  if (!scroll || !root) return;
  const platform::Size pageSize = scroll->bounds().size;
  const double pageWidth = root->bounds().size.width;
  if (page1_) {
    // The pages are taken out and added again on each appearance, so a repeated one lays them out
    // afresh at the current size.
    page1_->removeFromSuperview();
    page1_->setFrame({{0, 0}, pageSize});
    scroll->addSubview(page1_);
  }
  if (page2_) {
    page2_->removeFromSuperview();
    page2_->setFrame({{pageWidth, 0}, pageSize});
    scroll->addSubview(page2_);
  }
  // Two pages wide: with a 375-point root the second page starts at 375 and the content ends at
  // 750.
  scroll->setContentSize({pageWidth * 2, root->bounds().size.height});
}

void WelcomeViewController::scrollViewDidScroll(platform::ScrollView& s) {
  const double lowest = -0.5 * s.bounds().size.width;
  // With a 375-point width an offset of 200 gives -100 and the second page's 375 gives -187.5, the
  // lowest allowed; an offset of -20 would give 10 and is held at 0. The inner min keeps the lower
  // bound from passing the upper one, which std::clamp requires.
  setBackgroundLeft(std::clamp(-0.5 * s.contentOffset().x, std::min(lowest, 0.0), 0.0));
}

void WelcomeViewController::setBackgroundLeft(double left) {
  // The value is kept even when there is no background view to move.
  backgroundLeft_ = left;
  if (auto background = backgroundView()) setLeft(*background, left);
}

void WelcomeViewController::dismissWelcome() {
  auto view = viewIfLoaded();
  if (!view || dismissing_) return;  // a second tap while sliding out ends nothing twice
  // Nothing sets this back, so a controller can be dismissed once; showing the cover again takes a
  // new one.
  dismissing_ = true;
  auto self = std::static_pointer_cast<WelcomeViewController>(shared_from_this());
  const double screenWidth = platform::environment().screen().width;
  const double viewHeight = view->frame().size.height;
  platform::View::animate(
      kDismissDuration,
      [view, screenWidth, viewHeight] {
        view->setAlpha(0);
        // One screen width to the left, so the right edge ends at 0.
        view->setFrame({{-screenWidth, 0}, {screenWidth, viewHeight}});
      },
      [self, view](bool) {
        // The captured self keeps the controller alive until the slide ends. The slot is emptied
        // only if it still holds this cover, so another one put there meanwhile stays.
        view->removeFromSuperview();
        if (showingWelcomeSlot() == self) showingWelcomeSlot().reset();
      });
  // Posted right after the animation is started, so listeners may run while the cover is still in
  // the window and in the slot.
  platform::NotificationCenter::defaultCenter().post(kWelcomeViewDismissNotification);
}

}  // namespace app
