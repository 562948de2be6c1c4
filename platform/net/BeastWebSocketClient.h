// The real WebSocket client (plain ws://) over Boost.Beast, with a network thread of its own.
// Destroying it sends a close frame when the connection is open, waits a short bounded time for
// the handshake to finish, and joins its thread; its delegate hears nothing more.
#pragma once

#include <memory>
#include <mutex>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/WebSocketClient.h"

namespace platform {

class BeastWebSocketClient : public WebSocketClient,
                             public std::enable_shared_from_this<BeastWebSocketClient> {
 public:
  static std::shared_ptr<BeastWebSocketClient> make(const std::string& url);
  ~BeastWebSocketClient() override;

  const std::string& url() const override;
  void setDelegate(std::weak_ptr<WebSocketDelegate> delegate) override;
  ReadyState readyState() const override;
  void open() override;
  void send(const std::string& text) override;
  void close() override;
  void setMessageQueue(std::shared_ptr<Queue> queue) override;
  void setMessagesOnArrival(bool onArrival) override;

  // For measurements: called on the network thread with each text as soon as it is read, before
  // it is handed to the main queue (none by default). A plain function, so that reading a frame
  // pays one atomic load for it.
  using ReadProbe = void (*)(const std::string& text);
  static void setReadProbe(ReadProbe probe);

  struct Impl;
  struct Event;

 private:
  explicit BeastWebSocketClient(const std::string& url);
  void deliver(const Event& event);
  // A text to the delegate on the network thread; returns the delegate held for the call.
  std::shared_ptr<WebSocketDelegate> deliverMessage(const std::string& text);

  std::string url_;
  std::shared_ptr<Queue> mainQueue_;
  mutable std::mutex delegateMutex_;  // the delegate is read on the message queue or the network thread too
  std::weak_ptr<WebSocketDelegate> delegate_;
  ReadyState state_ = ReadyState::Connecting;
  bool opened_ = false;  // open() was called
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
