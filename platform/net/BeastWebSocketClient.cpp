#include "platform/net/BeastWebSocketClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <variant>

namespace platform {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(15);
// How long a destroyed client waits for the server's answer to its close frame.
constexpr auto kShutdownGrace = std::chrono::milliseconds(500);

std::atomic<BeastWebSocketClient::ReadProbe> gBeastReadProbe{nullptr};

struct Endpoint {
  std::string host;
  std::string port;
  std::string target;
};

// ws://host[:port][/path[?query]]
std::optional<Endpoint> parseUrl(const std::string& url) {
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  std::string rest = url.substr(scheme.size());
  auto slash = rest.find_first_of("/?");
  std::string authority = rest.substr(0, slash);
  Endpoint endpoint;
  endpoint.target = slash == std::string::npos ? "/" : rest.substr(slash);
  if (endpoint.target.front() == '?') endpoint.target.insert(0, "/");
  auto colon = authority.rfind(':');
  if (colon == std::string::npos) {
    endpoint.host = authority;
    endpoint.port = "80";
  } else {
    endpoint.host = authority.substr(0, colon);
    endpoint.port = authority.substr(colon + 1);
    if (endpoint.port.empty() ||
        endpoint.port.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
  }
  if (endpoint.host.empty()) return std::nullopt;
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
  }
  return endpoint;
}

}  // namespace

struct BeastWebSocketClient::Event {
  enum class Kind { Opened, Message, Failed, Closed } kind;
  std::string text;  // message, error or close reason
  int code = 0;
};

// Everything below runs on the client's network thread, except the constructor, post() and the
// destructor.
struct BeastWebSocketClient::Impl {
  struct CloseMarker {};
  using Outgoing = std::variant<std::string, CloseMarker>;

  std::weak_ptr<BeastWebSocketClient> owner;
  BeastWebSocketClient* client = nullptr;  // the owner, for the texts handed over on this thread
  std::shared_ptr<Queue> mainQueue;
  std::shared_ptr<Queue> messageQueue;  // texts go here when set
  bool messagesOnArrival = false;       // texts go to the delegate right here instead
  std::string url;

  net::io_context io;
  net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
  tcp::resolver resolver{io};
  websocket::stream<beast::tcp_stream> ws{io};
  net::steady_timer shutdownTimer{io};
  beast::flat_buffer readBuffer;
  std::deque<Outgoing> outbox;
  bool connecting = false;
  bool open = false;
  bool writing = false;
  bool closeSent = false;
  bool ended = false;  // the one failed or closed event has been sent
  bool freeOnExit = false;  // the client ended on this thread: the thread frees this when done
  std::thread thread;

  Impl() {
    thread = std::thread([this] {
      io.run();
      if (freeOnExit) delete this;
    });
  }

  template <typename F>
  void post(F&& task) {
    net::post(io, std::forward<F>(task));
  }

  void emit(Event event) {
    if (ended) return;
    if (event.kind == Event::Kind::Failed || event.kind == Event::Kind::Closed) {
      ended = true;
    }
    if (event.kind == Event::Kind::Message && messagesOnArrival) {
      deliverHere(event);
      return;
    }
    auto& queue = event.kind == Event::Kind::Message && messageQueue ? messageQueue : mainQueue;
    queue->async([weak = owner, event = std::move(event)] {
      if (auto self = weak.lock()) self->deliver(event);
    });
  }

  // A text handed to the delegate on this thread. The client is not held for it: its end joins
  // this thread first, so it outlives the call. The delegate is held for the call and let go on
  // the main queue, since it may own the client, whose end must not run on this thread.
  void deliverHere(const Event& event) {
    if (!client) return;
    if (auto delegate = client->deliverMessage(event.text)) mainQueue->async([delegate = std::move(delegate)] {});
  }

  void fail(const std::string& text) {
    emit({Event::Kind::Failed, text});
    shutdownSocket();
  }

