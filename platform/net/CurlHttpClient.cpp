#include "platform/net/CurlHttpClient.h"
#include "platform/net/CurlFunctions.h"

// libcurl's functions are called through pointers (below), which its type-checking macros cannot wrap.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

namespace platform {

namespace {

constexpr long kMaxRedirects = 5;
constexpr int kPollMilliseconds = 1000;
// Progress is reported in steps of at least this much (and always at the end), so a large
// transfer does not flood the main queue.
constexpr double kProgressStep = 0.01;

// libcurl, with the thirty libraries it brings (TLS, compression, name lookup...), costs more to
// load than all the rest of a launch, and its global start-up reads the TLS configuration files.
// Neither is needed to show the first page, so the network thread loads and starts it when the
// client is made, while the main thread goes on with the launch.
namespace curlLib {
#define KDM_CURL_POINTER(name) decltype(&::name) name = nullptr;
KDM_CURL_FUNCTIONS(KDM_CURL_POINTER)
#undef KDM_CURL_POINTER

constexpr const char* kLibrary = "libcurl.so.4";

// The TLS library's end of a thread (OPENSSL_thread_stop), found among libcurl's own libraries;
// none when libcurl speaks TLS through another library.
void (*tlsThreadStop)() = nullptr;

// Empty when libcurl is loaded and started, else why not. Loaded once and never unloaded.
const std::string& load() {
  static const std::string why = [] () -> std::string {
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* text = ::dlerror();
      return std::string("the HTTP library cannot be loaded (") + (text ? text : kLibrary) + ")";
    }
    bool complete = true;
#define KDM_CURL_RESOLVE(name) \
  name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  complete = complete && name != nullptr;
    KDM_CURL_FUNCTIONS(KDM_CURL_RESOLVE)
#undef KDM_CURL_RESOLVE
    if (!complete) return std::string("the HTTP library ") + kLibrary + " lacks functions this client uses";
    tlsThreadStop = reinterpret_cast<void (*)()>(::dlsym(handle, "OPENSSL_thread_stop"));
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return "the HTTP library cannot start";
    // The start-up leaves TLS state for this thread (its error stack), which would otherwise stay
    // until the thread ends; a client that lives as long as the process never ends its thread.
    if (tlsThreadStop) tlsThreadStop();
    return {};
  }();
  return why;
}

// Held by the thread that makes a client: at its end, or the process's, it waits for a start the
// network thread has under way (load() is initialised once, and a second caller waits for the
// first), or makes it itself when that thread has not begun.
struct StartAwaitedAtExit {
  ~StartAwaitedAtExit() { load(); }
};
#undef KDM_CURL_FUNCTIONS
}  // namespace curlLib

bool hasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

bool hasHeader(const HttpHeaders& headers, const std::string& name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
    const std::string& key = header.first;
    return key.size() == name.size() &&
           std::equal(key.begin(), key.end(), name.begin(), [](unsigned char a, unsigned char b) {
             return std::tolower(a) == std::tolower(b);
           });
  });
}

HttpError makeError(HttpError::Kind kind, int code, std::string text) {
  HttpError error;
  error.kind = kind;
  error.code = code;
  error.text = std::move(text);
  return error;
}

HttpError::Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::Kind::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpError::Kind::CannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return HttpError::Kind::ConnectionLost;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
      return HttpError::Kind::BadRequest;
    default:
      return HttpError::Kind::Other;
  }
}

// Where a URL leads: "scheme://host:port" (the port given or the scheme's own, scheme and host in
// lower case) and the URL in full. `reference`, when given, is read relative to `base`, as a
// Location header is. Nothing when either cannot be read.
struct Destination {
  std::string origin;
  std::string url;
};
std::optional<Destination> destinationOf(const std::string& base, const char* reference = nullptr) {
  CURLU* u = curlLib::curl_url();
  if (!u) return std::nullopt;
  std::optional<Destination> found;
  auto part = [&](CURLUPart which, unsigned int flags) -> std::optional<std::string> {
    char* text = nullptr;
    if (curlLib::curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string value(text);
    curlLib::curl_free(text);
    return value;
  };
  if (curlLib::curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      (!reference || curlLib::curl_url_set(u, CURLUPART_URL, reference, CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK)) {
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto url = part(CURLUPART_URL, 0);
    if (scheme && host && port && url) {
      std::string origin = *scheme + "://" + *host + ":" + *port;
      std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return std::tolower(c); });
      found = Destination{std::move(origin), std::move(*url)};
    }
  }
  curlLib::curl_url_cleanup(u);
  return found;
}

