// The update check. The app is distributed in-house and looks for new releases itself: at launch
// and at each return to the foreground until the dealer postpones an optional update, it reads
// "ZoredUveze3/update.json" from the update host and, when the release there is newer than the
// installed one, shows a forced or an optional update prompt. It also answers the version query
// of the version and more pages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkAPIEngine.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Observable.h"
#include "platform/net/HttpClient.h"

namespace app {

inline constexpr char kUserDefaultsVersionCheckCompleteKey[] = "kUserDefaultsVersionCheckCompleteKey";

class KDMVersionCheckAPI : public KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMVersionCheckAPI"; }
  std::string classApiPath() const override { return "ZoredUveze3/update.json"; }
  std::string httpMethod() const override { return "GET"; }
  KDMParams params() const override { return {}; }
};

class KDMVersionCheckResponse : public KDMNetworkResponseBase {
 public:
  // Answered without an envelope: the members stand alone.
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::None; }
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  bool isSuccess() const { return isSuccess_; }
  const std::optional<std::string>& updateInfo() const { return updateInfo_; }
  const std::optional<std::string>& version() const { return version_; }
  const std::optional<std::string>& preVersionInfo() const { return preVersionInfo_; }
  const std::optional<std::string>& size() const { return size_; }
  const std::optional<std::string>& preVersion() const { return preVersion_; }  // "lastVersion"
  const std::optional<std::string>& updateTitle() const { return updateTitle_; }
  const std::optional<platform::Json>& forcedUpdateVersion() const { return forcedUpdateVersion_; }

 private:
  bool isSuccess_ = false;
  std::optional<std::string> updateInfo_, version_, preVersionInfo_, size_, preVersion_, updateTitle_;
  std::optional<platform::Json> forcedUpdateVersion_;
};

class VersionService {
 public:
  using CheckCompletion = std::function<void(const std::shared_ptr<KDMVersionCheckResponse>& response,
                                             const std::optional<platform::HttpError>& error, bool isNewer)>;
  using QuerySuccess = std::function<void(bool isNewer, const platform::Json& info)>;
  using QueryFailure = std::function<void()>;

  // The app context's one service, made on first use.
  static VersionService& sharedInstance();

  VersionService();
  ~VersionService();
  VersionService(const VersionService&) = delete;
  VersionService& operator=(const VersionService&) = delete;

  // Marks the check incomplete and runs it with the prompt.
  void checkUpdate();
  void checkNewVersionInfoWithCompletion(CheckCompletion completion);
  // The version query; `failed` is never called (its callers keep what they showed).
  void ishasNewVersionwhenSuccess(QuerySuccess success, QueryFailure failed);
  static bool isServerVersion(const std::string& serverVersion, const std::string& localVersion);
  void appBecomeActive();
  bool isFirstRunning();

  bool isShowingAlert() const { return isShowingAlert_; }
  const std::shared_ptr<KDMNetworkAPIEngine>& engineVersion() const { return engineVersion_; }
  const std::shared_ptr<KDMVersionCheckAPI>& versionCheckApi() const { return versionCheckApi_; }

  // The platform's in-house install link of the manifest on the update host, over TLS.
  static std::string installLink();
  // Whether a newer `version` must be installed: the forced list is missing or empty, or names it.
  static bool isForcedUpdate(const std::optional<platform::Json>& forcedVersions, const std::string& version);

 private:
  void showPrompt(const KDMVersionCheckResponse& response);
  static std::string installedVersion();

  std::shared_ptr<KDMVersionCheckAPI> versionCheckApi_;
  std::shared_ptr<KDMNetworkAPIEngine> engineVersion_;
  std::shared_ptr<platform::HttpOperation> queryOperation_;
  bool isShowingAlert_ = false;
  platform::Subscription foreground_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