  void shutdownSocket() {
    beast::error_code ignored;
    resolver.cancel();
    beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws).close();
  }

  void startOpen() {
    if (connecting || open || ended) return;
    auto endpoint = parseUrl(url);
    if (!endpoint) {
      fail("invalid WebSocket URL \"" + url + "\"");
      return;
    }
    connecting = true;
    resolver.async_resolve(endpoint->host, endpoint->port,
                           [this, endpoint = *endpoint](beast::error_code ec,
                                                        tcp::resolver::results_type results) {
                             if (ec) return fail("cannot resolve " + endpoint.host + ": " + ec.message());
                             connect(endpoint, results);
                           });
  }

  void connect(const Endpoint& endpoint, const tcp::resolver::results_type& results) {
    if (ended) return;
    beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
    beast::get_lowest_layer(ws).async_connect(
        results, [this, endpoint](beast::error_code ec, const tcp::endpoint& peer) {
          if (ec) return fail("cannot connect to " + endpoint.host + ":" + endpoint.port + ": " + ec.message());
          // Frames are small and each is wanted at once: without this a frame sent while an
          // earlier one is unacknowledged waits for the peer's delayed acknowledgement.
          beast::error_code ignored;
          beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
          beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
          std::string host = endpoint.host + ":" + std::to_string(peer.port());
          ws.async_handshake(host, endpoint.target, [this](beast::error_code ec2) {
            if (ec2) return fail("handshake failed: " + ec2.message());
            beast::get_lowest_layer(ws).expires_never();
            ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            connecting = false;
            open = true;
            emit({Event::Kind::Opened});
            read();
            flush();
          });
        });
  }

  void read() {
    ws.async_read(readBuffer, [this](beast::error_code ec, std::size_t) {
      if (ec == websocket::error::closed) {
        open = false;
        const auto& reason = ws.reason();
        emit({Event::Kind::Closed, std::string(reason.reason.c_str()), static_cast<int>(reason.code)});
        return;
      }
      if (ec) {
        open = false;
        // Our own close ends the read too; its completion reports the close.
        if (closeSent) return;
        return fail(ec.message());
      }
      std::string text = beast::buffers_to_string(readBuffer.data());
      readBuffer.consume(readBuffer.size());
      if (auto probe = gBeastReadProbe.load(std::memory_order_acquire)) probe(text);
      emit({Event::Kind::Message, std::move(text)});
      read();
    });
  }

  void enqueue(Outgoing item) {
    if (ended || closeSent) return;
    outbox.push_back(std::move(item));
    if (!connecting && !open) {
      // Closing a socket that was never opened: nothing to send, report the close.
      if (std::holds_alternative<CloseMarker>(outbox.back())) {
        outbox.clear();
        emit({Event::Kind::Closed, "", static_cast<int>(websocket::close_code::normal)});
      }
      return;
    }
    flush();
  }

  void flush() {
    if (!open || writing || outbox.empty() || ended) return;
    writing = true;
    if (std::holds_alternative<CloseMarker>(outbox.front())) {
      outbox.clear();
      closeSent = true;
      ws.async_close(websocket::close_code::normal, [this](beast::error_code ec) {
        writing = false;
        open = false;
        if (ended) return finish();  // the client went while its close was under way
        if (ec) return fail(ec.message());
        const auto& reason = ws.reason();
        emit({Event::Kind::Closed, std::string(reason.reason.c_str()),
              reason.code == websocket::close_code::none ? static_cast<int>(websocket::close_code::normal)
                                                         : static_cast<int>(reason.code)});
      });
      return;
    }
    ws.text(true);
    ws.async_write(net::buffer(std::get<std::string>(outbox.front())),
                   [this](beast::error_code ec, std::size_t) {
                     writing = false;
                     if (!outbox.empty()) outbox.pop_front();
                     if (ec) return fail(ec.message());
                     if (ended) return politeClose();  // destroyed while this frame went out
                     flush();
                   });
  }

  // The close frame a destroyed client still owes the server.
  void politeClose() {
    if (closeSent || !open) return;
    closeSent = true;
    ws.async_close(websocket::close_code::normal, [this](beast::error_code) { finish(); });
  }

  // The end of a destroyed client's thread: io.run() returns now, whatever is still pending (the
  // stream keeps a timer of its own for an unanswered close that would otherwise hold the
  // destructor, and with it the main thread, for half a minute).
  void finish() {
    shutdownTimer.cancel();
    shutdownSocket();
    io.stop();
  }

  // Ends every pending operation so io.run() returns: a polite close when open, then a bound.
  void shutdown() {
    ended = true;  // no more events, no more writes
    if (!writing) outbox.clear();  // a write in progress still refers to its text
    if (!open) return finish();
    if (!writing) politeClose();
    shutdownTimer.expires_after(kShutdownGrace);
    shutdownTimer.async_wait([this](beast::error_code ec) {
      if (ec != net::error::operation_aborted) finish();
    });
  }

  ~Impl() {
    if (!thread.joinable()) return;  // freed by its own thread, which has ended everything
    post([this] { shutdown(); });
    work.reset();
    thread.join();
  }

  // The client ends on this very thread (the last hold on its delegate was here, because the
  // main queue could no longer take it). A thread cannot join itself: it ends the connection as
  // a destroyed client does, lets go of itself, and frees this once its loop returns.
  void endOnThisThread() {
    client = nullptr;
    freeOnExit = true;
    thread.detach();
    work.reset();
    shutdown();
  }
};

