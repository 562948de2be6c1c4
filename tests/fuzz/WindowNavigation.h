// A push message opened by the dealer, as the platform hands it over: the app in the background,
// the page it names shown over a plain home page of a window and let run, in a fresh app context
// and window. Shared by the push fuzz target and the push memory benchmark.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/APNsShare.h"
#include "core/Application.h"
#include "core/RootNavigation.h"
#include "core/util/ScopedAppContext.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace app::fuzz {

// Shows what the app presents over a plain home page of a window.
class WindowNavigation : public RootNavigation {
 public:
  explicit WindowNavigation(std::shared_ptr<platform::Window> window) : window_(std::move(window)) {}
  void showLogin() override {}
  void showLoginWithNotice(const std::string&) override {}
  void showHome() override {}
  std::int64_t currentPageType() const override { return kMainPageTypeHome; }
  void pushViewController(const std::shared_ptr<platform::ViewController>& page) override { presentViewController(page); }
  void presentViewController(const std::shared_ptr<platform::ViewController>& page) override {
    if (auto top = topViewController()) top->presentViewController(page, true);
  }
  std::shared_ptr<platform::ViewController> topViewController() const override {
    return window_->topPresentedViewController();
  }

 private:
  std::shared_ptr<platform::Window> window_;
};

// Opens `payload` on a window of its own and lets the page run on `clock` until it has gone with
// its context.
inline void openPushOnWindow(const nlohmann::json& payload, platform::SimulatedScheduler& clock) {
  {
    ScopedAppContext context;
    auto window = platform::Window::make();
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    WindowNavigation navigation(window);
    setRootNavigation(&navigation);
    Application::sharedApplication().setApplicationState(ApplicationState::Background);
    APNsShare::shareAPNsInstance().applicationDidReceiveRemoteNotification(payload);
    clock.advance(3);  // the page slides in, loads and hears its refused requests
    setRootNavigation(nullptr);
  }
  clock.advance(5);
}

}  // namespace app::fuzz
