#pragma once
// Base of every request class (one class per server endpoint, named ...API).
//
// A request class fixes its path (classApiPath), its fields (params), its method when it is not
// "POST" (httpMethod), whether its "sign" field is DES-encrypted (useDESEncryption), and names
// itself (className) so that its reply class is found by name. A page makes the request with
// std::make_shared, sets the success and fail callbacks, keeps it, and calls startInEngine();
// it calls cancel() before starting another of the same kind and when it goes away.
//
// Life of a request: idle -> startInEngine() -> requesting -> (a callback) -> cancel() -> idle.
// Every end goes through cancel(), so inside and after any callback the request is idle, out of
// its engine's list, and may be started again. While it runs its engine owns it; the
// transport's completion and error callbacks only refer to it.
//
// Everything here runs on the main queue; the reply JSON is decoded on a global queue.
//
// A session expiry is told once, by the app (its alert over the login page): a request the expiry
// ended (its own reply said the session had expired, or it was asked with the session that ended
// while it ran) tells nothing of its failure. Its success and fail callbacks do not run; its
// session-end callback does, for a driver that must put its own state right.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "core/net/NetworkAPIEngine.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"

namespace app {

// A picture to upload, already encoded as JPEG (the platform's image bytes at quality 1.0).
struct KDMUploadImage {
  std::string jpeg;
};
// Raw bytes to upload as a file part under the field's own name.
struct KDMUploadData {
  std::string bytes;
};

// One request field: a text (a missing text is sent as ""), a number (sent as its decimal
// text), a picture or raw bytes.
class KDMParamValue {
 public:
  KDMParamValue(std::string text) : value_(std::move(text)) {}
  KDMParamValue(const char* text) : value_(std::string(text ? text : "")) {}
  KDMParamValue(const std::optional<std::string>& text) : value_(text.value_or("")) {}
  template <class N, std::enable_if_t<std::is_integral_v<N> && !std::is_same_v<N, bool>, int> = 0>
  KDMParamValue(N number) : value_(std::to_string(number)) {}
  template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
  KDMParamValue(F number) : value_(platform::numberText(platform::Json(static_cast<double>(number))).value_or("")) {}
  KDMParamValue(KDMUploadImage image) : value_(std::move(image)) {}
  KDMParamValue(KDMUploadData data) : value_(std::move(data)) {}

  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const KDMUploadImage* image() const { return std::get_if<KDMUploadImage>(&value_); }
  const KDMUploadData* data() const { return std::get_if<KDMUploadData>(&value_); }

 private:
  std::variant<std::string, KDMUploadImage, KDMUploadData> value_;
};

using KDMParams = std::map<std::string, KDMParamValue>;

// What the success callback of a request whose format is "image" receives: the reply's bytes.
class KDMNetworkImageResponse : public KDMNetworkResponseBase {
 public:
  explicit KDMNetworkImageResponse(std::string imageData) : imageData_(std::move(imageData)) {}
  const std::string& imageData() const { return imageData_; }

 private:
  std::string imageData_;
};

class KDMNetworkAPIBase : public std::enable_shared_from_this<KDMNetworkAPIBase> {
 public:
  using SuccessBlock = std::function<void(const std::shared_ptr<KDMNetworkResponseBase>& response)>;
  // The transport's error, or none when the reply is not a JSON dictionary or claims success
  // without the payload its reply class must read (KDMNetworkResponseBase::missingPayload and
  // missingList).
  using FailBlock = std::function<void(const std::optional<platform::HttpError>& error)>;
  using ProgressBlock = std::function<void(double fraction)>;

  // The user-defaults key of the DES key text.
  static constexpr char kDESKeyDefaultsKey[] = "kUserDefaultsKeyApiDESKey";

  KDMNetworkAPIBase();
  // Cancels the request first.
  virtual ~KDMNetworkAPIBase();
  KDMNetworkAPIBase(const KDMNetworkAPIBase&) = delete;
  KDMNetworkAPIBase& operator=(const KDMNetworkAPIBase&) = delete;

  // A plain request of a path or full address; the only way to set headers or the "image"
  // format.
  static std::shared_ptr<KDMNetworkAPIBase> apiWithURL(std::string url, std::string httpMethod, KDMParams parameters,
                                                       platform::HttpHeaders httpHeaders, std::string responseFormat);

  // Stores the DES key text for "sign" fields and encrypted replies; the stored text.
  static void configDESKey(const std::string& key);
  static std::optional<std::string> desKey();

