#include "app/AppSetup.h"

#include <string>
#include <utility>

#include "KdmConfig.h"
#include "app/AppDelegate.h"
#include "app/CardNetworkPayment.h"
#include "app/ConsoleCarPage.h"
#include "app/DemoFaultSwitch.h"
#include "app/WebPageFetcher.h"
#include "auction/channel/GetSockedPortManager.h"
#include "core/Application.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "mycars/MyCarViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/services/MessagingShareSdk.h"
#include "platform/shell/Shell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

namespace app {

AppSetup::AppSetup(const Options& options) {
  // The scheduler first: what the services below make (a queue, a timer) is made on it.
  previousScheduler_ = platform::setScheduler(options.scheduler);

  auto& environment = platform::environment();
  if (!options.dataFolder.empty()) {
    environment.setDataDirectory(options.dataFolder);
    platform::UserDefaults::reset(options.dataFolder / "defaults.json");
  }
  if (options.screen) environment.setScreen(*options.screen);
  if (!environment.infoValue("CFBundleShortVersionString")) environment.setInfoValue("CFBundleShortVersionString", "2.1");
  if (options.http) {
    previousHttp_ = platform::setHttpClient(options.http);
    httpInstalled_ = true;
  }

  // The web pages come from the marketplace's hosts, read on the scheduler's threads.
  WebPageFetcher::install();

  // The card-payment plugin shows its sheet over the top-up page; the person pays or cancels there.
  previousPaymentPlugin_ = platform::setCardPaymentPlugin(cardNetworkPaymentPlugin());
  // The device has the messaging app.
  shareSdk_ = std::make_shared<platform::ScriptedMessagingShareSdk>();
  shareSdk_->setInstalled(true);
  shareSdk_->setApiSupported(true);
  previousShareSdk_ = platform::setMessagingShareSdk(shareSdk_);

  // The app's singletons live in this context and go with it, before the services and the
  // scheduler do.
  context_.emplace();
  delegate_ = std::make_shared<AppDelegate>(options.window);
  Application::sharedApplication().setDelegate(delegate_);
}

AppSetup::~AppSetup() {
  delegate_.reset();
  context_.reset();
  platform::setMessagingShareSdk(previousShareSdk_);
  platform::setCardPaymentPlugin(previousPaymentPlugin_);
  platform::WebView::setPageFetcher(nullptr);
  if (httpInstalled_) platform::setHttpClient(previousHttp_);
  platform::setScheduler(previousScheduler_);
}

void AppSetup::launch() {
  platform::scheduler().mainQueue()->async([delegate = delegate_] {
    delegate->didFinishLaunchingWithOptions(nlohmann::json::object());
    Application::sharedApplication().becomeActive();
  });
}

void AppSetup::lendTo(platform::Shell& shell) {
  shell.setPageMaker(makePageOfClass);
  shell.setPagePresenter([](platform::ViewController& over, std::shared_ptr<platform::ViewController> stack) {
    presentAsPushAndPopAnimation(over, std::move(stack));
  });
  // A console push is one the person opens from outside the app: the app goes to the background,
  // comes back through the notification and is active again, so the opened payload is routed.
  std::weak_ptr<AppDelegate> weakDelegate = delegate_;
  shell.setPushReceiver([weakDelegate](const nlohmann::json& payload) {
    auto delegate = weakDelegate.lock();
    if (!delegate) return;
    auto& application = Application::sharedApplication();
    application.enterBackground();
    application.enterForeground();
    delegate->didReceiveRemoteNotification(payload);
    application.becomeActive();
  });
  // The car list and the my-cars lists will look the channel address up as they load; until they
  // exist, the console does it on request.
  shell.addCommand("channel", "channel [lookup]        the auction channel's address, or look it up again",
                   [weakDelegate](const std::string& args) -> std::string {
                     if (args == "lookup") {
                       GetSockedPortManager::gettingSockedPort();
                       return "looking up the auction channel's address; 'channel' shows it\n";
                     }
                     if (!args.empty()) return "usage: channel [lookup]\n";
                     auto delegate = weakDelegate.lock();
                     return "auction channel: " + (delegate ? delegate->socketUrl() : std::string()) + "\n";
                   });
  // `share` brings the messaging app's answer to the last share back to the app, as the messaging
  // app's return link does.
  shell.addCommand("share", "share [ok|fail]         the messaging app answers the last share: sent (default) or failed",
                   [weakDelegate, shareSdk = shareSdk_](const std::string& args) -> std::string {
                     if (!args.empty() && args != "ok" && args != "fail") return "usage: share [ok|fail]\n";
                     const auto sent = shareSdk->sentMessages();
                     if (sent.empty()) return "nothing was shared yet\n";
                     const bool failed = args == "fail";
                     shareSdk->scriptOpenURL(
                         {true, platform::MessagingResponse{platform::MessagingResponse::Kind::SendMessage, failed ? -1 : 0}});
                     if (auto delegate = weakDelegate.lock()) {
                       delegate->handleOpenURL(std::string(kdm_config::kWxAppId) + "://platformId=wechat");
                     }
                     const auto& message = sent.back();
                     return "the messaging app answers the share \"" + message.title + "\" (" +
                            std::to_string(message.thumbnail.size()) + " bytes of picture): " + (failed ? "failed" : "sent") +
                            "\n";
                   });
  // The demo marketplace's faults, switched from here as from the window's controls.
  shell.addCommand("fault", DemoFaultSwitch::usage(),
                   platform::Shell::LaterCommand([](const std::string& args, platform::Shell::Answer answer) {
                     DemoFaultSwitch::perform(args, std::move(answer));
                   }));
  // Until the car lists are built, the console opens a car page by the car's publish id, and says
  // what became of it, with the screen.
  shell.addCommand("car", ConsoleCarPage::usage(),
                   platform::Shell::LaterCommand([&shell](const std::string& args, platform::Shell::Answer answer) {
                     ConsoleCarPage::open(args, std::move(answer), [&shell] { return shell.screen(); });
                   }));
  // Until the personal centre opens them, the console opens the my-cars lists by type.
  shell.addCommand("mycars", "mycars TYPE             open a my-cars list (0 followed, 1 bid on, 2 bought, 3 sold)",
                   [](const std::string& args) -> std::string {
                     if (args != "0" && args != "1" && args != "2" && args != "3") {
                       return "usage: mycars TYPE (0 followed, 1 bid on, 2 bought, 3 sold)\n";
                     }
                     if (currentMainPageType() != kMainPageTypeHome) return "sign in first\n";
                     auto navigation = rootNavigation();
                     auto top = navigation ? navigation->topViewController() : nullptr;
                     if (!top) return "no page is showing yet\n";
                     auto page = std::make_shared<MyCarViewController>();
                     page->setType(std::stoi(args));
                     auto stack = top->navigationController();
                     if (stack && !top->tabBarController()) {
                       stack->pushViewController(page, true);
                     } else {
                       presentAsPushAndPopAnimation(*top, platform::NavigationController::make(page));
                     }
                     return "opening " + MyCarViewController::titleOfType(page->type()) + "\n";
                   });
}

}  // namespace app
