// A WebSocket text channel: made with a URL and a delegate, opened asynchronously, sends text
// frames, closes. Every event reaches the delegate on the main queue, unless the delegate asks for
// the messages on a serial queue of its own (setMessageQueue) or on the client's own thread as
// they are read (setMessagesOnArrival). Sends and the close take effect in
// the order they were issued; a send issued before the connection is open waits for it. A
// connection ends with exactly one failed or closed event; nothing is reported after that, nor
// after the client is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Queue;
class WebSocketClient;

// Not owned by the client (it holds a weak_ptr). The sender comes first.
class WebSocketDelegate {
 public:
  virtual ~WebSocketDelegate() = default;
  virtual void didOpen(WebSocketClient& socket) = 0;
  virtual void didReceiveMessage(WebSocketClient& socket, const std::string& text) = 0;
  virtual void didFail(WebSocketClient& socket, const std::string& error) = 0;
  virtual void didClose(WebSocketClient& socket, int code, const std::string& reason) = 0;
};

class WebSocketClient {
 public:
  enum class ReadyState { Connecting, Open, Closing, Closed };

  virtual ~WebSocketClient() = default;
  virtual const std::string& url() const = 0;
  virtual void setDelegate(std::weak_ptr<WebSocketDelegate> delegate) = 0;
  // Read on the main queue; follows the events as they are delivered.
  virtual ReadyState readyState() const = 0;

  virtual void open() = 0;
  virtual void send(const std::string& text) = 0;
  // Closes with the normal code (1000) after the sends issued before it.
  virtual void close() = 0;

  // Has the received texts reach the delegate on `queue` (serial), straight from the network and
  // in the order they arrived, so a delegate that works off the main queue saves a hop through it;
  // the other events stay on the main queue. The two queues do not wait for each other: a text may
  // be delivered before the open event has run, or after the failed or closed event. Call it
  // before open(); null brings the texts back to the main queue. A client that cannot do this
  // keeps delivering on the main queue, so such a delegate must take texts on either.
  virtual void setMessageQueue(std::shared_ptr<Queue> queue) { (void)queue; }
  // Has the received texts reach the delegate on the client's own network thread, each as soon
  // as it is read and in the order read, for a delegate that reads a text there and hands what it
  // made to the main queue itself: the text then crosses between threads once. The other events
  // stay on the main queue. The delegate's call must be short and must not drive the client.
  // Call it before open(); false goes back to the message queue (or the main queue). A client
  // without a thread of its own keeps delivering as before.
  virtual void setMessagesOnArrival(bool onArrival) { (void)onArrival; }
};

using WebSocketFactory = std::function<std::shared_ptr<WebSocketClient>(const std::string& url)>;

// Makes a client for `url` with the installed factory (by default a BeastWebSocketClient).
std::shared_ptr<WebSocketClient> makeWebSocketClient(const std::string& url);
// Installs a factory (tests: one that hands out ScriptedWebSocketClients); an empty one restores
// the default. Returns the previous one.
WebSocketFactory setWebSocketFactory(WebSocketFactory factory);

}  // namespace platform
