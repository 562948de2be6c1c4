// The account pages on virtual time: scripted replies, a signed-in dealer (session and the
// password typed at login), an engine of the test's own for the main API host and a key window
// at 375 x 667.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "account/AccountPages.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkAPIEngine.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Environment.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/render/Render.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

inline constexpr char kAccountSession[] = "S-acc1";
inline constexpr char kAccountPassword[] = "kdm123";

// Nothing moves until the scheduler is run, so a test scripts its replies, shows a page, acts on
// it, calls run() and then reads the recorded requests, the overlay text or the page. Results do
// not depend on real timing or on a server.
class AccountTest : public PageTestBase {
 protected:
  AccountTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-account", .screen = platform::ScreenMetrics{375, 667, 2}}),
        scheduler_(schedulerPtr()),
        client_(&http()),
        window_(windowPtr()),
        driver_(&driver()) {}

  void SetUp() override {
    PageTestBase::SetUp();
    // Requests go out by role, so this engine takes the ones for Net. The HTTP client is scripted,
    // so nothing has to listen at its host.
    mainEngine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, mainEngine_);
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = kAccountSession;
    user->password = kAccountPassword;
    user->phoneNumber = "13800138000";
    // The user is filled in before it is set, so pages made afterwards find a complete session and
    // the password typed at login.
    UserManager::sharedInstance().setUser(user);
    registerAccountPages();
  }

  void TearDown() override {
    // Lets timers and animations still pending run out while the page and the window exist. Only
    // then is the root dropped, ahead of the base class's own teardown.
    scheduler_->advance(10);
    window_->setRootViewController(nullptr);
    PageTestBase::TearDown();
  }

  // Returns the navigation controller so that a test can follow what the page pushes or presents.
  // Work started by showing the page has already run by then.
  std::shared_ptr<platform::NavigationController> show(const std::shared_ptr<platform::ViewController>& page) {
    auto nav = platform::NavigationController::make(page);
    window_->setRootViewController(nav);
    run();
    return nav;
  }

  void reply(const std::string& urlPart, const nlohmann::json& body) {
    client_->replyTo(urlPart, platform::ScriptedReply::withBody(body.dump()));
  }
  // Takes the body as it is, so a test can also send text that is not valid JSON, which reply()
  // cannot produce.
  void replyText(const std::string& urlPart, std::string body) {
    client_->replyTo(urlPart, platform::ScriptedReply::withBody(std::move(body)));
  }
  void replyFailure(const std::string& urlPart) {
    // The request fails as a lost connection, without any response, unlike a reply whose content
    // reports an error.
    client_->replyTo(urlPart, platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  }
  void run() { scheduler_->runUntilIdle(); }

  // The engines the auction-authority application sends its photos and its form through.
  static void installApplicationEngines() {
    // SetUp() installs only the Net engine, so a test that sends an application calls this before
    // anything is uploaded or submitted.
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Image,
                                        std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/upload/"));
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Crm,
                                        std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/crm"));
  }
  // Taps the button titled `title` on the action sheet that shows; false when there is none.
  bool tapSheetButton(const std::string& title) {
    auto sheet = driver_->find<platform::ActionSheet>();
    if (!sheet) return false;
    // Titles must match exactly. A sheet without the title also gives false, and nothing is
    // tapped.
    for (int i = 0; i < sheet->numberOfButtons(); ++i) {
      if (sheet->buttonTitleAtIndex(i) == title) return sheet->tapButtonAtIndex(i);
    }
    return false;
  }

  std::size_t requestsTo(const std::string& urlPart) const {
    std::size_t n = 0;
    // Each match adds one. The part may stand anywhere in the URL, so "apply" also counts a
    // request to "api_mobile/apply"; pass a longer part to tell similar paths apart.
    for (auto& r : client_->requests()) n += r.absoluteUrl.find(urlPart) != std::string::npos;
    return n;
  }
  std::optional<platform::ScriptedHttpClient::Record> lastRequestTo(const std::string& urlPart) const {
    std::optional<platform::ScriptedHttpClient::Record> last;
    // The loop goes on after a match, so the latest request wins. The record is copied and stays
    // valid when more requests are made.
    for (auto& r : client_->requests())
      if (r.absoluteUrl.find(urlPart) != std::string::npos) last = r;
    return last;
  }
  static std::string field(const platform::ScriptedHttpClient::Record& record, const std::string& name) {
    for (auto& [key, value] : record.request.fields)
      if (key == name) return value;
    // A marker and not an empty string, so a field that was never sent can be told from one sent
    // empty.
    return "<absent>";
  }
  static std::string hudText() {
    // Empty while the overlay is hidden, so text left in the label is not taken for a message on
    // show.
    if (!TaviProgressHUD::isVisible()) return "";
    return TaviProgressHUD::sharedView()->stringLabel()->text();
  }
  // Replaces the field's text as a paste would, through the delegate and the change events.
  static void setText(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper; the calling
    // test goes on.
    ASSERT_TRUE(field);
    // Emptying the field first makes the range {0, 0} cover its whole content, so the text
    // replaces the old value and is not put in front of it. An empty text just leaves the field
    // cleared.
    field->setText("");
    field->becomeFirstResponder();
    if (!text.empty()) field->replaceRange({0, 0}, text);
    field->resignFirstResponder();
  }

  // Draws the window to account-pictures/<name>.png in the test's build folder.
  ::testing::AssertionResult picture(const std::string& name) {
    run();
    std::error_code ignored;
    // The error code form does not throw. If the folder cannot be made, writing the picture fails
    // and that error is reported.
    std::filesystem::create_directories("account-pictures", ignored);
    std::string error;
    if (platform::renderWindowToPng(*window_, "account-pictures/" + name + ".png", 2, &error)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << error;
  }

  std::shared_ptr<platform::SimulatedScheduler> scheduler_;
  platform::ScriptedHttpClient* client_;
  std::shared_ptr<platform::Window> window_;
  platform::TestDriver* driver_;
  std::shared_ptr<KDMNetworkAPIEngine> mainEngine_;
};

}  // namespace app::test
