#include "core/net/NetworkAPIBase.h"

#include "core/net/ReplyDecoding.h"
#include "core/net/Signatures.h"
#include "core/util/AppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace app {

namespace {

bool isFullAddress(const std::string& path) { return path.starts_with("http:") || path.starts_with("https:"); }

// The result code given to a "1" reply whose payload cannot be decrypted or read: it is not a
// success, whatever the table says about "1".
constexpr int64_t kUnreadableEncryptedPayload = 10;

// How many session expiries the app has answered in this context.
struct SessionEnds {
  std::uint64_t count = 0;
};

SessionEnds& sessionEnds() { return AppContext::current().shared<SessionEnds>(); }

}  // namespace

void KDMNetworkAPIBase::sessionHasEnded() { ++sessionEnds().count; }

bool KDMNetworkAPIBase::askedWithEndedSession() const { return sessionEnds().count != sessionEndsAtStart_; }

void KDMNetworkAPIBase::endForSessionExpiry() {
  auto self = shared_from_this();
  auto block = sessionEndBlock_;
  cancel();
  if (block) block();
}

KDMNetworkAPIBase::KDMNetworkAPIBase() = default;

KDMNetworkAPIBase::~KDMNetworkAPIBase() { cancel(); }

std::shared_ptr<KDMNetworkAPIBase> KDMNetworkAPIBase::apiWithURL(std::string url, std::string httpMethod,
                                                                 KDMParams parameters, platform::HttpHeaders httpHeaders,
                                                                 std::string responseFormat) {
  auto api = std::make_shared<KDMNetworkAPIBase>();
  api->setApiPath(std::move(url));
  api->setHttpMethod(std::move(httpMethod));
  api->setParams(std::move(parameters));
  api->setHeaders(std::move(httpHeaders));
  api->setFormat(std::move(responseFormat));
  return api;
}

void KDMNetworkAPIBase::configDESKey(const std::string& key) {
  platform::UserDefaults::standard().setString(key, kDESKeyDefaultsKey);
}

std::optional<std::string> KDMNetworkAPIBase::desKey() {
  return platform::UserDefaults::standard().stringForKey(kDESKeyDefaultsKey);
}

std::string KDMNetworkAPIBase::apiPath() const { return apiPath_ ? *apiPath_ : classApiPath(); }

void KDMNetworkAPIBase::operateOriginParams(const KDMParams& originParams, platform::HttpFields& textFields,
                                            std::vector<platform::HttpFilePart>& parts) const {
  const bool encryptSign = useDESEncryption();
  for (const auto& [key, value] : originParams) {
    if (const auto* image = value.image()) {
      // Every picture goes under the one upload field, whatever its key.
      parts.push_back({"imgUpload", "image.jpeg", "image/jpeg", image->jpeg});
    } else if (const auto* data = value.data()) {
      parts.push_back({key, "datafile", "content/unkown", data->bytes});
    } else if (const auto* text = value.text()) {
      textFields.emplace_back(key, encryptSign && key == "sign" ? desSign(*text, desKey()) : *text);
    }
  }
}

void KDMNetworkAPIBase::startInEngine(const std::shared_ptr<KDMNetworkAPIEngine>& engine) {
  if (isRequesting_) return;
  auto self = weak_from_this().lock();
  if (!engine || !self) {
    platform::logWarning(engine ? "a request not owned by a shared_ptr cannot start" : "a request needs an engine to start");
    return;
  }

  platform::HttpRequest request;
  operateOriginParams(params(), request.fields, request.files);
  const std::string path = apiPath();
  request.url = isFullAddress(path) ? path : engine->urlForPath(path);
  request.method = httpMethod();
  if (request.method.empty()) request.method = "GET";
  request.headers = headers_;
  request.timeout = timeoutInterval_;

  const std::uint64_t run = ++run_;
  sessionEndsAtStart_ = sessionEnds().count;
  std::weak_ptr<KDMNetworkAPIBase> weak = self;
  platform::HttpCallbacks callbacks;
  callbacks.completion = [weak, run](const platform::HttpResponse& response) {
    if (auto api = weak.lock()) api->handleResponse(run, response);
  };
  callbacks.error = [weak, run](const platform::HttpError& error) {
    if (auto api = weak.lock()) api->handleError(run, error);
  };
  // The progress callbacks keep the request alive until its operation is dropped.
  callbacks.uploadProgress = [self, run](double fraction) {
    if (self->isCurrentRun(run) && self->uploadProgressBlock_) {
      auto block = self->uploadProgressBlock_;
      block(fraction);
    }
  };
  callbacks.downloadProgress = [self, run](double fraction) {
    if (self->isCurrentRun(run) && self->downloadProgressBlock_) {
      auto block = self->downloadProgressBlock_;
      block(fraction);
    }
  };

  engine->enqueueApi(self);
  clientOperation_ = engine->enqueueOperation(std::move(request), std::move(callbacks));
  isRequesting_ = true;
  isCanceled_ = false;
  engine_ = engine;
}

void KDMNetworkAPIBase::cancel() {
  isCanceled_ = true;
  isRequesting_ = false;
  if (auto operation = std::move(clientOperation_)) operation->cancel();
  clientOperation_.reset();
  if (auto engine = engine_.lock()) engine->removeApi(this);
}

