// The client's process entry: installs the real scheduler, opens the data folder, hands control to
// the application with the app delegate, and runs the front end until the user quits: a desktop
// window with the console beside it when there is a display, the console alone otherwise.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <iostream>
#include <string>

#include "KdmConfig.h"
#include "app/AppDelegate.h"
#include "app/CardNetworkPayment.h"
#include "app/ConsoleCarPage.h"
#include "app/DemoFaultSwitch.h"
#include "app/WebPageFetcher.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "core/util/ScopedAppContext.h"
#include "auction/channel/GetSockedPortManager.h"
#include "core/Application.h"
#include "core/PageClassRegistry.h"
#include "mycars/MyCarViewController.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/services/MessagingShareSdk.h"
#include "platform/shell/Shell.h"
#include "platform/shell/WindowLauncher.h"
#include "platform/ui/NavigationController.h"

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
  platform::environment().setScreen({width, height, scale});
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

  // The card-payment plugin shows its sheet over the top-up page; the person pays or cancels there.
  platform::setCardPaymentPlugin(app::cardNetworkPaymentPlugin());

  // The web pages come from the marketplace's hosts; tests script theirs instead.
  app::WebPageFetcher::install();

  auto scheduler = platform::ThreadedScheduler::make();
  platform::setScheduler(scheduler);

  // The app's singletons live in this context and go with it, before the scheduler does.
  app::ScopedAppContext context;
  auto delegate = std::make_shared<app::AppDelegate>();
  auto& application = app::Application::sharedApplication();
  application.setDelegate(delegate);
  platform::Shell shell(delegate->window(), std::cin, std::cout);
  shell.setPageMaker(app::makePageOfClass);
  shell.setPagePresenter([](platform::ViewController& over, std::shared_ptr<platform::ViewController> stack) {
    app::presentAsPushAndPopAnimation(over, stack);
  });
  // A console push is one the person opens from outside the app: the app goes to the background,
  // comes back through the notification and is active again, so the opened payload is routed.
  shell.setPushReceiver([delegate, &application](const nlohmann::json& payload) {
    application.enterBackground();
    application.enterForeground();
    delegate->didReceiveRemoteNotification(payload);
    application.becomeActive();
  });
  // The car list and the my-cars lists will look the channel address up as they load; until they
  // exist, the console does it on request.
  shell.addCommand("channel", "channel [lookup]        the auction channel's address, or look it up again",
                   [delegate](const std::string& args) -> std::string {
                     if (args == "lookup") {
                       app::GetSockedPortManager::gettingSockedPort();
                       return "looking up the auction channel's address; 'channel' shows it\n";
                     }
                     if (!args.empty()) return "usage: channel [lookup]\n";
                     return "auction channel: " + delegate->socketUrl() + "\n";
                   });
  // The console's device has the messaging app: a share goes out to it, and `share` brings its
  // answer back to the app, as the messaging app's return link does.
  auto shareSdk = std::make_shared<platform::ScriptedMessagingShareSdk>();
  shareSdk->setInstalled(true);
  shareSdk->setApiSupported(true);
  platform::setMessagingShareSdk(shareSdk);
  shell.addCommand("share", "share [ok|fail]         the messaging app answers the last share: sent (default) or failed",
                   [delegate, shareSdk](const std::string& args) -> std::string {
                     if (!args.empty() && args != "ok" && args != "fail") return "usage: share [ok|fail]\n";
                     const auto sent = shareSdk->sentMessages();
                     if (sent.empty()) return "nothing was shared yet\n";
                     const bool failed = args == "fail";
                     shareSdk->scriptOpenURL(
                         {true, platform::MessagingResponse{platform::MessagingResponse::Kind::SendMessage, failed ? -1 : 0}});
                     delegate->handleOpenURL(std::string(kdm_config::kWxAppId) + "://platformId=wechat");
                     const auto& message = sent.back();
                     return "the messaging app answers the share \"" + message.title + "\" (" +
                            std::to_string(message.thumbnail.size()) + " bytes of picture): " +
                            (failed ? "failed" : "sent") + "\n";
                   });
  // The demo marketplace's faults, switched from here as from the window's controls.
  shell.addCommand("fault", app::DemoFaultSwitch::usage(),
                   platform::Shell::LaterCommand([](const std::string& args, platform::Shell::Answer answer) {
                     app::DemoFaultSwitch::perform(args, std::move(answer));
                   }));
  // Until the car lists are built, the console opens a car page by the car's publish id, and says
  // what became of it, with the screen.
  shell.addCommand("car", app::ConsoleCarPage::usage(),
                   platform::Shell::LaterCommand([&shell](const std::string& args, platform::Shell::Answer answer) {
                     app::ConsoleCarPage::open(args, std::move(answer), [&shell] { return shell.screen(); });
                   }));
  // Until the personal centre opens them, the console opens the my-cars lists by type.
  shell.addCommand("mycars", "mycars TYPE             open a my-cars list (0 followed, 1 bid on, 2 bought, 3 sold)",
                   [](const std::string& args) -> std::string {
                     if (args != "0" && args != "1" && args != "2" && args != "3") {
                       return "usage: mycars TYPE (0 followed, 1 bid on, 2 bought, 3 sold)\n";
                     }
                     if (app::currentMainPageType() != app::kMainPageTypeHome) return "sign in first\n";
                     auto navigation = app::rootNavigation();
                     auto top = navigation ? navigation->topViewController() : nullptr;
                     if (!top) return "no page is showing yet\n";
                     auto page = std::make_shared<app::MyCarViewController>();
                     page->setType(std::stoi(args));
                     auto stack = top->navigationController();
                     if (stack && !top->tabBarController()) {
                       stack->pushViewController(page, true);
                     } else {
                       app::presentAsPushAndPopAnimation(*top, platform::NavigationController::make(page));
                     }
                     return "opening " + app::MyCarViewController::titleOfType(page->type()) + "\n";
                   });
  scheduler->mainQueue()->async([delegate, &application] {
    delegate->didFinishLaunchingWithOptions(nlohmann::json::object());
    application.becomeActive();
  });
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
