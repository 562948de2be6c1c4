// A fixture for the app shell's tests: virtual time, scripted HTTP replies, user defaults in a
// temporary folder, a 375 x 667 screen at scale 2, installed version "2.1", a key window, and a
// process exit that is only recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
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

namespace app::testing {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scheduler_ = platform::SimulatedScheduler::make();
    previousScheduler_ = platform::setScheduler(scheduler_);
    client_ = std::make_shared<platform::ScriptedHttpClient>();
    previousClient_ = platform::setHttpClient(client_);
    folder_ = std::filesystem::temp_directory_path() /
              ("kdm-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    platform::UserDefaults::reset(folder_ / "defaults.json");
    auto& env = platform::environment();
    env.setScreen({375, 667, 2});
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
    platform::environment().reset();
    platform::setHttpClient(previousClient_);
    platform::setScheduler(previousScheduler_);
    platform::UserDefaults::reset();
    std::filesystem::remove_all(folder_);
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
  std::shared_ptr<platform::Scheduler> previousScheduler_;
  std::shared_ptr<platform::HttpClient> previousClient_;
};

}  // namespace app::testing
