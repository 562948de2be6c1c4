// The share content of a won car's lottery reward: one lookup of "/LuckDraw/GetShareContent.ashx"
// on the share-callback host, over an engine of its own, handing the caller the reply object or a
// text to show. The caller keeps no reference: the running request holds the manager until its
// reply or failure has been handled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIEngine.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"

namespace app {

class GetInfoByALinkManager : public std::enable_shared_from_this<GetInfoByALinkManager> {
 public:
  static constexpr char kPath[] = "/LuckDraw/GetShareContent.ashx";

  // Stores both ids and starts the lookup at once; the reply arrives later, on the main thread.
  static std::shared_ptr<GetInfoByALinkManager> initWithSessionId(std::optional<std::string> sessionId,
                                                                  std::optional<std::string> order);

  // Called with the whole reply object when its "result" is 1.
  void setSuccess(std::function<void(const platform::Json&)> success) { success_ = std::move(success); }
  // Called with a text for the dealer on any other outcome.
  void setFailBlock(std::function<void(const std::string&)> failBlock) { failBlock_ = std::move(failBlock); }

  // The text of a "result" other than 1.
  static std::string stringOfError(int64_t result);

  // A lookup by link, which nothing calls: the link's address before "?" is asked, with the
  // query's first "name=value" pair and the session id; a JSON object comes to the success block,
  // anything else, or a link without a query, gives "获取数据失败". It starts at once, and its
  // outcome arrives later on the main thread, so blocks set right after creation hear it.
  static std::shared_ptr<GetInfoByALinkManager> initWithUrl(const std::string& link);
  void requestForShareInfo();
  static constexpr char kLinkFailedText[] = "获取数据失败";
  const std::string& urlString() const { return urlString_; }
  const std::string& params() const { return params_; }

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::string>& order() const { return order_; }

 private:
  GetInfoByALinkManager(std::optional<std::string> sessionId, std::optional<std::string> order);
  void requestLotteryInfo();
  void finish(const std::string& body);
  void fail(const std::string& text);

  std::optional<std::string> sessionId_;
  std::optional<std::string> order_;
  std::string urlString_;
  std::string params_;
  std::function<void(const platform::Json&)> success_;
  std::function<void(const std::string&)> failBlock_;
  std::shared_ptr<KDMNetworkAPIEngine> engin_;
  std::shared_ptr<platform::HttpOperation> operation_;
};

}  // namespace app
