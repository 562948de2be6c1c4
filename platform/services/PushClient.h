// The push-message service client: start, registration for remote notifications, the device
// token, tags, the user alias and click reports. The app reads none of the client's replies, so
// the operations take no reply handler.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/CallLog.h"

namespace platform {

// Notification type mask bits.
enum NotificationType : unsigned {
  NotificationTypeBadge = 1,
  NotificationTypeSound = 2,
  NotificationTypeAlert = 4,
};

enum class NotificationActivationMode { Foreground, Background };

struct NotificationAction {
  std::string identifier;
  std::string title;
  NotificationActivationMode activationMode = NotificationActivationMode::Foreground;
  bool authenticationRequired = false;
  bool destructive = false;
};

struct NotificationCategory {
  std::string identifier;
  std::vector<NotificationAction> actions;  // for the default context, in order
};

struct UserNotificationSettings {
  unsigned types = 0;  // NotificationType mask
  std::vector<NotificationCategory> categories;
};

class PushClient {
 public:
  virtual ~PushClient() = default;
  virtual void start(const std::string& appKey, const nlohmann::json& launchOptions) = 0;
  // Registration on systems without user-notification settings: a type mask only.
  virtual void registerForRemoteNotificationTypes(unsigned types) = 0;
  virtual void registerForRemoteNotifications(const UserNotificationSettings& settings) = 0;
  virtual void setLogEnabled(bool enabled) = 0;
  virtual void registerDeviceToken(const std::vector<std::uint8_t>& token) = 0;
  virtual void addTag(const std::string& tag) = 0;
  virtual void removeTag(const std::string& tag) = 0;
  virtual void removeAllTags() = 0;
  // The alias may be missing: signing out with no alias added still asks to remove one.
  virtual void addAlias(const std::optional<std::string>& alias, const std::string& type) = 0;
  virtual void removeAlias(const std::optional<std::string>& alias, const std::string& type) = 0;
  // Counts an opened notification.
  virtual void reportNotificationOpened(const nlohmann::json& payload) = 0;
  // The number on the application's icon, which belongs to the notification service.
  virtual void setApplicationIconBadgeNumber(int number) = 0;
};

// Records every call ("push"). The token is logged as lower-case hexadecimal text, the settings as
// {"types", "categories": [{"identifier", "actions": [{"identifier", "title", "activationMode"
// ("foreground"/"background"), "authenticationRequired", "destructive"}]}]}, a missing alias as
// null.
class RecordingPushClient : public PushClient, public CallRecorder {
 public:
  RecordingPushClient() : CallRecorder("push") {}
  void start(const std::string& appKey, const nlohmann::json& launchOptions) override;
  void registerForRemoteNotificationTypes(unsigned types) override;
  void registerForRemoteNotifications(const UserNotificationSettings& settings) override;
  void setLogEnabled(bool enabled) override;
  void registerDeviceToken(const std::vector<std::uint8_t>& token) override;
  void addTag(const std::string& tag) override;
  void removeTag(const std::string& tag) override;
  void removeAllTags() override;
  void addAlias(const std::optional<std::string>& alias, const std::string& type) override;
  void removeAlias(const std::optional<std::string>& alias, const std::string& type) override;
  void reportNotificationOpened(const nlohmann::json& payload) override;
  void setApplicationIconBadgeNumber(int number) override;
};

nlohmann::json toJson(const UserNotificationSettings& settings);

PushClient& pushClient();
// Installs `client` (empty: a fresh recording stand-in on next use); returns the previous one.
std::shared_ptr<PushClient> setPushClient(std::shared_ptr<PushClient> client);

}  // namespace platform
