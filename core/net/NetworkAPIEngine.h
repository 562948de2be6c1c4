#pragma once
// The request engine of one server host: it forms the addresses of its requests, hands their
// operations to the process-wide HTTP client and owns the requests while they run.
//
// Engines are made once per server role and kept for the life of the process; make them with
// std::make_shared (requests refer to their engine through a weak_ptr). Main queue only.

#include <memory>
#include <string>
#include <vector>

#include "core/net/ReplyEnvelope.h"
#include "platform/net/HttpClient.h"

namespace app {

class KDMNetworkAPIBase;

class KDMNetworkAPIEngine : public std::enable_shared_from_this<KDMNetworkAPIEngine> {
 public:
  // `hostName` is a host ("127.0.0.1:8100"), optionally with a path after it
  // ("127.0.0.1:8100/upload.php") and optionally with its own "http://" or "https://" scheme.
  explicit KDMNetworkAPIEngine(std::string hostName);
  // Cancels what still runs, so no request of a dropped engine calls back.
  ~KDMNetworkAPIEngine();
  KDMNetworkAPIEngine(const KDMNetworkAPIEngine&) = delete;
  KDMNetworkAPIEngine& operator=(const KDMNetworkAPIEngine&) = delete;

  const std::string& hostName() const { return hostName_; }

  // How the back end behind this engine wraps its answers (the main API's "result" unless the
  // engine's role says otherwise; KDMNetworkEngines sets it by role).
  ReplyEnvelope replyEnvelope() const { return replyEnvelope_; }
  void setReplyEnvelope(ReplyEnvelope envelope) { replyEnvelope_ = envelope; }

  // The address of `path` on this host: "http://" + host + "/" + path. A path that already
  // begins with "/" gets no second one; no path, or exactly "/", gives the host's own address.
  // A trailing "?" of the path is kept.
  std::string urlForPath(const std::string& path) const;

  // Appends `api` unless that same object is already there.
  void enqueueApi(const std::shared_ptr<KDMNetworkAPIBase>& api);
  void removeApi(const KDMNetworkAPIBase* api);
  // Cancels the last-started running request whose full address contains `text` (case
  // sensitive); only that one. Nothing when none matches.
  void cancelApiContainingUrl(const std::string& text);
  void cancelAllApis();
  // The running requests, in the order they were started.
  const std::vector<std::shared_ptr<KDMNetworkAPIBase>>& apiQueue() const { return apiQueue_; }

  // Starts `request` in the process-wide HTTP client, with the app's User-Agent
  // ("<bundle name>/<build>") unless the request carries its own.
  std::shared_ptr<platform::HttpOperation> enqueueOperation(platform::HttpRequest request,
                                                            platform::HttpCallbacks callbacks);

  // "<CFBundleName>/<CFBundleVersion>" from the environment's bundle information.
  static std::string userAgent();

 private:
  std::string hostName_;
  ReplyEnvelope replyEnvelope_ = ReplyEnvelope::Result;
  std::vector<std::shared_ptr<KDMNetworkAPIBase>> apiQueue_;
};

}  // namespace app
