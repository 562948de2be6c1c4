#include "core/session/UserManager.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/util/AppContext.h"
#include "core/util/Decimal.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace app {
namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

}  // namespace

UserManager::UserManager() { restoreStoredUser(); }

UserManager::~UserManager() {
  // A cancelled request calls neither of its blocks, so none can reach a dead manager.
  if (loginApi_) loginApi_->cancel();
}

UserManager& UserManager::sharedInstance() {
  return AppContext::current().shared<UserManager>();
}

void UserManager::restoreStoredUser() {
  std::shared_ptr<KDMUser> stored;
  if (const auto data = defaults().dataForKey(kUserDefaultsKeyUserInfo)) {
    if (auto user = platform::unarchiveObjectWithData<KDMUser>(*data)) {
      stored = std::make_shared<KDMUser>(std::move(*user));
    }
  }
  setUser(std::move(stored));  // an unreadable archive is removed: a signed-out start
}

void UserManager::setUser(std::shared_ptr<KDMUser> user) {
  user_ = std::move(user);
  if (user_) {
    defaults().setData(platform::archivedDataWithRootObject(*user_), kUserDefaultsKeyUserInfo);
  } else {
    defaults().removeObjectForKey(kUserDefaultsKeyUserInfo);
  }
  defaults().synchronize();
  // Judged by this entry alone: on a full disk a sign-out still takes it off the file while
  // another setting waits for room.
  userStored_ = defaults().isSaved(kUserDefaultsKeyUserInfo);
}

void UserManager::setFund(const std::string& fund, const std::optional<std::string>& sessionId) {
  if (!user_ || !sessionId || sessionId->empty() || user_->sessionId != sessionId) return;
  if (!Decimal::parse(fund) || user_->fund == fund) return;
  user_->fund = fund;
  setUser(user_);
}

void UserManager::loginWithUserName(const std::optional<std::string>& userName,
                                    const std::optional<std::string>& password, LoginCompletion completion) {
  if (loginApi_) loginApi_->cancel();
  loginApi_ = std::make_shared<KDMLoginAPI>(userName, password);
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  if (!engine) {
    // Nowhere to send it: the same outcome as a request that cannot reach the server.
    setUser(nullptr);
    if (completion) completion(std::string(kLoginNetworkErrorText));
    return;
  }
  // The blocks refer to the manager without owning it: its destructor cancels the request.
  loginApi_->setSuccessBlock([this, userName, password, completion](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    const auto response = std::dynamic_pointer_cast<KDMLoginResponse>(reply);
    // A success without the ids a session needs would sign in a dealer whose every later
    // request fails: it is the login's failure.
    const auto user = response ? response->user() : nullptr;
    const bool usable = user && user->userId && !user->userId->empty() && user->sessionId && !user->sessionId->empty();
    if (!response || response->result() != 0 || !usable) {
      setUser(nullptr);
      const auto message = response ? response->loginErrorMessage() : std::nullopt;
      if (completion) completion(message && !message->empty() ? *message : std::string(kLoginRefusedText));
      return;
    }
    auto signedIn = std::make_shared<KDMUser>(*user);
    signedIn->loginUserName = userName;
    signedIn->password = password;
    setUser(signedIn);
    setLastLoginUserName(userName);
    KDMNetworkAPIBase::configDESKey(signedIn->userKey.value_or(""));
    if (completion) completion(std::nullopt);
    platform::NotificationCenter::defaultCenter().post(kLoginSuccessNotification);
  });
  loginApi_->setFailBlock([this, completion](const std::optional<platform::HttpError>&) {
    setUser(nullptr);
    if (completion) completion(std::string(kLoginNetworkErrorText));
  });
  loginApi_->startInEngine(engine);
}

void UserManager::loginWithCurrentUserWithCompletion(LoginCompletion completion) {
  const std::optional<std::string> name = user_ ? user_->loginUserName.value_or("") : "";
  const std::optional<std::string> password = user_ ? user_->password.value_or("") : "";
  loginWithUserName(name, password, std::move(completion));
}

void UserManager::logoutCurrentSellerWithCompletion(std::function<void()> completion) {
  setUser(nullptr);
  setHasReadEmissionTips(false);
  if (completion) completion();
  platform::NotificationCenter::defaultCenter().post(kLogoutNotification);
}

std::optional<std::string> UserManager::lastLoginUserName() const {
  return defaults().stringForKey(kUserDefaultsKeyLastLoginUserName);
}

void UserManager::setLastLoginUserName(const std::optional<std::string>& name) {
  defaults().setString(name, kUserDefaultsKeyLastLoginUserName);
}

bool UserManager::hasReadEmissionTips() const { return defaults().boolForKey(kSearchEmissionTipsHasShownKey); }

void UserManager::setHasReadEmissionTips(bool value) {
  defaults().setBool(value, kSearchEmissionTipsHasShownKey);
  defaults().synchronize();
}

}  // namespace app
