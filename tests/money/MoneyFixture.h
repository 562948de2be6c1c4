// The money pages on virtual time: scripted replies, a signed-in dealer with a session and a DES
// key, engines of the test's own for the main API and card-payment hosts, fresh service
// stand-ins (the card-payment plugin among them) and a key window at 375 x 667.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/PageClassRegistry.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkAPIEngine.h"
#include "core/session/UserManager.h"
#include "money/KDMPay.h"
#include "money/MoneyCells.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/render/Render.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

// Sets up the shared state for money page tests and gives them short helpers over it. A test
// scripts replies with the reply helpers, puts a page in the window with show(), lets run() drain
// the scheduler, then reads back the requests sent or the text on screen. SetUp points the network
// roles at the fixture's engines and signs the dealer in, so a test that needs another session
// calls signIn() again before acting.
inline constexpr char kSessionId[] = "S-7f3a";
inline constexpr char kUserKey[] = "k7Dm2016";

class MoneyTest : public PageTestBase {
 protected:
  explicit MoneyTest(platform::ScreenMetrics screen = platform::ScreenMetrics{375, 667, 2})
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-money", .screen = screen}),
        scheduler_(schedulerPtr()),
        client_(&http()),
        window_(windowPtr()),
        driver_(&driver()),
        services_(&services()) {}

  void SetUp() override {
    PageTestBase::SetUp();
    mainEngine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
    payEngine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/pay");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, mainEngine_);
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::UnionPay, payEngine_);
    // The same key goes to the network layer here and to the user in signIn(), so both sides agree
    // on it.
    KDMNetworkAPIBase::configDESKey(kUserKey);
    signIn(kSessionId);
    registerMoneyPages();
  }

  void TearDown() override {
    // Moves virtual time on so that work still pending runs while the page is in place. The root
    // is then cleared before the base tears down what the page relies on.
    scheduler_->advance(10);
    window_->setRootViewController(nullptr);
    PageTestBase::TearDown();
  }

  // nullopt signs the dealer out by removing the user altogether. An empty string is different: it
  // leaves a user in place whose session id is empty.
  void signIn(const std::optional<std::string>& sessionId) {
    if (!sessionId) {
      UserManager::sharedInstance().setUser(nullptr);
      return;
    }
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = sessionId;
    user->userKey = kUserKey;
    UserManager::sharedInstance().setUser(user);
  }

  // Shows `page` at the root of a navigation stack in the window.
  std::shared_ptr<platform::NavigationController> show(const std::shared_ptr<platform::ViewController>& page) {
    auto nav = platform::NavigationController::make(page);
    window_->setRootViewController(nav);
    run();
    return nav;
  }

  void reply(const std::string& urlPart, const nlohmann::json& body) {
    client_->replyTo(urlPart, platform::ScriptedReply::withBody(body.dump()));
  }
  void replyText(const std::string& urlPart, std::string body, int status = 200) {
    client_->replyTo(urlPart, platform::ScriptedReply::withBody(std::move(body), status));
  }
  void replyFailure(const std::string& urlPart) {
    client_->replyTo(urlPart, platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  }
  void run() { scheduler_->runUntilIdle(); }

  // Counts by substring of the absolute address, repeats included, so a short part such as "/pay"
  // matches each request whose address contains it.
  std::size_t requestsTo(const std::string& urlPart) const {
    std::size_t n = 0;
    for (auto& r : client_->requests()) n += r.absoluteUrl.find(urlPart) != std::string::npos;
    return n;
  }
  // Returns the first field with this name. The "<absent>" marker keeps a missing field apart from
  // one sent empty, and hasField() relies on it.
  static std::string field(const platform::ScriptedHttpClient::Record& record, const std::string& name) {
    for (auto& [key, value] : record.request.fields)
      if (key == name) return value;
    return "<absent>";
  }
  static bool hasField(const platform::ScriptedHttpClient::Record& record, const std::string& name) {
    return field(record, name) != "<absent>";
  }
  // The overlay's text while it shows, else "".
  static std::string hudText() {
    if (!TaviProgressHUD::isVisible()) return "";
    return TaviProgressHUD::sharedView()->stringLabel()->text();
  }
  // Looks only at the one view findByText returns, and a view that exists but is not visible
  // counts as not showing.
  bool showing(const std::string& text) const {
    auto view = driver_->findByText(text);
    return view && platform::TestDriver::isVisible(*view);
  }

  // Draws the window to money-pictures/<name>.png in the test's build folder, for a person to
  // look at; false with the reason when it cannot.
  ::testing::AssertionResult picture(const std::string& name) {
    run();
    std::error_code ignored;
    // The error_code overload keeps a folder failure from throwing. The result of the drawing call
    // below decides what the test sees.
    std::filesystem::create_directories("money-pictures", ignored);
    std::string error;
    if (platform::renderWindowToPng(*window_, "money-pictures/" + name + ".png", 2, &error)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << error;
  }

  std::shared_ptr<platform::SimulatedScheduler> scheduler_;
  // The raw pointers belong to the base fixture and must not be deleted here.
  platform::ScriptedHttpClient* client_;
  std::shared_ptr<platform::Window> window_;
  platform::TestDriver* driver_;
  platform::ServiceStandIns* services_;
  std::shared_ptr<KDMNetworkAPIEngine> mainEngine_;
  std::shared_ptr<KDMNetworkAPIEngine> payEngine_;
};

}  // namespace app::test
