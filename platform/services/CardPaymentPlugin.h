// The card-payment plugin: given a transaction number, a mode ("00" production, "01" test) and
// the page to show its own screens over, it answers once with one result word ("success",
// "fail", "cancel", ...). The answer comes after startPay has returned, on the main queue.
// dismissPay closes the screens of the start under way from outside (their page is leaving);
// that start still gets its one answer: "cancel" when nothing was paid, or the card network's
// word once a payment it had already sent ends.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

class ViewController;  // the presenting page; the plugin only holds it, never looks inside

using CardPaymentCallback = std::function<void(const std::string& result)>;

class CardPaymentPlugin {
 public:
  virtual ~CardPaymentPlugin() = default;
  virtual void startPay(const std::string& tn, const std::string& mode,
                        std::weak_ptr<ViewController> presentingPage,
                        CardPaymentCallback callback) = 0;
  virtual void dismissPay() = 0;
};

// Records each start ("payment": tn and mode) and each dismissal, and answers with the next
// scripted word. A start with nothing scripted answers "cancel": the person closed the plugin's
// screens without paying. A start scripted to stay silent answers "cancel" when dismissed.
class ScriptedCardPaymentPlugin : public CardPaymentPlugin, public CallRecorder {
 public:
  ScriptedCardPaymentPlugin() : CallRecorder("payment") {}
  void startPay(const std::string& tn, const std::string& mode,
                std::weak_ptr<ViewController> presentingPage,
                CardPaymentCallback callback) override;
  void dismissPay() override;

  // Queued, one per start: the word to answer with.
  void scriptAnswer(std::string word);
  // Queued, one per start: the plugin never answers that start.
  void scriptNoAnswer();
  // The page handed to the last start (empty before any start, or once that page is gone).
  std::shared_ptr<ViewController> lastPresentingPage() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> answers_;
  std::weak_ptr<ViewController> lastPage_;
  CardPaymentCallback silent_;  // the callback of a start that has not answered
};

CardPaymentPlugin& cardPaymentPlugin();
// Installs `plugin` (empty: a fresh stand-in on next use); returns the previous one.
std::shared_ptr<CardPaymentPlugin> setCardPaymentPlugin(std::shared_ptr<CardPaymentPlugin> plugin);

}  // namespace platform