// One running transfer; lives on the network thread only.
struct Transfer {
  std::shared_ptr<HttpOperation> operation;
  CURL* easy = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headerList = nullptr;
  std::string formBody;
  HttpResponse response;
  char errorText[CURL_ERROR_SIZE] = {};
  double lastUpload = -1;
  double lastDownload = -1;
  bool headPosted = false;  // the final reply's head went to the main queue
  bool tooLarge = false;    // stopped: the reply passed the request's maxReplyBytes
  long redirects = 0;       // followed so far

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curlLib::curl_easy_cleanup(easy);
    if (mime) curlLib::curl_mime_free(mime);
    if (headerList) curlLib::curl_slist_free_all(headerList);
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    if (t->response.body.size() + size * count > t->operation->request().maxReplyBytes) {
      t->tooLarge = true;
      return 0;  // stops the transfer
    }
    t->response.body.append(data, size * count);
    if (t->headPosted) t->operation->postBodyPiece(std::string(data, size * count));
    return size * count;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
      t->response.headers.clear();  // a new reply (after a redirect or an interim status)
    } else if (line.empty()) {
      if (t->announcedTooLarge()) {
        t->tooLarge = true;
        return 0;  // stops the transfer
      }
      t->headEnded();
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      t->response.headers.emplace_back(line.substr(0, colon), value);
    }
    return size * count;
  }

  // A final reply whose Content-Length passes the limit is refused before any of its body (a 3xx
  // may be a redirect, which is not the reply; its body is still held to the limit as it comes).
  bool announcedTooLarge() const {
    if (status() < 200 || isRedirectStatus(status())) return false;
    const std::string length = response.header("Content-Length");
    if (length.empty() || !std::all_of(length.begin(), length.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return false;
    }
    const std::size_t limit = operation->request().maxReplyBytes;
    return length.size() > 19 || std::stoull(length) > limit;
  }

  // The end of a head: the final reply's goes to the caller once. Not an interim status's, and a
  // 3xx's only once it has ended without a redirect (see Engine::finish).
  void headEnded() {
    if (headPosted || status() < 200 || isRedirectStatus(status())) return;
    postHead();
  }

  void postHead() {
    headPosted = true;
    operation->postResponseHead(head());
  }

  // The status of the reply in (0 before its status line).
  int status() const {
    long code = 0;
    curlLib::curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
  }

  HttpResponse head() const {
    HttpResponse reply;
    reply.status = status();
    reply.headers = response.headers;
    return reply;
  }

  // Only these send the request elsewhere; any other 3xx (a choice of replies, not modified, use
  // a proxy) is the reply itself, and following it would send a form or an upload again.
  static bool isRedirectStatus(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
  }

  // After a reply ended: the URL its redirect leads to, or nothing when it is not a redirect.
  // libcurl follows nothing itself; this is the URL it read from the reply (the first Location with
  // a value, relative to the current URL), and the very one follow() judges and asks next, so a
  // head with several Location headers cannot have one judged and another followed.
  std::optional<std::string> redirectTarget() const {
    if (!isRedirectStatus(status())) return std::nullopt;
    char* url = nullptr;
    curlLib::curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &url);
    if (!url || !*url) return std::nullopt;
    return std::string(url);
  }

  // Readies the handle to ask for `url`, where the reply that ended redirects; an error ends the
  // request instead. A redirect is followed only to the scheme, host and port that were asked.
  // Anywhere else would be handed the request again: its headers and signature, and with a 307 or
  // 308 its body (a sign-in form with the password). Such a redirect, or one whose target cannot
  // be read, is refused with the head that asked for it. 301 to 303 turn a POST into a GET
  // without a body, as browsers do; 307 and 308 send the request again as it was.
  std::optional<HttpError> follow(const std::string& url) {
    const auto asked = destinationOf(operation->absoluteUrl());
    const auto target = destinationOf(url);
    HttpResponse redirect = head();
    if (!asked || !target || asked->origin != target->origin) {
      HttpError error = makeError(HttpError::Kind::HttpStatus, redirect.status,
                                  "redirect to another host not followed: " + url);
      error.response = std::move(redirect);
      return error;
    }
    if (++redirects > kMaxRedirects) {
      return makeError(HttpError::Kind::BadRequest, CURLE_TOO_MANY_REDIRECTS,
                       "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
    }
    curlLib::curl_easy_setopt(easy, CURLOPT_URL, target->url.c_str());
    if (redirect.status >= 301 && redirect.status <= 303) curlLib::curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    response = HttpResponse{};
    errorText[0] = '\0';
    return std::nullopt;
  }

  static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(self);
    if (t->operation->isCancelled()) return 1;  // abort at once
    report(*t, ulTotal, ulNow, t->lastUpload, &HttpOperation::postUploadProgress);
    report(*t, dlTotal, dlNow, t->lastDownload, &HttpOperation::postDownloadProgress);
    return 0;
  }

  static void report(Transfer& t, curl_off_t total, curl_off_t now, double& last,
                     void (HttpOperation::*post)(double, Seconds)) {
    if (total <= 0) return;
    double fraction = std::min(1.0, static_cast<double>(now) / static_cast<double>(total));
    if (fraction - last >= kProgressStep || (fraction >= 1.0 && last < 1.0)) {
      last = fraction;
      ((*t.operation).*post)(fraction, 0);
    }
  }
};

