#include "money/KDMPay.h"

#include "core/session/UserManager.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/util/AppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/services/CardPaymentPlugin.h"

namespace app {

namespace {

std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  if (!user) return std::nullopt;
  return user->sessionId;
}

constexpr int64_t kPaid = 0;
constexpr int64_t kNotPaid = 1;
constexpr int64_t kOtherAnswer = 2;

}  // namespace

KDMPay& KDMPay::sharedInstance() { return AppContext::current().shared<KDMPay>(); }

KDMPay::~KDMPay() {
  // The engine may still hold a running request whose callbacks refer to this driver.
  if (unionPayInfoApi_) unionPayInfoApi_->cancel();
  if (unionPayResultApi_) unionPayResultApi_->cancel();
}

bool KDMPay::payAmount(int64_t amount, int method, const std::shared_ptr<platform::ViewController>& fromController,
                       Completion completion) {
  if (method != kMethodCardPayment || isPaying_ || (unionPayInfoApi_ && unionPayInfoApi_->isRequesting())) {
    return false;
  }
  // The state is set before the order starts: a request that fails at once must find the driver
  // paying, or its end would leave the driver stuck.
  isPaying_ = true;
  amount_ = amount;
  auto api = std::make_shared<KDMUnionPayInfoAPI>(currentSessionId(), amount);
  unionPayInfoApi_ = api;
  std::weak_ptr<platform::ViewController> page = fromController;
  auto held = std::make_shared<Completion>(std::move(completion));
  api->setSuccessBlock([this, page, held](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    // The request object stays after the payment: it lets go of the completion (and whatever
    // that holds) as soon as it has passed it on.
    Completion completion = std::move(*held);
    *held = nullptr;
    auto reply = std::dynamic_pointer_cast<KDMUnionPayInfoResponse>(response);
    if (!reply || reply->result() != 0) {
      isPaying_ = false;
      if (completion) completion(kNotPaid);
      return;
    }
    tn_ = reply->tn();
    startPayWithMethod(kMethodCardPayment, reply->tn(), reply->isDebug(), page.lock(), std::move(completion));
  });
  api->setFailBlock([this, held](const std::optional<platform::HttpError>&) {
    Completion completion = std::move(*held);
    *held = nullptr;
    isPaying_ = false;
    if (completion) completion(kNotPaid);
  });
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::UnionPay);
  api->startInEngine(engine);
  if (!engine) {  // nowhere to order from: the payment ends as not paid, later, like any other
    isPaying_ = false;
    platform::mainQueue().async([held] {
      Completion completion = std::move(*held);
      *held = nullptr;
      if (completion) completion(kNotPaid);
    });
  }
  return true;
}

void KDMPay::startPayWithMethod(int method, const std::string& orderId, bool isDebug,
                                const std::shared_ptr<platform::ViewController>& fromController,
                                Completion completion) {
  if (method != kMethodCardPayment) return;
  const std::uint64_t run = ++pluginRun_;
  presentingPage_ = fromController;
  platform::cardPaymentPlugin().startPay(orderId, isDebug ? "01" : "00", fromController,
                                         [run](const std::string& word) {
                                           auto& pay = KDMPay::sharedInstance();
                                           if (pay.pluginRun_ != run || !pay.completion_) return;
                                           pay.paymentResult(word);
                                         });
  // Kept only once the plugin has started: its answer always comes later.
  completion_ = std::move(completion);
  if (!completion_) completion_ = [](int64_t) {};
}

void KDMPay::paymentResult(const std::string& word) {
  presentingPage_.reset();
  if (word == "success" || word == "fail") {
    checkPayResultWithMethod(kMethodCardPayment);
    return;
  }
  finish(kOtherAnswer);
}

void KDMPay::checkPayResultWithMethod(int method) {
  if (method != kMethodCardPayment) return;
  ++pluginRun_;  // the plugin has had its say
  auto api = std::make_shared<KDMUnionPayResultAPI>(currentSessionId(), amount_, tn_);
  unionPayResultApi_ = api;
  api->setSuccessBlock([this](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    auto reply = std::dynamic_pointer_cast<KDMUnionPayResultResponse>(response);
    finish(reply && reply->payResult() == 0 ? kPaid : kNotPaid);
  });
  api->setFailBlock([this](const std::optional<platform::HttpError>&) { finish(kNotPaid); });
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::UnionPay);
  api->startInEngine(engine);
  if (!engine) platform::mainQueue().async([this] { finish(kNotPaid); });
}

void KDMPay::presentingPageLeft(const platform::ViewController* page) {
  if (!completion_ || !isPaying_ || (unionPayResultApi_ && unionPayResultApi_->isRequesting())) return;
  auto presenting = presentingPage_.lock();
  if (presenting && presenting.get() != page) return;
  ++pluginRun_;
  presentingPage_.reset();
  finish(kOtherAnswer);
}

void KDMPay::finish(int64_t code) {
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  isPaying_ = false;
  if (completion) completion(code);
}

}  // namespace app
