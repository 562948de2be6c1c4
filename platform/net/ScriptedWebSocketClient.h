// The WebSocket client for unit tests: it records what the code under test asks of it and lets
// the test play the server's side. Injected events reach the delegate on the main queue, as the
// real client's do (with the simulated scheduler: when the test runs it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/WebSocketClient.h"

namespace platform {

class ScriptedWebSocketClient : public WebSocketClient,
                                public std::enable_shared_from_this<ScriptedWebSocketClient> {
 public:
  struct SentFrame {
    std::string text;
    Seconds time = 0;
    ReadyState stateWhenSent = ReadyState::Connecting;
  };

  static std::shared_ptr<ScriptedWebSocketClient> make(const std::string& url);

  const std::string& url() const override { return url_; }
  void setDelegate(std::weak_ptr<WebSocketDelegate> delegate) override { delegate_ = std::move(delegate); }
  ReadyState readyState() const override { return state_; }
  void open() override;
  void send(const std::string& text) override;
  void close() override;

  // What the code asked for.
  int openCount() const { return openCount_; }
  int closeCount() const { return closeCount_; }
  const std::vector<SentFrame>& sent() const { return sent_; }
  std::vector<std::string> sentTexts() const;

  // The server's side. After a failure or a close, further events are dropped, as with the
  // real client.
  void simulateOpen();
  void simulateMessage(const std::string& text);
  void simulateFailure(const std::string& error);
  void simulateClose(int code = 1000, const std::string& reason = "");

 private:
  explicit ScriptedWebSocketClient(std::string url);
  void post(std::function<void(ScriptedWebSocketClient&, WebSocketDelegate&)> event, bool ends);

  std::string url_;
  std::shared_ptr<Queue> mainQueue_;
  std::weak_ptr<WebSocketDelegate> delegate_;
  ReadyState state_ = ReadyState::Connecting;
  bool ended_ = false;
  int openCount_ = 0;
  int closeCount_ = 0;
  std::vector<SentFrame> sent_;
};

// Hands out scripted clients through makeWebSocketClient() and keeps every one it made.
class ScriptedWebSocketHub {
 public:
  ScriptedWebSocketHub();   // installs itself as the factory
  ~ScriptedWebSocketHub();  // restores the previous factory
  ScriptedWebSocketHub(const ScriptedWebSocketHub&) = delete;
  ScriptedWebSocketHub& operator=(const ScriptedWebSocketHub&) = delete;

  const std::vector<std::shared_ptr<ScriptedWebSocketClient>>& clients() const { return *clients_; }
  // The newest client; null when none was made.
  std::shared_ptr<ScriptedWebSocketClient> last() const;

 private:
  std::shared_ptr<std::vector<std::shared_ptr<ScriptedWebSocketClient>>> clients_;
  WebSocketFactory previous_;
};

}  // namespace platform