// Fills in the easy handle. An error when the request cannot be sent as given.
std::optional<HttpError> configure(Transfer& t) {
  const HttpRequest& request = t.operation->request();
  if (request.method != "GET" && request.method != "POST") {
    return makeError(HttpError::Kind::BadRequest, 0, "unsupported HTTP method \"" + request.method + "\"");
  }
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) ||
        name.find(':') != std::string::npos) {
      return makeError(HttpError::Kind::BadRequest, 0, "invalid header \"" + name + "\"");
    }
  }
  t.easy = curlLib::curl_easy_init();
  if (!t.easy) return makeError(HttpError::Kind::Other, 0, "cannot create a transfer");
  CURL* e = t.easy;
  curlLib::curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curlLib::curl_easy_setopt(e, CURLOPT_URL, t.operation->absoluteUrl().c_str());
  curlLib::curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curlLib::curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed by Transfer::follow(), not by libcurl, so the URL judged is the URL
  // asked for next.
  curlLib::curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curlLib::curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curlLib::curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curlLib::curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  if (request.timeout > 0) {
    curlLib::curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
  }
  curlLib::curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curlLib::curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curlLib::curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curlLib::curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curlLib::curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curlLib::curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  curlLib::curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);

  for (const auto& [name, value] : request.headers) {
    t.headerList = curlLib::curl_slist_append(t.headerList, (name + ": " + value).c_str());
  }
  // No "Expect: 100-continue" round trip before larger bodies.
  t.headerList = curlLib::curl_slist_append(t.headerList, "Expect:");

  if (request.method == "GET") {
    curlLib::curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (!request.files.empty()) {
    t.mime = curlLib::curl_mime_init(e);
    for (const auto& [name, value] : request.fields) {
      curl_mimepart* part = curlLib::curl_mime_addpart(t.mime);
      curlLib::curl_mime_name(part, name.c_str());
      curlLib::curl_mime_data(part, value.data(), value.size());
    }
    for (const auto& file : request.files) {
      curl_mimepart* part = curlLib::curl_mime_addpart(t.mime);
      curlLib::curl_mime_name(part, file.fieldName.c_str());
      curlLib::curl_mime_filename(part, file.fileName.c_str());
      curlLib::curl_mime_type(part, file.mimeType.c_str());
      curlLib::curl_mime_data(part, file.bytes.data(), file.bytes.size());
    }
    curlLib::curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
  } else {
    t.formBody = formEncode(request.fields);
    curlLib::curl_easy_setopt(e, CURLOPT_POST, 1L);
    curlLib::curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.formBody.size()));
    curlLib::curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.formBody.c_str());
    if (!hasHeader(request.headers, "Content-Type")) {
      t.headerList = curlLib::curl_slist_append(
          t.headerList, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    }
  }
  curlLib::curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
  return std::nullopt;
}

}  // namespace

struct CurlHttpClient::Engine {
  // Made and ended on the network thread; set and cleared under `mutex`, so a wake from another
  // thread before it exists or after it is gone does nothing (the thread looks at `incoming` and
  // `stopping` right after making it).
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::deque<std::shared_ptr<HttpOperation>> incoming;
  bool stopping = false;
  std::thread thread;

  std::condition_variable woken;  // wakes a thread that has no libcurl

  void wake() {
    std::lock_guard lock(mutex);
    if (multi) {
      curlLib::curl_multi_wakeup(multi);
    } else {
      woken.notify_all();
    }
  }

  void run() {
    std::string why = curlLib::load();
    if (why.empty()) {
      std::lock_guard lock(mutex);
      multi = curlLib::curl_multi_init();
      if (!multi) why = "the HTTP library cannot make its transfer queue";
    }
    if (!why.empty()) {
      refuseUntilStopped(why);
      return;
    }
    transferUntilStopped();
    {
      std::lock_guard lock(mutex);
      curlLib::curl_multi_cleanup(multi);
      multi = nullptr;
    }
    // The TLS library keeps state for each thread that used it (the start-up runs here); it is
    // freed when the thread says it ends, not when it just ends.
    if (curlLib::tlsThreadStop) curlLib::tlsThreadStop();
  }

