// The messaging-app share SDK's delegate: registers the app with the SDK at launch and receives
// the answers of the messaging app when it returns to this one.
#pragma once

#include "platform/services/MessagingShareSdk.h"

namespace app {

class WXShareInstance : public platform::MessagingShareDelegate {
 public:
  static WXShareInstance& sharedInstance();
  void registerWXApp();
  void onResponse(const platform::MessagingResponse& response) override;
};

}  // namespace app
