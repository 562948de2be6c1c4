/*
 * Keeps one process-wide factory behind a mutex and builds clients through it, falling back to
 * BeastWebSocketClient while the slot is empty.
 */
#include "platform/net/WebSocketClient.h"

#include <mutex>

#include "platform/net/BeastWebSocketClient.h"

namespace platform {

namespace {

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}

WebSocketFactory& factorySlot() {
  static WebSocketFactory factory;
  return factory;
}

}  // namespace

std::shared_ptr<WebSocketClient> makeWebSocketClient(const std::string& url) {
  WebSocketFactory factory;
  {
    std::lock_guard lock(factoryMutex());
    // Copied out so that the factory runs unlocked and may itself call setWebSocketFactory().
    factory = factorySlot();
  }
  if (factory) return factory(url);
  return BeastWebSocketClient::make(url);
}

WebSocketFactory setWebSocketFactory(WebSocketFactory factory) {
  std::lock_guard lock(factoryMutex());
  std::swap(factorySlot(), factory);
  return factory;
}

}  // namespace platform
