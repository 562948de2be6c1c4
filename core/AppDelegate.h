// The application delegate: the launch sequence that makes the request engines (kept by role in
// core/net's KDMNetworkEngines, where pages get them) and sets the channel address, that styles the overlay and the bars, shows the window, starts
// the root navigator and the update check, follows the application-wide notifications and starts
// the outside services. It answers session expiry by returning to the login page once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Application.h"
#include "core/net/KDMNetworkEngines.h"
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

  // Launch step 1, on its own so a page can be tested against the engines.
  void createEngines();

  // Sends every engine, the update check and the channel to `authority` ("127.0.0.1:PORT")
  // instead of the one built in, keeping each host's scheme and path; "" restores the built-in
  // hosts. For running the whole
  // app against a marketplace started on another port (an end-to-end test's own server).
  static void setServerAuthorityOverride(std::string authority);
  // `configured` with its authority replaced by the override, or unchanged when there is none.
  static std::string hostFor(const std::string& configured);

  const std::shared_ptr<platform::Window>& window() const { return window_; }
  // The engines by role (see KDMNetworkEngines; pages ask there, not here).
  std::shared_ptr<KDMNetworkAPIEngine> enginNet() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineUnionPay() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineCrm() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineImage() const;
  std::shared_ptr<KDMNetworkAPIEngine> enginePhp() const;
  std::shared_ptr<KDMNetworkAPIEngine> engineWXBack() const;
  std::string socketUrl() const;
  void setSocketUrl(std::string url);

 private:
  static std::shared_ptr<KDMNetworkAPIEngine> engine(KDMNetworkEngines::Role role);

  std::shared_ptr<platform::Window> window_;
  std::vector<platform::Subscription> observers_;
};

}  // namespace app
