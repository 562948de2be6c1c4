// The valuation's price exchange: one plain HTTP POST to the main API host whose reply holds one
// JSON message per price source, each followed by "**<br>**". It goes past the request layer (no
// engine, no "req", no result code). The store block runs when the reply's head arrives (the
// result page records the valuation then), the reply block once at the end with the whole body,
// or with the failure body when the exchange fails. Nothing is handed over in between.
//
// One handle serves the process: the page that started last owns the blocks. Main queue only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"
#include "valuation/CarValuationPriceModel.h"

namespace app {

class AsynCheckPriceHandle {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;
  using RequestBlock = std::function<void(const std::string& body)>;
  using StoreBlock = std::function<void(int)>;

  static constexpr char kPath[] = "increment/GetPriceListAsync.ashx";
  static constexpr char kSeparator[] = "**<br>**";
  // What the reply block gets when the exchange fails; it never reads as prices.
  static constexpr char kFailureBody[] = "{\"msgtype\":5,\"msg\":\"没有数据\",\"data\":{}}";
  static constexpr platform::Seconds kTimeout = 10;
  // A reply larger than this is not a price list: the exchange ends as failed.
  static constexpr std::size_t kMaxReplyBytes = 1 << 20;

  static AsynCheckPriceHandle& sharedInstance();
  ~AsynCheckPriceHandle();

  // "http://<main API host>/increment/GetPriceListAsync.ashx", of the host the app talks to now.
  std::string requestUrl() const;
  const std::optional<Fields>& requestParmas() const { return requestParmas_; }
  void setRequestParmas(std::optional<Fields> fields) { requestParmas_ = std::move(fields); }
  void setRequestBlock(RequestBlock block) { requestBlock_ = std::move(block); }
  void setStoreBlock(StoreBlock block) { storeBlock_ = std::move(block); }

  // Starts the exchange (an earlier one still running is cancelled first); nothing without
  // fields. The fields go as a UTF-8 form, percent-encoded.
  void startRequest();
  // Neither block runs for the running exchange afterwards.
  void cancelRequest();
  bool isRunning() const { return connect_ && connect_->isRunning(); }

  // The exchange's steps, as the transport reports them.
  void didReceiveResponse();
  void didReceiveData(const std::string& piece);
  void didFinishLoading();
  void didFailWithError();

  const std::string& successData() const { return successData_; }
  const std::string& errorData() const { return errorData_; }

  // Reads a whole reply into price records: with the separator at its end (white space around the
  // pieces and at the end does not count), one record per piece that is a JSON object, in order;
  // otherwise (cut short, not UTF-8, any other text) six empty records of status 5.
  static std::vector<std::shared_ptr<CarValuationPriceModel>> readPriceReply(const std::string& body);

 private:
  std::optional<Fields> requestParmas_;
  RequestBlock requestBlock_;
  StoreBlock storeBlock_;
  std::string successData_;
  std::string errorData_;
  std::shared_ptr<platform::HttpOperation> connect_;
};

}  // namespace app
