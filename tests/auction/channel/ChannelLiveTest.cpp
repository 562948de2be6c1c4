// The channel client with the real WebSocket client against the demo marketplace's live auctions:
// login, subscription, the pushes of a car from its start to its deal, and each channel fault.
// Also run under ThreadSanitizer (the texts are read on the client's network thread; the records
// and the heartbeat's echo cross from there to the main queue).
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <mutex>

#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/GetSockedPortManager.h"
#include "auction/channel/KDMSocketConnection.h"
#include "core/util/Decimal.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

constexpr char kCar[] = "770001";
constexpr char kOtherCar[] = "770002";
constexpr char kVendor[] = "2001";  // the demo dealer's

// What one connection's owner received, written on the main queue, read on the test's.
struct Inbox {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<const KDMSocketResponseBase>> records;
  int loginStatus = -1;
  int closes = 0;
  int errors = 0;
  int offMain = 0;  // records that came elsewhere than the main queue, where the page draws them

  void add(const std::shared_ptr<const KDMSocketResponseBase>& record) {
    const bool main = platform::isMainThread();
    std::lock_guard lock(mutex);
    records.push_back(record);
    offMain += main ? 0 : 1;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex);
    return records.size();
  }
  std::vector<std::shared_ptr<const KDMSocketResponseBase>> all() const {
    std::lock_guard lock(mutex);
    return records;
  }
};

class ChannelLiveTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    market_ = demo::installCoreEndpoints(server());
    demo::LiveLotSeed car;
    car.publishId = kCar;
    car.startHundreds = 1000;  // 10.00
    car.reserveHundreds = 1010;
    car.highTenderHundreds = 1005;
    car.firstStart = 1e6;  // nothing starts on its own
    demo::LiveLotSeed other = car;
    other.publishId = kOtherCar;
    engine_ = std::make_shared<demo::LiveAuctionEngine>(market_, std::vector<demo::LiveLotSeed>{car, other},
                                                        demo::LiveAuctionEngine::Options{false});
    demo::installLiveAuction(server(), engine_);
    // What the tests wait for happens on other threads; a main-queue pulse has the waits look
    // again every 20 ms instead of at the next heartbeat tick.
    pulse_ = platform::Timer::scheduled(0.02, true, [](platform::Timer&) {}, platform::TimerModes::Common);
  }
  void TearDown() override {
    pulse_->invalidate();
    connection_.reset();
    engine_->stop();
    LiveServerTestBase::TearDown();
  }

  // Opens a connection the way the live car page does: the login from the open callback, the
  // subscription from a successful login reply.
  void connect(const std::string& sessionId, Inbox& inbox) {
    connection_ = KDMSocketConnection::initWithHost(server().socketUrl());
    std::weak_ptr<KDMSocketConnection> weak = connection_;
    Inbox* box = &inbox;
    connection_->setDidSocketClose([box] { ++box->closes; });
    connection_->setDidSocketError([box](const std::string&) { ++box->errors; });
    connection_->open([weak, sessionId, box] {
      auto connection = weak.lock();
      if (!connection) return;
      connection->sendMessage("Login&" + sessionId, KDMSocketConnection::kSendTypeLogin, [weak, box](const auto& reply) {
        {
          std::lock_guard lock(box->mutex);
          box->loginStatus = static_cast<int>(reply->responseLoginStatus());
        }
        auto connection = weak.lock();
        if (!connection || reply->responseLoginStatus() != 0) return;
        connection->sendMessage(std::string("AuctionDetail&") + kCar + "|" + kVendor,
                                KDMSocketConnection::kSendTypeSubscription, [box](const auto& record) { box->add(record); });
      });
    });
  }
  int loginStatus(const Inbox& inbox) {
    std::lock_guard lock(inbox.mutex);
    return inbox.loginStatus;
  }
  // Connects with a fresh session of the demo dealer and waits for the subscription.
  void connectSubscribed(Inbox& inbox) {
    connect(market_->openSession(demo::kDemoDealerLogin), inbox);
    ASSERT_TRUE(runMainUntil([&] { return engine_->subscriberCount(kCar) == 1; })) << "no subscription";
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::LiveAuctionEngine> engine_;
  std::shared_ptr<KDMSocketConnection> connection_;
  std::shared_ptr<platform::Timer> pulse_;
};

