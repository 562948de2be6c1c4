// The application delegate: the launch sequence that makes the request engines (kept by role in
// core/net's KDMNetworkEngines, where pages get them) and sets the channel address, that styles the overlay and the bars, shows the window, starts
// the root navigator and the update check, follows the application-wide notifications and starts
// the outside services. It answers session expiry by returning to the login page once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Application.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/LaunchParticipant.h"
#include "core/net/NetworkAPIEngine.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Window.h"

namespace app {

// The launch-option key of a remote-notification payload.
inline constexpr char kLaunchOptionsRemoteNotificationKey[] = "UIApplicationLaunchOptionsRemoteNotificationKey";

class AppDelegate : public ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // The shared application's delegate when it is an AppDelegate.
  static std::shared_ptr<AppDelegate> shared();

  explicit AppDelegate(std::shared_ptr<platform::Window> window = nullptr);
  ~AppDelegate() override;

  bool didFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  bool handleOpenURL(const std::string& url);
  bool openURL(const std::string& url, const std::string& sourceApplication);
  void applicationDidBecomeActive() override;
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token);
  void didReceiveRemoteNotification(const nlohmann::json& payload);

  void configTaviProgressHUD();
  void getCoupon();
  void operateSessionInvalid();
  void startLocation();
  // Offers the daily recommendation pop-up when it is due (switched on, not yet today, cars to
  // show) and home is in front (isHomeInFront) with a centre city chosen. Asked when home comes
  // up or comes in front again, when the centre city changes and when the app becomes active.
  void popGuessLike();
  // Whether home is what the dealer sees: the home root, its first tab chosen, nothing pushed on
  // home or presented over it.
  static bool isHomeInFront();

  // Launch step 1, on its own so a page can be tested against the engines.
  void createEngines();

  // A subsystem's part in the launch, the session expiry and becoming active; participants are
  // called in the order they were added, after the delegate's own steps.
  void addLaunchParticipant(std::shared_ptr<LaunchParticipant> participant);

  const std::shared_ptr<platform::Window>& window() const { return window_; }
  // The engines by role (see KDMNetworkEngines; pages ask there, not here).
  std::shared_ptr<KDMNetworkAPIEngine> enginNet() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineUnionPay() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineCrm() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineImage() const;
  std::shared_ptr<KDMNetworkAPIEngine> enginePhp() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineWXBack() const;
  // The channel address of the moment; the channel address lookup keeps it, this reads and
  // writes that one value.
  const std::string& socketUrl() const;
  void setSocketUrl(std::string url);

 private:
  static std::shared_ptr<KDMNetworkAPIEngine> engine(KDMNetworkEngines::Role role);
  void eachParticipant(const std::function<void(LaunchParticipant&)>& call);

  std::shared_ptr<platform::Window> window_;
  std::vector<platform::Subscription> observers_;
  std::vector<std::shared_ptr<LaunchParticipant>> participants_;
  bool homeWasInFront_ = false;
};

}  // namespace app
