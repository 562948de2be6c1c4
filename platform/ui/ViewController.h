// Pages: view controllers with lazy views, appearance calls in the platform's order, child
// containment, navigation items, modal presentation and custom (also interactive) transitions.
//
// Appearance: beginAppearanceTransition sends will-appear/disappear, endAppearanceTransition the
// did-calls; a page already in the asked state gets nothing twice. A page forwards them to the
// children whose views lie in its own view (containers choose: the top page, the selected tab).
// A full-screen presentation sends will/did disappear to the page beneath and will/did appear when
// it is dismissed; an over-current-context one leaves the page beneath alone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

class NavigationController;
class TabBarController;
class ViewController;
class TransitionContext;

inline constexpr Seconds kModalTransitionDuration = 0.4;

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen, OverCurrentContext };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8, RectEdgeAll = 15 };

// ---- layout files ------------------------------------------------------------------------------

// What a layout file gives: its top-level views in order, and the outlets by name.
struct LayoutObjects {
  std::vector<std::shared_ptr<View>> topLevel;
  std::map<std::string, std::shared_ptr<View>> outlets;

  template <class T>
  std::shared_ptr<T> firstObjectOfClass() const {
    for (auto& v : topLevel) {
      if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    }
    return nullptr;
  }
  std::shared_ptr<View> lastObject() const { return topLevel.empty() ? nullptr : topLevel.back(); }
  template <class T = View>
  std::shared_ptr<T> outlet(const std::string& name) const {
    auto it = outlets.find(name);
    return it == outlets.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
};

using LayoutBuilder = std::function<LayoutObjects()>;

// Builder functions registered under the layout's name. Registering a name again replaces it.
class LayoutRegistry {
 public:
  static void registerLayout(const std::string& name, LayoutBuilder builder);
  static bool hasLayout(const std::string& name);
  // Builds the layout (awakeFromNib runs on every view of it); nullopt for an unknown name.
  static std::optional<LayoutObjects> load(const std::string& name);
  static void reset();
};

// ---- navigation items ---------------------------------------------------------------------------

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, std::function<void()> action);

  std::shared_ptr<View> customView() const { return customView_; }
  const std::string& title() const { return title_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  // The view the bar shows: the custom view, or a button with the title that runs the action.
  std::shared_ptr<View> barView();

 private:
  std::shared_ptr<View> customView_;
  std::string title_;
  std::function<void()> action_;
  std::shared_ptr<View> titleButton_;
  bool enabled_ = true;
};

class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); changed(); }
  std::shared_ptr<View> titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v); changed(); }
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) { left_ = std::move(items); changed(); }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) { right_ = std::move(items); changed(); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool h) { hidesBackButton_ = h; changed(); }
  // Runs after every change (the navigation bar showing this item redraws).
  void setOnChange(std::function<void()> f) { onChange_ = std::move(f); }

 private:
  void changed() { if (onChange_) onChange_(); }
  std::string title_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> left_;
  std::vector<std::shared_ptr<BarButtonItem>> right_;
  bool hidesBackButton_ = false;
  std::function<void()> onChange_;
};

// ---- custom transitions -------------------------------------------------------------------------

enum class TransitionKey { From, To };

class ViewControllerAnimatedTransitioning {
 public:
  virtual ~ViewControllerAnimatedTransitioning() = default;
  virtual Seconds transitionDuration(TransitionContext& context) = 0;
  // Must add the to-view to the container (when presenting) and call completeTransition.
  virtual void animateTransition(TransitionContext& context) = 0;
};

class ViewControllerInteractiveTransitioning {
 public:
  virtual ~ViewControllerInteractiveTransitioning() = default;
  virtual void startInteractiveTransition(const std::shared_ptr<TransitionContext>& context) = 0;
};

// The interaction driven by a gesture: the animator's animations are held (their changes applied
// at once, as always) until finish or cancel; cancel puts every view they changed back.
class PercentDrivenInteractiveTransition : public ViewControllerInteractiveTransitioning {
 public:
  PercentDrivenInteractiveTransition();
  ~PercentDrivenInteractiveTransition() override;
  void startInteractiveTransition(const std::shared_ptr<TransitionContext>& context) override;
  void updateInteractiveTransition(double percentComplete);
  void finishInteractiveTransition();
  void cancelInteractiveTransition();
  double percentComplete() const { return percent_; }

  struct Capture;

 private:
  void end(bool cancelled);
  double percent_ = 0;
  std::shared_ptr<TransitionContext> context_;
  std::unique_ptr<Capture> capture_;
};

