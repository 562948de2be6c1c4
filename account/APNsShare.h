// The push-service wrapper: starts the push client at launch, keeps its tags and alias in step with
// login and logout, and reports a tapped notification.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Observable.h"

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

}  // namespace app
