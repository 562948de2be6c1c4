/*
 * Plays back queued answers to payment starts. startPay takes the front entry: a word is posted to
 * the main queue, while an entry without one parks the callback in silent_ until dismissPay posts
 * "cancel" to it. The queue, the parked callback and the last page share one mutex, which is
 * released before anything is posted.
 */
#include "platform/services/CardPaymentPlugin.h"

#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/services/ServiceSlot.h"

namespace platform {

void ScriptedCardPaymentPlugin::startPay(const std::string& tn, const std::string& mode,
                                         std::weak_ptr<ViewController> presentingPage,
                                         CardPaymentCallback callback) {
  record("startPay", nlohmann::json::array({tn, mode}));
  // Stands when nothing is queued. After scriptAnswer("success") and scriptNoAnswer(), the first
  // start answers "success", the second stays silent and the third falls back to "cancel".
  std::optional<std::string> answer = "cancel";
  {
    std::lock_guard lock(mutex_);
    lastPage_ = std::move(presentingPage);
    silent_ = nullptr;
    if (!answers_.empty()) {
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
    if (!answer) silent_ = callback;
  }
  if (!answer || !callback) return;
  // Never from inside startPay: the caller stores its state after the start call returns.
  mainQueue().async([callback = std::move(callback), word = std::move(*answer)] { callback(word); });
}

void ScriptedCardPaymentPlugin::dismissPay() {
  record("dismissPay", nlohmann::json::array());
  CardPaymentCallback callback;
  {
    std::lock_guard lock(mutex_);
    // Taking the callback out empties silent_, so a second dismissal, or one after an answered
    // start, is recorded but posts nothing.
    callback = std::exchange(silent_, nullptr);
  }
  if (callback) mainQueue().async([callback = std::move(callback)] { callback("cancel"); });
}

void ScriptedCardPaymentPlugin::scriptAnswer(std::string word) {
  std::lock_guard lock(mutex_);
  answers_.emplace_back(std::move(word));
}

void ScriptedCardPaymentPlugin::scriptNoAnswer() {
  std::lock_guard lock(mutex_);
  // A queued nullopt means silence, unlike an empty queue, which means "cancel".
  answers_.emplace_back(std::nullopt);
}

std::shared_ptr<ViewController> ScriptedCardPaymentPlugin::lastPresentingPage() const {
  std::lock_guard lock(mutex_);
  return lastPage_.lock();
}

namespace {
detail::ServiceSlot<CardPaymentPlugin, ScriptedCardPaymentPlugin>& cardPaymentPluginSlot() {
  static detail::ServiceSlot<CardPaymentPlugin, ScriptedCardPaymentPlugin> s;
  return s;
}
}  // namespace

CardPaymentPlugin& cardPaymentPlugin() { return cardPaymentPluginSlot().get(); }
std::shared_ptr<CardPaymentPlugin> setCardPaymentPlugin(std::shared_ptr<CardPaymentPlugin> plugin) {
  return cardPaymentPluginSlot().set(std::move(plugin));
}

}  // namespace platform
