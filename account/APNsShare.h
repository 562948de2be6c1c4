// The one wrapper of the push-message service client: it starts the client at launch, hands it
// the device token, keeps the tags "all" and "login" and the signed-in dealer's alias in step with
// sign-in and sign-out, clears the icon badge at sign-out, and shows the page an opened
// notification names by its "type". Nothing else in the app talks to the push client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Observable.h"

namespace app {

inline constexpr char kPushAliasType[] = "VIZEZEVIVOD";
inline constexpr char kPushTagAll[] = "all";
inline constexpr char kPushTagLogin[] = "login";
// The user-defaults key of the device token last handed to the push client (its raw bytes).
inline constexpr char kDeviceTokenDefaultsKey[] = "deviceToken";
inline constexpr char kPushCategoryIdentifier[] = "category1";
inline constexpr char kPushActivityTitle[] = "活动";

class APNsShare {
 public:
  // The app context's one push wrapper.
  static APNsShare& shareAPNsInstance();

  // Starts the push client and registers for badge, sound and alert notifications (with the
  // interactive category on systems from 8.0 on), then switches the client's log off.
  void startWithAppkey(const std::string& appKey, const nlohmann::json& launchOptions);
  void addObserverNotificationAboutLoginAndLogOut();
  void removeObserverNotificationAboutLoginAndLogOut();
  // A notification the platform delivered: routed only when the app is not active (the user
  // opened it, or it launched the app).
  void applicationDidReceiveRemoteNotification(const nlohmann::json& payload);
  // A token that differs from the stored one (byte by byte) is stored and clears the device's tags
  // first; any token is then registered with the tag "all" and the sign-in tags.
  void registerDeviceToken(const std::optional<std::vector<std::uint8_t>>& token);
  void appLogin();
  void appLogout();
  // Reports the click and shows what "type" names: 8 the liked cars, 2 the activity web page,
  // 1 an alert offering the install link, anything else the unused coupons.
  void goToDetailAPNs(const nlohmann::json& payload);

  void addTagWithTag(const std::string& tag);
  void removeTagWithTag(const std::string& tag);
  void removeAllTag();
  void addAlias(const std::optional<std::string>& alias, const std::string& type);
  void removeAlias(const std::optional<std::string>& alias, const std::string& type);
  void unregisterForRemoteNotifications();

  const std::optional<std::string>& aliasName() const { return aliasName_; }

 private:
  std::optional<std::string> aliasName_;
  platform::Subscription login_;
  platform::Subscription logout_;
};

}  // namespace app