std::shared_ptr<BeastWebSocketClient> BeastWebSocketClient::make(const std::string& url) {
  std::shared_ptr<BeastWebSocketClient> client(new BeastWebSocketClient(url));
  client->impl_->owner = client;
  client->impl_->client = client.get();
  return client;
}

BeastWebSocketClient::BeastWebSocketClient(const std::string& url)
    : url_(url), mainQueue_(scheduler().mainQueue()), impl_(std::make_unique<Impl>()) {
  impl_->mainQueue = mainQueue_;
  impl_->url = url;
}

BeastWebSocketClient::~BeastWebSocketClient() {
  if (impl_->thread.get_id() == std::this_thread::get_id()) impl_.release()->endOnThisThread();
}

void BeastWebSocketClient::setReadProbe(ReadProbe probe) { gBeastReadProbe.store(probe, std::memory_order_release); }

const std::string& BeastWebSocketClient::url() const { return url_; }

void BeastWebSocketClient::setDelegate(std::weak_ptr<WebSocketDelegate> delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

void BeastWebSocketClient::setMessageQueue(std::shared_ptr<Queue> queue) {
  // Set on the network thread, in order with open() and the reads.
  impl_->post([impl = impl_.get(), queue = std::move(queue)] { impl->messageQueue = queue; });
}

void BeastWebSocketClient::setMessagesOnArrival(bool onArrival) {
  impl_->post([impl = impl_.get(), onArrival] { impl->messagesOnArrival = onArrival; });
}

std::shared_ptr<WebSocketDelegate> BeastWebSocketClient::deliverMessage(const std::string& text) {
  std::shared_ptr<WebSocketDelegate> delegate;
  {
    std::lock_guard lock(delegateMutex_);
    delegate = delegate_.lock();
  }
  if (delegate) delegate->didReceiveMessage(*this, text);
  return delegate;
}

WebSocketClient::ReadyState BeastWebSocketClient::readyState() const { return state_; }

void BeastWebSocketClient::open() {
  if (opened_) return;
  opened_ = true;
  impl_->post([impl = impl_.get()] { impl->startOpen(); });
}

void BeastWebSocketClient::send(const std::string& text) {
  impl_->post([impl = impl_.get(), text] { impl->enqueue(text); });
}

void BeastWebSocketClient::close() {
  if (state_ == ReadyState::Closed) return;
  state_ = ReadyState::Closing;
  impl_->post([impl = impl_.get()] { impl->enqueue(Impl::CloseMarker{}); });
}

void BeastWebSocketClient::deliver(const Event& event) {
  // The ready state belongs to the main queue; a text may come on the message queue.
  switch (event.kind) {
    case Event::Kind::Opened:
      if (state_ == ReadyState::Connecting) state_ = ReadyState::Open;
      break;
    case Event::Kind::Message:
      break;
    case Event::Kind::Failed:
    case Event::Kind::Closed:
      state_ = ReadyState::Closed;
      break;
  }
  std::shared_ptr<WebSocketDelegate> delegate;
  {
    std::lock_guard lock(delegateMutex_);
    delegate = delegate_.lock();
  }
  if (!delegate) return;
  switch (event.kind) {
    case Event::Kind::Opened:
      delegate->didOpen(*this);
      break;
    case Event::Kind::Message:
      delegate->didReceiveMessage(*this, event.text);
      break;
    case Event::Kind::Failed:
      delegate->didFail(*this, event.text);
      break;
    case Event::Kind::Closed:
      delegate->didClose(*this, event.code, event.text);
      break;
  }
}

}  // namespace platform
