/*
 * Posts the stored form fields, gathers the reply piece by piece and hands the whole text to a
 * block, with a separate static step that turns such text into price records. Fields and blocks
 * are set first, then startRequest wires the transport's callbacks to the did... methods. The head
 * empties the buffer, pieces fill it, and the end or a failure calls the reply block. A failure
 * hands over a fixed body that readPriceReply turns into placeholder records.
 */
#include "valuation/AsynCheckPriceHandle.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/util/AppContext.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

constexpr int kNoDataStatus = 5;
constexpr std::size_t kPlaceholderRecords = 6;

// Strips spaces, tabs and line breaks from both ends only; text made of nothing else becomes
// empty.
std::string trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}


}  // namespace

AsynCheckPriceHandle& AsynCheckPriceHandle::sharedInstance() {
  return AppContext::current().shared<AsynCheckPriceHandle>();
}

// The callbacks hold a bare `this`, so the exchange must be cancelled before the object goes.
AsynCheckPriceHandle::~AsynCheckPriceHandle() { cancelRequest(); }

std::string AsynCheckPriceHandle::requestUrl() const {
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  return engine ? engine->urlForPath(kPath) : std::string();
}

void AsynCheckPriceHandle::startRequest() {
  if (!requestParmas_) return;
  cancelRequest();
  platform::HttpRequest request;
  request.method = "POST";
  request.url = requestUrl();
  request.headers = {{"Connection", "Keep-Alive"}};
  // Copied rather than moved, so a later startRequest can send the same fields again.
  request.fields = *requestParmas_;
  request.timeout = kTimeout;
  platform::HttpCallbacks callbacks;
  // Starting cancels any earlier exchange, so only this one's callbacks can still arrive.
  callbacks.responseHead = [this](const platform::HttpResponse&) { didReceiveResponse(); };
  callbacks.bodyPiece = [this](const std::string& piece) { didReceiveData(piece); };
  callbacks.completion = [this](const platform::HttpResponse&) { didFinishLoading(); };
  callbacks.error = [this](const platform::HttpError&) { didFailWithError(); };
  connect_ = platform::httpClient().start(std::move(request), std::move(callbacks));
}

void AsynCheckPriceHandle::cancelRequest() {
  if (connect_) connect_->cancel();
  connect_.reset();
}

void AsynCheckPriceHandle::didReceiveResponse() {
  // Emptied here and not in startRequest, so the previous body stays readable until a new head
  // arrives.
  successData_.clear();
  if (storeBlock_) {
    auto block = storeBlock_;
    block(1);
  }
}

void AsynCheckPriceHandle::didReceiveData(const std::string& piece) {
  // Checked before appending, so the buffer never exceeds 1,048,576 bytes; a reply of exactly that
  // size still passes.
  if (successData_.size() + piece.size() > kMaxReplyBytes) {
    cancelRequest();
    didFailWithError();
    return;
  }
  successData_ += piece;
}

void AsynCheckPriceHandle::didFinishLoading() {
  // Cleared before the block runs, so the block sees isRunning() as false.
  connect_.reset();
  if (requestBlock_) {
    // The copy keeps the function alive if the block replaces itself through setRequestBlock while
    // it runs.
    auto block = requestBlock_;
    block(successData_);
  }
}

void AsynCheckPriceHandle::didFailWithError() {
  connect_.reset();
  successData_.clear();
  errorData_ = kFailureBody;
  if (requestBlock_) {
    auto block = requestBlock_;
    block(errorData_);
  }
}

std::vector<std::shared_ptr<CarValuationPriceModel>> AsynCheckPriceHandle::readPriceReply(const std::string& body) {
  std::vector<std::shared_ptr<CarValuationPriceModel>> records;
  // Text that is not UTF-8 becomes empty, fails the separator test below and ends in the
  // placeholders.
  const std::string text = platform::isValidUtf8(body) ? trimmed(body) : std::string();
  const std::string_view separator = kSeparator;
  // The closing separator shows that the reply was not cut short. A body of one JSON object and
  // "**<br>**" gives one record; the separator alone gives an empty list, not placeholders.
  if (text.size() >= separator.size() && text.compare(text.size() - separator.size(), separator.size(), separator) == 0) {
    for (const auto& rawPiece : platform::split(text, separator)) {
      const std::string piece = trimmed(rawPiece);
      if (piece.empty()) continue;
      auto message = platform::parseJsonValue(piece);
      // A piece that cannot be read is skipped without a placeholder, so there may be fewer
      // records than pieces.
      if (!message || !message->is_object()) continue;
      auto data = message->find("data");
      auto record = std::make_shared<CarValuationPriceModel>(
          data != message->end() ? std::optional<platform::Json>(*data) : std::nullopt);
      record->stutasType = platform::integerForKey(*message, "msgtype");
      records.push_back(std::move(record));
    }
    return records;
  }
  while (records.size() < kPlaceholderRecords) {
    auto empty = std::make_shared<CarValuationPriceModel>();
    empty->stutasType = kNoDataStatus;
    records.push_back(std::move(empty));
  }
  return records;
}

}  // namespace app