class ViewControllerTransitioningDelegate {
 public:
  virtual ~ViewControllerTransitioningDelegate() = default;
  virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
      ViewController& presented, ViewController& presenting, ViewController& source) {
    (void)presented, (void)presenting, (void)source;
    return nullptr;
  }
  virtual std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissedController(
      ViewController& dismissed) {
    (void)dismissed;
    return nullptr;
  }
  virtual std::shared_ptr<ViewControllerInteractiveTransitioning> interactionControllerForPresentation(
      ViewControllerAnimatedTransitioning& animator) {
    (void)animator;
    return nullptr;
  }
  virtual std::shared_ptr<ViewControllerInteractiveTransitioning> interactionControllerForDismissal(
      ViewControllerAnimatedTransitioning& animator) {
    (void)animator;
    return nullptr;
  }
};

class TransitionContext : public std::enable_shared_from_this<TransitionContext> {
 public:
  TransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                    std::shared_ptr<ViewController> to, std::shared_ptr<ViewControllerAnimatedTransitioning> animator,
                    bool animated, std::function<void(bool)> onComplete);
  std::shared_ptr<View> containerView() const { return container_; }
  std::shared_ptr<ViewController> viewControllerForKey(TransitionKey key) const;
  std::shared_ptr<View> viewForKey(TransitionKey key) const;
  Rect finalFrameForViewController(const ViewController& vc) const;
  bool isAnimated() const { return animated_; }
  bool isInteractive() const { return interactive_; }
  bool transitionWasCancelled() const { return cancelled_; }
  std::shared_ptr<ViewControllerAnimatedTransitioning> animator() const { return animator_; }
  // Ends the transition; only the first call counts.
  void completeTransition(bool didComplete);
  bool isComplete() const { return complete_; }

  void setInteractive(bool i) { interactive_ = i; }
  void setCancelled(bool c) { cancelled_ = c; }

 private:
  std::shared_ptr<View> container_;
  std::shared_ptr<ViewController> from_, to_;
  std::shared_ptr<ViewControllerAnimatedTransitioning> animator_;
  bool animated_;
  bool interactive_ = false;
  bool cancelled_ = false;
  bool complete_ = false;
  std::function<void(bool)> onComplete_;
};

