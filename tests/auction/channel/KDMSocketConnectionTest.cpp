// The channel client on a scripted WebSocket and the virtual clock: its states and callbacks, the
// order its frames go out in, what it delivers, and the heartbeat's timing.
#include <gtest/gtest.h>

#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/KDMSocketConnection.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/ScriptedWebSocketClient.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using Frames = std::vector<std::string>;

// Drives one connection by hand. The hub hands out the scripted socket, simulate calls play the
// server, and runUntilIdle() lets queued work and callbacks run without moving the virtual time.
// Time moves through advance() and advanceTo(), so heartbeat times can be compared exactly.
class KDMSocketConnectionTest : public AppTestBase {
 protected:
  void TearDown() override {
    // The connection goes first, while the hub that supplied its socket still exists, and both are
    // gone before the base fixture takes the scheduler down.
    connection_.reset();
    hub_.reset();
    AppTestBase::TearDown();
  }

  platform::SimulatedScheduler& clock() { return scheduler(); }
  // The socket made last. It exists once initWithHost() has been called, and the hub can still
  // reach it after the connection is released, which lets tests read the frames afterwards.
  platform::ScriptedWebSocketClient& socket() { return *hub_->last(); }

  // A connection that has opened at virtual time 0 and logged in; records go to `records_`.
  void openAndSubscribe() {
    // Each step needs the queue drained before the next: open() reaches the socket asynchronously,
    // and the open event must be handled before the subscription is sent. All of it happens at
    // time 0, so the heartbeat ticks fall on whole seconds.
    connection_ = KDMSocketConnection::initWithHost("ws://channel.test:8001/socket");
    connection_->open([this] { ++openCalls_; });
    clock().runUntilIdle();
    socket().simulateOpen();
    clock().runUntilIdle();
    connection_->sendMessage("AuctionDetail&880012|2001", KDMSocketConnection::kSendTypeSubscription,
                             [this](const auto& record) { records_.push_back(record); });
    // Stores the virtual time of each report, so a test can check both how often the callback ran
    // and when.
    connection_->setDidSocketClose([this] { closeTimes_.push_back(platform::now()); });
    clock().runUntilIdle();
  }

  std::size_t heartbeatsSent() const {
    std::size_t count = 0;
    // The comparison yields 0 or 1, so the sum is the number of heartbeat frames among everything
    // sent.
    for (const auto& frame : hub_->last()->sent()) count += frame.text == KDMSocketConnection::kHeartbeatFrame;
    return count;
  }
  std::vector<platform::Seconds> heartbeatTimes() const {
    std::vector<platform::Seconds> times;
    for (const auto& frame : hub_->last()->sent())
      if (frame.text == KDMSocketConnection::kHeartbeatFrame) times.push_back(frame.time);
    return times;
  }
  // Advances the clock to the absolute virtual time `t`.
  void advanceTo(platform::Seconds t) { clock().advance(t - platform::now()); }

  // Created with the fixture, before a test makes its connection, because initWithHost() takes its
  // socket from the hub.
  std::unique_ptr<platform::ScriptedWebSocketHub> hub_ = std::make_unique<platform::ScriptedWebSocketHub>();
  std::shared_ptr<KDMSocketConnection> connection_;
  std::vector<std::shared_ptr<const KDMSocketResponseBase>> records_;
  std::vector<platform::Seconds> closeTimes_;
  int openCalls_ = 0;
};

