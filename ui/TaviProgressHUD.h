// The one progress and status overlay of the app. Every operation is class-level and acts on one
// shared view: a full-screen overlay control on the front window holding the shared view, which
// holds a small rounded box with the wheel (or a progress ring, or a message image) and a text.
//
// Wheel shows count activities (popActivity ends them one by one); a message hides itself after a
// time that grows with its text. Appear and hide animate for 0.15 s on the scheduler's clock; a
// show that arrives while the overlay is hiding keeps it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui/KDMWheelLoadingView.h"

namespace app {

// What the overlay does with touches on the page beneath and what it draws over it.
enum class TaviProgressHUDMaskType : unsigned {
  None = 1,      // touches reach the page; nothing drawn
  Clear = 2,     // touches are taken by the overlay; nothing drawn
  Black = 3,     // touches taken; the screen dimmed with black at alpha 0.5
  Gradient = 4,  // touches taken; a radial black gradient over the screen
};

inline constexpr const char* TaviProgressHUDWillAppearNotification = "TaviProgressHUDWillAppearNotification";
inline constexpr const char* TaviProgressHUDDidAppearNotification = "TaviProgressHUDDidAppearNotification";
inline constexpr const char* TaviProgressHUDWillDisappearNotification = "TaviProgressHUDWillDisappearNotification";
inline constexpr const char* TaviProgressHUDDidDisappearNotification = "TaviProgressHUDDidDisappearNotification";
inline constexpr const char* TaviProgressHUDDidReceiveTouchEventNotification =
    "TaviProgressHUDDidReceiveTouchEventNotification";
inline constexpr const char* TaviProgressHUDDidTouchDownInsideNotification =
    "TaviProgressHUDDidTouchDownInsideNotification";
inline constexpr const char* TaviProgressHUDStatusUserInfoKey = "TaviProgressHUDStatusUserInfoKey";

// The styles of customViewStyleTaviProgressHUDStyle: 1 light, anything else dark.
inline constexpr unsigned kTaviProgressHUDStyleLight = 1;
inline constexpr unsigned kTaviProgressHUDStyleDark = 0;

// The full-screen layer that receives touches while the overlay shows (mask types 2 to 4). It
// hands each touch-down to the shared view before the usual control tracking.
class TaviProgressHUDOverlay : public platform::Control {
 public:
  using Control::Control;
  std::string className() const override { return "TaviProgressHUDOverlay"; }
  void touchesBegan(const platform::Touch& t) override;
};

// The progress ring: a circle of radius 18 starting at the top, drawn clockwise to strokeEnd.
class TaviRingView : public platform::View {
 public:
  using View::View;
  std::string className() const override { return "TaviRingView"; }
  double strokeEnd = 1;
  double lineWidth = 2;
  platform::Color strokeColor = platform::Color::black();
};

class TaviProgressHUD : public platform::View {
 public:
  using MaskType = TaviProgressHUDMaskType;

  // A loading mask type that lets every touch through to the page beneath (MaskType::None), told
  // apart when the code is compiled: only such a loading may be shown for no page.
  struct Unmasked {
    consteval Unmasked(MaskType type) : maskType(type) {
      if (type != MaskType::None) throw "a loading that takes the page's touches names its page";
    }
    MaskType maskType;
  };

