// Arbitrary bytes as an opened push message: read as JSON (what is not JSON never reaches the
// app), handed to the push wrapper while the app is in the background, as the platform does when
// the dealer opens the message, and the page it names shown on a window and let run, its
// requests refused (as without a network). A fresh app context, clock, window and service
// stand-ins for each input, so what one message leaves behind (a task, a page that holds itself)
// shows as a leak; the calls the stand-ins log go with them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/APNsShare.h"
#include "core/Application.h"
#include "core/RootNavigation.h"
#include "core/util/ScopedAppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/Window.h"

namespace {

// Shows what the app presents over a plain home page of a window.
class WindowNavigation : public app::RootNavigation {
 public:
  explicit WindowNavigation(std::shared_ptr<platform::Window> window) : window_(std::move(window)) {}
  void showLogin() override {}
  void showLoginWithNotice(const std::string&) override {}
  void showHome() override {}
  std::int64_t currentPageType() const override { return app::kMainPageTypeHome; }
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-fuzz-push-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  platform::UserDefaults::reset(folder / "defaults.json");
  platform::environment().setDataDirectory(folder);
  platform::environment().setScreen({320, 568, 2});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto payload = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                             reinterpret_cast<const char*>(data) + size, nullptr, false);
  if (payload.is_discarded()) return 0;
  auto clock = platform::SimulatedScheduler::make();
  auto previousScheduler = platform::setScheduler(clock);
  auto http = std::make_shared<platform::ScriptedHttpClient>();
  http->replyTo("", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  auto previousHttp = platform::setHttpClient(http);
  auto services = std::make_unique<platform::ServiceStandIns>();
  {
    app::ScopedAppContext context;
    auto window = platform::Window::make();
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    WindowNavigation navigation(window);
    app::setRootNavigation(&navigation);
    app::Application::sharedApplication().setApplicationState(app::ApplicationState::Background);
    app::APNsShare::shareAPNsInstance().applicationDidReceiveRemoteNotification(payload);
    clock->advance(3);  // the page slides in, loads and hears its refused requests
    app::setRootNavigation(nullptr);
  }
  clock->advance(5);
  services.reset();
  platform::serviceCallLog().clear();
  platform::setHttpClient(previousHttp);
  platform::setScheduler(previousScheduler);
  return 0;
}