TEST_F(ChannelLiveTest, ALoginWithAnUnknownSessionFailsAndSubscribesNothing) {
  Inbox inbox;
  connect("no-such-session", inbox);
  ASSERT_TRUE(runMainUntil([&] { return loginStatus(inbox) != -1; })) << "no login reply";
  EXPECT_EQ(loginStatus(inbox), 1);
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateOpen);
  engine_->startBidding(kCar);
  runMainFor(0.3);
  EXPECT_EQ(inbox.size(), 0u);
  EXPECT_EQ(engine_->subscriberCount(kCar), 0u);
}

TEST_F(ChannelLiveTest, ACarFollowedFromItsStartThroughRivalBidsToTheDealInOrder) {
  Inbox inbox;
  connectSubscribed(inbox);
  EXPECT_EQ(loginStatus(inbox), 0);
  ASSERT_TRUE(engine_->startBidding(kCar));
  constexpr int kRivalBids = 60;
  for (int i = 0; i < kRivalBids; ++i) ASSERT_TRUE(engine_->placeBid(kCar));
  ASSERT_TRUE(engine_->placeBid(kCar, kVendor));  // the dealer's own bid is the last
  ASSERT_TRUE(engine_->end(kCar));
  ASSERT_TRUE(runMainUntil([&] { return inbox.size() == kRivalBids + 3; })) << "got " << inbox.size();

  const auto records = inbox.all();
  auto add = std::dynamic_pointer_cast<const BidReturnModel>(records.front());
  ASSERT_TRUE(add);
  EXPECT_EQ(add->responseStatus(), KDMSocketResponseBase::kStatusAdd);
  EXPECT_EQ(add->currPrice(), "10.00");
  EXPECT_EQ(add->publishID(), kCar);
  const Decimal start = convertStringToDecimal("10.00");
  const Decimal step = convertStringToDecimal("0.05");
  for (int n = 1; n <= kRivalBids + 1; ++n) {
    auto push = std::dynamic_pointer_cast<const BidReturnModel>(records[static_cast<std::size_t>(n)]);
    ASSERT_TRUE(push) << n;
    EXPECT_EQ(push->responseStatus(), KDMSocketResponseBase::kStatusUpdate);
    EXPECT_EQ(push->totalBidCount(), std::to_string(n)) << "pushes reordered";
    // The price is the start plus one step per bid, which the page's validity rule accepts.
    EXPECT_EQ(convertStringToDecimal(push->currPrice()), start + step * n);
    EXPECT_EQ(push->isOverReservationPrice(), n >= 2);
    EXPECT_EQ(push->isOverHighTenderPrice(), n >= 2);  // above the tender of 10.05
    EXPECT_EQ(push->resPrice(), "101000");
  }
  const auto last = std::dynamic_pointer_cast<const BidReturnModel>(records[kRivalBids + 1]);
  EXPECT_EQ(last->finalTvaId(), kVendor);

  auto deal = std::dynamic_pointer_cast<const BidFinishDealModel>(records.back());
  ASSERT_TRUE(deal);
  EXPECT_EQ(deal->publishId(), kCar);
  EXPECT_TRUE(deal->isHighPrice());
  EXPECT_EQ(deal->returnType(), 3u);  // sold to this dealer
  EXPECT_EQ(deal->highPrice(), last->currPrice());
  EXPECT_EQ(deal->myHighPrice(), last->currPrice());
  EXPECT_EQ(deal->myHighPriceSource(), "竞价");
  EXPECT_NE(deal->tradeServiceFee(), "0");
  std::lock_guard lock(inbox.mutex);
  EXPECT_EQ(inbox.offMain, 0);
}

struct EndingCase {
  const char* outcome;
  int ownBids;
  unsigned returnType;  // as the client reads it
  bool isHighPrice;
};

// Each ending on a fresh marketplace: a car whose deal went to anyone never starts again.
class ChannelEndingTest : public ChannelLiveTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ChannelEndingTest, EachEndingGivesItsOwnResultKind) {
  const EndingCase& c = GetParam();
  Inbox inbox;
  connectSubscribed(inbox);
  ASSERT_TRUE(engine_->startBidding(kCar));
  ASSERT_TRUE(engine_->placeBid(kCar));
  if (c.ownBids) {
    ASSERT_TRUE(engine_->placeBid(kCar, kVendor));
  }
  std::optional<demo::DealOutcome> outcome = std::string(c.outcome) == "unsold"    ? demo::DealOutcome::Unsold
                                             : std::string(c.outcome) == "waiting" ? demo::DealOutcome::Waiting
                                                                                   : demo::DealOutcome::Deal;
  ASSERT_TRUE(engine_->end(kCar, outcome));
  ASSERT_TRUE(runMainUntil([&] { return inbox.size() == 3u + static_cast<std::size_t>(c.ownBids); }));
  auto deal = std::dynamic_pointer_cast<const BidFinishDealModel>(inbox.all().back());
  ASSERT_TRUE(deal) << c.outcome;
  EXPECT_EQ(deal->returnType(), c.returnType) << c.outcome << " own bids " << c.ownBids;
  EXPECT_EQ(deal->isHighPrice(), c.isHighPrice) << c.outcome;
  EXPECT_EQ(deal->myHighPriceSource().has_value(), c.ownBids > 0) << c.outcome;
}