  // ---- hooks of the request classes ----
  // The class's own name: its reply class is this name with "API" replaced by "Response".
  virtual std::string className() const { return "KDMNetworkAPIBase"; }
  // The endpoint path of the class; empty: the engine's own address.
  virtual std::string classApiPath() const { return {}; }
  // The set path, else classApiPath().
  virtual std::string apiPath() const;
  virtual KDMParams params() const { return params_; }
  // "POST" unless set or overridden; an empty method goes out as "GET".
  virtual std::string httpMethod() const { return httpMethod_; }
  virtual bool useDESEncryption() const { return false; }
  // Whether a reply that lacks its reply class's list fails; a form of a request that asks the
  // same endpoint for something else (a count) answers false.
  virtual bool needsReplyList() const { return true; }

  void setApiPath(std::optional<std::string> path) { apiPath_ = std::move(path); }
  void setParams(KDMParams params) { params_ = std::move(params); }
  void setHttpMethod(std::string method) { httpMethod_ = std::move(method); }
  const platform::HttpHeaders& headers() const { return headers_; }
  void setHeaders(platform::HttpHeaders headers) { headers_ = std::move(headers); }
  const std::string& format() const { return format_; }
  void setFormat(std::string format) { format_ = std::move(format); }
  // Limit of the whole transfer; a reply later than this fails as timed out.
  platform::Seconds timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(platform::Seconds seconds) { timeoutInterval_ = seconds; }

  void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
  void setFailBlock(FailBlock block) { failBlock_ = std::move(block); }
  // Runs, instead of the others, when a session expiry ended the request (see above).
  void setSessionEndBlock(std::function<void()> block) { sessionEndBlock_ = std::move(block); }

  // The app has answered a session expiry (signed the dealer out, told him): every request
  // asked before now was asked with the session that ended. Each answer counts once.
  static void sessionHasEnded();
  void setUploadProgressBlock(ProgressBlock block) { uploadProgressBlock_ = std::move(block); }
  void setDownloadProgressBlock(ProgressBlock block) { downloadProgressBlock_ = std::move(block); }

  // Splits the fields: pictures and bytes into `parts`, everything else into `textFields`
  // ("sign" DES-encrypted when useDESEncryption() answers true).
  void operateOriginParams(const KDMParams& originParams, platform::HttpFields& textFields,
                           std::vector<platform::HttpFilePart>& parts) const;

  // Starts the request in `engine`. Ignored while the request runs, and without an engine.
  // The request must be owned by a shared_ptr.
  void startInEngine(const std::shared_ptr<KDMNetworkAPIEngine>& engine);
  // Ends the request: no callback runs afterwards. Any number of calls.
  void cancel();

  bool isRequesting() const { return isRequesting_; }
  bool isCanceled() const { return isCanceled_; }
  // The full address of the running operation; none when idle.
  std::optional<std::string> absoluteURLString() const;
  const std::shared_ptr<platform::HttpOperation>& clientOperation() const { return clientOperation_; }
  std::shared_ptr<KDMNetworkAPIEngine> engine() const { return engine_.lock(); }

  // Builds the reply object from a decoded reply dictionary (posting the session-expiry
  // notification when the reply says so). None when no reply class of the derived name exists.
  // Taken by value: a caller that hands over its reply saves a copy of the payload.
  std::shared_ptr<KDMNetworkResponseBase> parseJSON(platform::Json reply) const;

 private:
  void handleResponse(std::uint64_t run, const platform::HttpResponse& response);
  void handleDecoded(std::uint64_t run, std::optional<platform::Json> decoded);
  void handleError(std::uint64_t run, const platform::HttpError& error);
  bool lacksItsPayload(const KDMNetworkResponseBase* response) const;
  // Whether the session this run was asked with has ended since it started.
  bool askedWithEndedSession() const;
  // Ends the run the expiry cut short: only the session-end callback hears of it.
  void endForSessionExpiry();
  bool isCurrentRun(std::uint64_t run) const { return !isCanceled_ && isRequesting_ && run == run_; }

  std::optional<std::string> apiPath_;
  KDMParams params_;
  std::string httpMethod_ = "POST";
  platform::HttpHeaders headers_;
  std::string format_ = "json";
  platform::Seconds timeoutInterval_ = platform::HttpRequest{}.timeout;

  SuccessBlock successBlock_;
  FailBlock failBlock_;
  ProgressBlock uploadProgressBlock_;
  ProgressBlock downloadProgressBlock_;
  std::function<void()> sessionEndBlock_;

  bool isRequesting_ = false;
  bool isCanceled_ = false;
  std::uint64_t run_ = 0;  // counts starts, so a reply of an earlier run is never delivered
  std::uint64_t sessionEndsAtStart_ = 0;
  std::shared_ptr<platform::HttpOperation> clientOperation_;
  std::weak_ptr<KDMNetworkAPIEngine> engine_;
};

}  // namespace app
