/*
 * Runs a POST lookup and reports its outcome through the success block or, with a text, the fail
 * block. Each factory creates a manager and starts its request before returning, so the caller
 * sets the blocks while the request is already under way. Both request methods keep their request
 * in operation_ and cancel an earlier one before starting.
 */
#include "money/GetInfoByALinkManager.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/dispatch/Dispatch.h"

namespace app {

GetInfoByALinkManager::GetInfoByALinkManager(std::optional<std::string> sessionId, std::optional<std::string> order)
    : sessionId_(std::move(sessionId)),
      order_(std::move(order)),
      engin_(std::make_shared<KDMNetworkAPIEngine>(KDMNetworkEngines::hostForRole(KDMNetworkEngines::Role::WXBack))) {}

std::shared_ptr<GetInfoByALinkManager> GetInfoByALinkManager::initWithSessionId(std::optional<std::string> sessionId,
                                                                                std::optional<std::string> order) {
  // The constructor is private, so make_shared cannot reach it. The request starts only after the
  // shared_ptr exists, because shared_from_this needs an owner and would throw inside the
  // constructor.
  std::shared_ptr<GetInfoByALinkManager> manager(new GetInfoByALinkManager(std::move(sessionId), std::move(order)));
  manager->requestLotteryInfo();
  return manager;
}

std::shared_ptr<GetInfoByALinkManager> GetInfoByALinkManager::initWithUrl(const std::string& link) {
  auto user = UserManager::sharedInstance().currentUser();
  std::shared_ptr<GetInfoByALinkManager> manager(new GetInfoByALinkManager(user ? user->sessionId : std::nullopt, std::nullopt));
  const auto mark = link.find('?');
  if (mark == std::string::npos) {
    // No fail block can be set yet, so a direct call to fail would reach nobody. The queued
    // closure also keeps the manager alive until it runs.
    platform::mainQueue().async([manager] { manager->fail(kLinkFailedText); });
    return manager;
  }
  manager->urlString_ = link.substr(0, mark);
  manager->params_ = link.substr(link.rfind('?') + 1);
  manager->requestForShareInfo();
  return manager;
}

void GetInfoByALinkManager::requestForShareInfo() {
  if (operation_) operation_->cancel();
  const auto equals = params_.find('=');
  const std::string name = params_.substr(0, equals);
  std::string value;
  if (equals != std::string::npos) value = params_.substr(equals + 1, params_.find('=', equals + 1) - equals - 1);
  platform::HttpRequest request;
  request.method = "POST";
  request.url = urlString_;
  request.fields = {{name, value}, {"sessionId", sessionId_.value_or("")}};
  auto self = shared_from_this();
  platform::HttpCallbacks callbacks;
  callbacks.completion = [self](const platform::HttpResponse& response) {
    // Unlike finish, this path does not look at "result": any JSON object counts as success.
    auto reply = platform::parseJsonValue(response.body);
    if (reply && reply->is_object()) {
      if (self->success_) self->success_(*reply);
    } else {
      self->fail(kLinkFailedText);
    }
    self->operation_.reset();
  };
  callbacks.error = [self](const platform::HttpError&) {
    self->fail(kLinkFailedText);
    self->operation_.reset();
  };
  operation_ = platform::httpClient().start(std::move(request), std::move(callbacks));
}

// Codes not listed, 0 included, get the general failure text; finish handles 1 before it calls
// this.
std::string GetInfoByALinkManager::stringOfError(int64_t result) {
  switch (result) {
    case 3:
    case 4: return "系统异常，请稍后再试！";
    case 6: return "您已分享过此车，奖金已发送，赶快去付款吧！";
    case 7: return "分享失败！您已付款，不能再得分享奖金";
    case 8: return "亲，此车不是您竞得的，请检查您的账号";
    default: return "分享失败！";
  }
}

void GetInfoByALinkManager::requestLotteryInfo() {
  if (operation_) operation_->cancel();
  platform::HttpRequest request;
  request.method = "POST";
  // The engine only supplies the address. The request goes straight to the HTTP client, so finish
  // receives the raw body and parses it itself.
  request.url = engin_->urlForPath(kPath);
  request.fields = {{"sessionId", sessionId_.value_or("")}, {"orderId", order_.value_or("")}};
  // The callbacks hold the manager until one of them has run.
  auto self = shared_from_this();
  platform::HttpCallbacks callbacks;
  callbacks.completion = [self](const platform::HttpResponse& response) {
    self->finish(response.body);
    // The callbacks own the manager and the manager owns the operation, so letting go of the
    // operation here keeps the two from holding each other.
    self->operation_.reset();
  };
  callbacks.error = [self](const platform::HttpError&) {
    self->fail("服务器返回异常");
    self->operation_.reset();
  };
  operation_ = platform::httpClient().start(std::move(request), std::move(callbacks));
}

// An empty body, invalid JSON and JSON that is not an object all give the same general text before
// "result" is read. A reply with result 1 goes whole to the success block, while 7 goes to the
// fail block with the already-paid text.
void GetInfoByALinkManager::finish(const std::string& body) {
  if (body.empty()) {
    fail("分享失败！");
    return;
  }
  auto reply = platform::parseJsonValue(body);
  if (!reply || !reply->is_object()) {
    fail("分享失败！");
    return;
  }
  const int64_t result = platform::integerForKey(*reply, "result");
  if (result == 1) {
    if (success_) success_(*reply);
    return;
  }
  fail(stringOfError(result));
}

// Calling an empty std::function throws, so an outcome without a block is dropped quietly.
void GetInfoByALinkManager::fail(const std::string& text) {
  if (failBlock_) failBlock_(text);
}

}  // namespace app
