// The app against the demo marketplace's live sales: a dealer signs in through the login page,
// the channel address is looked up as the car list will look it up, and a connection made as the
// live car page will make it follows one of the catalogue's cars from its start to its deal, while
// the car's detail tells the same price.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "KdmConfig.h"
#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/GetSockedPortManager.h"
#include "auction/channel/KDMSocketConnection.h"
#include "cardetail/CarDetailModel.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

using Record = std::shared_ptr<const KDMSocketResponseBase>;

// What the connection delivers, from whichever queue it delivers on.
struct Inbox {
  mutable std::mutex mutex;
  std::vector<Record> records;
  int loginStatus = -1;

  void add(const Record& record) {
    std::lock_guard lock(mutex);
    records.push_back(record);
  }
  std::vector<Record> all() const {
    std::lock_guard lock(mutex);
    return records;
  }
  int login() const {
    std::lock_guard lock(mutex);
    return loginStatus;
  }
};

class ChannelEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    catalogue_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installCarDetailEndpoints(server(), market_, catalogue_);
    // The sales of the seeded catalogue, held still: the test starts, bids and ends its car.
    engine_ = std::make_shared<demo::LiveAuctionEngine>(market_, demo::liveSalesFrom(*catalogue_),
                                                        demo::LiveAuctionEngine::Options{false}, catalogue_);
    demo::installLiveAuction(server(), engine_);
    pulse_ = platform::Timer::scheduled(0.02, true, [](platform::Timer&) {}, platform::TimerModes::Common);
  }

  void TearDown() override {
    pulse_->invalidate();
    if (connection_) connection_->closeSocket(nullptr);
    connection_.reset();
    engine_->stop();
    LiveAppTest::TearDown();
  }

  // As the live car page connects: the address of the moment, the login from the open callback,
  // the subscription from a successful login reply.
  void follow(const std::string& publishId, Inbox& inbox) {
    auto user = UserManager::sharedInstance().currentUser();
    ASSERT_TRUE(user && user->sessionId && user->vendorId);
    const std::string session = *user->sessionId;
    const std::string subscription = "AuctionDetail&" + publishId + "|" + *user->vendorId;
    connection_ = KDMSocketConnection::initWithHost(delegate_->socketUrl());
    std::weak_ptr<KDMSocketConnection> weak = connection_;
    Inbox* box = &inbox;
    connection_->open([weak, session, subscription, box] {
      auto connection = weak.lock();
      if (!connection) return;
      connection->sendMessage("Login&" + session, KDMSocketConnection::kSendTypeLogin,
                              [weak, subscription, box](const Record& reply) {
                                {
                                  std::lock_guard lock(box->mutex);
                                  box->loginStatus = static_cast<int>(reply->responseLoginStatus());
                                }
                                auto connection = weak.lock();
                                if (!connection || reply->responseLoginStatus() != 0) return;
                                connection->sendMessage(subscription, KDMSocketConnection::kSendTypeSubscription,
                                                        [box](const Record& record) { box->add(record); });
                              });
    });
    ASSERT_TRUE(runMainUntil([&] { return engine_->subscriberCount(publishId) == 1; }))
        << "no subscription; login status " << inbox.login();
  }

  // The car's detail as the car page asks for it.
  std::shared_ptr<CarDetailModel> detail(const std::string& publishId) {
    auto model = std::make_shared<CarDetailModel>();
    auto outcome = std::make_shared<int>(-1);  // -2: the request failed
    model->requestCarDetailWithAuctionId(publishId, [outcome](int code) { *outcome = code; }, [outcome] { *outcome = -2; });
    EXPECT_TRUE(runMainUntil([&] { return *outcome != -1; })) << "no detail reply";
    EXPECT_EQ(*outcome, 0) << "the detail of " << publishId << " was refused or failed";
    return model;
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> catalogue_;
  std::shared_ptr<demo::LiveAuctionEngine> engine_;
  std::shared_ptr<KDMSocketConnection> connection_;
  std::shared_ptr<platform::Timer> pulse_;
};