  // ---- showing ----
  // A loading that takes the touches of the page beneath (the default mask type, or an explicit
  // one) is `page`'s: it shows only while the page is in front (hidden while another page stands
  // over it, shown again when the page is back) and goes when the page has gone (back, a swipe, a
  // session expiry) with its request still out, so no page it was not shown for stays covered.
  static void show(platform::ViewController& page);
  static void showWithStatus(const std::string& status, platform::ViewController& page);
  static void showWithStatus(const std::string& status, platform::ViewController& page, MaskType maskType);
  static void showWithMaskType(MaskType maskType, platform::ViewController& page);
  static void showProgress(float progress, const std::string& status, platform::ViewController& page);
  static void showProgress(float progress, const std::string& status, platform::ViewController& page,
                           MaskType maskType);
  // A loading that leaves the touches to the page beneath (a list that loads under it).
  static void showWithStatus(const std::string& status, Unmasked maskType);
  static void showInfoWithStatus(const std::string& status);
  static void showInfoWithStatus(const std::string& status, MaskType maskType);
  static void showSuccessWithStatus(const std::string& status);
  static void showSuccessWithStatus(const std::string& status, MaskType maskType);
  static void showErrorWithStatus(const std::string& status);
  static void showErrorWithStatus(const std::string& status, MaskType maskType);
  static void showImage(std::optional<platform::Image> image, const std::string& status);
  static void showImage(std::optional<platform::Image> image, const std::string& status, MaskType maskType);
  static void setStatus(const std::string& status);

  // ---- hiding ----
  // A message (info, success, error, an image) tells an outcome: it is told its whole time over
  // whatever page is in front, so neither a page that goes or is covered (dismiss, popActivity)
  // nor a page that starts loading takes it away. A loading shown meanwhile waits behind it and
  // shows when its time is up, if it still runs (dismiss and popActivity end it as they would
  // have ended it on the screen); a later message takes its place at once.
  static void dismiss();      // only when visible
  static void popActivity();  // one activity less; hides at 0
  static bool isVisible();    // the shared view's alpha is exactly 1
  // Ends the loading `page` was shown for, shown, hidden under a page over it, or waiting behind
  // a message (a page that gives up its request as it disappears); what another page or the app
  // shows stays.
  static void dismiss(platform::ViewController& page);

  // ---- shared look ----
  static void setBackgroundColor(platform::Color color);
  static void setForegroundColor(platform::Color color);
  static void setFont(platform::Font font);
  static void setRingThickness(double width);
  static void setInfoImage(std::optional<platform::Image> image);
  static void setSuccessImage(std::optional<platform::Image> image);
  static void setErrorImage(std::optional<platform::Image> image);
  static void setDefaultMaskType(MaskType maskType);
  static void setOffsetFromCenter(platform::Point offset);
  static void resetOffsetFromCenter();
  static void customViewStyleTaviProgressHUDStyle(unsigned style);
  // The look the app gives the overlay at launch: default mask type Clear, a black box at alpha
  // 0.8, white text and no message images (messages show text only).
  static void applyLaunchStyle();

  // Seconds a message stays: UTF-16 length x 0.06 + 0.5, at least 2 and at most 5.
  static double displayDurationForString(const std::string& text);

  // ---- the shared view and its parts (for the app's tests and the test driver) ----
  // The app context's one overlay view, made on first use.
  static std::shared_ptr<TaviProgressHUD> sharedView();
  // Takes `shared` off the screen, stops its timer and observers and lets it go (the end of the
  // app context that held it).
  static void putDown(std::shared_ptr<TaviProgressHUD>& shared);

  std::string className() const override { return "TaviProgressHUD"; }
  MaskType maskType() const { return maskType_; }
  // A message shows and its time is not up.
  bool tellsMessage() const;
  // Whether a loading waits behind the message.
  bool hasWaitingLoading() const { return waitingLoading_.has_value(); }
  bool isClear() const { return maskType_ == MaskType::None || maskType_ == MaskType::Clear; }
  unsigned activityCount() const { return activityCount_; }
  double progress() const { return progress_; }
  std::shared_ptr<platform::Timer> fadeOutTimer() const { return fadeOutTimer_; }
  platform::Point offsetFromCenter() const { return offsetFromCenter_; }
  double visibleKeyboardHeight() const;
  // Parts as they are now (null when not made), without making them.
  std::shared_ptr<TaviProgressHUDOverlay> currentOverlayView() const { return overlayView_; }
  std::shared_ptr<platform::View> currentHudView() const { return hudView_; }
  std::shared_ptr<TaviIndefiniteAnimatedView> currentIndefiniteAnimatedView() const { return indefiniteAnimatedView_; }
  std::shared_ptr<TaviRingView> currentRingLayer() const { return ringLayer_; }
  std::shared_ptr<TaviRingView> currentBackgroundRingLayer() const { return backgroundRingLayer_; }
  // Made on first use.
  std::shared_ptr<TaviProgressHUDOverlay> overlayView();
  std::shared_ptr<platform::View> hudView();
  std::shared_ptr<platform::Label> stringLabel();
  std::shared_ptr<platform::ImageView> imageView();
  std::shared_ptr<TaviIndefiniteAnimatedView> indefiniteAnimatedView();

