// A fixture for the app shell's tests: virtual time, scripted HTTP replies, user defaults in a
// temporary folder, a 375 x 667 screen at scale 2, installed version "2.1", a key window, and a
// process exit that is only recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VersionService.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/AppTestEnvironment.h"

namespace app::testing {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testEnvironment_.emplace(testsupport::AppTestOptions{
        .scriptedHttp = true, .dataFolderPrefix = "kdm-shell", .screen = platform::ScreenMetrics{375, 667, 2}});
    scheduler_ = testEnvironment_->scheduler();
    client_ = testEnvironment_->http();
    folder_ = testEnvironment_->dataFolder();
    auto& env = platform::environment();
    env.setInfoValue("CFBundleShortVersionString", "2.1");
    env.setDataDirectory(folder_);
    env.setExitHandler([this](int status) { exits_.push_back(status); });
    window_ = platform::Window::make();
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<platform::TestDriver>(window_);
  }

  void TearDown() override {
    VersionService::resetSharedInstance();
    scheduler_->runUntilIdle();
    driver_.reset();
    window_.reset();
    testEnvironment_.reset();
  }

  void reply(const std::string& urlPart, std::string body, int status = 200) {
    client_->replyTo(urlPart, platform::ScriptedReply::withBody(std::move(body), status));
  }
  void run() { scheduler_->runUntilIdle(); }
  void advance(double seconds) { scheduler_->advance(seconds); }

  std::shared_ptr<platform::SimulatedScheduler> scheduler_;
  std::shared_ptr<platform::ScriptedHttpClient> client_;
  std::shared_ptr<platform::Window> window_;
  std::unique_ptr<platform::TestDriver> driver_;
  std::vector<int> exits_;
  std::filesystem::path folder_;

 private:
  std::optional<testsupport::AppTestEnvironment> testEnvironment_;
};

}  // namespace app::testing
