// The one payment driver: orders a transaction number from the card-payment host, hands it to the
// card-payment plugin, asks the host whether the order was paid once the plugin answers, and
// gives its caller one code, later, on the main queue:
//   0 paid (the host confirmed), 1 not paid (order refused or failed, confirmation negative or
//   failed), 2 the plugin answered another word than "success" and "fail" (or its screens were
//   left without an answer).
// The plugin's own word never decides the outcome; only the host's confirmation does.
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
  // The page the plugin shows over is leaving: a plugin that has not answered by now never will,
  // so the wait ends with code 2 and a late answer is ignored. Nothing in any other state.
  void presentingPageLeft(const platform::ViewController* page);

  bool isPaying() const { return isPaying_; }
  bool isWaitingForPlugin() const { return static_cast<bool>(completion_); }
  int64_t amount() const { return amount_; }
  const std::optional<std::string>& tn() const { return tn_; }
  const std::shared_ptr<KDMUnionPayInfoAPI>& unionPayInfoApi() const { return unionPayInfoApi_; }
  const std::shared_ptr<KDMUnionPayResultAPI>& unionPayResultApi() const { return unionPayResultApi_; }

 private:
  void finish(int64_t code);

  Completion completion_;
  bool isPaying_ = false;
  int64_t amount_ = 0;
  std::optional<std::string> tn_;
  std::shared_ptr<KDMUnionPayInfoAPI> unionPayInfoApi_;
  std::shared_ptr<KDMUnionPayResultAPI> unionPayResultApi_;
  std::weak_ptr<platform::ViewController> presentingPage_;
  std::uint64_t pluginRun_ = 0;  // counts plugin starts, so an answer to an abandoned start is dropped
};

}  // namespace app
