/*
 * Adds titles, back and city buttons, a push-like presentation and a touch rule to pages and
 * navigation bars. What has to be remembered for one page or bar sits in side tables, not in the
 * objects themselves. presentAsPushAndPopAnimation leaves a mark on the page it shows, and the
 * back button later reads that mark to choose between dismissing and popping. The bar style and
 * the city button maker belong to the app context and have to be set before the pages that use
 * them are built; until then bars keep their look and a blank button stands in.
 */
#include "core/BackButtonHandling.h"
#include "core/CityButton.h"
#include "core/NavigationBarStyle.h"
#include "core/PageTitle.h"
#include "core/PushLikePresentation.h"

#include <map>

#include "core/PresentTransitioningDelegate.h"
#include "core/util/Palette.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Control.h"
#include "core/util/AppContext.h"

namespace app {

using platform::BarButtonItem;
using platform::Button;
using platform::Color;
using platform::ControlState;
using platform::Image;
using platform::NavigationController;
using platform::Rect;
using platform::View;
using platform::ViewController;

namespace {

// ---- values kept with a page or a bar -----------------------------------------------------------
// Entries are keyed by the object's ownership, so a new object never inherits a dead one's values;
// entries of objects that are gone are dropped whenever a new entry is made.

struct PageExtras {
  std::shared_ptr<platform::Label> titleLabel;
  bool presentMark = false;
  std::shared_ptr<PresentTransitioningDelegate> presentDelegate;
};

// Returned pointers lead into the map. Its nodes do not move when others are added, so a pointer
// stays good while its object lives; once the object is gone, the next new entry may erase the
// node.
template <class Key, class Value>
class AttachedValues {
 public:
  // Reading never creates an entry, so null means either that nothing was kept or that no shared
  // pointer owns the object.
  Value* find(const Key& object) {
    auto weak = object.weak_from_this();
    if (weak.expired()) return nullptr;
    auto it = values_.find(weak);
    return it == values_.end() ? nullptr : &it->second;
  }
  // None for an object no shared pointer owns (nothing can be kept with it).
  Value* findOrMake(const Key& object) {
    auto weak = object.weak_from_this();
    if (weak.expired()) return nullptr;
    auto it = values_.find(weak);
    if (it != values_.end()) return &it->second;
    std::erase_if(values_, [](auto& entry) { return entry.first.expired(); });
    // Creates the value in its default state, which for the bar table means false.
    return &values_[weak];
  }

