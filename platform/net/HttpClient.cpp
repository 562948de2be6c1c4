/*
 * Builds request addresses and runs the life of an operation from start to its single end.
 * HttpClient::start() records a weak reference to the new operation and passes it to the transport
 * through enqueue(); the transport's post calls queue tasks on the main queue, and those tasks run
 * the deliver methods. Each delivery checks the cancelled and finished flags under the operation's
 * mutex, then calls out with the mutex released. cancel() and finish() both take the callbacks
 * away, so whichever comes first decides the outcome. The process-wide client sits in a slot with
 * a mutex of its own.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "platform/net/CurlHttpClient.h"

namespace platform {

namespace {

// The bytes are taken as unsigned char because std::tolower is undefined for negative values other
// than EOF.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string statusText(int status) { return "HTTP status " + std::to_string(status); }

}  // namespace

std::string HttpResponse::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return {};
}

// Works byte by byte, so a multi-byte character becomes several escapes: the bytes C3 A9 give
// "%C3%A9". A space gives "%20", not "+".
std::string percentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

std::string formEncode(const HttpFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += percentEncode(key);
    out += '=';
    out += percentEncode(value);
  }
  return out;
}

// The separator depends on what the URL already holds. With the field q = "x y", "/a" becomes
// "/a?q=x%20y" and "/a?b=1" becomes "/a?b=1&q=x%20y", while a URL ending in '?' or '&' gets no
// separator.
std::string absoluteUrlFor(const HttpRequest& request) {
  if (request.method != "GET" || request.fields.empty()) return request.url;
  std::string url = request.url;
  if (url.find('?') == std::string::npos) {
    url += '?';
  } else if (url.back() != '?' && url.back() != '&') {
    url += '&';
  }
  return url + formEncode(request.fields);
}

// ---------------------------------------------------------------------------------------------

HttpOperation::HttpOperation(HttpRequest request, HttpCallbacks callbacks,
                             std::shared_ptr<Queue> mainQueue)
    : request_(std::move(request)),
      absoluteUrl_(absoluteUrlFor(request_)),
      mainQueue_(std::move(mainQueue)),
      callbacks_(std::move(callbacks)),
      wantsResponseHead_(static_cast<bool>(callbacks_.responseHead)),
      wantsBodyPieces_(static_cast<bool>(callbacks_.bodyPiece)) {}

void HttpOperation::cancel() {
  // Both are moved out under the lock and used after it: the mutex is not recursive, so a hook
  // that asked this operation for its state while it was held would deadlock.
  std::function<void()> hook;
  HttpCallbacks released;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    hook = std::move(cancelHook_);
    cancelHook_ = nullptr;
    released = std::move(callbacks_);
    callbacks_ = {};
  }
  // The callbacks (and what they own) die here, outside the lock.
  if (hook) hook();
}

bool HttpOperation::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool HttpOperation::isFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool HttpOperation::isRunning() const {
  std::lock_guard lock(mutex_);
  return !cancelled_ && !finished_;
}

void HttpOperation::setCancelHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  cancelHook_ = std::move(hook);
}

// The posted tasks own the operation, so it lives until its last result has been handed over.
void HttpOperation::postUploadProgress(double fraction, Seconds delay) {
  // shared_from_this() needs an operation already owned by a shared_ptr, as start() makes it; on
  // any other it throws.
  mainQueue_->after(delay, [this, keep = shared_from_this(), fraction] {
    deliverProgress(Progress::Upload, fraction);
  });
}

void HttpOperation::postDownloadProgress(double fraction, Seconds delay) {
  mainQueue_->after(delay, [this, keep = shared_from_this(), fraction] {
    deliverProgress(Progress::Download, fraction);
  });
}

void HttpOperation::postResponse(HttpResponse response, Seconds delay) {
  mainQueue_->after(delay, [this, keep = shared_from_this(), r = std::move(response)] {
    deliverResponse(r);
  });
}

void HttpOperation::postError(HttpError error, Seconds delay) {
  mainQueue_->after(delay, [this, keep = shared_from_this(), e = std::move(error)] {
    deliverError(e);
  });
}

void HttpOperation::postResponseHead(HttpResponse head, Seconds delay) {
  // The flag is const, so a transport thread can read it without the lock even while the main
  // queue is moving callbacks_ away.
  if (!wantsResponseHead_) return;
  head.body.clear();
  mainQueue_->after(delay, [this, keep = shared_from_this(), h = std::move(head)] { deliverHead(h); });
}

void HttpOperation::postBodyPiece(std::string piece, Seconds delay) {
  if (!wantsBodyPieces_ || piece.empty()) return;
  mainQueue_->after(delay, [this, keep = shared_from_this(), p = std::move(piece)] { deliverPiece(p); });
}

void HttpOperation::deliverHead(const HttpResponse& head) {
  std::function<void(const HttpResponse&)> callback;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || finished_) return;
    // Copied, not moved: the callback may cancel its own operation, which empties callbacks_, and
    // the copy keeps the running function alive.
    callback = callbacks_.responseHead;
  }
  if (callback) callback(head);
}

void HttpOperation::deliverPiece(const std::string& piece) {
  std::function<void(const std::string&)> callback;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || finished_) return;
    callback = callbacks_.bodyPiece;
  }
  if (callback) callback(piece);
}

void HttpOperation::deliverProgress(Progress which, double fraction) {
  std::function<void(double)> callback;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_ || finished_) return;
    callback = which == Progress::Upload ? callbacks_.uploadProgress : callbacks_.downloadProgress;
  }
  if (callback) callback(std::clamp(fraction, 0.0, 1.0));
}

// Succeeds once per operation. A later response, error, progress or piece still in the queue finds
// finished_ set and is dropped. The callbacks leave with the result, so what they own is released
// once the caller is done with it.
std::optional<HttpCallbacks> HttpOperation::finish() {
  std::lock_guard lock(mutex_);
  if (cancelled_ || finished_) return std::nullopt;
  finished_ = true;
  cancelHook_ = nullptr;
  HttpCallbacks out = std::move(callbacks_);
  callbacks_ = {};
  return out;
}

void HttpOperation::deliverResponse(const HttpResponse& response) {
  if (response.status < 200 || response.status > 299) {
    HttpError error;
    error.kind = HttpError::Kind::HttpStatus;
    error.code = response.status;
    error.text = statusText(response.status);
    error.response = response;
    // finish() must not have been called before this point, since deliverError() calls it itself
    // and would get nothing. A 404 arrives there with code 404 and the whole reply, body included.
    deliverError(error);
    return;
  }
  auto callbacks = finish();
  // Without a completion callback the operation still counts as finished.
  if (callbacks && callbacks->completion) callbacks->completion(response);
}

void HttpOperation::deliverError(const HttpError& error) {
  auto callbacks = finish();
  if (callbacks && callbacks->error) callbacks->error(error);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<HttpOperation> HttpClient::start(HttpRequest request, HttpCallbacks callbacks) {
  bool hasAgent = std::any_of(request.headers.begin(), request.headers.end(),
                              [](const auto& h) { return equalsIgnoringCase(h.first, "User-Agent"); });
  {
    std::lock_guard lock(mutex_);
    if (!hasAgent && !userAgent_.empty()) request.headers.emplace_back("User-Agent", userAgent_);
  }
  auto operation = std::make_shared<HttpOperation>(std::move(request), std::move(callbacks),
                                                   scheduler().mainQueue());
  {
    std::lock_guard lock(mutex_);
    // Each start drops the entries that have ended or been destroyed, so the list does not grow
    // with every request made.
    std::erase_if(operations_, [](const auto& weak) {
      auto op = weak.lock();
      return !op || !op->isRunning();
    });
    operations_.push_back(operation);
  }
  // Comes after the registration, so an operation the transport is working on can already be found
  // and cancelled. It runs without the client's mutex, leaving the transport free to call the
  // client's methods.
  enqueue(operation);
  return operation;
}

// Returns strong references, so callers can cancel from the snapshot without holding the client's
// mutex while hooks run.
std::vector<std::shared_ptr<HttpOperation>> HttpClient::runningOperations() const {
  std::vector<std::shared_ptr<HttpOperation>> out;
  std::lock_guard lock(mutex_);
  for (const auto& weak : operations_) {
    if (auto op = weak.lock(); op && op->isRunning()) out.push_back(std::move(op));
  }
  return out;
}

// The match is against the encoded address: "x y" does not find a GET whose query holds "x%20y",
// and the fields of a POST are not searched. An empty text matches every running operation.
std::size_t HttpClient::cancelOperationsContaining(const std::string& text) {
  std::size_t count = 0;
  for (const auto& op : runningOperations()) {
    if (op->absoluteUrl().find(text) != std::string::npos) {
      op->cancel();
      ++count;
    }
  }
  return count;
}

void HttpClient::cancelAll() {
  for (const auto& op : runningOperations()) op->cancel();
}

// Affects later starts only; the header is added to a request when it starts.
void HttpClient::setUserAgent(std::string userAgent) {
  std::lock_guard lock(mutex_);
  userAgent_ = std::move(userAgent);
}

std::string HttpClient::userAgent() const {
  std::lock_guard lock(mutex_);
  return userAgent_;
}

namespace {

std::mutex& clientMutex() {
  static std::mutex m;
  return m;
}

// A static inside a function is built on first use, so the slot also works when called during the
// static initialisation of another source file.
std::shared_ptr<HttpClient>& clientSlot() {
  static std::shared_ptr<HttpClient> client;
  return client;
}

}  // namespace

// The reference is valid only while something owns that client; after setHttpClient() replaces it,
// the returned pointer may be the last owner.
HttpClient& httpClient() {
  std::lock_guard lock(clientMutex());
  auto& slot = clientSlot();
  if (!slot) slot = std::make_shared<CurlHttpClient>();
  return *slot;
}

std::shared_ptr<HttpClient> setHttpClient(std::shared_ptr<HttpClient> client) {
  std::lock_guard lock(clientMutex());
  // After the swap the parameter holds the previous client, or null if there was none, and the
  // caller decides when it dies, outside this lock. Installing null makes the next httpClient()
  // create a fresh CurlHttpClient.
  std::swap(clientSlot(), client);
  return client;
}

}  // namespace platform
