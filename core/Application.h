// The application object the process entry hands control to: it holds the application delegate
// and the application's state, and announces the state changes that parts of the app follow
// themselves (the update check follows the return to the foreground).
#pragma once

#include <memory>

namespace app {

inline constexpr char kApplicationWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
inline constexpr char kApplicationDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
inline constexpr char kApplicationDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";

// The application events a delegate answers; each does nothing unless overridden.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillTerminate() {}
};

enum class ApplicationState { Active, Inactive, Background };

class Application {
 public:
  // The app context's one application.
  static Application& sharedApplication();

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  ApplicationState applicationState() const { return state_; }
  void setApplicationState(ApplicationState state) { state_ = state; }
  // While set, the screen neither dims nor locks on its own (a live auction keeps it on).
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

  // The platform's state changes: each sets the state, tells the delegate and posts the
  // platform's notification, in that order.
  void enterForeground();
  void becomeActive();
  void enterBackground();

 private:
  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  bool idleTimerDisabled_ = false;
};

}  // namespace app