TEST_F(ChannelEndToEndTest, ASignedInDealerFollowsASeededCarToItsDeal) {
  // The lookup answers an address of its own, so what the connection uses is the lookup's.
  const std::string looked = "ws://localhost:" + std::to_string(server().port()) + "/socket";
  server().route("POST", GetSockedPortManager::kLookupPath,
                 [looked](const demo::Request&) { return demo::Response::text(looked); });
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  EXPECT_EQ(delegate_->socketUrl(), hostFor(kdm_config::kSocketUrl)) << "the launch stores the default address";
  GetSockedPortManager::gettingSockedPort();
  ASSERT_TRUE(runMainUntil([&] { return delegate_->socketUrl() == looked; })) << "got " << delegate_->socketUrl();

  const auto lots = demo::liveSalesFrom(*catalogue_);
  ASSERT_FALSE(lots.empty());
  const demo::LiveLotSeed& lot = lots.front();
  const std::string car = lot.publishId;
  Inbox inbox;
  ASSERT_NO_FATAL_FAILURE(follow(car, inbox));
  EXPECT_EQ(inbox.login(), 0);

  const std::string vendor = *UserManager::sharedInstance().currentUser()->vendorId;
  ASSERT_TRUE(engine_->startBidding(car));
  // Bids the car already carried open its round, one a step above the start price.
  const int opened = engine_->lot(car)->bidCount;
  ASSERT_TRUE(engine_->placeBid(car));
  ASSERT_TRUE(engine_->placeBid(car));
  ASSERT_TRUE(engine_->placeBid(car, vendor));
  ASSERT_TRUE(runMainUntil([&] { return inbox.all().size() == 4; })) << "got " << inbox.all().size();

  // The detail of the live car tells what the channel told.
  auto model = detail(car);
  const std::string price = demo::CarCatalogue::priceText(lot.startHundreds + 5 * (opened + 3));
  EXPECT_EQ(model->publishID, car);
  EXPECT_EQ(model->highPrice, price);
  EXPECT_EQ(model->auctionCount, std::to_string(opened + 3));

  // The countdown runs out with the dealer highest and the reserve reached.
  ASSERT_TRUE(engine_->end(car, demo::DealOutcome::Deal));
  ASSERT_TRUE(runMainUntil([&] { return inbox.all().size() == 5; })) << "got " << inbox.all().size();
  const auto records = inbox.all();
  const unsigned expected[] = {KDMSocketResponseBase::kStatusAdd, KDMSocketResponseBase::kStatusUpdate,
                               KDMSocketResponseBase::kStatusUpdate, KDMSocketResponseBase::kStatusUpdate,
                               KDMSocketResponseBase::kStatusDeal};
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]->responseStatus(), expected[i]) << "record " << i;
  for (std::size_t i = 1; i <= 3; ++i) {
    auto push = std::dynamic_pointer_cast<const BidReturnModel>(records[i]);
    ASSERT_TRUE(push) << "record " << i;
    EXPECT_EQ(push->publishID(), car);
    EXPECT_EQ(push->totalBidCount(), std::to_string(opened + static_cast<int>(i))) << "the pushes came out of order";
  }
  auto deal = std::dynamic_pointer_cast<const BidFinishDealModel>(records.back());
  ASSERT_TRUE(deal);
  EXPECT_EQ(deal->publishId(), car);
  EXPECT_EQ(deal->highPrice(), price);
  EXPECT_TRUE(deal->isHighPrice()) << "the dealer's own bid was the highest";
  EXPECT_EQ(catalogue_->byPublishId(car)->state, "2") << "the catalogue did not see the deal";
}

TEST_F(ChannelEndToEndTest, TheDelegateAndTheLookupShareOneChannelAddress) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto& lookup = GetSockedPortManager::sharedInstance();
  EXPECT_EQ(delegate_->socketUrl(), lookup.defaultSocketUrl());
  delegate_->setSocketUrl("ws://10.0.0.7:9001/live");
  EXPECT_EQ(lookup.socketUrl(), "ws://10.0.0.7:9001/live");
  lookup.setSocketUrl("ws://10.0.0.8:9002/live");
  EXPECT_EQ(delegate_->socketUrl(), "ws://10.0.0.8:9002/live");
  // A lookup that gets no answer leaves the default for both.
  server().route("POST", GetSockedPortManager::kLookupPath, [](const demo::Request&) { return demo::Response::text(""); });
  GetSockedPortManager::gettingSockedPort();
  ASSERT_TRUE(runMainUntil([&] { return delegate_->socketUrl() == lookup.defaultSocketUrl(); }))
      << "got " << delegate_->socketUrl();
}

}  // namespace
}  // namespace app::test