TEST_F(KDMSocketConnectionTest, MadeOpenedAndClosedStates) {
  connection_ = KDMSocketConnection::initWithHost("ws://channel.test:8001/socket");
  EXPECT_EQ(socket().url(), "ws://channel.test:8001/socket");
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateMade);
  // The countdown starts full at 3, and the timeout flag is set until an echo clears it.
  EXPECT_EQ(connection_->timeOut(), 3);
  EXPECT_TRUE(connection_->isTimeout());
  EXPECT_EQ(socket().openCount(), 0);  // made without connecting

  bool opened = false;
  connection_->open([&] { opened = true; });
  // open() merely queues the work, so the socket is untouched until the queue runs. The callback
  // waits longer still, for the socket's own open event.
  EXPECT_EQ(socket().openCount(), 0);  // asynchronously
  clock().runUntilIdle();
  EXPECT_EQ(socket().openCount(), 1);
  EXPECT_FALSE(opened);

  socket().simulateOpen();
  clock().runUntilIdle();
  EXPECT_TRUE(opened);
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateOpen);
  EXPECT_TRUE(connection_->isHeartbeatRunning());
  // The one timer is the heartbeat. Counting valid timers here and after the close shows that it
  // is invalidated and not just ignored.
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), 1u);

  int closes = 0;
  connection_->setDidSocketClose([&] { ++closes; });
  socket().simulateClose(1006, "gone");
  clock().runUntilIdle();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateClosed);
  EXPECT_FALSE(connection_->isHeartbeatRunning());
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), 0u);
}

// A failure and a close are separate reports: the error callback runs once with its text, the
// close callback stays silent, and the state is closed in both cases.
TEST_F(KDMSocketConnectionTest, FailureReportsTheErrorAndStopsTheHeartbeat) {
  openAndSubscribe();
  std::vector<std::string> errors;
  connection_->setDidSocketError([&](const std::string& e) { errors.push_back(e); });
  socket().simulateFailure("connection refused");
  clock().runUntilIdle();
  EXPECT_EQ(errors, (std::vector<std::string>{"connection refused"}));
  EXPECT_TRUE(closeTimes_.empty());
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateClosed);
  // The failure came at time 0, before the first tick at 1, so a timer left running would have
  // sent a heartbeat within these thirty seconds.
  clock().advance(30);
  EXPECT_EQ(heartbeatsSent(), 0u);
}

TEST_F(KDMSocketConnectionTest, FramesLeaveInTheOrderIssuedAndNothingAfterTheClose) {
  connection_ = KDMSocketConnection::initWithHost("ws://channel.test:8001/socket");
  // The page's sequence: login from the open callback, the subscription from the login reply,
  // then leave and close.
  connection_->open([this] {
    // The reply handler sends again from inside a callback. With result 0 it subscribes, which
    // changes the send type checked further down.
    connection_->sendMessage("Login&s1", KDMSocketConnection::kSendTypeLogin, [this](const auto& reply) {
      if (reply->responseLoginStatus() == 0)
        connection_->sendMessage("AuctionDetail&880012|2001", KDMSocketConnection::kSendTypeSubscription,
                                 [](const auto&) {});
    });
  });
  clock().runUntilIdle();
  socket().simulateOpen();
  clock().runUntilIdle();
  socket().simulateMessage(R"({"result":"0"})");
  clock().runUntilIdle();
  EXPECT_EQ(connection_->sendType(), KDMSocketConnection::kSendTypeSubscription);

  // Both calls are queued and the connection is released before the queue runs, so the queued work
  // itself has to keep alive what it needs. The leave frame must go out while the socket is still
  // open, hence the ready state recorded with each frame.
  connection_->sendMessage("LeaveAuctionDetail&880012");
  connection_->closeSocket(nullptr);
  // The owner lets go at once; what it issued still goes out, in order.
  connection_.reset();
  clock().runUntilIdle();
  EXPECT_EQ(socket().sentTexts(), (Frames{"Login&s1", "AuctionDetail&880012|2001", "LeaveAuctionDetail&880012"}));
  for (const auto& frame : socket().sent()) EXPECT_EQ(frame.stateWhenSent, platform::WebSocketClient::ReadyState::Open);
  EXPECT_EQ(socket().closeCount(), 1);
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), 0u);
}

TEST_F(KDMSocketConnectionTest, ClosingWithoutCallbackAfterClearingIsSilent) {
  openAndSubscribe();
  // openAndSubscribe() installed a close callback that fills closeTimes_. An empty list at the end
  // therefore shows that clearing it worked, although the socket really did close.
  connection_->setDidSocketClose(nullptr);
  connection_->setDidSocketError(nullptr);
  connection_->setDidSocketReceiveData(nullptr);
  connection_->closeSocket(nullptr);
  clock().runUntilIdle();
  socket().simulateClose();
  clock().runUntilIdle();
  EXPECT_TRUE(closeTimes_.empty());
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateClosed);
}