 private:
  // Ordered by control block, which an expired key still keeps allocated. The order therefore
  // holds when an object dies, and lookups stay correct until the dead entry is dropped.
  std::map<std::weak_ptr<const Key>, Value, std::owner_less<>> values_;
};

AttachedValues<ViewController, PageExtras>& pageExtras() {
  static AttachedValues<ViewController, PageExtras> values;
  return values;
}

AttachedValues<View, bool>& barTouchRule() {
  static AttachedValues<View, bool> values;
  return values;
}

// What the app sets up at start for every page's bar, in the app context.
struct BarSetup {
  bool styleSet = false;
  CityButtonMaker cityButtonMaker;
};
BarSetup& barSetup() { return AppContext::current().shared<BarSetup>(); }
bool& navigationBarStyleSet() { return barSetup().styleSet; }
CityButtonMaker& cityButtonMaker() { return barSetup().cityButtonMaker; }

void markPresented(ViewController& page) {
  if (auto* extras = pageExtras().findOrMake(page)) extras->presentMark = true;
}

}  // namespace

// ---- bar style ----------------------------------------------------------------------------------

Color navigationBarTintColor() { return palette::orange(); }

// Only records that the style is wanted; a bar takes it when applyNavigationBarStyle is called on
// it, and bars already made are not changed here.
void setupNavigationBarStyle() { navigationBarStyleSet() = true; }

void applyNavigationBarStyle(platform::NavigationBar& bar) {
  if (!navigationBarStyleSet()) return;
  bar.setBarTintColor(navigationBarTintColor());
  bar.setBarStyle(platform::BarStyle::Black);  // white texts, white status bar text
  bar.setTitleColor(Color::white());
}

// ---- title --------------------------------------------------------------------------------------

void setPageTitle(ViewController& page, const std::string& title) {
  // The qualified call skips overrides, so a page's own setTitle can call setPageTitle without
  // endless recursion.
  page.ViewController::setTitle(title);
  auto* extras = pageExtras().findOrMake(page);
  if (!extras) return;
  // The first title makes the label and is visible at once. Later calls reuse that label and take
  // the longer path below.
  if (!extras->titleLabel) {
    auto label = platform::makeView<platform::Label>(Rect{});
    label->setFont(platform::Font::system(19));
    label->setAdjustsFontSizeToFitWidth(true);
    // A title too long for the bar shrinks to 19 * 0.7 = 13.3 points at the smallest.
    label->setMinimumScaleFactor(0.7);
    label->setBackgroundColor(Color::clear());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(Color::white());
    label->setText(title);
    label->sizeToFit();
    extras->titleLabel = label;
    page.navigationItem().setTitleView(label);
    return;
  }
  auto label = extras->titleLabel;
  // Hidden while its text and size change, so the jump to the new place is not seen; the delayed
  // block at the end shows it again after half a second.
  label->setHidden(true);
  label->setText(title);
  label->sizeToFit();
  // The bar places its title view when it shows the page; a title that changes size later is
  // centred again, or it would grow from where the old one started.
  if (auto bar = label->superview()) {
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
  }
  // Holding the page as well as the label keeps both alive until the block has run.
  platform::after(0.5, platform::mainQueue(), [keep = page.shared_from_this(), label] { label->setHidden(false); });
}

std::shared_ptr<platform::Label> pageTitleLabel(const ViewController& page) {
  auto* extras = pageExtras().find(page);
  return extras ? extras->titleLabel : nullptr;
}

// ---- back and city buttons ----------------------------------------------------------------------

void backButtonPressed(ViewController& page) {
  // A page with its own handling replaces the default entirely; if it still wants to leave, it has
  // to call defaultBackButtonPressed itself.
  if (auto* own = dynamic_cast<BackButtonHandling*>(&page)) {
    own->backButtonPressed();
  } else {
    defaultBackButtonPressed(page);
  }
}

void defaultBackButtonPressed(ViewController& page) {
  // The mark is tested before the navigation controller because the first page of a presented
  // stack has both, and there is nothing beneath it to pop to.
  if (useKDMPresentAnimation(page)) {
    dismissAsPushAndPopAnimation(page);
  } else if (auto nav = page.navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}

void attachBackButton(ViewController& page) {
  auto button = Button::make(Button::Type::Custom);
  button->setFrame(Rect::make(0, 0, 20, 20));
  button->setImage(Image::named("common_button_back"), ControlState::Normal);
  button->setImage(Image::named("common_button_back_pressed"), ControlState::Highlighted);
  // The page holds the button through its navigation item, so the handler keeps only a weak
  // pointer to avoid a cycle.
  std::weak_ptr<ViewController> weak = page.weak_from_this();
  button->addTarget(&page, platform::ControlEventTouchUpInside, [weak](platform::Control&) {
    if (auto p = weak.lock()) backButtonPressed(*p);
  });
  // The image is just 20 by 20 points, so the touch area is widened beyond it.
  button->setEnlargeEdgeWithTop(10, 20, 5, 20);
  page.navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(button));
  // The swipe and the bar's touch rule are set only if the page is already in a navigation
  // controller; called earlier, this attaches the button alone.
  if (auto nav = page.navigationController()) {
    nav->interactivePopGestureRecognizer()->setEnabled(true);
    setKeepTouchInside(*nav->navigationBar(), true);
  }
}

void setCityButtonMaker(CityButtonMaker maker) { cityButtonMaker() = std::move(maker); }

void attachCityButton(ViewController& page) {
  const Rect frame = Rect::make(0, 0, 80, 32);
  std::shared_ptr<View> entry;
  if (auto& maker = cityButtonMaker()) entry = maker(frame, 0);
  // Stands in when no maker is set or the maker returns null, so the right side of the bar keeps
  // an item of the same frame.
  if (!entry) entry = platform::makeView<Button>(frame);
  page.navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(entry));
}