  // What mask types 3 and 4 draw over the page.
  struct Dim {
    enum class Kind { None, Fill, RadialGradient } kind = Kind::None;
    platform::Color fill;                 // Fill: the colour over the whole screen
    platform::Point center;               // RadialGradient: from black at alpha 0 here...
    double radius = 0;                    // ...to black at alpha 0.75 at this radius and beyond
  };
  Dim dim() const;

  // The overlay's own hide (the message timer, popActivity and dismiss end here).
  void hide();
  // A touch-down on the overlay.
  void overlayTouched(const platform::Touch& touch);

  TaviProgressHUD();

 private:
  // A wheel or a progress ring (`style` applied first when given), or, while a message is told,
  // the loading that waits behind it.
  void showLoading(float progress, const std::string& status, MaskType maskType, std::optional<unsigned> style);
  void showProgressInternal(float progress, const std::string& status, MaskType maskType);
  // What shows now belongs to `page` (see the page's shows above). Whatever is shown later (a
  // message, another page's wheel) is not the page's. While a message is told, the loading
  // waiting behind it is the one that belongs to `page`.
  static void belongTo(platform::ViewController& page);
  // The message's time is up: the loading that waited shows, or the overlay hides.
  void messageTimeUp();
  void showImageInternal(std::optional<platform::Image> image, const std::string& status, MaskType maskType,
                         double duration);
  void attachOverlay();
  void releaseFromPage();
  void updateHUDFrame();
  // `notification`: the keyboard notification that asks for the placement, if any.
  void positionHUD(const platform::Notification* notification);
  void setTouchesForMask();
  void cancelRingLayer();
  void updateRing(double fraction);
  void setFadeOutTimer(std::shared_ptr<platform::Timer> timer);
  void registerNotifications();
  nlohmann::json notificationUserInfo() const;

  MaskType maskType_ = MaskType::None;
  double progress_ = -1;
  unsigned activityCount_ = 0;
  std::uint64_t showSerial_ = 0;  // one more at every show
  // The page the loading of show number ownedSerial_ was shown for.
  std::weak_ptr<platform::ViewController> owner_;
  std::uint64_t ownedSerial_ = 0;
  bool tellingMessage_ = false;
  struct WaitingLoading {
    float progress = -1;
    std::string status;
    MaskType maskType = MaskType::None;
    std::optional<unsigned> style;
    unsigned activities = 0;
    bool owned = false;  // claimed by a page (belongTo), which may have gone since
    std::weak_ptr<platform::ViewController> owner;
  };
  std::optional<WaitingLoading> waitingLoading_;
  std::shared_ptr<platform::Timer> fadeOutTimer_;
  std::shared_ptr<TaviProgressHUDOverlay> overlayView_;
  std::shared_ptr<platform::View> hudView_;
  std::shared_ptr<platform::Label> stringLabel_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<TaviIndefiniteAnimatedView> indefiniteAnimatedView_;
  std::shared_ptr<TaviRingView> backgroundRingLayer_, ringLayer_;
  platform::Point offsetFromCenter_;
  platform::Point indicatorCenter_{50, 50};
  std::vector<platform::Subscription> observers_;
};

}  // namespace app