INSTANTIATE_TEST_SUITE_P(Endings, ChannelEndingTest,
                         ::testing::Values(EndingCase{"unsold", 0, 1, false}, EndingCase{"waiting", 1, 2, true},
                                           EndingCase{"deal", 0, 4, false}, EndingCase{"deal", 1, 3, true}));

TEST_F(ChannelLiveTest, ADroppedConnectionIsReportedOnce) {
  Inbox inbox;
  connectSubscribed(inbox);
  EXPECT_EQ(engine_->dropConnections(), 1u);
  ASSERT_TRUE(runMainUntil([&] { return inbox.closes + inbox.errors > 0; }));
  runMainFor(0.2);
  EXPECT_EQ(inbox.closes + inbox.errors, 1);
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateClosed);
  EXPECT_FALSE(connection_->isHeartbeatRunning());
}

TEST_F(ChannelLiveTest, HeartbeatsAreEchoedAndAServerThatStopsEchoingIsALostHeartbeat) {
  Inbox inbox;
  connectSubscribed(inbox);
  // The first heartbeat goes out a second after opening; its echo keeps the connection.
  runMainFor(5.5);
  EXPECT_EQ(inbox.closes, 0);
  EXPECT_TRUE(connection_->isHeartbeatRunning());

  engine_->setFaults({true});
  ASSERT_TRUE(runMainUntil([&] { return inbox.closes > 0; }, 12)) << "the lost heartbeat was not reported";
  EXPECT_FALSE(connection_->isHeartbeatRunning());
  // The WebSocket stays open and pushes still arrive.
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateOpen);
  ASSERT_TRUE(engine_->startBidding(kCar));
  ASSERT_TRUE(runMainUntil([&] { return inbox.size() == 1; }));
  EXPECT_EQ(inbox.closes, 1);
}

TEST_F(ChannelLiveTest, AFrameThatIsNotJsonIsDroppedAndPushesForAnotherCarAreDelivered) {
  Inbox inbox;
  connectSubscribed(inbox);
  EXPECT_EQ(engine_->sendNotJson(), 1u);
  EXPECT_EQ(engine_->pushForAnotherCar(kCar), 1u);
  ASSERT_TRUE(runMainUntil([&] { return inbox.size() == 1; }));
  auto push = std::dynamic_pointer_cast<const BidReturnModel>(inbox.all().front());
  ASSERT_TRUE(push);
  EXPECT_EQ(push->publishID(), kOtherCar);  // the page's validity rule is what ignores it
  EXPECT_EQ(connection_->state(), KDMSocketConnection::kStateOpen);
  EXPECT_EQ(inbox.closes + inbox.errors, 0);
}

TEST_F(ChannelLiveTest, ASessionEndedElsewhereIsPushedAsResultOne) {
  Inbox inbox;
  connectSubscribed(inbox);
  market_->openSession(demo::kDemoDealerLogin);  // the dealer signs in on another device
  engine_->tick();
  ASSERT_TRUE(runMainUntil([&] { return inbox.size() == 1; }));
  auto push = inbox.all().front();
  EXPECT_TRUE(std::dynamic_pointer_cast<const BidReturnModel>(push));
  EXPECT_EQ(push->responseStatus(), KDMSocketResponseBase::kStatusSessionInvalid);
  engine_->tick();  // told once
  runMainFor(0.2);
  EXPECT_EQ(inbox.size(), 1u);
}

TEST_F(ChannelLiveTest, TheLookupAsksTheDemoAndFallsBackWhenTheHostIsDown) {
  {
    GetSockedPortManager manager(server().baseUrl(), "ws://127.0.0.1:8001/socket");
    manager.requestForSockedPort();
    ASSERT_TRUE(runMainUntil([&] { return manager.socketUrl() == server().socketUrl(); }))
        << "got " << manager.socketUrl();
  }
  // A port nobody listens on: the port of a server that has stopped.
  std::string downHost;
  {
    demo::Server stopped;
    downHost = stopped.baseUrl();
  }
  GetSockedPortManager manager(downHost, "ws://127.0.0.1:8001/socket");
  manager.setSocketUrl("ws://stale/socket");
  manager.requestForSockedPort();
  ASSERT_TRUE(runMainUntil([&] { return manager.socketUrl() == "ws://127.0.0.1:8001/socket"; }))
      << "got " << manager.socketUrl();
}

