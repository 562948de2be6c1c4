// Fresh stand-ins for every outside service, installed for as long as this object lives, with
// the process-wide call log emptied; the previous services come back when it goes. For tests and
// the demo, which script the stand-ins through these members.
#pragma once

#include <memory>

#include "platform/services/CallLog.h"
#include "platform/services/CardPaymentPlugin.h"
#include "platform/services/CodeScanner.h"
#include "platform/services/LocationService.h"
#include "platform/services/Map.h"
#include "platform/services/MessagingShareSdk.h"
#include "platform/services/PerformanceAgent.h"
#include "platform/services/PushClient.h"
#include "platform/services/SoundPlayer.h"
#include "platform/services/UsageAnalytics.h"
#include "platform/services/Vibration.h"

namespace platform {

class ServiceStandIns {
 public:
  ServiceStandIns();
  ~ServiceStandIns();
  // A copy would hold the same saved services and restore them a second time. Deleting the copy
  // also leaves the class without a move.
  ServiceStandIns(const ServiceStandIns&) = delete;
  ServiceStandIns& operator=(const ServiceStandIns&) = delete;

  const std::shared_ptr<RecordingPerformanceAgent> performanceAgent =
      std::make_shared<RecordingPerformanceAgent>();
  const std::shared_ptr<RecordingUsageAnalytics> analytics =
      std::make_shared<RecordingUsageAnalytics>();
  const std::shared_ptr<ScriptedMapManager> mapManager = std::make_shared<ScriptedMapManager>();
  const std::shared_ptr<RecordingPushClient> pushClient = std::make_shared<RecordingPushClient>();
  const std::shared_ptr<ScriptedMessagingShareSdk> shareSdk =
      std::make_shared<ScriptedMessagingShareSdk>();
  const std::shared_ptr<ScriptedCardPaymentPlugin> paymentPlugin =
      std::make_shared<ScriptedCardPaymentPlugin>();
  const std::shared_ptr<ScriptedLocationService> location =
      std::make_shared<ScriptedLocationService>();
  const std::shared_ptr<ScriptedCodeScanner> scanner = std::make_shared<ScriptedCodeScanner>();
  const std::shared_ptr<RecordingSoundPlayer> sound = std::make_shared<RecordingSoundPlayer>();
  const std::shared_ptr<RecordingVibration> vibration = std::make_shared<RecordingVibration>();

 private:
  // Holds shared ownership, so a replaced service stays alive until it is restored. It is null
  // when the slot had not been used before.
  std::shared_ptr<PerformanceAgent> previousPerformanceAgent_;
  std::shared_ptr<UsageAnalytics> previousAnalytics_;
  std::shared_ptr<MapManager> previousMapManager_;
  std::shared_ptr<PushClient> previousPushClient_;
  std::shared_ptr<MessagingShareSdk> previousShareSdk_;
  std::shared_ptr<CardPaymentPlugin> previousPaymentPlugin_;
  std::shared_ptr<LocationService> previousLocation_;
  std::shared_ptr<CodeScanner> previousScanner_;
  std::shared_ptr<SoundPlayer> previousSound_;
  std::shared_ptr<Vibration> previousVibration_;
};

}  // namespace platform