void enableInteractivePopGestureRecognizer(ViewController& page, bool enable) {
  auto nav = page.navigationController();
  if (!nav) return;
  auto gesture = nav->interactivePopGestureRecognizer();
  gesture->setEnabled(enable);
  // Enabling also clears the gesture's delegate, so one set earlier can no longer refuse the
  // swipe. Disabling leaves the delegate in place.
  if (enable) gesture->setDelegate({});
}

void extendViewBehindNavBar(ViewController& page, bool extend) {
  page.setEdgesForExtendedLayout(extend ? platform::RectEdgeAll : platform::RectEdgeNone);
  if (auto nav = page.navigationController()) {
    // The bar is shared by the whole stack, so this setting outlasts the page; a neighbour that
    // needs the other value has to set it itself.
    nav->navigationBar()->setTranslucent(extend);
    if (auto v = nav->viewIfLoaded()) v->setNeedsLayout();
  }
}

// ---- push-like presentation ---------------------------------------------------------------------

bool useKDMPresentAnimation(const ViewController& page) {
  auto* extras = pageExtras().find(page);
  return extras && extras->presentMark;
}

std::shared_ptr<PresentTransitioningDelegate> presentDelegate(const ViewController& page) {
  auto* extras = pageExtras().find(page);
  return extras ? extras->presentDelegate : nullptr;
}

void presentAsPushAndPopAnimation(ViewController& presenter, const std::shared_ptr<ViewController>& shown) {
  if (!shown) return;
  markPresented(*shown);
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(shown)) {
    // The back button asks about its page, not about the stack around it, so the first page needs
    // the mark too. Pages pushed later carry none and are popped as usual.
    if (!nav->viewControllers().empty()) markPresented(*nav->viewControllers().front());
    // A stack made after launch wears the application-wide bar style like the tab stacks do,
    // unless its opener has already given the bar a colour of its own.
    if (!nav->navigationBar()->barTintColor()) applyNavigationBarStyle(*nav->navigationBar());
  }
  auto delegate = std::make_shared<PresentTransitioningDelegate>();
  // The entry owns the delegate, so it is still there when the page is dismissed long after this
  // function has returned. It has to be in place before the presentation starts.
  if (auto* extras = pageExtras().findOrMake(*shown)) extras->presentDelegate = delegate;
  shown->setTransitioningDelegate(delegate);
  delegate->setDelegatedViewController(shown);
  shown->setModalPresentationStyle(platform::ModalPresentationStyle::FullScreen);
  presenter.presentViewController(shown, true);
}

void dismissAsPushAndPopAnimation(ViewController& page) {
  // In a stack it is the navigation controller that was presented, so that is tried first and the
  // page itself second. The dismissal is asked of the presenter; with no presenter nothing
  // happens.
  std::shared_ptr<ViewController> target = page.navigationController();
  if (!target) target = page.weak_from_this().lock();
  if (!target) return;
  if (auto presenting = target->presentingViewController()) presenting->dismissViewControllerAnimated(true);
}

// ---- navigation bar touch rule ------------------------------------------------------------------

void setKeepTouchInside(platform::NavigationBar& bar, bool keep) {
  if (auto* value = barTouchRule().findOrMake(bar)) *value = keep;
}

// A bar with no recorded rule answers false, so hit testing leaves its interaction setting alone.
bool keepTouchInside(const platform::NavigationBar& bar) {
  auto* value = barTouchRule().find(bar);
  return value && *value;
}

std::shared_ptr<View> navigationBarHitTest(platform::NavigationBar& bar, platform::Point p) {
  // The point is in the bar's own coordinates. Interaction is decided anew for each hit test and
  // has to be set before it: a point outside the bounds, such as on the widened edge of the back
  // button, turns the bar off, and the next point inside turns it on again.
  if (keepTouchInside(bar)) bar.setUserInteractionEnabled(bar.bounds().contains(p));
  return bar.hitTest(p);
}

}  // namespace app