// The control endpoint's answers, and what each step does to the car.
TEST_F(ChannelLiveTest, TheControlEndpointDrivesTheCarAndRefusesWhatDoesNotApply) {
  struct Case {
    platform::HttpFields form;
    int status;
    const char* phase;  // of the car afterwards; nullptr: not checked
  };
  const Case cases[] = {
      {{{"action", "bid"}, {"publishId", kCar}}, 400, "waiting"},
      {{{"action", "start"}, {"publishId", "nope"}}, 400, nullptr},
      {{{"action", "start"}, {"publishId", kCar}}, 200, "bidding"},
      {{{"action", "seconds"}, {"publishId", kCar}, {"seconds", "abc"}}, 400, "bidding"},
      {{{"action", "seconds"}, {"publishId", kCar}, {"seconds", "30"}}, 200, "bidding"},
      {{{"action", "bid"}, {"publishId", kCar}}, 200, "bidding"},
      {{{"action", "bid"}, {"publishId", kCar}, {"vendorId", kVendor}}, 200, "bidding"},
      {{{"action", "fault"}, {"fault", "no-echo"}}, 200, nullptr},
      {{{"action", "fault"}, {"fault", "echo"}}, 200, nullptr},
      {{{"action", "fault"}, {"fault", "fire"}}, 400, nullptr},
      {{{"action", "fault"}, {"fault", "drop"}}, 400, nullptr},  // no connection to drop
      {{{"action", "end"}, {"publishId", kCar}, {"outcome", "maybe"}}, 400, "bidding"},
      // A round left waiting for its seller stays ended under its listing until the seller answers.
      {{{"action", "end"}, {"publishId", kCar}, {"outcome", "waiting"}}, 200, "ended"},
      {{{"action", "end"}, {"publishId", kCar}}, 400, "ended"},
      {{{"action", "answer"}, {"publishId", kCar}, {"answer", "maybe"}}, 400, "ended"},
      {{{"action", "answer"}, {"publishId", kCar}, {"answer", "accept"}}, 200, "ended"},
      {{{"action", "answer"}, {"publishId", kCar}, {"answer", "decline"}}, 400, "ended"},
      {{{"action", "load"}, {"publishId", "nope"}}, 400, nullptr},
      {{{"action", "dance"}}, 400, nullptr},
  };
  for (const auto& c : cases) {
    platform::HttpRequest request;
    request.url = url("/demo/live-auction");
    request.fields = c.form;
    int status = -1;
    platform::HttpCallbacks callbacks;
    callbacks.completion = [&](const platform::HttpResponse& r) { status = r.status; };
    callbacks.error = [&](const platform::HttpError& e) { status = e.kind == platform::HttpError::Kind::HttpStatus ? e.code : 0; };
    platform::httpClient().start(request, callbacks);
    ASSERT_TRUE(runMainUntil([&] { return status != -1; }));
    const std::string label = c.form.front().second + (c.form.size() > 1 ? " " + c.form.back().second : "");
    EXPECT_EQ(status, c.status) << label;
    if (c.phase) {
      EXPECT_EQ(engine_->lot(kCar)->phase, c.phase) << label;
    }
  }
  // The seller took the round's highest price: its two bids stand in the deal.
  const auto deal = engine_->dealFor(kCar, kVendor);
  ASSERT_TRUE(deal);
  EXPECT_EQ((*deal)["highPrice"], "10.10");
  EXPECT_EQ((*deal)["dealTvaid"], kVendor);
}

TEST(DemoChannelPort, AServerAlsoListensOnTheChannelsOwnPort) {
  unsigned short free = 0;
  {
    demo::Server probe;
    free = probe.port();
  }
  demo::Server server(demo::Server::Options{0, {free}});
  ASSERT_TRUE(server.isListening()) << server.listenError();
  EXPECT_NE(server.port(), free);
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({boost::asio::ip::make_address_v4("127.0.0.1"), free}, ec);
  EXPECT_FALSE(ec) << ec.message();
  // A port that is taken is a listening error that names it.
  demo::Server taken(demo::Server::Options{0, {free}});
  EXPECT_FALSE(taken.isListening());
  EXPECT_NE(taken.listenError().find(std::to_string(free)), std::string::npos) << taken.listenError();
}

}  // namespace
}  // namespace app::test
