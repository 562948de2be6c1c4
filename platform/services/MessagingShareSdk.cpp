/*
 * Stands in for a messaging app's share SDK. Sent messages are logged and kept in a bounded queue,
 * while opened links are answered from a second queue filled by scriptOpenURL, whatever the link's
 * text. One mutex guards both queues and the two availability flags.
 */
#include "platform/services/MessagingShareSdk.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

using nlohmann::json;

void ScriptedMessagingShareSdk::registerApp(const std::string& appId) {
  // Only logged: registering changes neither isInstalled nor isApiSupported, and sending does not
  // require it.
  record("registerApp", json::array({appId}));
}

bool ScriptedMessagingShareSdk::isInstalled() const {
  std::lock_guard lock(mutex_);
  return installed_;
}

bool ScriptedMessagingShareSdk::isApiSupported() const {
  std::lock_guard lock(mutex_);
  return supported_;
}

void ScriptedMessagingShareSdk::sendWebPageToTimeline(const WebPageMessage& message) {
  record("sendWebPageToTimeline",
         json::array({message.title, message.description, message.thumbnail.size(), message.link}));
  std::lock_guard lock(mutex_);
  // Dropping the oldest before adding keeps the queue from ever exceeding kKeptMessages.
  if (sent_.size() == kKeptMessages) sent_.pop_front();
  sent_.push_back(message);
}

std::vector<WebPageMessage> ScriptedMessagingShareSdk::sentMessages() const {
  std::lock_guard lock(mutex_);
  // Builds a separate vector under the lock, so the caller can read it while further messages are
  // sent.
  return {sent_.begin(), sent_.end()};
}

bool ScriptedMessagingShareSdk::handleOpenURL(const std::string& url,
                                              MessagingShareDelegate* delegate) {
  record("handleOpenURL", json::array({url}));
  // Stays unhandled with no response when the queue below is empty.
  OpenURLAnswer answer;
  {
    // The lock ends with this block, before onResponse runs; the mutex is not recursive, so a
    // delegate calling back into this object would otherwise deadlock.
    std::lock_guard lock(mutex_);
    if (!openURLAnswers_.empty()) {
      answer = openURLAnswers_.front();
      openURLAnswers_.pop_front();
    }
  }
  // A link the SDK does not recognise carries nothing to hand on.
  if (answer.handled && answer.response && delegate) delegate->onResponse(*answer.response);
  // A handled link without a response, or with a null delegate, still answers true.
  return answer.handled;
}

void ScriptedMessagingShareSdk::setInstalled(bool installed) {
  std::lock_guard lock(mutex_);
  installed_ = installed;
}

void ScriptedMessagingShareSdk::setApiSupported(bool supported) {
  std::lock_guard lock(mutex_);
  supported_ = supported;
}

void ScriptedMessagingShareSdk::scriptOpenURL(OpenURLAnswer answer) {
  std::lock_guard lock(mutex_);
  openURLAnswers_.push_back(std::move(answer));
}

namespace {
detail::ServiceSlot<MessagingShareSdk, ScriptedMessagingShareSdk>& messagingShareSdkSlot() {
  static detail::ServiceSlot<MessagingShareSdk, ScriptedMessagingShareSdk> s;
  return s;
}
}  // namespace

MessagingShareSdk& messagingShareSdk() { return messagingShareSdkSlot().get(); }
std::shared_ptr<MessagingShareSdk> setMessagingShareSdk(std::shared_ptr<MessagingShareSdk> sdk) {
  return messagingShareSdkSlot().set(std::move(sdk));
}

}  // namespace platform
