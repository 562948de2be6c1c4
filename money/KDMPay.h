// The one payment driver: orders a transaction number from the card-payment host, hands it to the
// card-payment plugin, asks the host whether the order was paid once the plugin answers, and
// gives its caller codes later, on the main queue:
//   0 paid (the host confirmed), 1 not paid (order refused or failed, or the host said not paid),
//   2 the plugin answered another word than "success" and "fail" (the person closed it),
//   3 the host could not be asked, or its reply said nothing of the payment (no result, a payload
//     that cannot be read, a session expiry): not a failure; the driver asks again a few times
//     and, when the host answers, a final 0 or 1 follows. After a session expiry it stops asking
//     (a new sign-in shows the host's balance) and no other code follows.
// Every code but 3 is final and comes once. The plugin's own word never decides a payment; only
// the host's confirmation does. When the presenting page leaves while the plugin shows, the driver
// closes the plugin's screens and asks the host before it gives any code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "money/KDMUnionPayInfoAPI.h"
#include "money/KDMUnionPayResultAPI.h"
#include "platform/ui/ViewController.h"

namespace app {

class KDMPay {
 public:
  using Completion = std::function<void(int64_t code)>;
  static constexpr int kMethodCardPayment = 0;
  static constexpr int64_t kUnconfirmed = 3;

  KDMPay() = default;
  ~KDMPay();
  KDMPay(const KDMPay&) = delete;
  KDMPay& operator=(const KDMPay&) = delete;

  static KDMPay& sharedInstance();

  // Starts a payment of `amount` fen and returns whether it was accepted. Ignored (false, and no
  // code ever comes) when `method` is not 0, while a payment runs, or while the previous order
  // request still runs. The completion is kept, with whatever it holds, until its code is given.
  bool payAmount(int64_t amount, int method, const std::shared_ptr<platform::ViewController>& fromController,
                 Completion completion);
  // Method 0: starts the plugin with the transaction number and mode "01" (test) or "00", then
  // keeps the completion for the plugin's answer.
  void startPayWithMethod(int method, const std::string& orderId, bool isDebug,
                          const std::shared_ptr<platform::ViewController>& fromController, Completion completion);
  // Method 0: asks the host whether the stored order was paid.
  void checkPayResultWithMethod(int method);
  // The plugin's answer.
  void paymentResult(const std::string& word);
  // The page the payment was started from is leaving. While the plugin shows, its screens are
  // closed (a payment it has under way still ends first); the host is then asked, whatever the
  // plugin says. An order that arrives after the page left never reaches the plugin; the host is
  // asked about it. Nothing for another page or when no payment runs.
  void presentingPageLeft(const platform::ViewController* page);

  // Seconds between the host's failed confirmation and the next ask, one entry per ask.
  static constexpr double kRecheckDelays[] = {2, 4, 8};

  bool isPaying() const { return isPaying_; }
  bool isWaitingForPlugin() const { return state_ == State::InPlugin; }
  // The caller has heard code 3 and the driver is still asking the host.
  bool isConfirmingAgain() const { return isPaying_ && state_ == State::Confirming && rechecks_ > 0; }
  int64_t amount() const { return amount_; }
  const std::optional<std::string>& tn() const { return tn_; }
  const std::shared_ptr<KDMUnionPayInfoAPI>& unionPayInfoApi() const { return unionPayInfoApi_; }
  const std::shared_ptr<KDMUnionPayResultAPI>& unionPayResultApi() const { return unionPayResultApi_; }

 private:
  enum class State { Idle, Ordering, InPlugin, Confirming };
  void finish(int64_t code);
  void confirmationFailed();
  void sessionEndedWhileConfirming();

  State state_ = State::Idle;
  Completion completion_;
  bool isPaying_ = false;
  bool pageLeft_ = false;        // the presenting page left during this payment
  std::size_t rechecks_ = 0;     // asks of the host repeated after a failed confirmation
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // delayed asks find the driver through it
  int64_t amount_ = 0;
  std::optional<std::string> tn_;
  std::shared_ptr<KDMUnionPayInfoAPI> unionPayInfoApi_;
  std::shared_ptr<KDMUnionPayResultAPI> unionPayResultApi_;
  std::weak_ptr<platform::ViewController> presentingPage_;
  std::uint64_t pluginRun_ = 0;  // counts plugin starts, so an answer to an abandoned start is dropped
};

}  // namespace app
