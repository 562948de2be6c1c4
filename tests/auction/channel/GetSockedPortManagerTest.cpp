// The channel address lookup on scripted HTTP: what it asks, what it stores, and its defaults.
#include <gtest/gtest.h>

#include "KdmConfig.h"
#include "auction/channel/GetSockedPortManager.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

// Passed to the constructor, so the expected fallback is set here and not taken from the config.
constexpr char kDefault[] = "ws://channel.test:8001/socket";

// Gives each test a fresh manager over the scripted HTTP client. A test asks for a lookup, run()
// drains the queue, and socketUrl() then shows what was stored.
class GetSockedPortManagerTest : public AppTestBase {
 protected:
  void SetUp() override {
    AppTestBase::SetUp();
    // Made after the base set-up and released before the base teardown, so the manager lives while
    // the fixture's HTTP client is in place.
    manager_ = std::make_unique<GetSockedPortManager>("http://channel.test:8100", kDefault);
  }
  void TearDown() override {
    manager_.reset();
    AppTestBase::TearDown();
  }
  void run() { runUntilIdle(); }

  std::unique_ptr<GetSockedPortManager> manager_;
};

TEST_F(GetSockedPortManagerTest, TheDefaultAddressIsThePortAndPathOfTheChannelHost) {
  EXPECT_STREQ(kdm_config::kSocketUrl, (std::string("ws://") + kdm_config::kChannelHost + ":8001/socket").c_str());
  EXPECT_STREQ(kdm_config::kChannelLookupHost, (std::string("http://") + kdm_config::kChannelHost + ":8100").c_str());
  EXPECT_EQ(manager_->socketUrl(), kDefault);
}

TEST_F(GetSockedPortManagerTest, ABarePostWhoseBodyIsStoredUnchanged) {
  http().replyTo("GetSocketPort.ashx", platform::ScriptedReply::withBody("ws://10.0.0.7:9001/live\n"));
  manager_->requestForSockedPort();
  run();
  const auto sent = http().lastRequest();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->absoluteUrl, "http://channel.test:8100/GetSocketPort.ashx");
  EXPECT_EQ(sent->request.method, "POST");
  EXPECT_TRUE(sent->request.fields.empty());
  EXPECT_EQ(manager_->socketUrl(), "ws://10.0.0.7:9001/live\n");  // the line break is kept
}

// An empty body with a good status counts as a failure, and so does a 500 whose body looks like an
// address: that body must not be stored.
TEST_F(GetSockedPortManagerTest, AnyFailureGivesTheDefault) {
  const platform::ScriptedReply failures[] = {
      platform::ScriptedReply::withBody(""),
      platform::ScriptedReply::withBody("ws://elsewhere/socket", 500),
      platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect),
      platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut),
  };
  for (const auto& failure : failures) {
    // The round before left the default in place, so a different address is set first; otherwise a
    // lookup that stored nothing would pass too.
    manager_->setSocketUrl("ws://stale:1/socket");
    http().replyTo("GetSocketPort.ashx", failure);
    manager_->requestForSockedPort();
    run();
    EXPECT_EQ(manager_->socketUrl(), kDefault) << failure.status << " " << failure.body;
  }
}

TEST_F(GetSockedPortManagerTest, ALookupStartedAgainCancelsThePreviousOne) {
  manager_->requestForSockedPort();
  manager_->requestForSockedPort();
  run();
  // No reply is scripted, so neither request is answered: two were sent, yet one is still pending.
  auto pending = http().pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(http().requestCount(), 2u);
  // The first one's answer, had it come, would never be stored.
  const auto first = http().requests().front().operation.lock();
  // The record holds the operation weakly: it is either freed already or must be marked cancelled.
  EXPECT_TRUE(!first || first->isCancelled());
  http().answer(pending[0], platform::ScriptedReply::withBody("ws://second:8001/socket"));
  run();
  EXPECT_EQ(manager_->socketUrl(), "ws://second:8001/socket");
}

TEST_F(GetSockedPortManagerTest, AManagerThatIsGoneHearsNothing) {
  manager_->requestForSockedPort();
  run();
  auto pending = http().pending();
  ASSERT_EQ(pending.size(), 1u);
  manager_.reset();
  // Destroying the manager withdrew its request, so there is nobody to answer and the call returns
  // false.
  EXPECT_FALSE(http().answer(pending[0], platform::ScriptedReply::withBody("ws://late/socket")));
  run();
}

}  // namespace
}  // namespace app::test
