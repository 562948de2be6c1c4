/*
 * Turns push-client calls into call-log records, one per call, with the arguments in parameter
 * order inside a JSON array. Values JSON cannot hold directly are converted first: token bytes to
 * hex text, a missing alias to null, and the settings structure to nested objects. Callers reach
 * the client through a process-wide slot, which builds a recorder on first use if none was
 * installed.
 */
#include "platform/services/PushClient.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

using nlohmann::json;

namespace {

// An empty but present alias stays "", distinct from the null of a missing one. Both branches are
// spelled as json because the conditional needs one common type.
json aliasValue(const std::optional<std::string>& alias) {
  return alias ? json(*alias) : json(nullptr);
}

// Writes two digits per byte, high half first, so leading zeros survive: bytes 10 and 255 give
// "0aff". No bytes give "".
std::string hexText(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

}  // namespace

json toJson(const UserNotificationSettings& settings) {
  // Starting from json::array() logs an empty list as []; a default-constructed json would be
  // null.
  json categories = json::array();
  for (const auto& category : settings.categories) {
    json actions = json::array();
    for (const auto& action : category.actions) {
      // Each inner pair begins with a string key, so nlohmann builds an object here, not an array
      // of arrays.
      actions.push_back({
          {"identifier", action.identifier},
          {"title", action.title},
          {"activationMode", action.activationMode == NotificationActivationMode::Foreground
                                 ? "foreground"
                                 : "background"},
          {"authenticationRequired", action.authenticationRequired},
          {"destructive", action.destructive},
      });
    }
    categories.push_back({{"identifier", category.identifier}, {"actions", std::move(actions)}});
  }
  // The mask stays a number: badge plus alert is logged as 5.
  return {{"types", settings.types}, {"categories", std::move(categories)}};
}

void RecordingPushClient::start(const std::string& appKey, const json& launchOptions) {
  record("start", json::array({appKey, launchOptions}));
}

void RecordingPushClient::registerForRemoteNotificationTypes(unsigned types) {
  record("registerForRemoteNotificationTypes", json::array({types}));
}

void RecordingPushClient::registerForRemoteNotifications(const UserNotificationSettings& settings) {
  record("registerForRemoteNotifications", json::array({toJson(settings)}));
}

void RecordingPushClient::setLogEnabled(bool enabled) {
  record("setLogEnabled", json::array({enabled}));
}

void RecordingPushClient::registerDeviceToken(const std::vector<std::uint8_t>& token) {
  record("registerDeviceToken", json::array({hexText(token)}));
}

void RecordingPushClient::addTag(const std::string& tag) { record("addTag", json::array({tag})); }

void RecordingPushClient::removeTag(const std::string& tag) {
  record("removeTag", json::array({tag}));
}

void RecordingPushClient::removeAllTags() { record("removeAllTags"); }

void RecordingPushClient::addAlias(const std::optional<std::string>& alias,
                                   const std::string& type) {
  record("addAlias", json::array({aliasValue(alias), type}));
}

void RecordingPushClient::removeAlias(const std::optional<std::string>& alias,
                                      const std::string& type) {
  record("removeAlias", json::array({aliasValue(alias), type}));
}

void RecordingPushClient::reportNotificationOpened(const json& payload) {
  // The explicit json::array matters: in a bare braced list, a payload such as ["a", 1] could be
  // taken for a key and value and become {"a": 1}.
  record("reportNotificationOpened", json::array({payload}));
}

void RecordingPushClient::setApplicationIconBadgeNumber(int number) {
  record("setApplicationIconBadgeNumber", json::array({number}));
}

namespace {
detail::ServiceSlot<PushClient, RecordingPushClient>& pushClientSlot() {
  static detail::ServiceSlot<PushClient, RecordingPushClient> s;
  return s;
}
}  // namespace

// The reference does not share ownership. Fetch it anew for each use, since replacing the client
// can destroy the one it refers to.
PushClient& pushClient() { return pushClientSlot().get(); }
std::shared_ptr<PushClient> setPushClient(std::shared_ptr<PushClient> client) {
  return pushClientSlot().set(std::move(client));
}

}  // namespace platform
