// The card-payment plugin as a person uses it: its own sheet over the presenting page with the
// transaction number and two buttons. "确认付款" asks the card network (given at start) to pay
// the order and answers "success" when it did, "fail" when it did not; "取消支付" answers
// "cancel". Every start gets exactly one answer, after startPay has returned, on the main queue:
// a sheet that goes away unanswered answers "cancel". dismissPay takes the sheet off the window
// at once; a payment it had sent still answers with the card network's word. A new start closes
// the sheet of the one before, so no sheet outlives its payment. The window knows the sheet as the
// system's: back does nothing under it, and a page opened from outside waits until it has gone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/CardPaymentPlugin.h"

namespace platform {

// Asks the card network to pay order `tn`; `done` gets whether it did, later, on the main queue.
using CardNetwork = std::function<void(const std::string& tn, std::function<void(bool paid)> done)>;

class View;

class CardPaymentSheetPlugin : public CardPaymentPlugin, public CallRecorder {
 public:
  explicit CardPaymentSheetPlugin(CardNetwork cardNetwork);
  void startPay(const std::string& tn, const std::string& mode, std::weak_ptr<ViewController> presentingPage,
                CardPaymentCallback callback) override;
  void dismissPay() override;

 private:
  CardNetwork cardNetwork_;
  std::weak_ptr<View> current_;  // the sheet of the start under way
};

}  // namespace platform
