// The WebSocket client against the demo marketplace's channel endpoint, and the scripted stand-in.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/net/BeastWebSocketClient.h"
#include "platform/net/ScriptedWebSocketClient.h"
#include "tests/support/LiveServerTestBase.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
using namespace ::platform;
namespace {

// Writes every event as a line; notes any event that arrives off the main queue.
class RecordingDelegate : public WebSocketDelegate {
 public:
  void didOpen(WebSocketClient&) override { add("open"); }
  void didReceiveMessage(WebSocketClient&, const std::string& text) override { add("message " + text); }
  void didFail(WebSocketClient&, const std::string& error) override {
    lastError = error;
    add("fail");
  }
  std::string lastError;
  void didClose(WebSocketClient&, int code, const std::string& reason) override {
    add("close " + std::to_string(code) + " " + reason);
  }

  std::vector<std::string> events;
  bool offMain = false;
  bool ended() const {
    return !events.empty() && (events.back() == "fail" || events.back().rfind("close", 0) == 0);
  }
  std::size_t count(const std::string& prefix) const {
    return std::count_if(events.begin(), events.end(),
                         [&](const auto& e) { return e.rfind(prefix, 0) == 0; });
  }

 private:
  void add(std::string event) {
    offMain = offMain || !isMainThread();
    events.push_back(std::move(event));
  }
};

// Records what the server's side of the channel receives; closes cleanly on "bye".
class RecordingSocketHandler : public demo::SocketHandler {
 public:
  void onMessage(demo::SocketSession& session, const std::string& text) override {
    {
      std::lock_guard lock(mutex);
      received.push_back(text);
    }
    if (text == "bye") {
      session.close(4001, "bye");
    } else {
      session.send(text);
    }
  }
  void onClose(demo::SocketSession&) override {
    std::lock_guard lock(mutex);
    closed = true;
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex);
    return received;
  }
  bool wasClosed() {
    std::lock_guard lock(mutex);
    return closed;
  }

 private:
  std::mutex mutex;
  std::vector<std::string> received;
  bool closed = false;
};

class BeastWebSocketTest : public LiveServerTestBase {
 protected:
  std::shared_ptr<BeastWebSocketClient> connect(const std::string& url) {
    auto socket = BeastWebSocketClient::make(url);
    socket->setDelegate(delegate_);
    socket->open();
    return socket;
  }
  bool opened() { return runMainUntil([&] { return delegate_->count("open") == 1 || delegate_->ended(); }); }

  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(BeastWebSocketTest, SendsBeforeAndAfterOpeningAreEchoedInOrder) {
  auto socket = connect(server().socketUrl());
  std::vector<std::string> expected = {"open"};
  for (int i = 0; i < 20; ++i) {
    socket->send("帧 " + std::to_string(i));  // the first ones go out before the handshake ends
    expected.push_back("message 帧 " + std::to_string(i));
  }
  ASSERT_TRUE(runMainUntil([&] { return delegate_->events.size() == expected.size(); }));
  EXPECT_EQ(delegate_->events, expected);
  EXPECT_FALSE(delegate_->offMain);
  EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Open);
}

TEST_F(BeastWebSocketTest, CloseFromTheClientComesAfterItsSendsAndReportsOneClose) {
  auto handler = std::make_shared<RecordingSocketHandler>();
  server().setSocketHandler(handler);
  auto socket = connect(server().socketUrl());
  socket->send("LeaveAuctionDetail&1");
  socket->close();
  ASSERT_TRUE(runMainUntil([&] { return delegate_->ended(); }));
  runMainFor(0.2);
  EXPECT_EQ(delegate_->count("close 1000"), 1u);
  EXPECT_EQ(delegate_->count("fail"), 0u) << delegate_->lastError;
  EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Closed);
  EXPECT_EQ(handler->snapshot(), std::vector<std::string>{"LeaveAuctionDetail&1"});
  EXPECT_TRUE(runMainUntil([&] { return handler->wasClosed(); }));
  socket->send("after");  // ignored, no crash
  runMainFor(0.1);
}

TEST_F(BeastWebSocketTest, ServerSideEndsReachTheDelegateOnce) {
  auto handler = std::make_shared<RecordingSocketHandler>();
  server().setSocketHandler(handler);

  auto cleanly = connect(server().socketUrl());
  ASSERT_TRUE(opened());
  cleanly->send("bye");
  ASSERT_TRUE(runMainUntil([&] { return delegate_->ended(); }));
  EXPECT_EQ(delegate_->events.back(), "close 4001 bye");

  delegate_ = std::make_shared<RecordingDelegate>();
  auto dropped = connect(server().socketUrl());
  ASSERT_TRUE(opened());
  ASSERT_TRUE(runMainUntil([&] { return server().socketCount() == 1; }));
  EXPECT_EQ(server().dropSockets(), 1u);
  ASSERT_TRUE(runMainUntil([&] { return delegate_->ended(); }));
  runMainFor(0.2);
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"open", "fail"}));
  EXPECT_EQ(dropped->readyState(), WebSocketClient::ReadyState::Closed);
}