TEST_F(KDMSocketConnectionTest, RecordsReachTheReceiverOnTheMainQueueInArrivalOrder) {
  openAndSubscribe();
  std::vector<std::string> prices;
  bool onMain = true;
  connection_->setDidSocketReceiveData([&](const auto& record) {
    onMain = onMain && platform::isMainThread();
    auto push = std::dynamic_pointer_cast<const BidReturnModel>(record);
    // Whatever is not a price update is noted as "deal", so a wrongly delivered echo or dropped
    // record would lengthen the list.
    prices.push_back(push ? push->currPrice().value_or("?") : "deal");
  });
  // Twenty updates with prices 10 to 29, followed by two texts that yield nothing and one deal,
  // make 21 records. They are all queued before the queue runs, so the order is tested under a
  // backlog.
  for (int i = 0; i < 20; ++i) socket().simulateMessage(R"({"uType":"update","currPrice":")" + std::to_string(10 + i) + "\"}");
  socket().simulateMessage(R"({"uType":"bid"})");  // dropped
  socket().simulateMessage("iOS");                 // the echo: never delivered
  socket().simulateMessage(R"({"uType":"deal"})");
  clock().runUntilIdle();
  ASSERT_EQ(prices.size(), 21u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(prices[static_cast<std::size_t>(i)], std::to_string(10 + i));
  EXPECT_EQ(prices.back(), "deal");
  EXPECT_TRUE(onMain);
}

TEST_F(KDMSocketConnectionTest, ATextIsReadWithTheSendTypeOfTheLastTypedSendBeforeIt) {
  connection_ = KDMSocketConnection::initWithHost("ws://channel.test:8001/socket");
  connection_->open(nullptr);
  clock().runUntilIdle();
  socket().simulateOpen();
  clock().runUntilIdle();
  std::vector<std::string> got;
  // The two push models are tried first. A record that is neither is described by its login
  // status, 0 for success and 1 for a failed login.
  auto kindOf = [](const auto& record) {
    if (std::dynamic_pointer_cast<const BidReturnModel>(record)) return std::string("price");
    if (std::dynamic_pointer_cast<const BidFinishDealModel>(record)) return std::string("deal");
    return "login " + std::to_string(record->responseLoginStatus());
  };
  connection_->sendMessage("Login&s1", KDMSocketConnection::kSendTypeLogin, [&](const auto& r) { got.push_back(kindOf(r)); });
  // The text arrives right after the send with no queue run between them, so the new type must
  // already apply to it. Read as a login it gives "login 0", although its uType would make it a
  // price update under a subscription.
  socket().simulateMessage(R"({"result":"0","uType":"update"})");  // a login reply, whatever its kind
  socket().simulateMessage("garbage");                              // a failed login
  // Settles both login texts before the next send changes the type and the receiver.
  clock().runUntilIdle();
  connection_->sendMessage("AuctionDetail&1|2", KDMSocketConnection::kSendTypeSubscription,
                           [&](const auto& r) { got.push_back(kindOf(r)); });
  socket().simulateMessage("garbage");  // nothing after the subscription
  // Without a uType this is read as a price record, not as a login with status 1. So the five
  // texts give four records: two logins, a price and a deal, with the garbage after the
  // subscription dropped.
  socket().simulateMessage(R"({"result":"1"})");
  clock().runUntilIdle();
  // An untyped send changes neither the type nor the receiver.
  connection_->sendMessage("LeaveAuctionDetail&1");
  socket().simulateMessage(R"({"uType":"deal"})");
  clock().runUntilIdle();
  EXPECT_EQ(got, (Frames{"login 0", "login 1", "price", "deal"}));
}

