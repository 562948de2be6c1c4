// The window: the root of a view tree, holding the root page's view, the views of presented
// pages above it, and above all pages the overlays that code adds straight to the window.
// It keeps the first responder, the keyboard, the status bar state, and delivers touches (to
// gesture recognisers and views).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/View.h"

namespace platform {

class ViewController;
class GestureRecognizer;

enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };

// The ways a page comes or goes, each of which holds the window's touches while it runs
// (Window::holdTouchesForTransition). A pop is any change of a stack that uncovers a page it
// held (back, popping to a page, a new stack whose top was in it).
enum class PageTransition { Push, Pop, Present, Dismiss };
inline constexpr PageTransition kPageTransitions[] = {PageTransition::Push, PageTransition::Pop,
                                                      PageTransition::Present, PageTransition::Dismiss};

inline constexpr double kStatusBarHeight = 20;
inline constexpr double kDefaultKeyboardHeight = 216;
inline constexpr Seconds kKeyboardAnimationDuration = 0.25;

// Keyboard notifications, posted through NotificationCenter::defaultCenter() with the window as
// object. userInfo: kKeyboardFrameBeginUserInfoKey / kKeyboardFrameEndUserInfoKey as
// {"x","y","width","height"} and kKeyboardAnimationDurationUserInfoKey in seconds.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
// Posted by pagesChanged (no object) once every window has judged its owned views again: a page
// came, went, or was covered or uncovered.
inline constexpr const char* kWindowPagesChangedNotification = "KDMWindowPagesChangedNotification";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// The main screen's bounds (from the environment's screen metrics).
Rect screenBounds();

class Window : public View {
 public:
  // A window covering the screen.
  static std::shared_ptr<Window> make();
  static std::shared_ptr<Window> make(Rect frame);
  explicit Window(Rect frame);
  ~Window() override;
  std::string className() const override { return "Window"; }

  // ---- pages ----
  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  // Replaces the root page; while the window is visible the old root disappears and the new one
  // appears (no animation).
  void setRootViewController(std::shared_ptr<ViewController> vc);
  // The page on top: the last page presented over the root (the root when none).
  std::shared_ptr<ViewController> topPresentedViewController() const;
  // Places a page's view among the page views: just above `above` (at the bottom when null),
  // always below the views that were added to the window directly.
  void insertPageView(const std::shared_ptr<View>& view, const View* above);
  void insertPageViewBelow(const std::shared_ptr<View>& view, const View& below);
  bool isPageView(const View& view) const;

  // ---- over the pages ----
  // How back (Escape) treats what code put straight on the window above the pages. A modal view
  // (an alert) holds it: nothing goes back while one shows, only its own buttons close it. Shown
  // alerts and action sheets are modal without being marked. A closable view (a guide, a wheel)
  // is closed first by `close`, as its own close button does, before any page goes back.
  void markModal(const std::shared_ptr<View>& view);
  // A modal view that the pages showing now put up (an alert, an action sheet): it is theirs, and
  // when the root page is replaced it leaves with them, unanswered, as what a page puts over the
  // window does. `withdraw` takes it away; without one the view just leaves the window.
  //
  // With an `owner` the alert is that page's own (see setOwningPage): it shows only while its page
  // is in front, and is withdrawn when the page has gone.
  void markPagesAlert(const std::shared_ptr<View>& view, std::function<void()> withdraw = {},
                      std::weak_ptr<ViewController> owner = {});
  // A view over the pages that speaks of one page only (its alert, its loading overlay): it shows
  // only while `owner` is the page in front (isPageInFront). While another page stands over its
  // owner, opened from inside or from outside, or another tab or stack page is shown, the view is
  // hidden and takes no touch; when the owner is in front again it shows again as it was (a
  // departure from alerts that stay over whatever screen comes until a button is tapped). When the
  // owner has gone (let go, or taken out of this window's pages once shown) the view is taken away
  // unanswered: `gone` when given, else it just leaves the window. An empty `owner` makes the view
  // the app's again: it shows over every page. The app's own alerts (a session expiry, a forced
  // update) are never owned.
  void setOwningPage(const std::shared_ptr<View>& view, std::weak_ptr<ViewController> owner,
                     std::function<void()> gone = {});
  // Whether `page` is what a person sees of this window's pages: nothing presented over it or over
  // a page holding it, the top page of each stack holding it, the selected page of each tab bar
  // holding it, down from the root page. A container in front counts for its shown child too.
  bool isPageInFront(const ViewController& page) const;
  // Judges every owned view again (pages appeared, disappeared, were pushed or presented).
  void updateOwnedViews();
  // The same for every window: the pages have changed.
  static void pagesChanged();
  void setCloseAction(const std::shared_ptr<View>& view, std::function<void()> close);
  // A view the system lays over the pages (a payment sheet): only its own buttons close it, so
  // back does nothing while it shows, and a page opened from outside waits until it has gone.
  void markSystemSheet(const std::shared_ptr<View>& view);
  bool isSystemSheetShowing() const;
  // A system sheet, or a system page (isSystemPage) presented on its own or in a stack of its own,
  // shows on this window.
  bool isSystemPageShowing() const;
  // Runs `task` on the main queue once no system page shows: at once when none does, else after a
  // view leaves the window and the check holds. Dropped with the window.
  void whenSystemPagesGone(std::function<void()> task);
  // Whether a modal view shows on this window now.
  bool isModalShowing() const;
  // Closes the front-most closable view that shows; false when there is none.
  bool closeFrontView();