TEST_F(BeastWebSocketTest, AnUnreachableOrInvalidAddressFails) {
  std::string closedPort;
  {
    demo::Server gone;
    closedPort = gone.socketUrl();
  }
  for (const std::string& url : {closedPort, std::string("http://127.0.0.1/socket"),
                                 std::string("ws://127.0.0.1:port/socket"), url("/not-the-socket")}) {
    delegate_ = std::make_shared<RecordingDelegate>();
    auto socket = connect(url);
    socket->send("queued");
    ASSERT_TRUE(runMainUntil([&] { return delegate_->ended(); })) << url;
    EXPECT_EQ(delegate_->events, std::vector<std::string>{"fail"}) << url;
  }
}

TEST_F(BeastWebSocketTest, DestroyingAnOpenClientClosesItAndReportsNothing) {
  auto handler = std::make_shared<RecordingSocketHandler>();
  server().setSocketHandler(handler);
  auto socket = connect(server().socketUrl());
  ASSERT_TRUE(opened());
  socket->send("last");
  socket.reset();
  ASSERT_TRUE(runMainUntil([&] { return handler->wasClosed(); }));
  runMainFor(0.1);
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"open"});
}

// A peer that takes the opening handshake and then reads nothing more: a close frame sent to it
// is never answered, and the connection stays up until the test ends it.
class SilentPeer {
 public:
  SilentPeer() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] {
      boost::beast::error_code ec;
      boost::asio::ip::tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      if (ec) return;
      ws_ = std::make_unique<boost::beast::websocket::stream<boost::asio::ip::tcp::socket>>(std::move(socket));
      ws_->accept(ec);
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return release_; });
    });
  }
  ~SilentPeer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    acceptor_.close();
    thread_.join();
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/socket"; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::unique_ptr<boost::beast::websocket::stream<boost::asio::ip::tcp::socket>> ws_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::thread thread_;
};

// The page that owns a channel lets it go on the main thread; a peer that never answers the close
// must not hold that thread for longer than the client's own short bound on a polite close.
TEST_F(BeastWebSocketTest, DestroyingAClientWhoseCloseIsNeverAnsweredReturnsPromptly) {
  SilentPeer peer;
  auto socket = connect(peer.url());
  ASSERT_TRUE(opened());
  ASSERT_EQ(delegate_->count("open"), 1u);
  const auto start = std::chrono::steady_clock::now();
  socket.reset();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 5.0) << "the main thread was held that long";
}

// Each event with the queue that ran it: "texts" (the delegate's own serial queue), "main" or
// "elsewhere" (the client's network thread). Each text also turns the main queue over, so a wait there sees it.
class QueueCheckingDelegate : public WebSocketDelegate {
 public:
  explicit QueueCheckingDelegate(std::shared_ptr<Queue> texts) : textQueue_(std::move(texts)) {}
  void didOpen(WebSocketClient&) override { add("open"); }
  void didReceiveMessage(WebSocketClient&, const std::string& text) override {
    add("message " + text);
    mainQueue().async([] {});
  }
  void didFail(WebSocketClient&, const std::string&) override { add("fail"); }
  void didClose(WebSocketClient&, int code, const std::string&) override { add("close " + std::to_string(code)); }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  void add(const std::string& event) {
    const char* where = textQueue_->isCurrent() ? "texts" : isMainThread() ? "main" : "elsewhere";
    std::lock_guard lock(mutex_);
    events_.push_back(event + " @" + where);
  }
  std::shared_ptr<Queue> textQueue_;
  std::mutex mutex_;
  std::vector<std::string> events_;
};

TEST_F(BeastWebSocketTest, TextsComeOnTheQueueAskedForOrAsReadInOrderAndTheOtherEventsOnMain) {
  auto texts = makeSerialQueue("test.socket.texts");
  auto delegate = std::make_shared<QueueCheckingDelegate>(texts);
  auto socket = BeastWebSocketClient::make(server().socketUrl());
  socket->setDelegate(delegate);
  socket->setMessageQueue(texts);
  socket->open();
  std::vector<std::string> expected = {"open @main"};
  // The two queues do not wait for each other: the sends go after the open event has run.
  ASSERT_TRUE(runMainUntil([&] { return delegate->events() == expected; }));
  for (int i = 0; i < 200; ++i) {
    socket->send("帧 " + std::to_string(i));
    expected.push_back("message 帧 " + std::to_string(i) + " @texts");
  }
  ASSERT_TRUE(runMainUntil([&] { return delegate->events().size() == expected.size(); }));
  EXPECT_EQ(delegate->events(), expected) << "every text on its queue, in the order sent";
  EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Open);

  // Texts on the network thread as each is read, still in order.
  socket->setMessagesOnArrival(true);
  for (int i = 0; i < 200; ++i) {
    socket->send("读 " + std::to_string(i));
    expected.push_back("message 读 " + std::to_string(i) + " @elsewhere");
  }
  ASSERT_TRUE(runMainUntil([&] { return delegate->events().size() == expected.size(); }));
  EXPECT_EQ(delegate->events(), expected) << "every text on the network thread, in the order sent";
  socket->setMessagesOnArrival(false);

  // Texts back on the main queue once asked, then a clean close, also on main.
  socket->setMessageQueue(nullptr);
  socket->send("again");
  expected.push_back("message again @main");
  ASSERT_TRUE(runMainUntil([&] { return delegate->events().size() == expected.size(); }));
  socket->close();
  expected.push_back("close 1000 @main");
  ASSERT_TRUE(runMainUntil([&] { return delegate->events().size() == expected.size(); }));
  EXPECT_EQ(delegate->events(), expected);
}

