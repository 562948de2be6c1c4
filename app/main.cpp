// The client's process entry: sets the app up on the real scheduler and the data folder (see
// AppSetup), launches it, and runs the front end until the user quits: a desktop window with the
// console beside it when there is a display, the console alone otherwise.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/AppDelegate.h"
#include "app/AppSetup.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/shell/Shell.h"
#include "platform/shell/WindowLauncher.h"

namespace {

// The phone screens pages are laid out for, in points.
bool knownScreen(const std::string& text, double& width, double& height) {
  static const std::pair<const char*, std::pair<double, double>> kScreens[] = {
      {"320x480", {320, 480}}, {"320x568", {320, 568}}, {"375x667", {375, 667}}, {"414x736", {414, 736}}};
  for (const auto& [name, size] : kScreens) {
    if (text == name) {
      width = size.first;
      height = size.second;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir;
  bool consoleOnly = false;
  double width = 375, height = 667, scale = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data-dir" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (arg == "--console") {
      consoleOnly = true;
    } else if (arg == "--screen" && i + 1 < argc && knownScreen(argv[i + 1], width, height)) {
      ++i;
    } else if (arg == "--scale" && i + 1 < argc && (std::strcmp(argv[i + 1], "1") == 0 || std::strcmp(argv[i + 1], "2") == 0 ||
                                                    std::strcmp(argv[i + 1], "3") == 0)) {
      scale = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--data-dir FOLDER] [--console] [--screen 320x480|320x568|375x667|414x736] [--scale 1|2|3]\n",
                   argv[0]);
      return 2;
    }
  }
  std::filesystem::path folder;
  if (!dataDir.empty()) {
    folder = dataDir;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      std::fprintf(stderr, "cannot use the data folder %s: %s\n", dataDir.c_str(), error.message().c_str());
      return 1;
    }
  }

  auto scheduler = platform::ThreadedScheduler::make();
  app::AppSetup setup({.scheduler = scheduler, .dataFolder = folder, .screen = platform::ScreenMetrics{width, height, scale}});
  auto delegate = setup.delegate();
  platform::Shell shell(delegate->window(), std::cin, std::cout);
  setup.lendTo(shell);
  setup.launch();
  // What is still queued when the person quits (a page's slide, a reply, a timer) holds pages: it
  // goes here, on this thread, while the app's singletons and the run loop its pages ask on their
  // way out are still there, not after them at the process's end.
  auto quit = [&scheduler](int status) {
    scheduler->shutdown();
    return status;
  };
#ifdef KDM_WITH_WINDOW
  // A window when there is a display, with the console beside it on the terminal.
  if (!consoleOnly) {
    platform::WindowLauncher::Launch launch{
        .window = delegate->window(), .shell = &shell, .options = {.width = width, .height = height, .scale = scale}};
    if (platform::WindowLauncher::run(launch)) return quit(0);
    std::printf("%s: the app runs in the console\n", launch.why.c_str());
  }
#else
  if (!consoleOnly) std::printf("this build has no window (GTK 4 was missing): the app runs in the console\n");
#endif
  return quit(shell.run() ? 0 : 1);
}
