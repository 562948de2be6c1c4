#include "money/KDMPay.h"

#include <iterator>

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

// Whether a confirmation reply is the host's word on the payment. A reply without a result, one
// whose encrypted payload cannot be read and a session expiry say nothing of it: the card may well
// have been charged.
enum class Confirmation { Answered, Unanswered, SessionEnded };

Confirmation readConfirmation(const KDMUnionPayResultResponse& reply) {
  const auto& code = reply.resultCode();
  if (!code || code->empty()) return Confirmation::Unanswered;
  if (reply.result() == 1) return Confirmation::SessionEnded;
  if (*code == "1" && !reply.originalDict()) return Confirmation::Unanswered;
  return Confirmation::Answered;
}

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
  state_ = State::Ordering;
  pageLeft_ = false;
  rechecks_ = 0;
  amount_ = amount;
  presentingPage_ = fromController;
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
      state_ = State::Idle;
      if (completion) completion(kNotPaid);
      return;
    }
    tn_ = reply->tn();
    if (pageLeft_) {
      // No screens over a page that is gone; only the host can say what became of the order.
      completion_ = completion ? std::move(completion) : [](int64_t) {};
      checkPayResultWithMethod(kMethodCardPayment);
      return;
    }
    startPayWithMethod(kMethodCardPayment, reply->tn(), reply->isDebug(), page.lock(), std::move(completion));
  });
  api->setFailBlock([this, held](const std::optional<platform::HttpError>&) {
    Completion completion = std::move(*held);
    *held = nullptr;
    isPaying_ = false;
    state_ = State::Idle;
    if (completion) completion(kNotPaid);
  });
  // No order was made: the driver is free again; the expiry alone is told.
  api->setSessionEndBlock([this, held] {
    *held = nullptr;
    isPaying_ = false;
    state_ = State::Idle;
  });
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::UnionPay);
  api->startInEngine(engine);
  if (!engine) {  // nowhere to order from: the payment ends as not paid, later, like any other
    isPaying_ = false;
    state_ = State::Idle;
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
  state_ = State::InPlugin;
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
  if (state_ != State::InPlugin) return;
  // Screens closed because their page left say nothing about the payment (a sheet closed from
  // outside answers "cancel"): the host decides, as it does for the two words that ask it.
  if (pageLeft_ || word == "success" || word == "fail") {
    checkPayResultWithMethod(kMethodCardPayment);
    return;
  }
  finish(kOtherAnswer);
}

void KDMPay::checkPayResultWithMethod(int method) {
  if (method != kMethodCardPayment) return;
  ++pluginRun_;  // the plugin has had its say
  state_ = State::Confirming;
  auto api = std::make_shared<KDMUnionPayResultAPI>(currentSessionId(), amount_, tn_);
  unionPayResultApi_ = api;
  api->setSuccessBlock([this](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    auto reply = std::dynamic_pointer_cast<KDMUnionPayResultResponse>(response);
    if (!reply) return confirmationFailed();
    switch (readConfirmation(*reply)) {
      case Confirmation::Answered:
        return finish(reply->payResult() == 0 ? kPaid : kNotPaid);
      case Confirmation::Unanswered:
        return confirmationFailed();
      case Confirmation::SessionEnded:
        return sessionEndedWhileConfirming();
    }
  });
  api->setFailBlock([this](const std::optional<platform::HttpError>&) { confirmationFailed(); });
  api->setSessionEndBlock([this] { sessionEndedWhileConfirming(); });
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::UnionPay);
  api->startInEngine(engine);
  if (!engine) {
    std::weak_ptr<int> alive = alive_;
    platform::mainQueue().async([this, alive] {
      if (!alive.expired()) confirmationFailed();
    });
  }
}

void KDMPay::confirmationFailed() {
  // The card may have been charged: a confirmation that never came is no "not paid". The caller
  // hears that the result is being checked, and the host is asked again.
  if (rechecks_ == 0 && completion_) completion_(kUnconfirmed);
  if (rechecks_ >= std::size(kRecheckDelays)) {
    // Given up asking: the caller was told to look at the deposit, which shows the host's figure.
    completion_ = nullptr;
    isPaying_ = false;
    state_ = State::Idle;
    return;
  }
  const double delay = kRecheckDelays[rechecks_++];
  std::weak_ptr<int> alive = alive_;
  platform::after(delay, platform::mainQueue(), [this, alive] {
    if (!alive.expired() && state_ == State::Confirming) checkPayResultWithMethod(kMethodCardPayment);
  });
}

void KDMPay::sessionEndedWhileConfirming() {
  // Asking again without a session would only end it again. The dealer signs in anew, and the
  // deposit then shows the host's balance, whatever became of this payment.
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  const bool told = rechecks_ > 0;
  isPaying_ = false;
  state_ = State::Idle;
  presentingPage_.reset();
  if (!told && completion) completion(kUnconfirmed);
}

void KDMPay::presentingPageLeft(const platform::ViewController* page) {
  if (!isPaying_ || pageLeft_ || !page) return;
  if (presentingPage_.lock().get() != page) return;
  pageLeft_ = true;
  // While the order runs the plugin is not reached at all (see the order's reply); while it
  // confirms there are no screens left. Screens still up are closed now, and their answer, which
  // follows, hands the payment to the host.
  if (state_ == State::InPlugin) platform::cardPaymentPlugin().dismissPay();
}

void KDMPay::finish(int64_t code) {
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  isPaying_ = false;
  state_ = State::Idle;
  presentingPage_.reset();
  if (completion) completion(code);
}

}  // namespace app
