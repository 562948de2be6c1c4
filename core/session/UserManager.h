// The one session of the app: the signed-in dealer, kept in the user defaults across launches,
// login through the main API engine (KDMNetworkEngines::Role::Net), re-login with the stored credentials, and logout.
//
// Main queue only (the shared instance may be made from any thread). A new login cancels the
// one in flight, whose completion then never runs. The stored user holds the typed password the
// re-login needs; the defaults file is owner-only and nothing here logs it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIEngine.h"
#include "core/session/LoginAPI.h"
#include "core/session/User.h"

namespace app {

inline constexpr char kLoginSuccessNotification[] = "LoginSuccessNotification";
inline constexpr char kLogoutNotification[] = "LogoutNotification";

inline constexpr char kUserDefaultsKeyUserInfo[] = "kUserDefaultsKeyUserInfo";
inline constexpr char kUserDefaultsKeyLastLoginUserName[] = "kUserDefaultsKeyLastLoginUserName";
inline constexpr char kSearchEmissionTipsHasShownKey[] = "kSearchEmissionTipsHasShownKey";

inline constexpr char kLoginRefusedText[] = "登录失败，请稍后重试！";
inline constexpr char kLoginNetworkErrorText[] = "网络连接错误！";
// Told once at a sign-in whose session the device could not keep (a full disk).
inline constexpr char kSessionNotStoredText[] = "登录信息未能保存到本机，下次打开需重新登录";
// Told at a sign-out the device could not keep (a data folder that cannot be changed at all): the
// stored session is still there for the next start.
inline constexpr char kSignOutNotStoredText[] = "退出登录未能保存到本机，下次打开仍会登录此账号";

class UserManager {
 public:
  // Takes an error text, or none on success.
  using LoginCompletion = std::function<void(const std::optional<std::string>& error)>;

  // The app context's one manager, made on first use: it restores the stored user.
  static UserManager& sharedInstance();
  ~UserManager();
  UserManager(const UserManager&) = delete;
  UserManager& operator=(const UserManager&) = delete;

  const std::shared_ptr<KDMUser>& currentUser() const { return user_; }
  const std::shared_ptr<KDMUser>& user() const { return user_; }
  // Stores the user's archive (none removes it) and flushes the defaults. The user is this run's
  // either way; whether the device kept it is userStored().
  void setUser(std::shared_ptr<KDMUser> user);
  // False when the last setUser could not be saved: the next start will not find that user (a
  // sign-in on a full disk) or will find the one signed out (a read-only data folder). A sign-out
  // is saved on a full disk too.
  bool userStored() const { return userStored_; }
  // The dealer's available deposit (yuan) as a reply to a request made with `sessionId` gave it:
  // the signed-in user's `fund` takes it and is stored, so whatever judges the deposit reads the
  // figure learnt last. Nothing when that session is not the signed-in one (the dealer signed out,
  // or another signed in, while the reply was on its way) or when the text is not an amount.
  void setFund(const std::string& fund, const std::optional<std::string>& sessionId);
  const std::shared_ptr<KDMLoginAPI>& loginApi() const { return loginApi_; }

  void loginWithUserName(const std::optional<std::string>& userName, const std::optional<std::string>& password,
                         LoginCompletion completion);
  // Logs in again with the current user's login name and password (empty texts without one).
  void loginWithCurrentUserWithCompletion(LoginCompletion completion);
  // Signs out: the stored user is removed, the emission-tips flag cleared, then the completion
  // runs and "LogoutNotification" is posted. The last login name and the DES key stay. The
  // dealer is signed out for this run either way; userStored() says whether the disk took it.
  void logoutCurrentSellerWithCompletion(std::function<void()> completion);

  std::optional<std::string> lastLoginUserName() const;
  void setLastLoginUserName(const std::optional<std::string>& name);
  bool hasReadEmissionTips() const;
  void setHasReadEmissionTips(bool value);

 private:
  friend class AppContext;
  UserManager();
  void restoreStoredUser();

  std::shared_ptr<KDMUser> user_;
  bool userStored_ = true;
  std::shared_ptr<KDMLoginAPI> loginApi_;
};

}  // namespace app
