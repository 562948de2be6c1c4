/*
 * Joins request paths to one host, holds running requests by shared pointer and starts their HTTP
 * operations with a User-Agent filled in. The queue and the HTTP client are separate steps:
 * enqueueApi only records a request, while enqueueOperation only starts a transfer and leaves the
 * queue alone. Cancelling goes through the request's own cancel(), which can change the queue, so
 * neither cancelling method calls it while iterating over apiQueue_.
 */
#include "core/net/NetworkAPIEngine.h"

#include <algorithm>
#include <cctype>

#include "core/net/NetworkAPIBase.h"
#include "platform/foundation/Environment.h"

namespace app {

namespace {

bool hasScheme(const std::string& text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

// Header names are compared without regard to case, so a caller's "user-agent" counts as present.
// The sizes are compared first because std::equal is given no end for `name`.
bool hasHeader(const platform::HttpHeaders& headers, const std::string& name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
    const std::string& key = header.first;
    return key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
             // std::tolower is undefined for negative values, which a plain char may hold, hence
             // the casts.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

}  // namespace

KDMNetworkAPIEngine::KDMNetworkAPIEngine(std::string hostName) : hostName_(std::move(hostName)) {}

KDMNetworkAPIEngine::~KDMNetworkAPIEngine() { cancelAllApis(); }

std::string KDMNetworkAPIEngine::urlForPath(const std::string& path) const {
  std::string base = hasScheme(hostName_) ? hostName_ : "http://" + hostName_;
  if (path.empty() || path == "/") return base;
  while (base.ends_with('/')) base.pop_back();
  if (path.front() == '/') return base + path;
  return base + "/" + path;
}

void KDMNetworkAPIEngine::enqueueApi(const std::shared_ptr<KDMNetworkAPIBase>& api) {
  if (!api) return;
  if (std::find(apiQueue_.begin(), apiQueue_.end(), api) != apiQueue_.end()) return;
  apiQueue_.push_back(api);
}

void KDMNetworkAPIEngine::removeApi(const KDMNetworkAPIBase* api) {
  std::erase_if(apiQueue_, [api](const auto& queued) { return queued.get() == api; });
}

void KDMNetworkAPIEngine::cancelApiContainingUrl(const std::string& text) {
  // An owning pointer, so the request outlives its removal from the queue during cancel().
  std::shared_ptr<KDMNetworkAPIBase> last;
  for (const auto& api : apiQueue_) {
    auto url = api->absoluteURLString();
    if (url && url->find(text) != std::string::npos) last = api;
  }
  if (last) last->cancel();
}

void KDMNetworkAPIEngine::cancelAllApis() {
  // Each cancelled request removes itself from the list.
  auto running = apiQueue_;
  for (const auto& api : running) api->cancel();
  // Drops whatever cancel() left in the queue.
  apiQueue_.clear();
}

std::shared_ptr<platform::HttpOperation> KDMNetworkAPIEngine::enqueueOperation(platform::HttpRequest request,
                                                                               platform::HttpCallbacks callbacks) {
  if (!hasHeader(request.headers, "User-Agent")) request.headers.emplace_back("User-Agent", userAgent());
  return platform::httpClient().start(std::move(request), std::move(callbacks));
}

std::string KDMNetworkAPIEngine::userAgent() {
  const auto& env = platform::environment();
  return env.infoValue("CFBundleName").value_or("") + "/" + env.infoValue("CFBundleVersion").value_or("");
}

}  // namespace app
