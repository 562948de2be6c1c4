// The live auction's channel client: one object per connection. It opens the WebSocket, sends
// text frames, keeps the connection's heartbeat, turns each received text into a message record
// according to the kind of the last typed request it sent, and hands events and records to its
// owner through callbacks.
//
// Frames sent: "Login&<session id>" (send type 0), "AuctionDetail&<publish id>|<vendor id>" (send
// type 1), "LeaveAuctionDetail&<publish id>" and the heartbeat "SynchroData&iOS". Frames received:
// "iOS" (the heartbeat's echo) and JSON objects (the login reply, then "add", "update" and "deal"
// pushes).
//
// Threads. The WebSocket's open, failed and closed events, the heartbeat timer and the error and
// close callbacks run on the main queue. Opening, sending and closing are handed to the main
// queue too, where the WebSocket client is driven; main is serial, so they take effect in the
// order they were issued (a leave frame always goes before the close that follows it, a login
// before the subscription). The open callback and every record are delivered on the main queue.
// A text is read into its record where it arrives, on the client's network thread, and the record
// crosses to the main queue once, so records reach their receiver in the order the texts arrived
// and a price push waits for one thread to wake on its way to the page; a client that brings the
// texts on the main queue has them read and delivered there. `sendType` and the receive callback
// are set together under one lock and read together when a text arrives.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "auction/channel/KDMSocketResponseBase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/WebSocketClient.h"

namespace app {

class KDMSocketConnection : public platform::WebSocketDelegate,
                            public std::enable_shared_from_this<KDMSocketConnection> {
 public:
  using OpenCallback = std::function<void()>;
  using ReceiveCallback = std::function<void(const std::shared_ptr<const KDMSocketResponseBase>&)>;
  using ErrorCallback = std::function<void(const std::string& error)>;
  using CloseCallback = std::function<void()>;

  enum State : unsigned { kStateMade = 0, kStateOpen = 1, kStateClosed = 3 };
  enum SendType : unsigned { kSendTypeLogin = 0, kSendTypeSubscription = 1 };

  static constexpr char kHeartbeatFrame[] = "SynchroData&iOS";
  static constexpr char kHeartbeatEcho[] = "iOS";
  static constexpr platform::Seconds kHeartbeatInterval = 1.0;

  // Makes the WebSocket client for `url` (through platform::makeWebSocketClient) without
  // connecting. timeOut 3, isTimeout true, state 0.
  static std::shared_ptr<KDMSocketConnection> initWithHost(const std::string& url);
  ~KDMSocketConnection() override;
  KDMSocketConnection(const KDMSocketConnection&) = delete;
  KDMSocketConnection& operator=(const KDMSocketConnection&) = delete;

  // Stores the callback, then has the WebSocket open.
  void open(OpenCallback didSocketOpen);
  // Sets the send type and the receive callback, then sends `text` as one text frame.
  void sendMessage(const std::string& text, unsigned messageType, ReceiveCallback didSocketReceiveData);
  // Sends `text` as one text frame; the send type and the receive callback stay as they are.
  void sendMessage(const std::string& text);
  // Stores the callback (none clears it), then has the WebSocket close.
  void closeSocket(CloseCallback didSocketClose);

  void setDidSocketOpen(OpenCallback callback);
  void setDidSocketReceiveData(ReceiveCallback callback);
  void setDidSocketError(ErrorCallback callback);
  void setDidSocketClose(CloseCallback callback);
  // Kept for owners that set it; the connection never calls it.
  void setDidSocketUnstable(CloseCallback callback);

  unsigned state() const { return state_.load(); }
  unsigned sendType() const;
  // Heartbeat fields, main queue only.
  int timeOut() const { return timeOut_; }
  bool isTimeout() const { return isTimeout_; }
  bool isHeartbeatRunning() const { return timer_ != nullptr; }
  const std::string& url() const { return url_; }

  // One tick of the heartbeat (the timer calls it every second while the connection is open).
  void checkSocketHeartBeat();

  // platform::WebSocketDelegate, on the main queue (a text on the client's network thread when
  // the client brings it there).
  void didOpen(platform::WebSocketClient& socket) override;
  void didReceiveMessage(platform::WebSocketClient& socket, const std::string& text) override;
  void didFail(platform::WebSocketClient& socket, const std::string& error) override;
  void didClose(platform::WebSocketClient& socket, int code, const std::string& reason) override;

  // The record a received text gives with `sendType`, or none when nothing is delivered
  // (a heartbeat echo is handled before this and never reaches it).
  static std::shared_ptr<const KDMSocketResponseBase> recordForText(const std::string& text, unsigned sendType);

 private:
  explicit KDMSocketConnection(std::string url);
  void stopHeartbeat();
  void noteHeartbeatEcho();  // main queue
  // Runs `operation` on the WebSocket client on the main queue, after whatever was issued before.
  void onSocket(std::function<void(platform::WebSocketClient&)> operation);

  const std::string url_;
  std::shared_ptr<platform::WebSocketClient> srWebSocket_;

  // Main queue only.
  int timeOut_ = 3;
  bool isTimeout_ = true;
  std::shared_ptr<platform::Timer> timer_;

  std::atomic<unsigned> state_{kStateMade};

  mutable std::mutex mutex_;  // guards everything below
  unsigned sendType_ = kSendTypeLogin;
  OpenCallback didSocketOpen_;
  ReceiveCallback didSocketReceiveData_;
  ErrorCallback didSocketError_;
  CloseCallback didSocketClose_;
  CloseCallback didSocketUnstable_;
};

}  // namespace app
