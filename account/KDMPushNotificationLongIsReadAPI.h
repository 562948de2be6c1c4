// Reports one notice as read ("Activity/PushNotificationLongIsRead.ashx" on the main API host).
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMPushNotificationLongIsReadAPI : public KDMNetworkAPIBase {
 public:
  KDMPushNotificationLongIsReadAPI(std::optional<std::string> sessionId, std::optional<std::string> pushnotificationid)
      : sessionId_(std::move(sessionId)), pushnotificationid_(std::move(pushnotificationid)) {}
  std::string className() const override { return "KDMPushNotificationLongIsReadAPI"; }
  std::string classApiPath() const override { return "Activity/PushNotificationLongIsRead.ashx"; }
  // "sessionid" (lower case) and "req" = {"pushnotificationid": id} as JSON text.
  KDMParams params() const override;

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::string> pushnotificationid_;
};

class KDMPushNotificationLongIsReadResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMPushNotificationLongIsReadResponse);

}  // namespace app