  // ---- key window and the window list ----
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  static std::shared_ptr<Window> keyWindow();
  // Live windows front to back: higher level first, then the most recently shown.
  static std::vector<std::shared_ptr<Window>> windows();
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  // ---- status bar ----
  // Asks the page in charge (the top full-screen page, through its status-bar children) again.
  void setNeedsStatusBarAppearanceUpdate();
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  double statusBarHeight() const { return statusBarHidden_ ? 0 : kStatusBarHeight; }

  // ---- first responder ----
  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  // Makes `view` the first responder, after the current one resigns (false if it refuses).
  bool makeFirstResponder(const std::shared_ptr<View>& view);
  // Drops the first responder without asking it (used once it has resigned or left the window).
  void forgetFirstResponder();
  // Whether something stands in front of `view` wherever it shows on the screen: a page presented
  // over the page it sits in, or a view this window holds over the pages (an alert, an action
  // sheet, a system sheet, a closable view such as a guide or a wheel), takes the touches at every
  // point of it. Keys reach a text input only while this is false. A progress message laid on the
  // window without a role does not count, nor does the keyboard; a view that shows nowhere on the
  // screen has nothing in front of it.
  bool isCoveredInFront(const View& view) const;

  // ---- keyboard ----
  // Height of the on-screen keyboard, 0 when none is shown.
  double visibleKeyboardHeight() const { return keyboardVisible_ ? keyboardHeight_ : 0; }
  double keyboardHeight() const { return keyboardHeight_; }
  void setKeyboardHeight(double h) { keyboardHeight_ = h; }
  // Shown when a text input becomes first responder, hidden when none is left.
  void showKeyboard();
  void hideKeyboard();
  // A text input stopped editing: the keyboard goes unless another input is taking over.
  void keyboardUserLeft();
  // Where the keyboard lies in the window while it shows (empty when hidden). It is above every
  // view of the window and takes every touch that begins on it.
  Rect keyboardFrame() const;
  // Its keys as they stand now (letters or numbers, shifted or not): where they are drawn and
  // where a touch presses them. A key types into the text input being edited when the finger
  // lifts on it; shift holds for one letter.
  KeyboardLayout keyboardLayout() const;
  // The key under the finger of a touch on the keyboard (drawn pressed).
  std::optional<std::size_t> heldKeyboardKey() const { return heldKey_; }

  // ---- touches while pages change ----
  // A page pushed, popped, presented or dismissed in this window holds its touches from the moment
  // its transition starts until it ends: a tap that opens or closes a page takes the window's
  // touches, the navigation bar's among them, so a second tap in the same moment neither opens a
  // page beside it nor goes back once more through the bar already showing the page beneath.
  // The hold is a token: the window takes touches again once every token is let go, which the
  // transition's own end does (it finished, or was abandoned or cut short), as does the end of
  // whatever runs it (a stack or a pending presentation let go of). Nothing gives touches back on
  // a timer.
  // `page` is the page that stays among this window's pages while the transition runs (the page
  // pushed, the page a pop uncovers, the page presented or being dismissed). A hold is void once
  // `page` is no longer among them (the root was replaced, or the stack or presentation it is in
  // was taken away): the pages a person sees then take touches at once.
  std::shared_ptr<void> holdTouchesForTransition(const ViewController& page, PageTransition kind);
  // Whether the window takes touches now (no page is changing).
  bool isTakingTouches() const { return transitionHolds() == 0; }
  // How many transitions hold the touches now.
  std::size_t transitionHolds() const;
  // The kinds of the transitions that hold the touches now, in the order they began.
  std::vector<PageTransition> transitionsHoldingTouches() const;
  // Runs `task` at once while the window takes touches, else on the main queue once the last hold
  // is let go. Dropped with the window.
  void whenTakingTouches(std::function<void()> task);
  // Nothing while pages change (holdTouchesForTransition); else the view under `p`. Every touch
  // the window delivers, and every finger the drivers and front ends place, asks here first.
  std::shared_ptr<View> hitTest(Point p) override;

