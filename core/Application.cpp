/*
 * Carries the platform's foreground, active and background changes to the delegate first and to
 * the notification's observers last, so an observer runs after the delegate has done its part.
 */
#include "core/Application.h"

#include "core/util/AppContext.h"

#include "platform/foundation/NotificationCenter.h"

namespace app {

Application& Application::sharedApplication() { return AppContext::current().shared<Application>(); }

void Application::enterForeground() {
  state_ = ApplicationState::Inactive;
  // The local copy keeps the delegate alive through its own call, even if that call replaces it.
  if (auto d = delegate_) d->applicationWillEnterForeground();
  platform::NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification);
}

void Application::becomeActive() {
  state_ = ApplicationState::Active;
  if (auto d = delegate_) d->applicationDidBecomeActive();
  platform::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
}

void Application::enterBackground() {
  // The delegate hears this while the earlier state still stands; Background is set before the
  // next call.
  if (auto d = delegate_) d->applicationWillResignActive();
  state_ = ApplicationState::Background;
  if (auto d = delegate_) d->applicationDidEnterBackground();
  platform::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
}

}  // namespace app
