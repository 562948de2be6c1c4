/*
 * Covers the key window with a start-up page and takes it away again by timer. showSplash stores
 * the controller in a per-context slot and adds its view to the window; loading that view starts
 * the picture request and the dismissal timer side by side, so the cover ends whether or not the
 * network answers. A reply's address goes through pictureAddress to the image loader, and an
 * arriving picture restarts the timer. The slot is emptied when the closing fade ends, which
 * allows another splash.
 */
#include "app/SplashViewController.h"

#include <cstdio>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "ui/ImageViewCache.h"
#include "core/util/AppContext.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/foundation/WeakBind.h"

namespace app {

KDM_REGISTER_RESPONSE_CLASS(KDMSplashImageResponse);

namespace {

// The splash on screen, one per app context.
struct ShowingSplash {
  // Holds the controller while it shows: the window is given just its view, and the timer and
  // network callbacks are bound weakly.
  std::shared_ptr<SplashViewController> splash;
};
std::shared_ptr<SplashViewController>& showingSplashSlot() {
  return AppContext::current().shared<ShowingSplash>().splash;
}

std::string pixelText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

KDMParams KDMSplashImageAPI::params() const {
  const auto screen = platform::environment().screen();
  // Points times scale: a width of 375 at scale 2 is sent as "750.000000".
  return {{"width", pixelText(screen.width * screen.scale)}, {"height", pixelText(screen.height * screen.scale)}};
}

void KDMSplashImageResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  imageURL_ = dictionary ? platform::stringForKey(*dictionary, "data") : std::nullopt;
}

void SplashViewController::showSplash() {
  auto& slot = showingSplashSlot();
  // The slot stays filled during the closing fade, so a call made then adds no second cover.
  if (slot) return;
  auto window = platform::Window::keyWindow();
  if (!window) return;
  auto splash = std::make_shared<SplashViewController>();
  slot = splash;
  const auto screen = platform::environment().screen();
  auto view = splash->view();
  view->setFrame({{0, 0}, {screen.width, screen.height}});
  window->addSubview(view);
}

std::shared_ptr<SplashViewController> SplashViewController::showingSplash() { return showingSplashSlot(); }

std::string SplashViewController::pictureAddress(const std::optional<std::string>& imageURL) {
  const std::string address = imageURL.value_or("");
  if (startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://")) return address;
  return "http://" + address;
}

void SplashViewController::loadView() {
  const auto screen = platform::environment().screen();
  const platform::Rect full{{0, 0}, {screen.width, screen.height}};
  auto view = platform::makeView<platform::View>(full);
  view->setBackgroundColor(platform::Color::white());
  auto picture = platform::makeView<platform::ImageView>(platform::Image::named("LaunchImage"));
  picture->setFrame(full);
  auto button = platform::Button::make();
  button->setFrame(full);
  view->addSubview(picture);
  // Added after the picture and so above it: the button carries the server's picture and covers
  // the built-in one.
  view->addSubview(button);
  defaultImageView_ = picture;
  imageButton_ = button;
  setView(view);
}

void SplashViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  requestSplashData();
  scheduleDismiss();
}

void SplashViewController::scheduleDismiss() {
  // The target and the name together identify this timer; pictureArrived must pass the same pair
  // to cancel it.
  platform::mainRunLoop().performAfterDelay(
      dismissTarget_, "dismissSplash", kShowDuration,
      platform::weakBind(this, [](SplashViewController& self) { self.dismissSplash(); }));
}

void SplashViewController::requestSplashData() {
  if (api_ && api_->isRequesting()) return;
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  if (!engine) return;  // nowhere to ask: the built-in picture stays
  api_ = std::make_shared<KDMSplashImageAPI>();
  api_->setSuccessBlock(platform::weakBind(
      this, [](SplashViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& base) {
        auto response = std::dynamic_pointer_cast<KDMSplashImageResponse>(base);
        self.fetchPicture(pictureAddress(response ? response->imageURL() : std::nullopt));
      }));
  // A failure needs no handling: the built-in picture stays and the running timer still ends the
  // cover.
  api_->setFailBlock([](const std::optional<platform::HttpError>&) {});
  api_->startInEngine(engine);
}

void SplashViewController::fetchPicture(const std::string& address) {
  // Through the image downloader and its disk cache: a picture fetched at an earlier launch shows
  // without the network. Its callbacks run on the main queue.
  pictureFetch_ = sharedImageLoader().load(
      address, platform::weakBind(this, [](SplashViewController& self, const platform::ImageLoader::Result& result) {
        if (result.image) self.pictureArrived(*result.image);  // else no picture came
      }));
}

void SplashViewController::pictureArrived(const platform::Image& picture) {
  // Without this the first timer would cut the new picture short: one arriving at 1.5 seconds now
  // stays until 3.5, not 2.0.
  platform::mainRunLoop().cancelPreviousPerformRequests(dismissTarget_.get(), std::string("dismissSplash"));
  if (auto button = imageButton()) {
    button->setBackgroundImage(picture, platform::ControlState::Normal);
    button->setAlpha(0);
    platform::View::animate(kFadeDuration, [button] { button->setAlpha(1); });
  }
  scheduleDismiss();
}

void SplashViewController::dismissSplash() {
  auto view = viewIfLoaded();
  if (!view) return;
  // Keeps the controller alive until the fade's completion, which compares it with the slot.
  auto self = shared_from_this();
  platform::View::animate(
      kFadeDuration, [view] { view->setAlpha(0); },
      [self, view](bool) {
        view->removeFromSuperview();
        if (showingSplashSlot() == self) showingSplashSlot().reset();
      });
  // Posted outside the completion, so observers such as MainNavigator need not wait for the fade
  // to end.
  platform::NotificationCenter::defaultCenter().post(kSplashViewDismissNotification);
}

}  // namespace app