TEST_F(KDMSocketConnectionTest, HeartbeatOnceASecondFromOpenEveryFiveSecondsWithEchoes) {
  openAndSubscribe();
  // Echo each heartbeat two and a half seconds after it went out.
  for (int round = 0; round < 6; ++round) {
    // Rounds 0 to 5 give 1, 6, 11, 16, 21 and 26. The echo follows at 3.5, 8.5 and so on, before
    // the tick at which the countdown would run out.
    const platform::Seconds sentAt = 1 + 5 * round;
    advanceTo(sentAt);
    ASSERT_EQ(heartbeatsSent(), static_cast<std::size_t>(round + 1)) << "at " << sentAt;
    advanceTo(sentAt + 2.5);
    socket().simulateMessage(KDMSocketConnection::kHeartbeatEcho);
    clock().runUntilIdle();
    EXPECT_FALSE(connection_->isTimeout());
  }
  // The last echo came at 28.5 and the next heartbeat is due at 31, so stopping at 29 leaves
  // exactly six.
  advanceTo(29);
  EXPECT_EQ(heartbeatTimes(), (std::vector<platform::Seconds>{1, 6, 11, 16, 21, 26}));
  EXPECT_TRUE(closeTimes_.empty()) << "the echoes came in time";
  EXPECT_TRUE(connection_->isHeartbeatRunning());
}

// The close callback here reports a silent server, not a closed socket. The heartbeat stops, but
// the state stays open and the socket is not closed, so an owner that wants it closed must do that
// itself.
TEST_F(KDMSocketConnectionTest, NoEchoReportsOneCloseFourSecondsAfterTheHeartbeatAndPushesStillArrive) {
  openAndSubscribe();
  advanceTo(60);
  EXPECT_EQ(heartbeatTimes(), (std::vector<platform::Seconds>{1}));
  // The heartbeat left at 1, and the tick at 5 reports the missing echo. Running on to 60 shows
  // that it is reported once and that no further heartbeat follows.
  EXPECT_EQ(closeTimes_, (std::vector<platform::Seconds>{5}));
  EXPECT_FALSE(connection_->isHeartbeatRunning());
  // The WebSocket itself stays open, and what it still receives is delivered.
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateOpen);
  EXPECT_EQ(socket().closeCount(), 0);
  socket().simulateMessage(R"({"uType":"update","currPrice":"10.05"})");
  clock().runUntilIdle();
  ASSERT_EQ(records_.size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<const BidReturnModel>(records_[0])->currPrice(), "10.05");
}

TEST_F(KDMSocketConnectionTest, AnEchoAfterTheCountdownRanOutIsIgnored) {
  openAndSubscribe();
  advanceTo(4.5);  // heartbeat at 1; the tick at 4 took the countdown below 0
  // The countdown starts at 3 and the ticks at 1, 2, 3 and 4 take it to 2, 1, 0 and -1. Below zero
  // an echo no longer clears the timeout flag, so the tick at 5 still reports the close.
  EXPECT_EQ(connection_->timeOut(), -1);
  socket().simulateMessage(KDMSocketConnection::kHeartbeatEcho);
  clock().runUntilIdle();
  EXPECT_TRUE(connection_->isTimeout());
  advanceTo(5);
  EXPECT_EQ(closeTimes_, (std::vector<platform::Seconds>{5}));
  // With the heartbeat still alive, further frames would have gone out at 6, 11 and 16.
  advanceTo(20);
  EXPECT_EQ(heartbeatsSent(), 1u);
  EXPECT_EQ(closeTimes_.size(), 1u);
}

TEST_F(KDMSocketConnectionTest, TheHeartbeatTicksWhileAListIsDragged) {
  openAndSubscribe();
  // Dragging puts the run loop into its tracking mode, where a timer registered for the default
  // mode alone does not fire. The tick at 1 must come all the same.
  platform::mainRunLoop().setTracking(true);
  advanceTo(1.5);
  EXPECT_EQ(heartbeatsSent(), 1u);
  // The main run loop is shared, so the mode is put back. The check above is an EXPECT, which does
  // not leave the test early and skip this.
  platform::mainRunLoop().setTracking(false);
}

TEST_F(KDMSocketConnectionTest, AConnectionLetGoStopsItsHeartbeat) {
  openAndSubscribe();
  connection_.reset();
  // The count is read before the clock runs: releasing the last reference must stop the timer at
  // once, which also means that the timer does not keep the connection alive.
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), 0u);
  clock().advance(10);
  EXPECT_EQ(heartbeatsSent(), 0u);
}

}  // namespace
}  // namespace app::test
