/*
 * Records what its caller asks for without touching the network, while each simulate method wraps
 * one server event in a lambda for post() to run later on the main queue. State therefore follows
 * an event when the queue runs, not when the test calls; close() is the exception and moves to
 * Closing at once. The hub swaps its own maker into the global factory for its lifetime, so
 * makeWebSocketClient() yields these clients.
 */
#include "platform/net/ScriptedWebSocketClient.h"

namespace platform {

std::shared_ptr<ScriptedWebSocketClient> ScriptedWebSocketClient::make(const std::string& url) {
  return std::shared_ptr<ScriptedWebSocketClient>(new ScriptedWebSocketClient(url));
}

ScriptedWebSocketClient::ScriptedWebSocketClient(std::string url)
    : url_(std::move(url)), mainQueue_(scheduler().mainQueue()) {}

void ScriptedWebSocketClient::open() { ++openCount_; }

void ScriptedWebSocketClient::send(const std::string& text) {
  sent_.push_back({text, now(), state_});
}

void ScriptedWebSocketClient::close() {
  ++closeCount_;
  if (state_ != ReadyState::Closed) state_ = ReadyState::Closing;
}

std::vector<std::string> ScriptedWebSocketClient::sentTexts() const {
  std::vector<std::string> out;
  for (const auto& frame : sent_) out.push_back(frame.text);
  return out;
}

void ScriptedWebSocketClient::post(std::function<void(ScriptedWebSocketClient&, WebSocketDelegate&)> event,
                                   bool ends) {
  // The weak reference keeps a queued event from prolonging the client's life. ended_ is tested
  // when the event runs, so of a failure and a close queued together the first wins.
  mainQueue_->async([weak = weak_from_this(), event = std::move(event), ends] {
    auto self = weak.lock();
    if (!self || self->ended_) return;
    if (ends) {
      // Set before the delegate is looked up: it sees Closed inside didFail() and didClose(), and
      // the client ends even without one.
      self->ended_ = true;
      self->state_ = ReadyState::Closed;
    }
    if (auto delegate = self->delegate_.lock()) event(*self, *delegate);
  });
}

void ScriptedWebSocketClient::simulateOpen() {
  post([](ScriptedWebSocketClient& s, WebSocketDelegate& d) {
    // An open delivered after close() leaves the state at Closing, though didOpen() still runs.
    if (s.state_ == ReadyState::Connecting) s.state_ = ReadyState::Open;
    d.didOpen(s);
  }, false);
}

void ScriptedWebSocketClient::simulateMessage(const std::string& text) {
  post([text](ScriptedWebSocketClient& s, WebSocketDelegate& d) { d.didReceiveMessage(s, text); }, false);
}

void ScriptedWebSocketClient::simulateFailure(const std::string& error) {
  post([error](ScriptedWebSocketClient& s, WebSocketDelegate& d) { d.didFail(s, error); }, true);
}

void ScriptedWebSocketClient::simulateClose(int code, const std::string& reason) {
  post([code, reason](ScriptedWebSocketClient& s, WebSocketDelegate& d) { d.didClose(s, code, reason); },
       true);
}

ScriptedWebSocketHub::ScriptedWebSocketHub()
    : clients_(std::make_shared<std::vector<std::shared_ptr<ScriptedWebSocketClient>>>()) {
  // The lambda shares the list, so it stays valid if the factory outlives the hub.
  previous_ = setWebSocketFactory([clients = clients_](const std::string& url) {
    auto client = ScriptedWebSocketClient::make(url);
    clients->push_back(client);
    return std::shared_ptr<WebSocketClient>(client);
  });
}

ScriptedWebSocketHub::~ScriptedWebSocketHub() { setWebSocketFactory(std::move(previous_)); }

std::shared_ptr<ScriptedWebSocketClient> ScriptedWebSocketHub::last() const {
  return clients_->empty() ? nullptr : clients_->back();
}

}  // namespace platform