  // ---- touches (one finger) ----
  // Delivers a touch at `p` in window coordinates: gesture recognisers on the hit view and its
  // ancestors see it first, then the view (unless a recogniser took the touch).
  // As on a phone, the content of a scroll view scrolls whatever the finger starts on: a touch
  // that began on a control inside a scroll view and travels past a small slop along an axis the
  // scroll view can move is taken from the control (cancelled) and drags the scroll view; a tap
  // stays the control's. A pan recogniser above a scroll view does not begin on a drag along an
  // axis that scroll view can move (the list under the finger keeps its scroll).
  void touchDown(Point p);
  void touchMove(Point p);
  void touchUp(Point p);
  void touchCancel();
  // The view the current touch began on.
  std::shared_ptr<View> touchedView() const { return touch_.view.lock(); }

  // Called by gesture recognisers: whether `g` may begin beside the recognisers already running
  // for the current touch, and (once it began) failing the others and taking the view's touch.
  bool mayBegin(GestureRecognizer& g) const;
  void gestureDidBegin(GestureRecognizer& g);

 private:
  void postKeyboard(const char* name, bool showing);
  void pressKeyboardKey(const KeyboardLayout::Key& key);
  void deliver(TouchPhase phase, Point p);
  std::shared_ptr<View> scrollViewTakingOver(const Touch& t) const;
  bool scrollViewUnderTouchMoves(const GestureRecognizer& g) const;
  void resetFinishedGestures();

  // Takes away the alerts the pages of `root` put up.
  void withdrawPagesAlerts(const ViewController& root);
  // A modal view came over the pages: the text input being edited beneath it stops editing.
  void endEditingBeneath(const View& front);
  void willRemoveSubview(View& subview) override;
  void runSystemPageWaiters();

  std::shared_ptr<ViewController> root_;
  std::vector<std::weak_ptr<View>> pageViews_;
  struct OverPagesRole {
    std::weak_ptr<View> view;
    bool modal = false;
    bool system = false;
    std::function<void()> close;
    // For a pages' alert: the root page it was shown over, and how it is taken away.
    std::weak_ptr<ViewController> alertRoot;
    std::function<void()> withdraw;
    // For a view one page owns: the page, and whether the window hides it now.
    bool owned = false;
    std::weak_ptr<ViewController> owner;
    bool hiddenForOwner = false;
    bool judged = false;  // shown or hidden for its owner at least once
  };
  enum class PagePlace { Gone, Covered, Front };
  PagePlace placeOf(const ViewController& page) const;
  // The views above the pages directly on the window that this list names.
  std::vector<const OverPagesRole*> shownRoles() const;
  std::vector<OverPagesRole> overPagesRoles_;
  std::vector<std::function<void()>> systemPageWaiters_;
  struct TransitionHold {
    std::uint64_t id;
    std::weak_ptr<const ViewController> page;
    PageTransition kind;
  };
  std::vector<TransitionHold> transitionHolds_;
  std::uint64_t lastTransitionHold_ = 0;
  std::vector<std::function<void()>> touchWaiters_;
  bool holdsTouches(const TransitionHold& hold) const;
  // Lets go of hold `id` (0: none) and of every hold that is void; the waiters run when none is left.
  void releaseTransitionHolds(std::uint64_t id);
  bool systemPageCheckPosted_ = false;
  bool updatingOwned_ = false;
  std::weak_ptr<View> firstResponder_;
  double level_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  double keyboardHeight_ = kDefaultKeyboardHeight;
  bool keyboardVisible_ = false;
  KeyboardLayout::Plane keyboardPlane_ = KeyboardLayout::Plane::Letters;
  bool keyboardShifted_ = false;
  bool keyboardTouch_ = false;  // the current touch began on the keyboard
  std::optional<std::size_t> heldKey_;
  bool visible_ = false;
  bool switchingResponder_ = false;
  Touch touch_;
  bool touchActive_ = false;
  bool touchTaken_ = false;  // a recogniser cancelled the view's touch
  Point touchStart_;
  std::weak_ptr<View> touchScroller_;  // the scroll view a control's drag went to
  Seconds lastTapTime_ = -1;
  Point lastTapLocation_;
  int lastTapCount_ = 0;
  std::vector<std::shared_ptr<GestureRecognizer>> touchGestures_;
};

}  // namespace platform
