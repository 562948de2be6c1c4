// The push-service and messaging-app wrappers and the personal-centre and more pages, as far as
// start-up and the home tab bar need them now.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BaseViewController.h"
#include "platform/foundation/Observable.h"
#include "platform/services/MessagingShareSdk.h"

namespace app {

class APNsShare {
 public:
  static APNsShare& shareAPNsInstance();
  static void resetForTesting();

  // Starts the push service and registers for alert, badge and sound notifications.
  void startWithAppkey(const std::string& appKey, const nlohmann::json& launchOptions);
  // Follows login and logout for the push tags and the alias of the signed-in user.
  void addObserverNotificationAboutLoginAndLogOut();
  void registerDeviceToken(const std::vector<std::uint8_t>& token);
  // A tapped notification (the application not active) is reported as opened; while active,
  // nothing.
  void applicationDidReceiveRemoteNotification(const nlohmann::json& payload);

 private:
  platform::Subscription login_;
  platform::Subscription logout_;
};

class WXShareInstance : public platform::MessagingShareDelegate {
 public:
  static WXShareInstance& sharedInstance();
  void registerWXApp();
  void onResponse(const platform::MessagingResponse& response) override;
};

class MyCenterViewController : public BaseViewController {
 public:
  std::string className() const override { return "MyCenterViewController"; }
  void viewDidLoad() override;
  // Shows `page` as the root of a new navigation stack, sliding in like a push.
  void customPushController(const std::shared_ptr<platform::ViewController>& page);
  // The deposit button: a new deposit page.
  void clickDepositButton();
};

class MoreViewController : public BaseViewController {
 public:
  std::string className() const override { return "MoreViewController"; }
  void viewDidLoad() override;
};

// Makes the personal-centre and more pages known by class name.
void registerAccountPages();

}  // namespace app
