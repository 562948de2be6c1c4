// The program's set-up, in the one order the program runs in: the scheduler first, then the
// services (the data folder and its stored settings, the screen, the HTTP client), the web page
// fetcher, the plug-ins (the card-payment plugin, the messaging app's share SDK), the app context,
// and the app delegate; a console is then lent the app's pages and its commands. Whatever a service
// makes as it is set up (the page reader's queue) belongs to the scheduler already in place.
// The process entry and the tests of the whole app all set it up here, so a test runs the app
// wired as the program wires it; a test gives what it varies (its scheduler, data folder, screen,
// HTTP client and window). Everything put in is put back, backwards, when the set-up goes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/util/ScopedAppContext.h"
#include "platform/foundation/Environment.h"

namespace platform {
class CardPaymentPlugin;
class HttpClient;
class MessagingShareSdk;
class Scheduler;
class ScriptedMessagingShareSdk;
class Shell;
class Window;
}  // namespace platform

namespace app {

class AppDelegate;

class AppSetup {
 public:
  struct Options {
    // What everything runs on: the program's real threads, or a test's own clock.
    std::shared_ptr<platform::Scheduler> scheduler;
    // The folder of the stored settings ("defaults.json") and the app's files; empty: the
    // environment's own.
    std::filesystem::path dataFolder;
    // The screen pages are laid out for; none: the environment's.
    std::optional<platform::ScreenMetrics> screen;
    // What requests go through; empty: the process's own client.
    std::shared_ptr<platform::HttpClient> http;
    // The window the app shows its pages in; empty: the delegate's own.
    std::shared_ptr<platform::Window> window;
  };

  explicit AppSetup(const Options& options);
  ~AppSetup();
  AppSetup(const AppSetup&) = delete;
  AppSetup& operator=(const AppSetup&) = delete;

  const std::shared_ptr<AppDelegate>& delegate() const { return delegate_; }
  // The messaging app the console's device has: a share goes out to it, and the console's `share`
  // brings its answer back.
  const std::shared_ptr<platform::ScriptedMessagingShareSdk>& shareSdk() const { return shareSdk_; }

  // Lends `shell` the app's pages by class name, its slide-in presentation, the pushes a person
  // opens from outside, and the app's commands (channel, share, fault, car, mycars). `shell` must
  // outlive neither this set-up nor its own commands' answers.
  void lendTo(platform::Shell& shell);

  // The launch, as the system starts the app: the delegate finishes launching on the main queue,
  // then the app turns active.
  void launch();

 private:
  std::shared_ptr<platform::Scheduler> previousScheduler_;
  std::shared_ptr<platform::HttpClient> previousHttp_;
  bool httpInstalled_ = false;
  std::shared_ptr<platform::ScriptedMessagingShareSdk> shareSdk_;
  std::shared_ptr<platform::CardPaymentPlugin> previousPaymentPlugin_;
  std::shared_ptr<platform::MessagingShareSdk> previousShareSdk_;
  std::optional<ScopedAppContext> context_;
  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace app
