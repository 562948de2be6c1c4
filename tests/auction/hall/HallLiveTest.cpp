// The hall's request against the demo marketplace: the seeded sales of the asked cities in their
// sections, the dealer's followed cars, the session check, a bad "req" and the faults.
#include <gtest/gtest.h>

#include <set>

#include "auction/KDMHallDataAPI.h"
#include "demo/HallEndpoints.h"
#include "platform/foundation/Text.h"
#include "tests/discovery/DiscoveryLiveTest.h"

namespace app::test {
namespace {

class HallLiveTest : public DiscoveryLiveTest {
 protected:
  void SetUp() override {
    DiscoveryLiveTest::SetUp();
    demo::installHallEndpoints(server(), market_, cars_);
    session_ = market_->openSession("demo");
  }
  std::shared_ptr<KDMHallDataResponse> ask(std::optional<std::string> session, std::vector<std::string> ids,
                                           bool* failed = nullptr) {
    return run<KDMHallDataResponse>(std::make_shared<KDMHallDataAPI>(std::move(session), std::move(ids)), failed);
  }

  std::string session_;
};

TEST_F(HallLiveTest, ServesTheSalesOfTheAskedCitiesInTheirSections) {
  // A car whose bidding starts tomorrow makes its city's sale of tomorrow.
  for (const auto& car : cars_->cars()) {
    if (car.state != "1") continue;
    cars_->update(car.publishId, [](demo::CatalogueCar& held) { held.biddingStartsAt += 24 * 3600; });
    break;
  }
  auto all = ask(session_, {"0"});
  ASSERT_TRUE(all);
  ASSERT_EQ(all->result(), 0);
  std::set<int64_t> sections;
  std::set<std::string> cities;
  bool followed = false, running = false;
  for (const auto& item : all->channelEntityList()) {
    sections.insert(item->hallDataType);
    cities.insert(item->cityName.value_or(""));
    followed = followed || platform::integerValue(item->attentionNum.value_or("")) > 0;
    running = running || item->channelStatus == "1";
    EXPECT_GT(platform::integerValue(item->auctionSum.value_or("")), 0) << item->channelTitle.value_or("");
    EXPECT_FALSE(item->Id.value_or("").empty());
  }
  EXPECT_EQ(sections, (std::set<int64_t>{HallDataItem::kSmallCircle, HallDataItem::kToday, HallDataItem::kTomorrow}));
  EXPECT_GE(cities.size(), 6u);
  EXPECT_TRUE(followed) << "the demo dealer follows cars of some sale";
  EXPECT_TRUE(running);

  auto beijing = ask(session_, {"201"});
  ASSERT_TRUE(beijing);
  ASSERT_FALSE(beijing->channelEntityList().empty());
  for (const auto& item : beijing->channelEntityList()) EXPECT_EQ(item->cityName, "北京");
}

TEST_F(HallLiveTest, SessionsAndBadRequestsAreRefused) {
  auto stranger = ask(std::string("nobody"), {"0"});
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->result(), 1);
  auto bad = ask(session_, {"201", "北京"});
  ASSERT_TRUE(bad);
  EXPECT_NE(bad->result(), 0);
  EXPECT_TRUE(bad->channelEntityList().empty());
}

// A list of another type is no empty hall: both faults reach the client as failures.
TEST_F(HallLiveTest, FaultsReachTheClientAsFailures) {
  server().setFault("/ChannelData/GetChannelData.ashx", demo::Fault::of(demo::Fault::Kind::Http500));
  bool failed = false;
  ask(session_, {"0"}, &failed);
  EXPECT_TRUE(failed);
  server().setFault("/ChannelData/GetChannelData.ashx", demo::Fault::mistyped("data.channelEntityList"));
  bool mistypedFailed = false;
  EXPECT_FALSE(ask(session_, {"0"}, &mistypedFailed));
  EXPECT_TRUE(mistypedFailed);
}

}  // namespace
}  // namespace app::test
