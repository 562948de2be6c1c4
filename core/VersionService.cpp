/*
 * Fetches the release description from the update host, compares its version with the installed
 * one and turns a newer release into a prompt or an answer for a page. The prompting path starts
 * in checkUpdate, which clears a stored flag and sends the request through the engine; showPrompt
 * then acts on the button pressed. Here only the postponing of an optional update sets the flag,
 * and while it is unset a return to the foreground checks again. The query for pages uses the
 * shared HTTP client instead. Both paths decide through isServerVersion and isForcedUpdate, so
 * they agree on what is newer and what is forced.
 */
#include "core/VersionService.h"

#include <cctype>

#include "KdmConfig.h"
#include "core/Application.h"
#include "core/VersionUpdateTipsAlertView.h"
#include "core/net/ServerAuthority.h"
#include "core/net/Signatures.h"
#include "core/util/AppTools.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace app {

KDM_REGISTER_RESPONSE_CLASS(KDMVersionCheckResponse);

namespace {

constexpr char kUpdatePath[] = "ZoredUveze3/update.json";
constexpr char kManifestPath[] = "ZoredUveze3/buyer.plist";

// The configured update host, or the same host on the server the app delegate's engines were sent
// to (a test's own marketplace), so the update check always asks the server the other requests ask.
std::string updateHost() { return hostFor(kdm_config::kUpdateHost); }

// Handing out the pointer itself, by reference, lets sharedInstance fill the slot and
// resetSharedInstance empty it. A service reference taken before a reset must not be used after
// it.
std::unique_ptr<VersionService>& sharedSlot() {
  static std::unique_ptr<VersionService> service;
  return service;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part, so
// the result has at least one element.
std::vector<std::string> splitAtDots(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '.') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// The integer value of the part's leading digits; 0 when it has none.
long long leadingNumber(const std::string& part) {
  long long value = 0;
  std::size_t i = 0;
  while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '-' || part[i] == '+')) negative = part[i++] == '-';
  for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i) {
    // Tested before the multiplication, so the value cannot pass 10^15 + 9 and a long run of
    // digits cannot overflow; the digits after that are ignored.
    if (value > 100000000000000LL) break;  // far beyond any version number
    value = value * 10 + (part[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

void KDMVersionCheckResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Success means only that a dictionary arrived; the members may still be missing, so readers
  // have to allow for empty optionals.
  isSuccess_ = dictionary.has_value();
  if (!dictionary) return;
  updateInfo_ = platform::stringForKey(*dictionary, "updateInfo");
  version_ = platform::stringForKey(*dictionary, "version");
  preVersionInfo_ = platform::stringForKey(*dictionary, "preVersionInfo");
  size_ = platform::stringForKey(*dictionary, "size");
  preVersion_ = platform::stringForKey(*dictionary, "lastVersion");
  updateTitle_ = platform::stringForKey(*dictionary, "updateTitle");
  forcedUpdateVersion_ = platform::arrayForKey(*dictionary, "forcedUpdateVersion");
}

VersionService& VersionService::sharedInstance() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<VersionService>();
  return *slot;
}

void VersionService::resetSharedInstance() { sharedSlot().reset(); }

// Construction sends no request. It subscribes to the return to the foreground, so a check at
// launch needs its own call of checkUpdate.
VersionService::VersionService() : engineVersion_(std::make_shared<KDMNetworkAPIEngine>(updateHost())) {
  foreground_ = platform::NotificationCenter::defaultCenter().addObserver(
      kApplicationWillEnterForegroundNotification, nullptr, [this](const platform::Notification&) { appBecomeActive(); });
}

VersionService::~VersionService() {
  *alive_ = false;
  // The prompt path's callback captures this, so a check still under way is cancelled here; the
  // weak copy of alive_ it also holds expires once the members are destroyed.
  if (versionCheckApi_) versionCheckApi_->cancel();
  if (queryOperation_) queryOperation_->cancel();
}

// An unreadable bundle version becomes "", which compares as 0, so a release numbered above zero
// then counts as newer.
std::string VersionService::installedVersion() { return KDMAppTools::bundleVersionShort().value_or(""); }

// True only when the server's version is strictly newer. The shorter list is padded with "0" and
// the first differing part decides, by number and not by text: "2.10" against "2.9.3" becomes
// 2,10,0 against 2,9,3 and is newer because 9 < 10, while "2.1" and "2.1.0" are equal.
bool VersionService::isServerVersion(const std::string& serverVersion, const std::string& localVersion) {
  auto server = splitAtDots(serverVersion);
  auto local = splitAtDots(localVersion);
  while (server.size() < local.size()) server.push_back("0");
  while (local.size() < server.size()) local.push_back("0");
  for (std::size_t i = 0; i < server.size(); ++i) {
    const long long s = leadingNumber(server[i]);
    const long long l = leadingNumber(local[i]);
    if (s != l) return l < s;
  }
  return false;
}

// Forced is the default: a value that is not an array counts like a missing list. Entries are
// compared as exact text, so "2.1" in the list does not match version "2.1.0", although
// isServerVersion holds them equal.
bool VersionService::isForcedUpdate(const std::optional<platform::Json>& forcedVersions, const std::string& version) {
  if (!forcedVersions || !forcedVersions->is_array() || forcedVersions->empty()) return true;
  for (const auto& entry : *forcedVersions) {
    if (entry.is_string() && entry.get<std::string>() == version) return true;
  }
  return false;
}

std::string VersionService::installLink() {
  std::string host = updateHost();
  // The link brings its own scheme, so one in the configured host is cut off; the slash is added
  // because kManifestPath starts without one.
  if (auto scheme = host.find("://"); scheme != std::string::npos) host = host.substr(scheme + 3);
  if (!host.empty() && host.back() != '/') host += '/';
  return "itms-services://?action=download-manifest&url=https://" + host + kManifestPath;
}

void VersionService::checkUpdate() {
  // Cleared before the request goes out, so a failed check or an unanswered prompt leaves it unset
  // and the next return to the foreground tries again.
  platform::UserDefaults::standard().setBool(false, kUserDefaultsVersionCheckCompleteKey);
  std::weak_ptr<bool> alive = alive_;
  checkNewVersionInfoWithCompletion(
      [this, alive](const std::shared_ptr<KDMVersionCheckResponse>& response, const std::optional<platform::HttpError>&,
                    bool isNewer) {
        // The liveness test comes first because the next one reads a member. isShowingAlert_ keeps
        // a return to the foreground from stacking a second prompt on an open one; a failed
        // request arrives with isNewer false and ends here silently.
        if (alive.expired() || isShowingAlert_ || !isNewer || !response) return;
        showPrompt(*response);
      });
}

void VersionService::showPrompt(const KDMVersionCheckResponse& response) {
  // Each way out that leaves the app running has to lower this flag again, or later checks would
  // never show a prompt.
  isShowingAlert_ = true;
  const bool forced = isForcedUpdate(response.forcedUpdateVersion(), response.version().value_or(""));
  auto prompt = VersionUpdateTipsAlertView::alertViewWithTitle(response.updateTitle().value_or(""),
                                                              response.updateInfo().value_or(""), forced);
  if (!prompt) {
    isShowingAlert_ = false;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  prompt->showWithCompletion([this, alive, forced](bool update) {
    if (alive.expired()) return;
    isShowingAlert_ = false;
    // Updating leaves the stored flag unset, so an install that was not completed is offered
    // again. Declining a forced update ends the process; declining an optional one sets the flag,
    // which silences appBecomeActive until checkUpdate is called again.
    if (update) {
      platform::environment().openURL(installLink());
    } else if (forced) {
      platform::environment().exitProcess(0);
    } else {
      platform::UserDefaults::standard().setBool(true, kUserDefaultsVersionCheckCompleteKey);
    }
  });
}

void VersionService::checkNewVersionInfoWithCompletion(CheckCompletion completion) {
  if (versionCheckApi_) versionCheckApi_->cancel();
  auto api = std::make_shared<KDMVersionCheckAPI>();
  versionCheckApi_ = api;
  // The server may have been switched since this service was made (the shared service outlives
  // a test's set-up); a request never goes to the previous one.
  if (const std::string host = updateHost(); engineVersion_->hostName() != host) {
    engineVersion_ = std::make_shared<KDMNetworkAPIEngine>(host);
  }
  // These blocks capture the completion but not this; the two helpers they call are static. A
  // reply without a version is compared as "" and so is not newer than the installed one.
  api->setSuccessBlock([completion](const std::shared_ptr<KDMNetworkResponseBase>& base) {
    auto response = std::dynamic_pointer_cast<KDMVersionCheckResponse>(base);
    const std::string version = response && response->version() ? *response->version() : "";
    const bool newer = isServerVersion(version, installedVersion());
    if (completion) completion(response, std::nullopt, newer);
  });
  api->setFailBlock([completion](const std::optional<platform::HttpError>& error) {
    if (completion) completion(nullptr, error, false);
  });
  api->startInEngine(engineVersion_);
}

void VersionService::ishasNewVersionwhenSuccess(QuerySuccess success, QueryFailure failed) {
  (void)failed;  // never called: the pages keep what they showed before
  std::string url = updateHost();
  if (!url.empty() && url.back() != '/') url += '/';
  url += kUpdatePath;
  // Only the update host's own requests: the hosts of a test marketplace may share one address.
  platform::httpClient().cancelOperationsContaining(url);
  platform::HttpRequest request;
  request.method = "GET";
  request.url = url;
  platform::HttpCallbacks callbacks;
  callbacks.completion = [success](const platform::HttpResponse& reply) {
    // An empty body, or one that is not a JSON object, ends the query without calling success.
    if (reply.body.empty()) return;
    auto json = platform::convertStringToJson(reply.body);
    if (!json || !json->is_object()) return;
    auto text = [&](const char* key) {
      auto it = json->find(key);
      return dealWithServerString(it == json->end() ? std::nullopt : std::optional<platform::Json>(*it));
    };
    platform::Json info = {{"version", text("version")},     {"updateInfo", text("updateInfo")},
                           {"preVersionInfo", text("preVersionInfo")}, {"size", text("size")},
                           {"lastVersion", text("lastVersion")}};
    const bool newer = isServerVersion(info["version"].get<std::string>(), installedVersion());
    // isForced is added only for a newer release, as the text "1" or "0"; callers must look at
    // isNewer before reading it.
    if (newer) {
      auto forced = json->find("forcedUpdateVersion");
      info["isForced"] = isForcedUpdate(forced == json->end() ? std::nullopt : std::optional<platform::Json>(*forced),
                                        info["version"].get<std::string>())
                             ? "1"
                             : "0";
    }
    // The answer is delivered on the main queue. It runs after this handler has returned, so the
    // block holds its own copies.
    platform::mainQueue().async([success, newer, info] {
      if (success) success(newer, info);
    });
  };
  queryOperation_ = platform::httpClient().start(std::move(request), std::move(callbacks));
}

void VersionService::appBecomeActive() {
  if (!platform::UserDefaults::standard().boolForKey(kUserDefaultsVersionCheckCompleteKey)) checkUpdate();
}

// Answers true once for each change of the installed version: the call that finds a difference
// also stores the new value, so a second call returns false and a caller needing the answer twice
// must keep it.
bool VersionService::isFirstRunning() {
  auto& defaults = platform::UserDefaults::standard();
  const std::string installed = installedVersion();
  if (defaults.stringForKey("localVersion").value_or("") != installed) {
    defaults.setString(installed, "localVersion");
    defaults.synchronize();
    return true;
  }
  return false;
}

}  // namespace app