// A delegate that owns its client (as the channel connection does) and holds each text until the
// test lets it go: with texts taken on arrival, the network thread can be the last to hold it.
class OwningDelegate : public WebSocketDelegate {
 public:
  ~OwningDelegate() override {
    socket.reset();  // the client ends here, on whichever thread let go last
  }
  void didOpen(WebSocketClient&) override {}
  void didReceiveMessage(WebSocketClient&, const std::string&) override {
    std::unique_lock lock(mutex_);
    inText_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  void didFail(WebSocketClient&, const std::string&) override {}
  void didClose(WebSocketClient&, int, const std::string&) override {}

  std::shared_ptr<WebSocketClient> socket;
  bool waitInText() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return inText_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool inText_ = false;
  bool released_ = false;
};

// When the main queue no longer takes tasks (its scheduler is going, as at the app's end), the
// delegate held for a text is let go on the network thread itself; if that was the last hold, the
// client ends on its own thread. It must still say goodbye to the server and not take the process
// down.
TEST_F(BeastWebSocketTest, AClientLetGoOnItsOwnNetworkThreadClosesPolitely) {
  auto handler = std::make_shared<RecordingSocketHandler>();
  server().setSocketHandler(handler);
  auto going = ThreadedScheduler::make(1);
  auto previous = setScheduler(going);
  auto socket = BeastWebSocketClient::make(server().socketUrl());
  setScheduler(previous);
  auto delegate = std::make_shared<OwningDelegate>();
  delegate->socket = socket;
  socket->setDelegate(delegate);
  socket->setMessagesOnArrival(true);
  socket->open();
  socket->send("hello");
  socket.reset();
  going.reset();  // the client's main queue drops whatever it is given from now on

  ASSERT_TRUE(delegate->waitInText()) << "the echo never came";
  OwningDelegate* held = delegate.get();
  delegate.reset();  // the network thread's hold is the last one
  held->release();
  // Nothing here turns the main queue, so the wait looks at the server itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!handler->wasClosed() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(handler->wasClosed()) << "no close frame reached the server";
}

// --- The scripted stand-in -------------------------------------------------------------------

class ScriptedWebSocketTest : public AppTestBase {
 protected:
  const std::shared_ptr<SimulatedScheduler> sim_ = schedulerPtr();
};

TEST_F(ScriptedWebSocketTest, RecordsWhatIsAskedAndDeliversInjectedEventsOnTheMainQueue) {
  ScriptedWebSocketHub hub;
  auto socket = makeWebSocketClient("ws://127.0.0.1:8001/socket");
  auto delegate = std::make_shared<RecordingDelegate>();
  socket->setDelegate(delegate);
  socket->open();
  socket->send("Login&s1");
  ASSERT_EQ(hub.clients().size(), 1u);
  auto fake = hub.last();
  EXPECT_EQ(fake->url(), "ws://127.0.0.1:8001/socket");
  EXPECT_EQ(fake->openCount(), 1);
  ASSERT_EQ(fake->sent().size(), 1u);
  EXPECT_EQ(fake->sent()[0].stateWhenSent, WebSocketClient::ReadyState::Connecting);

  fake->simulateOpen();
  fake->simulateMessage("iOS");
  EXPECT_TRUE(delegate->events.empty());
  sim_->runUntilIdle();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"open", "message iOS"}));

  fake->simulateClose(1006, "gone");
  fake->simulateMessage("late");
  fake->simulateFailure("late");
  sim_->runUntilIdle();
  EXPECT_EQ(delegate->events.back(), "close 1006 gone");
  EXPECT_EQ(delegate->events.size(), 3u);
  EXPECT_EQ(socket->readyState(), WebSocketClient::ReadyState::Closed);
}

TEST_F(ScriptedWebSocketTest, TheHubRestoresTheRealFactory) {
  { ScriptedWebSocketHub hub; }
  auto socket = makeWebSocketClient("ws://127.0.0.1:1/socket");
  EXPECT_TRUE(std::dynamic_pointer_cast<BeastWebSocketClient>(socket));
}

}  // namespace
}  // namespace app::test
