// The dealer's notices ("Activity/GetPushNotificationList.ashx" on the main API host).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/PushNotificationModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetPushNotificationListAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMGetPushNotificationListAPI(std::optional<std::string> sessionId) : sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMGetPushNotificationListAPI"; }
  std::string classApiPath() const override { return "Activity/GetPushNotificationList.ashx"; }
  // "sessionId" and an empty "req".
  KDMParams params() const override { return {{"sessionId", sessionId_.value_or("")}, {"req", ""}}; }

 private:
  std::optional<std::string> sessionId_;
};

class KDMGetPushNotificationListResponse : public KDMNetworkResponseBase {
 public:
  // One notice per dictionary of the data's "list"; a reply without that list fails in the
  // request layer.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::vector<std::shared_ptr<PushNotificationModel>>& pushMessageListArray() const { return list_; }

 private:
  std::vector<std::shared_ptr<PushNotificationModel>> list_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetPushNotificationListResponse);

}  // namespace app