// ---- view controller -----------------------------------------------------------------------------

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  // `layoutName`: the layout file that loadView builds (none: a plain view of the screen's size).
  explicit ViewController(std::string layoutName = {});
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;
  virtual std::string className() const { return "ViewController"; }

  // ---- the view ----
  // Loads the view on first access: loadView, then viewDidLoad.
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> v);
  virtual void loadView();
  virtual void viewDidLoad() {}
  const std::string& layoutName() const { return layoutName_; }
  // An outlet of the layout file the view was built from.
  template <class T = View>
  std::shared_ptr<T> outlet(const std::string& name) const { return layout_.outlet<T>(name); }
  const LayoutObjects& layoutObjects() const { return layout_; }

  // ---- appearance ----
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  AppearanceState appearanceState() const { return appearance_; }

  // ---- what the page puts over its window ----
  // Adds `v` straight to the page's window (the key window while the page's view is in none),
  // above every page, as the page's own: it leaves with the page, however the page leaves (closed,
  // covered by another page, its window given another root, or gone). `close`, when given, is what
  // back (Escape) does to it before any page goes back (its own close button). False, with nothing
  // added, when there is no window or the page has already left.
  bool addViewOverWindow(const std::shared_ptr<View>& v, std::function<void()> close = {});
  // Runs `task` once when the page leaves as above (at once when it has already left): for what the
  // page holds over the window that is not one view of its own (a shared overlay).
  void whenLeaving(std::function<void()> task);
  // Whether the page was on screen and has left since (a page never shown has not left).
  bool hasLeft() const { return left_; }

  // ---- gone for good ----
  // Whether the page stands among the pages of a shown window: in its stack (or other container),
  // up to a page that is the window's root or is presented over one. A page covered by another,
  // pushed over it or presented over it, still stands there.
  bool isAmongWindowPages() const;
  // Whether the page has appeared and stands among no window's pages any more: popped or removed
  // from its container, its presentation (or one it sits in) dismissed, or its window given
  // another root. From its viewDidDisappear on when it goes while on screen.
  bool hasGone() const { return appeared_ && !isAmongWindowPages(); }
  // Runs `task` once the page has gone as above, however it went and whether it was on screen
  // then (after its viewDidDisappear) or covered by another page (when it is taken out); at once
  // when it has gone already. Leaving the screen for a page pushed or presented over it is not
  // going: what the page keeps running for the person to come back to, it keeps.
  void whenGone(std::function<void()> task);

  // Whether the system shows this page over the app (the image picker), not the app: a page opened
  // from outside waits until it has gone, as the app cannot put a page over it.
  virtual bool isSystemPage() const { return false; }

  // ---- title, items, status bar ----
  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& t);
  NavigationItem& navigationItem() { return navigationItem_; }
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
  void setNeedsStatusBarAppearanceUpdate();
  unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(unsigned e) { edgesForExtendedLayout_ = e; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsInsets_ = a; }

  // ---- containment ----
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // Calls child.willMoveToParentViewController(this); the caller calls didMove when it is placed.
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Calls didMoveToParentViewController(nullptr) (the caller calls willMove before).
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
  // Swaps two children's views: `to`'s view goes where `from`'s was; after `duration` on the clock
  // `from`'s view leaves and `completion(true)` runs. Both must be children of this page.
  void transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                    const std::shared_ptr<ViewController>& to, Seconds duration, unsigned options,
                                    const std::function<void()>& animations, std::function<void(bool)> completion);
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // ---- modal presentation ----
  // Refused (nothing happens, completion not run) when `vc` is null or already presented, when
  // this page already presents one, or when this page is not in a window. The text input being
  // edited in the pages beneath stops editing, whatever the presentation style.
  void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this page presents, or (when it presents nothing) the presentation it is part
  // of; pages presented above go with it.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const;
  // Whether this page or a container it sits in presents another page (which then covers it).
  bool isCoveredByPresentation() const;
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
  std::shared_ptr<ViewControllerTransitioningDelegate> transitioningDelegate() const { return transitioningDelegate_.lock(); }
  void setTransitioningDelegate(std::weak_ptr<ViewControllerTransitioningDelegate> d) { transitioningDelegate_ = std::move(d); }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  // Runs `task` once this page is neither being presented nor being dismissed: at once when it is
  // in no transition, else when its transition ends, finished or cancelled.
  void whenTransitionEnds(std::function<void()> task);

  Responder* nextResponder() const override;

 protected:
  // The children this page forwards appearance calls to.
  virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearanceForwarding();
  // Containers that swap children while appearing keep the forwarding list right with this.
  void replaceForwardedChild(const ViewController* old, const std::shared_ptr<ViewController>& replacement);
  // The page at the top of this page's parent chain.
  std::shared_ptr<ViewController> rootAncestor();

 private:
  void finishPresentation(const std::shared_ptr<ViewController>& presented, bool fullScreen, bool completed,
                          const std::function<void()>& completion);
  void finishDismissal(const std::vector<std::shared_ptr<ViewController>>& chain, bool fullScreen,
                       bool completed, const std::function<void()>& completion);
  void runTransition(const std::shared_ptr<ViewControllerAnimatedTransitioning>& animator,
                     const std::shared_ptr<ViewControllerInteractiveTransitioning>& interaction,
                     const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                     bool animated, std::function<void(bool)> done);

  std::string layoutName_;
  std::shared_ptr<View> view_;
  LayoutObjects layout_;
  bool loadingView_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool appearanceAnimated_ = false;
  std::vector<std::weak_ptr<ViewController>> forwardedTo_;
  std::string title_;
  NavigationItem navigationItem_;
  unsigned edgesForExtendedLayout_ = RectEdgeAll;
  bool adjustsInsets_ = true;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  std::weak_ptr<ViewControllerTransitioningDelegate> transitioningDelegate_;
  bool beingPresented_ = false;
  // While this page is being presented or dismissed: its window takes no touch
  // (Window::holdTouchesForTransition).
  std::shared_ptr<void> touchHold_;
  bool beingDismissed_ = false;
  std::vector<std::function<void()>> transitionEndTasks_;
  std::vector<std::function<void()>> leaveTasks_;
  std::vector<std::pair<std::weak_ptr<View>, std::weak_ptr<Window>>> overWindow_;
  bool left_ = false;
  void runLeaveTasks();
  bool appeared_ = false;
  std::vector<std::function<void()>> goneTasks_;
  // Runs the tasks of every page waiting for its going that has gone: at the end of each change
  // of the pages (an appearance, a removal from a container, a dismissal).
  static void runGoneTasks();
  void runTransitionEndTasks();
};

// A full-screen presentation covers the presenter; the others leave it visible.
bool coversPresenter(ModalPresentationStyle s);

}  // namespace platform