std::optional<std::string> KDMNetworkAPIBase::absoluteURLString() const {
  if (!clientOperation_) return std::nullopt;
  return clientOperation_->absoluteUrl();
}

void KDMNetworkAPIBase::handleResponse(std::uint64_t run, const platform::HttpResponse& response) {
  if (!isCurrentRun(run)) return;
  if (format_ == "image") {
    auto self = shared_from_this();  // ending the request may drop the engine's reference
    auto block = successBlock_;
    cancel();
    if (block) block(std::make_shared<KDMNetworkImageResponse>(response.body));
    return;
  }
  std::weak_ptr<KDMNetworkAPIBase> weak = weak_from_this();
  platform::globalQueue(platform::QueuePriority::High).async([weak, run, body = response.body]() {
    auto decoded = decodeReplyValue(body);
    platform::mainQueue().async([weak, run, decoded = std::move(decoded)]() mutable {
      if (auto api = weak.lock()) api->handleDecoded(run, std::move(decoded));
    });
  });
}

// The request ends before its callback runs, so the callback sees it idle and may start it
// again without the end of this run cancelling the new one.
void KDMNetworkAPIBase::handleDecoded(std::uint64_t run, std::optional<platform::Json> decoded) {
  if (!isCurrentRun(run)) return;
  auto self = shared_from_this();
  if (decoded && decoded->is_object()) {
    auto response = parseJSON(std::move(*decoded));
    // An observer of the session-expiry notification may have cancelled the request.
    if (!isCurrentRun(run)) return;
    const bool lacking = lacksItsPayload(response.get());
    // A failure, or the session-expired reply itself, of a session that has ended: the expiry
    // tells it. A success still reaches the page.
    if ((lacking || (response && !response->claimsSuccess())) && askedWithEndedSession()) return endForSessionExpiry();
    if (lacking) {
      auto block = failBlock_;
      cancel();
      if (block) block(std::nullopt);
      return;
    }
    auto block = successBlock_;
    cancel();
    if (block) block(response);
  } else {
    if (askedWithEndedSession()) return endForSessionExpiry();
    auto block = failBlock_;
    cancel();
    if (block) block(std::nullopt);
  }
}

// A success without its payload is no success: the page would show the empty texts and zeros
// its reply class filled in (or tell the dealer there is nothing where the marketplace has
// something it did not send).
bool KDMNetworkAPIBase::lacksItsPayload(const KDMNetworkResponseBase* response) const {
  if (response != nullptr && response->lacksItsResult()) {
    platform::logWarning(className() + ": the reply lacks \"result\"");
    return true;
  }
  if (response == nullptr || !response->claimsSuccess()) return false;
  if (const auto& missing = response->missingPayload()) {
    platform::logWarning(className() + ": the reply lacks \"" + *missing + "\"");
    return true;
  }
  if (!needsReplyList() || !response->missingList()) return false;
  platform::logWarning(className() + ": the reply lacks its list \"" + *response->missingList() + "\"");
  return true;
}

void KDMNetworkAPIBase::handleError(std::uint64_t run, const platform::HttpError& error) {
  if (!isCurrentRun(run)) return;
  if (askedWithEndedSession()) return endForSessionExpiry();
  auto self = shared_from_this();
  auto block = failBlock_;
  cancel();
  if (block) block(error);
}

std::shared_ptr<KDMNetworkResponseBase> KDMNetworkAPIBase::parseJSON(platform::Json reply) const {
  auto factory = KDMNetworkResponseBase::responseClassForAPIClass(className());
  if (!factory) return nullptr;
  auto response = factory();
  if (!response) return nullptr;

  const auto result = platform::stringForKey(reply, "result");
  if (!result || result->empty()) {
    // The PHP and CRM back ends: no result code, judged by "code" alone. A back end that answers
    // with a result and sent none gave no answer at all.
    const auto engine = engine_.lock();
    const auto envelope =
        response->servedEnvelope().value_or(engine ? engine->replyEnvelope() : ReplyEnvelope::Result);
    response->setLacksItsResult(envelope == ReplyEnvelope::Result);
    response->initWithOwnedDictionary(std::move(reply));
    return response;
  }

  bool unreadable = false;
  if (*result == "1") {
    std::optional<platform::Json> payload;
    if (auto data = platform::stringForKey(reply, "data")) {
      if (auto plain = platform::decryptWithKey(*data, desKey().value_or(""))) payload = decodeReplyObject(*plain);
    }
    unreadable = !payload;
    response->initWithOwnedDictionary(std::move(payload));
  } else if (*result == "0") {
    std::optional<platform::Json> payload;
    if (auto member = reply.find("data"); member != reply.end()) {
      if (member->is_string()) {
        payload = decodeReplyObject(member->get_ref<const std::string&>());
      } else if (member->is_object()) {
        payload = std::move(*member);
      }
    }
    response->initWithOwnedDictionary(std::move(payload));
  } else {
    response->initWithOwnedDictionary(std::move(reply));
  }

  response->setResultCode(result);
  response->setResult(unreadable ? kUnreadableEncryptedPayload : response->convertResultCode(result));
  if (response->result() == 1) platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
  return response;
}

}  // namespace app
