// The client's process entry: installs the real scheduler, opens the data folder, hands control to
// the application with the app delegate, and runs the console front end until the user quits.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/AppDelegate.h"
#include "core/Application.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/shell/Shell.h"

int main(int argc, char** argv) {
  std::string dataDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--data-dir FOLDER]\n", argv[0]);
      return 2;
    }
  }
  if (!dataDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) {
      std::fprintf(stderr, "cannot use the data folder %s: %s\n", dataDir.c_str(), error.message().c_str());
      return 1;
    }
    platform::environment().setDataDirectory(dataDir);
    platform::UserDefaults::reset(std::filesystem::path(dataDir) / "defaults.json");
  }
  if (!platform::environment().infoValue("CFBundleShortVersionString")) {
    platform::environment().setInfoValue("CFBundleShortVersionString", "2.1");
  }

  auto scheduler = platform::ThreadedScheduler::make();
  platform::setScheduler(scheduler);

  auto delegate = std::make_shared<app::AppDelegate>();
  auto& application = app::Application::sharedApplication();
  application.setDelegate(delegate);
  platform::Shell shell(delegate->window(), std::cin, std::cout);
  scheduler->mainQueue()->async([delegate, &application] {
    delegate->didFinishLaunchingWithOptions(nlohmann::json::object());
    application.becomeActive();
  });
  const bool ok = shell.run();
  application.reset();
  return ok ? 0 : 1;
}
