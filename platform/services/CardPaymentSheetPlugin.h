// The card-payment plugin as a person uses it: its own sheet over the presenting page with the
// transaction number and two buttons. "确认付款" asks the card network (an HTTP address given
// at start, form field "tn") to pay the order and answers "success" when it did, "fail" when it
// did not; "取消支付" answers "cancel". Every start gets exactly one answer, after startPay has
// returned, on the main queue: a sheet that goes away unanswered answers "cancel".
#pragma once

#include <memory>
#include <string>

#include "platform/services/CardPaymentPlugin.h"

namespace platform {

class CardPaymentSheetPlugin : public CardPaymentPlugin, public CallRecorder {
 public:
  explicit CardPaymentSheetPlugin(std::string cardNetworkUrl);
  void startPay(const std::string& tn, const std::string& mode, std::weak_ptr<ViewController> presentingPage,
                CardPaymentCallback callback) override;
  const std::string& cardNetworkUrl() const { return cardNetworkUrl_; }

 private:
  std::string cardNetworkUrl_;
};

}  // namespace platform
