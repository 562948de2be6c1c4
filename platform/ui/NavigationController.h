// A stack of pages under a navigation bar. Push and pop send, when the stack is on screen:
// old.willDisappear -> new.willAppear -> old.didDisappear -> new.didAppear, the did-calls after the
// slide (kNavigationTransitionDuration on the clock) when animated. Every page of the stack is a
// child; only the top one gets appearance calls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ViewController.h"

namespace platform {

inline constexpr double kNavigationBarHeight = 44;
inline constexpr Seconds kNavigationTransitionDuration = 0.35;
inline constexpr double kScreenEdgePanWidth = 20;

enum class BarStyle { Default = 0, Black = 1 };

// Shows the top page's navigation item: left items (or a back button), title view (or title),
// right items. Extra subviews that code adds stay above them.
class NavigationBar : public View {
 public:
  NavigationBar();
  std::string className() const override { return "NavigationBar"; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle s) { barStyle_ = s; }
  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> c) { barTintColor_ = c; }
  std::optional<Color> titleColor() const { return titleColor_; }
  void setTitleColor(std::optional<Color> c) { titleColor_ = c; }

  // The views now shown for the item (for tests and the driver).
  std::shared_ptr<View> titleView() const { return shownTitle_; }
  std::shared_ptr<Button> backButton() const { return backButton_; }
  std::vector<std::shared_ptr<View>> leftViews() const { return shownLeft_; }
  std::vector<std::shared_ptr<View>> rightViews() const { return shownRight_; }

  // Shows `item`; `backTitle` (when set) asks for a back button that runs `onBack`.
  void show(NavigationItem* item, std::optional<std::string> backTitle, std::function<void()> onBack);
  void layoutSubviews() override;

 private:
  void clearShown();
  bool translucent_ = true;
  BarStyle barStyle_ = BarStyle::Default;
  std::optional<Color> barTintColor_;
  std::optional<Color> titleColor_;
  std::shared_ptr<View> shownTitle_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  std::vector<std::shared_ptr<View>> shownLeft_;
  std::vector<std::shared_ptr<View>> shownRight_;
};

// The swipe from the left edge that pops the top page.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
 public:
  std::string className() const override { return "ScreenEdgePanGestureRecognizer"; }
  void touchesBegan(const Touch& t) override;
};

class NavigationController : public ViewController {
 public:
  NavigationController();
  ~NavigationController() override;
  // A navigation controller (of type T) with `root` as its only page.
  template <class T = NavigationController>
  static std::shared_ptr<T> make(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<T>();
    if (root) nav->setViewControllers({std::move(root)}, false);
    return nav;
  }
  std::string className() const override { return "NavigationController"; }

  // Refused for a null page or one already in the stack.
  void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
  // Nothing happens (nullptr) with one page or none.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                    bool animated);
  // Duplicates and null pages are dropped.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The page presented over the top page, else the top page.
  std::shared_ptr<ViewController> visibleViewController() const;

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated);
  std::shared_ptr<PanGestureRecognizer> interactivePopGestureRecognizer();
  // True while a push or pop waits for the end of its slide.
  bool isTransitioning() const { return pending_ != nullptr; }
  // Runs `task` at once when no slide is running, else on the main queue just after it ends.
  void whenTransitionEnds(std::function<void()> task);

  void loadView() override;
  void viewDidLoad() override;
  StatusBarStyle preferredStatusBarStyle() const override;
  // The frame the top page's view gets: under the bar unless the page extends beneath a
  // translucent one.
  Rect contentFrameFor(const ViewController& vc) const;
  void layoutPages();

 protected:
  std::vector<std::shared_ptr<ViewController>> childrenForAppearanceForwarding() override;

 private:
  struct Pending;
  void changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
  void finishPending();
  void updateBar();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
  bool barHidden_ = false;
  std::unique_ptr<Pending> pending_;
  std::vector<std::function<void()>> transitionEndTasks_;
  std::uint64_t serial_ = 0;
};

// Runs `task` once no page under `root` (its children, the stacks' slides, what it presents) is
// being pushed, popped, presented or dismissed: at once when none is, else when the last of the
// running transitions has ended. When `root` has gone by then, `task` runs anyway.
void whenTransitionsEnd(const std::shared_ptr<ViewController>& root, std::function<void()> task);

}  // namespace platform
