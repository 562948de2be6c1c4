// The HTTP client every request of the app goes through.
//
// A request is a plain value (method, absolute URL, text fields, headers, file parts, timeout).
// start() turns it into an HttpOperation that runs on the client's own network thread; its
// progress, completion and error callbacks are always posted to the main queue, never run on the
// network thread. A status from 200 to 299 ends in the completion callback; any other status
// (400 to 599 in practice) ends in the error callback with the status as the error's code, and a
// transport failure ends there too. cancel() guarantees that no callback of the operation runs
// afterwards, even when the reply is already on its way to the main queue.
//
// One client serves the whole process (httpClient()), so cancelOperationsContaining() reaches
// every running operation whatever part of the app started it. Tests install a
// ScriptedHttpClient with setHttpClient().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpFilePart {
  std::string fieldName;
  std::string fileName;
  std::string mimeType;
  std::string bytes;
};

// Far above any reply of the marketplace (the largest lists are a few hundred KiB).
inline constexpr std::size_t kDefaultMaxReplyBytes = 32u << 20;

struct HttpRequest {
  // "GET" sends the fields in the query; "POST" sends them as a form body (UTF-8,
  // application/x-www-form-urlencoded), or as a multipart body when there are file parts.
  std::string method = "POST";
  std::string url;  // absolute, http:// or https://
  HttpFields fields;
  HttpHeaders headers;
  std::vector<HttpFilePart> files;
  Seconds timeout = 60;  // whole transfer; 0 means no limit
  // A reply body above this many bytes (announced or received) is refused: the transfer stops and
  // ends in the error callback with Kind::TooLarge, never holding more than this in memory.
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
};

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  std::string body;
  // First header of that name, compared without regard to case; empty when absent.
  std::string header(const std::string& name) const;
};

struct HttpError {
  enum class Kind {
    HttpStatus,      // the server answered with a status outside 200..299; code is the status
    TimedOut,        // the request's timeout ran out
    CannotConnect,   // refused, unreachable, name not found
    ConnectionLost,  // the connection closed early: nothing or only part of the reply arrived
    BadRequest,      // the request itself cannot be sent (bad URL, method or header)
    TooLarge,        // the reply body passed the request's maxReplyBytes
    Other,
  };
  Kind kind = Kind::Other;
  int code = 0;      // the status for HttpStatus, otherwise the transport's own code
  std::string text;  // a readable description
  HttpResponse response;  // what arrived, for HttpStatus
};

struct HttpCallbacks {
  std::function<void(double fraction)> uploadProgress;
  std::function<void(double fraction)> downloadProgress;
  std::function<void(const HttpResponse&)> completion;
  std::function<void(const HttpError&)> error;
  // A reply read as it arrives: the head of the final reply (its status and headers, no body) as
  // soon as it is in, then each piece of its body in order, all before the completion or error
  // (the completion still carries the whole body). Without bodyPiece no pieces are handed over.
  std::function<void(const HttpResponse& head)> responseHead;
  std::function<void(const std::string& piece)> bodyPiece;
};

// Percent-encodes UTF-8 text, leaving only A-Z a-z 0-9 - _ . ~ as they are.
std::string percentEncode(const std::string& text);
// "k=v&k2=v2" with keys and values percent-encoded, in the given order.
std::string formEncode(const HttpFields& fields);
// The full address of a request: the URL, plus the encoded fields as the query of a GET.
std::string absoluteUrlFor(const HttpRequest& request);

class HttpOperation : public std::enable_shared_from_this<HttpOperation> {
 public:
  HttpOperation(HttpRequest request, HttpCallbacks callbacks, std::shared_ptr<Queue> mainQueue);
  HttpOperation(const HttpOperation&) = delete;
  HttpOperation& operator=(const HttpOperation&) = delete;

  const HttpRequest& request() const { return request_; }
  const std::string& absoluteUrl() const { return absoluteUrl_; }

  // No callback of this operation runs after cancel() returns (when called on the main queue,
  // where the callbacks run). The callbacks are released at once. Any number of calls.
  void cancel();
  bool isCancelled() const;
  // True once the completion or error callback has been run (or would have, had it been set).
  bool isFinished() const;
  // Neither cancelled nor finished.
  bool isRunning() const;

  // --- For transports, from any thread. Each hands its result to the main queue after `delay`.
  void postUploadProgress(double fraction, Seconds delay = 0);
  void postDownloadProgress(double fraction, Seconds delay = 0);
  // Status 200..299 goes to completion, anything else to error (Kind::HttpStatus).
  void postResponse(HttpResponse response, Seconds delay = 0);
  void postError(HttpError error, Seconds delay = 0);
  // The head of the final reply, then body pieces (see HttpCallbacks); a transport posts each head
  // once, before its pieces and before the end.
  void postResponseHead(HttpResponse head, Seconds delay = 0);
  void postBodyPiece(std::string piece, Seconds delay = 0);
  // Whether the caller reads the head, and the body in pieces (fixed at creation); a transport
  // need not post what nobody reads.
  bool wantsResponseHead() const { return wantsResponseHead_; }
  bool wantsBodyPieces() const { return wantsBodyPieces_; }
  // Called (on the cancelling thread) when the operation is cancelled, so the transport can
  // stop its work early. Set by the transport before the operation can be cancelled by others.
  void setCancelHook(std::function<void()> hook);

 private:
  enum class Progress { Upload, Download };
  void deliverProgress(Progress which, double fraction);
  void deliverResponse(const HttpResponse& response);
  void deliverError(const HttpError& error);
  void deliverHead(const HttpResponse& head);
  void deliverPiece(const std::string& piece);
  // Takes the callbacks out for the final call; empty when cancelled or already finished.
  std::optional<HttpCallbacks> finish();

  const HttpRequest request_;
  const std::string absoluteUrl_;
  const std::shared_ptr<Queue> mainQueue_;
  mutable std::mutex mutex_;
  HttpCallbacks callbacks_;
  std::function<void()> cancelHook_;
  bool cancelled_ = false;
  bool finished_ = false;
  const bool wantsResponseHead_;
  const bool wantsBodyPieces_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts `request` (call on the main queue). The client keeps the operation alive until it
  // ends; the returned handle is for cancelling and for its address. A request the client
  // cannot send still gets an operation, which ends in the error callback.
  std::shared_ptr<HttpOperation> start(HttpRequest request, HttpCallbacks callbacks);

  // Cancels every running operation whose absolute URL contains `text` (case-sensitive).
  // Returns how many were cancelled.
  std::size_t cancelOperationsContaining(const std::string& text);
  // Running operations, oldest first.
  std::vector<std::shared_ptr<HttpOperation>> runningOperations() const;

  // Sent as the User-Agent header of every request that does not carry its own.
  void setUserAgent(std::string userAgent);
  std::string userAgent() const;

 protected:
  // Runs the operation; the transport keeps it alive until it has posted its end.
  virtual void enqueue(const std::shared_ptr<HttpOperation>& operation) = 0;
  // Cancels every operation still running (for destructors: nothing reports after them).
  void cancelAll();

 private:
  mutable std::mutex mutex_;
  std::string userAgent_;
  std::vector<std::weak_ptr<HttpOperation>> operations_;
};

// The process-wide client: a CurlHttpClient made on first use unless one was installed.
HttpClient& httpClient();
// Installs `client` (tests: a ScriptedHttpClient). Returns the previous one.
std::shared_ptr<HttpClient> setHttpClient(std::shared_ptr<HttpClient> client);

}  // namespace platform
