/*
 * Runs loadings and messages through one view kept in the app context. Loadings go through
 * showLoading() to showProgressInternal(), which attaches the overlay, lays out the box and
 * animates it in. Messages go through showImageInternal(), which borrows that path when nothing is
 * fully up and then starts a timer. While a message is told, new loadings, pops and dismissals act
 * on waitingLoading_, until messageTimeUp() shows or drops it. showSerial_ tells one show from the
 * next, so belongTo() must follow the show it claims. The completion of hide() drops the box, the
 * overlay and the observers.
 */
#include "ui/TaviProgressHUD.h"

#include "core/util/AppContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Text.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"

namespace app {

using platform::Color;
using platform::Font;
using platform::Image;
using platform::NotificationCenter;
using platform::Point;
using platform::Rect;
using platform::View;
using platform::ViewController;
using platform::Window;

namespace {

constexpr double kAnimationDuration = 0.15;
// The box is set to 1.3 and the appear animation multiplies that by 1 / 1.3, which brings it to
// full size.
constexpr double kAppearScale = 1.3;
constexpr double kHideScale = 0.8;
constexpr double kImageSide = 28;
constexpr double kRingRadius = 18;

// Template rendering lets the image take the tint that showImageInternal() sets from the
// foreground colour.
Image templateImage(const char* name) {
  return Image::named(name).withRenderingMode(platform::ImageRenderingMode::AlwaysTemplate);
}

// Values every showing shares, held once in the app context.
struct SharedLook {
  Color boxColor = Color::white();
  Color foregroundColor = Color::black();
  Font font = Font::system(15);
  double ringThickness = 2;
  std::optional<Image> infoImage = templateImage("info");
  std::optional<Image> successImage = templateImage("success");
  std::optional<Image> errorImage = templateImage("error");
  TaviProgressHUDMaskType defaultMaskType = TaviProgressHUDMaskType::None;
};

// The overlay's state in the app context: its look and its one view, put down when the context
// ends.
struct OverlayState {
  SharedLook look;
  std::shared_ptr<TaviProgressHUD> view;
  // Hands over its own pointer, so the teardown need not look this state up through
  // AppContext::current() while the context is ending.
  ~OverlayState() { TaviProgressHUD::putDown(view); }
};

// Looked up again on each call instead of being kept, because the state ends with its context.
OverlayState& overlayState() { return app::AppContext::current().shared<OverlayState>(); }

SharedLook& look() { return overlayState().look; }

std::shared_ptr<TaviProgressHUD>& instance() { return overlayState().view; }

NotificationCenter& notifications() { return NotificationCenter::defaultCenter(); }

}  // namespace

// ---- overlay ----

void TaviProgressHUDOverlay::touchesBegan(const platform::Touch& t) {
  // Reads instance() rather than sharedView(), so a touch does not make a view where there is
  // none.
  if (auto hud = instance()) hud->overlayTouched(t);
  Control::touchesBegan(t);
}

// ---- shared view ----

TaviProgressHUD::TaviProgressHUD() : View(platform::screenBounds()) {
  // The overlay control receives the touches; overlayTouched() then works out from the box's frame
  // whether they fell inside.
  setUserInteractionEnabled(false);
  // The View:: qualifier matters: the static setBackgroundColor() of this class calls
  // sharedView(), which is still making this object and would start on another one, without end.
  View::setBackgroundColor(Color::clear());
  // With alpha 0 isVisible() is false, so the first show runs the appear animation.
  setAlpha(0);
}

std::shared_ptr<TaviProgressHUD> TaviProgressHUD::sharedView() {
  auto& shared = instance();
  if (!shared) shared = platform::makeView<TaviProgressHUD>();
  return shared;
}

// Works on the pointer it is given, since sharedView() would make a view if there were none. The
// timer and the observers are ended explicitly because another holder of the pointer could keep
// the view alive after the reset.
void TaviProgressHUD::putDown(std::shared_ptr<TaviProgressHUD>& shared) {
  if (!shared) return;
  shared->setFadeOutTimer(nullptr);
  shared->observers_.clear();
  if (shared->overlayView_) shared->overlayView_->removeFromSuperview();
  shared->removeFromSuperview();
  shared.reset();
}

// The limits meet the formula at 25 and 75 units: 25 x 0.06 + 0.5 = 2 and 75 x 0.06 + 0.5 = 5. A
// text of 50 units stays 3.5 seconds, an empty one 2.
double TaviProgressHUD::displayDurationForString(const std::string& text) {
  const double seconds = static_cast<double>(platform::utf16Length(text)) * 0.06 + 0.5;
  return std::clamp(seconds, 2.0, 5.0);
}

// ---- class-level operations ----

void TaviProgressHUD::show(ViewController& page) { showWithStatus("", page); }

void TaviProgressHUD::showWithStatus(const std::string& status, ViewController& page) {
  showWithStatus(status, page, look().defaultMaskType);
}

// The show comes first: it raises showSerial_ or fills waitingLoading_, and belongTo() then ties
// that very show, or the waiting loading, to the page.
void TaviProgressHUD::showWithStatus(const std::string& status, ViewController& page, MaskType maskType) {
  sharedView()->showLoading(-1, status, maskType, kTaviProgressHUDStyleLight);
  belongTo(page);
}

// No page claims this loading, so dismiss(page) leaves it alone; a pop, a plain dismiss() or a
// later show ends it.
void TaviProgressHUD::showWithStatus(const std::string& status, Unmasked maskType) {
  sharedView()->showLoading(-1, status, maskType.maskType, kTaviProgressHUDStyleLight);
}

void TaviProgressHUD::showWithMaskType(MaskType maskType, ViewController& page) {
  sharedView()->showLoading(-1, "", maskType, kTaviProgressHUDStyleDark);
  belongTo(page);
}

void TaviProgressHUD::showProgress(float progress, const std::string& status, ViewController& page) {
  showProgress(progress, status, page, look().defaultMaskType);
}

// No style is passed, so a run of progress updates keeps the colours in force. Each update is a
// show with a serial of its own, which is why the page has to claim it again.
void TaviProgressHUD::showProgress(float progress, const std::string& status, ViewController& page,
                                   MaskType maskType) {
  sharedView()->showLoading(progress, status, maskType, std::nullopt);
  belongTo(page);
}

void TaviProgressHUD::showInfoWithStatus(const std::string& status) {
  showImage(look().infoImage, status, look().defaultMaskType);
}
void TaviProgressHUD::showInfoWithStatus(const std::string& status, MaskType maskType) {
  showImage(look().infoImage, status, maskType);
}
void TaviProgressHUD::showSuccessWithStatus(const std::string& status) {
  showImage(look().successImage, status, look().defaultMaskType);
}
void TaviProgressHUD::showSuccessWithStatus(const std::string& status, MaskType maskType) {
  showImage(look().successImage, status, maskType);
}
void TaviProgressHUD::showErrorWithStatus(const std::string& status) {
  showImage(look().errorImage, status, look().defaultMaskType);
}
void TaviProgressHUD::showErrorWithStatus(const std::string& status, MaskType maskType) {
  showImage(look().errorImage, status, maskType);
}
void TaviProgressHUD::showImage(std::optional<Image> image, const std::string& status) {
  showImage(std::move(image), status, look().defaultMaskType);
}

// The other message calls end here. The style is set before the label and image are filled,
// because both take the foreground colour it changes.
void TaviProgressHUD::showImage(std::optional<Image> image, const std::string& status, MaskType maskType) {
  const double duration = displayDurationForString(status);
  customViewStyleTaviProgressHUDStyle(kTaviProgressHUDStyleDark);
  sharedView()->showImageInternal(std::move(image), status, maskType, duration);
}

// Changes the text of whatever is up, a message included, and leaves its timer and the activity
// count as they are. The box is resized through its bounds, so it grows around its centre.
void TaviProgressHUD::setStatus(const std::string& status) {
  auto hud = sharedView();
  hud->stringLabel()->setText(status);
  hud->updateHUDFrame();
}

void TaviProgressHUD::dismiss() {
  auto hud = sharedView();
  // A message is told its whole time: only the loading waiting behind it ends.
  if (hud->tellsMessage()) {
    hud->waitingLoading_.reset();
    return;
  }
  // This ends the loading whatever its activity count, which hide() sets back to 0.
  if (isVisible()) hud->hide();
}

void TaviProgressHUD::dismiss(ViewController& page) {
  auto hud = sharedView();
  if (hud->tellsMessage()) {
    auto& waiting = hud->waitingLoading_;
    // Pages are compared by address through lock(): the pointer of a page that has gone gives null
    // and cannot match.
    if (waiting && waiting->owned && waiting->owner.lock().get() == &page) waiting.reset();
    return;
  }
  // Equal serials mean that nothing has been shown since the claim. If the page's wheel was show 7
  // and an unmasked wheel followed as show 8, ownedSerial_ is still 7 and the newer wheel stays.
  if (hud->ownedSerial_ == hud->showSerial_ && hud->owner_.lock().get() == &page && hud->alpha() == 1) hud->hide();
}

void TaviProgressHUD::popActivity() {
  auto hud = sharedView();
  if (hud->tellsMessage()) {
    auto& waiting = hud->waitingLoading_;
    // The count is unsigned, so it is checked before it is lowered. A ring above 0 waits with no
    // activities and is therefore dropped by the first pop.
    if (waiting && waiting->activities > 0) --waiting->activities;
    if (waiting && waiting->activities == 0) waiting.reset();
    return;
  }
  // Two wheels shown one after the other need two pops: the first takes the count from 2 to 1, the
  // second to 0, which hides.
  if (hud->activityCount_ > 0) --hud->activityCount_;
  if (hud->activityCount_ == 0) hud->hide();
}

bool TaviProgressHUD::isVisible() { return sharedView()->alpha() == 1; }

bool TaviProgressHUD::tellsMessage() const { return tellingMessage_ && alpha() == 1; }

void TaviProgressHUD::showLoading(float progress, const std::string& status, MaskType maskType,
                                  std::optional<unsigned> style) {
  if (tellsMessage()) {
    // The message stays until its time is up; the loading shows then, if it still runs.
    const bool counts = progress <= 0;
    // A later loading overwrites the one that waits, but activities add up: two wheels and then a
    // ring at 0.5 leave the ring waiting with 2 activities, so two pops end it.
    if (!waitingLoading_) waitingLoading_ = WaitingLoading{};
    auto& waiting = *waitingLoading_;
    waiting.progress = progress;
    waiting.status = status;
    waiting.maskType = maskType;
    // A loading without a style leaves the one given by an earlier waiting loading in place.
    if (style) waiting.style = style;
    if (counts) ++waiting.activities;
    // The newest loading has no page until belongTo() claims it right after this call; an earlier
    // page's claim must not carry over to it.
    waiting.owned = false;
    waiting.owner.reset();
    return;
  }
  // Applied before the show, because the label and a newly made wheel read the foreground colour
  // during it.
  if (style) customViewStyleTaviProgressHUDStyle(*style);
  showProgressInternal(progress, status, maskType);
}

void TaviProgressHUD::messageTimeUp() {
  tellingMessage_ = false;
  // Moved out first, since both hide() and showProgressInternal() clear waitingLoading_.
  auto waiting = std::exchange(waitingLoading_, std::nullopt);
  // The locked pointer keeps the page alive until belongTo() below. A claimed loading whose page
  // has gone is dropped; an unclaimed one has no owner to check and still shows.
  auto owner = waiting && waiting->owned ? waiting->owner.lock() : nullptr;
  if (!waiting || (waiting->owned && !owner)) {
    hide();
    return;
  }
  if (waiting->style) customViewStyleTaviProgressHUDStyle(*waiting->style);
  showProgressInternal(waiting->progress, waiting->status, waiting->maskType);
  // The show above counted one activity at most. The number gathered while waiting replaces it, so
  // three waiting wheels still need three pops.
  activityCount_ = waiting->activities;
  if (owner) belongTo(*owner);
}

void TaviProgressHUD::belongTo(platform::ViewController& page) {
  auto hud = sharedView();
  if (hud->tellsMessage()) {
    // The message is the app's, told over whatever page is in front; the loading waiting behind
    // it is the page's.
    if (hud->waitingLoading_) {
      hud->waitingLoading_->owned = true;
      hud->waitingLoading_->owner = page.weak_from_this();
    }
    return;
  }
  hud->owner_ = page.weak_from_this();
  hud->ownedSerial_ = hud->showSerial_;
  std::weak_ptr<TaviProgressHUD> weak = hud;
  // The callback keeps the serial of the claimed show and does nothing once another show has
  // raised showSerial_. Its weak pointer does not prolong the life of the view.
  auto gone = [weak, serial = hud->showSerial_] {
    auto shown = weak.lock();
    if (shown && shown->showSerial_ == serial && shown->alpha() == 1) shown->hide();
  };
  auto overlay = hud->overlayView_;
  // The overlay has no window when attachOverlay() found none to put it in; the page's own leaving
  // callback then does the job.
  if (auto window = overlay ? overlay->window() : nullptr) {
    window->setOwningPage(overlay, page.weak_from_this(), std::move(gone));
  } else {
    page.whenLeaving(std::move(gone));
  }
}

// A new show is whoever shows it: the app's, until a page claims it.
void TaviProgressHUD::releaseFromPage() {
  // A newly made overlay has no window yet, which is why showProgressInternal() calls
  // attachOverlay() before this.
  if (auto window = overlayView_ ? overlayView_->window() : nullptr) window->setOwningPage(overlayView_, {});
}

void TaviProgressHUD::setBackgroundColor(Color color) {
  auto hud = sharedView();
  // Stored for boxes made later, while the next line recolours the present one.
  look().boxColor = color;
  hud->hudView()->setBackgroundColor(color);
}

void TaviProgressHUD::setForegroundColor(Color color) {
  sharedView();
  // stringLabel() and updateRing() read this again at each call; a wheel that is already made
  // keeps the colour it was made with.
  look().foregroundColor = color;
}

void TaviProgressHUD::setFont(Font font) {
  sharedView();
  look().font = std::move(font);
}

void TaviProgressHUD::setRingThickness(double width) {
  sharedView();
  look().ringThickness = width;
}

void TaviProgressHUD::setInfoImage(std::optional<Image> image) {
  sharedView();
  look().infoImage = std::move(image);
}

void TaviProgressHUD::setSuccessImage(std::optional<Image> image) {
  sharedView();
  look().successImage = std::move(image);
}

void TaviProgressHUD::setErrorImage(std::optional<Image> image) {
  sharedView();
  look().errorImage = std::move(image);
}

void TaviProgressHUD::setDefaultMaskType(MaskType maskType) {
  sharedView();
  look().defaultMaskType = maskType;
}

void TaviProgressHUD::setOffsetFromCenter(Point offset) { sharedView()->offsetFromCenter_ = offset; }

void TaviProgressHUD::resetOffsetFromCenter() { setOffsetFromCenter({0, 0}); }

// The foreground goes into the shared look and so outlasts this show: a later showProgress(),
// which names no style, is drawn with it.
void TaviProgressHUD::customViewStyleTaviProgressHUDStyle(unsigned style) {
  auto hud = sharedView();
  // The process-wide box colour stays: a new box starts with it and the next style recolours it.
  if (style == kTaviProgressHUDStyleLight) {
    hud->hudView()->setBackgroundColor(Color::rgb(223, 223, 223, 0.7));
    look().foregroundColor = Color::rgb(171, 171, 171);
  } else {
    hud->hudView()->setBackgroundColor(Color::black(0.8));
    look().foregroundColor = Color::white();
  }
}

void TaviProgressHUD::applyLaunchStyle() {
  setDefaultMaskType(MaskType::Clear);
  setBackgroundColor(Color::black(0.8));
  // With no image to draw, updateHUDFrame() reserves no room for one, so these messages get a low
  // box with text alone.
  setInfoImage(std::nullopt);
  setSuccessImage(std::nullopt);
  setErrorImage(std::nullopt);
  setForegroundColor(Color::white());
}

// ---- parts ----

std::shared_ptr<TaviProgressHUDOverlay> TaviProgressHUD::overlayView() {
  if (!overlayView_) {
    overlayView_ = platform::makeView<TaviProgressHUDOverlay>(platform::screenBounds());
    overlayView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    overlayView_->setBackgroundColor(Color::clear());
  }
  return overlayView_;
}

std::shared_ptr<View> TaviProgressHUD::hudView() {
  if (!hudView_) {
    hudView_ = platform::makeView<View>();
    hudView_->layer().setCornerRadius(2);
    hudView_->setClipsToBounds(true);
    hudView_->setBackgroundColor(look().boxColor);
    hudView_->setAutoresizingMask(platform::AutoresizingFlexibleBottomMargin | platform::AutoresizingFlexibleTopMargin |
                                  platform::AutoresizingFlexibleRightMargin | platform::AutoresizingFlexibleLeftMargin);
  }
  // Checked on each call, so asking for the box also puts it back into this view if it has been
  // taken out.
  if (hudView_->superview().get() != this) addSubview(hudView_);
  return hudView_;
}

std::shared_ptr<platform::Label> TaviProgressHUD::stringLabel() {
  if (!stringLabel_) {
    stringLabel_ = platform::makeView<platform::Label>();
    stringLabel_->setBackgroundColor(Color::clear());
    stringLabel_->setTextAlignment(platform::TextAlignment::Center);
    stringLabel_->setAdjustsFontSizeToFitWidth(true);
    stringLabel_->setNumberOfLines(0);
  }
  // The label outlives a hide but the box does not. Comparing parents moves the label into the new
  // box at the next show.
  auto box = hudView();
  if (stringLabel_->superview() != box) box->addSubview(stringLabel_);
  // Colour and font are written on each call, so changes to the shared look reach a label made
  // long before.
  stringLabel_->setTextColor(look().foregroundColor);
  stringLabel_->setFont(look().font);
  return stringLabel_;
}

std::shared_ptr<platform::ImageView> TaviProgressHUD::imageView() {
  if (!imageView_) imageView_ = platform::makeView<platform::ImageView>(Rect::make(0, 0, kImageSide, kImageSide));
  auto box = hudView();
  if (imageView_->superview() != box) box->addSubview(imageView_);
  return imageView_;
}

std::shared_ptr<TaviIndefiniteAnimatedView> TaviProgressHUD::indefiniteAnimatedView() {
  if (!indefiniteAnimatedView_) {
    indefiniteAnimatedView_ = platform::makeView<TaviIndefiniteAnimatedView>();
    // Thickness and colour are read only when the wheel is made. The end of a hide drops the
    // wheel, so the next appearance picks up a changed look.
    indefiniteAnimatedView_->setStrokeThickness(look().ringThickness);
    indefiniteAnimatedView_->setStrokeColor(look().foregroundColor);
    indefiniteAnimatedView_->setRadius(stringLabel()->text().empty() ? 24 : 18);
  }
  return indefiniteAnimatedView_;
}

double TaviProgressHUD::visibleKeyboardHeight() const {
  std::shared_ptr<Window> w = overlayView_ ? overlayView_->window() : nullptr;
  if (!w) w = Window::keyWindow();
  return w ? w->visibleKeyboardHeight() : 0;
}

// The gradient is centred on the part of the screen above the keyboard: on a 400 x 800 screen with
// a 300 point keyboard the centre is (200, 250) and the radius 400.
TaviProgressHUD::Dim TaviProgressHUD::dim() const {
  Dim d;
  const Rect screen = platform::screenBounds();
  if (maskType_ == MaskType::Black) {
    d.kind = Dim::Kind::Fill;
    d.fill = Color::black(0.5);
  } else if (maskType_ == MaskType::Gradient) {
    d.kind = Dim::Kind::RadialGradient;
    d.center = {screen.width() / 2, (screen.height() - visibleKeyboardHeight()) / 2};
    d.radius = std::min(screen.width(), screen.height());
  }
  return d;
}

// ---- showing ----

void TaviProgressHUD::attachOverlay() {
  auto overlay = overlayView();
  // An overlay that already has a parent stays in that window and is only raised above its
  // siblings.
  if (auto parent = overlay->superview()) {
    parent->bringSubviewToFront(*overlay);
    return;
  }
  // The front-most window that can show something at the normal level; none: nothing shows.
  for (auto& w : Window::windows()) {
    if (!w->isHidden() && w->alpha() > 0 && w->windowLevel() == 0) {
      w->addSubview(overlay);
      return;
    }
  }
}

void TaviProgressHUD::setTouchesForMask() { overlayView()->setUserInteractionEnabled(maskType_ != MaskType::None); }

void TaviProgressHUD::showProgressInternal(float progress, const std::string& status, MaskType maskType) {
  auto self = std::static_pointer_cast<TaviProgressHUD>(shared_from_this());
  // From here on, callbacks that pages left for earlier shows no longer match and cannot hide this
  // one.
  ++showSerial_;
  tellingMessage_ = false;
  waitingLoading_.reset();
  attachOverlay();
  releaseFromPage();
  if (superview() != overlayView_) overlayView_->addSubview(self);

  // The timer of an earlier message must not end this loading.
  setFadeOutTimer(nullptr);
  // Hidden before updateHUDFrame(), which takes a hidden image view as a sign that a wheel or ring
  // needs its room.
  imageView()->setHidden(true);
  maskType_ = maskType;
  progress_ = progress;
  stringLabel()->setText(status);
  updateHUDFrame();

  if (progress >= 0) {
    imageView()->setImage(std::nullopt);
    imageView()->setHidden(false);
    if (indefiniteAnimatedView_) indefiniteAnimatedView_->removeFromSuperview();
    // Comes after updateHUDFrame(), which works out the indicatorCenter_ that the rings are placed
    // at.
    updateRing(progress);
    // Only the start of a ring counts: updates at 0, 0.3 and 0.6 make one activity, ended by one
    // pop.
    if (progress == 0) ++activityCount_;
  } else {
    ++activityCount_;
    // Takes away the ring of an earlier progress show, whose place the wheel takes.
    cancelRingLayer();
    hudView()->addSubview(indefiniteAnimatedView());
  }

  setTouchesForMask();
  overlayView_->setHidden(false);
  overlayView_->setBackgroundColor(Color::clear());
  // Qualified again: the static setter would recolour the box and the shared look instead of this
  // full-screen view.
  View::setBackgroundColor(maskType_ == MaskType::Black ? Color::black(0.5) : Color::clear());
  positionHUD(nullptr);

  auto box = hudView();
  // Already fully up, so there is no second animation or appear notification. Both alphas are
  // checked because a hide fades only the box for mask types 1 and 2, and the whole view for 3 and
  // 4.
  if (alpha() == 1 && box->alpha() == 1) return;

  const auto info = notificationUserInfo();
  notifications().post(TaviProgressHUDWillAppearNotification, nullptr, info);
  registerNotifications();
  // Start from the plain box: a show that interrupts a hide would otherwise keep the hide's
  // shrink and leave the box drawn at 80 % for good.
  box->setTransform(platform::AffineTransform::scale(kAppearScale, kAppearScale));
  // Without a dim to fade, the view is opaque at once and the box alone fades in; otherwise the
  // dim and the box fade in together.
  if (isClear()) {
    setAlpha(1);
    box->setAlpha(0);
  } else {
    // The box may still be transparent from a hide with mask type 1 or 2.
    box->setAlpha(1);
  }
  std::weak_ptr<TaviProgressHUD> weak = self;
  View::animate(
      kAnimationDuration, 0,
      platform::AnimationCurveEaseOut | platform::AnimationAllowUserInteraction | platform::AnimationBeginFromCurrentState,
      [&] {
        box->setTransform(box->transform().scaled(1 / kAppearScale, 1 / kAppearScale));
        if (isClear()) {
          box->setAlpha(1);
        } else {
          setAlpha(1);
        }
      },
      [weak, info](bool) {
        if (weak.lock()) notifications().post(TaviProgressHUDDidAppearNotification, nullptr, info);
      });
}

void TaviProgressHUD::showImageInternal(std::optional<Image> image, const std::string& status, MaskType maskType,
                                        double duration) {
  // Set before any layout, because a value left from a ring would make updateHUDFrame() keep room
  // for an indicator.
  progress_ = -1;
  maskType_ = maskType;
  cancelRingLayer();
  ++showSerial_;
  // A message that arrives while the overlay is hiding shows it again; otherwise the end of the
  // hide would take the message away with the overlay. A loading waiting behind an earlier
  // message still waits, now behind this one.
  auto waiting = std::exchange(waitingLoading_, std::nullopt);
  if (!isVisible() || hudView()->alpha() != 1) {
    customViewStyleTaviProgressHUDStyle(kTaviProgressHUDStyleDark);
    showProgressInternal(-1, "", maskType);
  }
  // Put back only now, since showProgressInternal() clears both the waiting loading and
  // tellingMessage_.
  waitingLoading_ = std::move(waiting);
  tellingMessage_ = true;
  releaseFromPage();
  // The message takes the place of every loading counted so far and ends with its own timer: a
  // loading shown after it (the page beneath, once the page with the message has gone) is ended
  // by its own one pop.
  activityCount_ = 0;

  auto iv = imageView();
  // Images passed in by callers get the same template rendering as the built-in ones, so the tint
  // applies to them too.
  if (image) image = image->withRenderingMode(platform::ImageRenderingMode::AlwaysTemplate);
  iv->setTintColor(look().foregroundColor);
  iv->setImage(std::move(image));
  iv->setHidden(false);
  stringLabel()->setText(status);
  updateHUDFrame();
  if (indefiniteAnimatedView_) indefiniteAnimatedView_->removeFromSuperview();

  setTouchesForMask();
  // Replacing the timer stops that of an earlier message, so the new text gets its own full time.
  setFadeOutTimer(platform::Timer::scheduled(
      duration, false, platform::weakBind(this, [](TaviProgressHUD& hud, platform::Timer&) { hud.messageTimeUp(); }),
      platform::TimerModes::Common));
}

void TaviProgressHUD::setFadeOutTimer(std::shared_ptr<platform::Timer> timer) {
  if (fadeOutTimer_) fadeOutTimer_->invalidate();
  fadeOutTimer_ = std::move(timer);
}

// ---- layout ----

void TaviProgressHUD::updateHUDFrame() {
  auto label = stringLabel();
  auto iv = imageView();
  auto box = hudView();
  const std::string& text = label->text();
  // False only for a visible image view without an image and with progress_ below 0, which is a
  // message of text alone. The progress_ test covers a ring, whose image view is visible but
  // empty.
  const bool indicator = (iv->image() && !iv->isHidden()) || iv->isHidden() || progress_ >= 0;

  double boxWidth = 100, boxHeight = 100;
  Rect labelFrame;
  double holderRadius = 24;
  if (text.empty()) {
    indicatorCenter_ = {50, 50};
  } else {
    // Measured within 200 x 300 points; lines below 300 points are cut off.
    const auto layout = platform::text::layout(text, label->font(), 200);
    double measured = 0, w = 0;
    for (const auto& line : layout.lines) {
      if (measured + line.height > 300) break;
      measured += line.height;
      w = std::max(w, line.width);
    }
    const double h = std::ceil(measured);
    // With an indicator, one 18 point line gives a box 98 high with the text at 68; without one,
    // the box is 38 high with the text at 9.
    boxHeight = indicator ? h + 80 : h + 20;
    const double base = w > 100 ? 2 * std::ceil(w / 2) : 100;
    const double top = indicator ? 68 : 9;
    boxWidth = base + 24;
    // Boxes up to 100 high let the label span the full width; taller ones inset it by 12 on each
    // side.
    labelFrame = boxHeight > 100 ? Rect::make(12, top, base, h) : Rect::make(0, top, base + 24, h);
    indicatorCenter_ = {boxWidth / 2, 36};
    holderRadius = 18;
  }
  box->setBounds(Rect::make(0, 0, boxWidth, boxHeight));
  label->setFrame(labelFrame);
  label->setHidden(false);
  iv->setCenter(indicatorCenter_);
  // This makes the wheel if there is none, even for a ring or a message; those shows take it out
  // of the box after the layout.
  auto holder = indefiniteAnimatedView();
  holder->setRadius(holderRadius);
  holder->setCenter(indicatorCenter_);
  if (ringLayer_) ringLayer_->setCenter(indicatorCenter_);
  if (backgroundRingLayer_) backgroundRingLayer_->setCenter(indicatorCenter_);
}

void TaviProgressHUD::positionHUD(const platform::Notification* notification) {
  const Rect screen = platform::screenBounds();
  setFrame(screen);
  double keyboard = 0;
  double duration = 0;
  if (notification) {
    const auto& info = notification->userInfo;
    const bool showing = notification->name == platform::kKeyboardWillShowNotification ||
                         notification->name == platform::kKeyboardDidShowNotification;
    if (info.is_object()) {
      const auto frame = info.find(platform::kKeyboardFrameBeginUserInfoKey);
      if (showing && frame != info.end() && frame->is_object()) {
        // Only the two show notifications give a height. For the hide ones it stays 0, which moves
        // the box back down.
        keyboard = frame->value("height", 0.0);
      }
      const auto d = info.find(platform::kKeyboardAnimationDurationUserInfoKey);
      if (d != info.end() && d->is_number()) duration = d->get<double>();
    }
  } else {
    keyboard = visibleKeyboardHeight();
  }
  std::shared_ptr<Window> w = overlayView_ ? overlayView_->window() : nullptr;
  const double statusBar = w ? w->statusBarHeight() : platform::kStatusBarHeight;
  // On an 800 point high screen with a 300 point keyboard and a 20 point status bar, 800 + 40 -
  // 300 = 540 puts the centre at 243; without the keyboard it is 360. The offset is added
  // afterwards.
  const double usable = screen.height() + (keyboard > 0 ? 2 * statusBar : 0) - keyboard;
  const Point c{screen.width() / 2 + offsetFromCenter_.x, std::floor(usable * 0.45) + offsetFromCenter_.y};
  auto box = hudView();
  if (notification) {
    // Moves over the duration the keyboard notification gives, or 0 if it gives none, so the box
    // travels along with the keyboard.
    View::animate(duration, 0, platform::AnimationAllowUserInteraction, [&] { box->setCenter(c); });
  } else {
    box->setCenter(c);
  }
}

void TaviProgressHUD::registerNotifications() {
  // Cleared first, because a show that interrupts a hide gets here with the earlier subscriptions
  // still held and would otherwise place the box twice per notification.
  observers_.clear();
  for (const char* name : {platform::kKeyboardWillShowNotification, platform::kKeyboardDidShowNotification,
                           platform::kKeyboardWillHideNotification, platform::kKeyboardDidHideNotification}) {
    observers_.push_back(notifications().addObserver(
        name, nullptr,
        platform::weakBind(this, [](TaviProgressHUD& hud, const platform::Notification& n) { hud.positionHUD(&n); })));
  }
}

nlohmann::json TaviProgressHUD::notificationUserInfo() const {
  // An empty text gives a JSON null, so observers must not expect an object in every notification.
  if (!stringLabel_ || stringLabel_->text().empty()) return nullptr;
  return {{TaviProgressHUDStatusUserInfoKey, stringLabel_->text()}};
}

// ---- ring ----

void TaviProgressHUD::updateRing(double fraction) {
  auto box = hudView();
  auto makeRing = [&](std::shared_ptr<TaviRingView>& ring, Color colour) {
    if (!ring) {
      ring = platform::makeView<TaviRingView>(Rect::make(0, 0, 2 * kRingRadius, 2 * kRingRadius));
      ring->setUserInteractionEnabled(false);
      // A ring joins the box only when it is made. Rings must therefore be dropped along with
      // their box, or the next show would update rings that sit in the old one.
      box->addSubview(ring);
    }
    ring->lineWidth = look().ringThickness;
    ring->strokeColor = colour;
    ring->setCenter(indicatorCenter_);
  };
  // The faint full circle is made first, so it lies beneath the ring that shows the fraction.
  makeRing(backgroundRingLayer_, look().foregroundColor.withAlpha(0.1));
  makeRing(ringLayer_, look().foregroundColor);
  backgroundRingLayer_->strokeEnd = 1;
  ringLayer_->strokeEnd = fraction;
}

void TaviProgressHUD::cancelRingLayer() {
  // Uses the member, not hudView(), so that cancelling does not make a box.
  if (hudView_) hudView_->layer().removeAllAnimations();
  if (ringLayer_) {
    ringLayer_->strokeEnd = 0;
    ringLayer_->removeFromSuperview();
    ringLayer_.reset();
  }
  if (backgroundRingLayer_) {
    backgroundRingLayer_->removeFromSuperview();
    backgroundRingLayer_.reset();
  }
}

// ---- hiding ----

void TaviProgressHUD::hide() {
  tellingMessage_ = false;
  waitingLoading_.reset();
  // Taken once at the start, so the will and did notifications of this hide carry the same text
  // even if the label changes in between.
  const auto info = notificationUserInfo();
  notifications().post(TaviProgressHUDWillDisappearNotification, nullptr, info);
  activityCount_ = 0;
  auto box = hudView();
  std::weak_ptr<TaviProgressHUD> weak = std::static_pointer_cast<TaviProgressHUD>(shared_from_this());
  View::animate(
      kAnimationDuration, 0, platform::AnimationCurveEaseIn | platform::AnimationAllowUserInteraction,
      [&] {
        // The shrink stays in the transform. That does no harm, as the box is dropped at the end
        // or a new show sets its transform afresh.
        box->setTransform(box->transform().scaled(kHideScale, kHideScale));
        if (isClear()) {
          box->setAlpha(0);
        } else {
          setAlpha(0);
        }
      },
      [weak, info](bool) {
        auto self = weak.lock();
        if (!self) return;
        // A show that came in meanwhile has put the alphas back: the overlay stays.
        const bool boxGone = !self->hudView_ || self->hudView_->alpha() == 0;
        // Going on needs one of the two at 0: the view after a hide with mask type 3 or 4, the box
        // after one with 1 or 2. With both back at 1 a new show owns the overlay.
        if (self->alpha() != 0 && !boxGone) return;
        self->setAlpha(0);
        if (self->hudView_) self->hudView_->setAlpha(0);
        self->observers_.clear();
        // Run before the box is let go, because it also stops the box's animations.
        self->cancelRingLayer();
        if (self->hudView_) self->hudView_->removeFromSuperview();
        // Box, overlay and wheel are made again by the next show with the look of that moment; the
        // label and the image view are kept and moved into the new box.
        self->hudView_.reset();
        if (self->overlayView_) self->overlayView_->removeFromSuperview();
        self->overlayView_.reset();
        if (self->indefiniteAnimatedView_) self->indefiniteAnimatedView_->removeFromSuperview();
        self->indefiniteAnimatedView_.reset();
        notifications().post(TaviProgressHUDDidDisappearNotification, nullptr, info);
        if (auto key = Window::keyWindow()) key->setNeedsStatusBarAppearanceUpdate();
      });
}

void TaviProgressHUD::overlayTouched(const platform::Touch& touch) {
  notifications().post(TaviProgressHUDDidReceiveTouchEventNotification, &touch);
  // Reads the member so that a touch does not make a box, and measures in this view's coordinates,
  // the ones the box's frame is given in.
  if (hudView_ && hudView_->frame().contains(touch.locationInView(this))) {
    notifications().post(TaviProgressHUDDidTouchDownInsideNotification, &touch);
  }
}

}  // namespace app