  // Without libcurl every request fails at once, with the reason.
  void refuseUntilStopped(const std::string& why) {
    std::unique_lock lock(mutex);
    for (;;) {
      woken.wait(lock, [this] { return stopping || !incoming.empty(); });
      if (stopping) return;
      auto refused = std::move(incoming);
      incoming.clear();
      lock.unlock();
      for (auto& op : refused) op->postError(makeError(HttpError::Kind::Other, 0, why));
      lock.lock();
    }
  }

  void transferUntilStopped() {
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
      std::deque<std::shared_ptr<HttpOperation>> arrived;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        arrived.swap(incoming);
      }
      for (auto& op : arrived) {
        if (op->isCancelled()) continue;
        auto transfer = std::make_unique<Transfer>();
        transfer->operation = std::move(op);
        if (auto error = configure(*transfer)) {
          transfer->operation->postError(std::move(*error));
          continue;
        }
        curlLib::curl_multi_add_handle(multi, transfer->easy);
        active.emplace(transfer->easy, std::move(transfer));
      }
      for (auto it = active.begin(); it != active.end();) {
        if (it->second->operation->isCancelled()) {
          curlLib::curl_multi_remove_handle(multi, it->first);
          it = active.erase(it);
        } else {
          ++it;
        }
      }
      int running = 0;
      curlLib::curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curlLib::curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = active.find(message->easy_handle);
        if (it == active.end()) continue;
        const CURLcode result = message->data.result;  // `message` goes with the removal
        Transfer& transfer = *it->second;
        curlLib::curl_multi_remove_handle(multi, it->first);
        if (auto target = result == CURLE_OK ? transfer.redirectTarget() : std::nullopt) {
          auto error = transfer.follow(*target);
          if (!error) {
            curlLib::curl_multi_add_handle(multi, transfer.easy);  // the same transfer, asked again
            continue;
          }
          transfer.operation->postError(std::move(*error));
        } else {
          finish(transfer, result);
        }
        active.erase(it);
      }
      curlLib::curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    for (auto& [easy, transfer] : active) curlLib::curl_multi_remove_handle(multi, easy);
  }

  static void finish(Transfer& t, CURLcode result) {
    if (result == CURLE_OK) {
      if (!t.headPosted) {  // a 3xx that turned out to be the reply: its head, then its body
        t.postHead();
        if (t.operation->wantsBodyPieces()) t.operation->postBodyPiece(t.response.body);
      }
      t.response.status = t.status();
      t.operation->postResponse(std::move(t.response));
      return;
    }
    if (t.tooLarge) {
      const std::size_t limit = t.operation->request().maxReplyBytes;
      t.operation->postError(makeError(HttpError::Kind::TooLarge, static_cast<int>(result),
                                       "reply larger than " + std::to_string(limit) + " bytes refused"));
      return;
    }
    std::string text = t.errorText[0] ? t.errorText : curlLib::curl_easy_strerror(result);
    t.operation->postError(makeError(kindOf(result), static_cast<int>(result), std::move(text)));
  }
};

CurlHttpClient::CurlHttpClient() {
  // libcurl starts on the network thread (Engine::run), so the thread that makes the client goes
  // on at once. Its TLS library registers a clean-up for the process's exit as it starts, and that
  // clean-up must not run while the start is still under way (a crash at exit). A process's exit
  // runs the exiting thread's thread_local destructors before any exit handler, so this thread,
  // the one the process quits from, waits there for the start to have ended.
  static thread_local const curlLib::StartAwaitedAtExit awaited{};
  (void)awaited;
  engine_ = std::make_shared<Engine>();
  engine_->thread = std::thread([engine = engine_.get()] { engine->run(); });
}

CurlHttpClient::~CurlHttpClient() {
  cancelAll();
  {
    std::lock_guard lock(engine_->mutex);
    engine_->stopping = true;
  }
  engine_->wake();
  engine_->thread.join();
}

void CurlHttpClient::enqueue(const std::shared_ptr<HttpOperation>& operation) {
  std::weak_ptr<Engine> weak = engine_;
  operation->setCancelHook([weak] {
    if (auto engine = weak.lock()) engine->wake();
  });
  {
    std::lock_guard lock(engine_->mutex);
    engine_->incoming.push_back(operation);
  }
  engine_->wake();
}

}  // namespace platform
