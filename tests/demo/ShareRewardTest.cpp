// A share's reward is the sharing dealer's own, once per order: another dealer sharing the same
// order takes nothing from the owner's. A file that kept the rewards by order alone still opens,
// each reward its order's buyer's.
#include <gtest/gtest.h>

#include <string>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::share_reward_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::MarketRun;
using app::test::TempFolder;
using app::test::textOf;
using nlohmann::json;

constexpr char kShareBack[] = "/share/LuckDraw/ShareBackUrl.ashx";

std::string shareBack(const DemoDealerClient& client, const DemoDealer& who, const std::string& order) {
  return textOf(client.post(kShareBack, {{"sessionid", who.session}, {"orderId", order}}), "result");
}

// The serial of an order the dealer bought, from the stored catalogue.
std::string orderOf(const json& state, const std::string& userId) {
  for (const auto& car : state["sales"]["catalogue"]["cars"]) {
    const json order = car.value("order", json());
    if (order.is_object() && textOf(order, "buyerUserId") == userId) return textOf(order, "orderSerial");
  }
  return "";
}

TEST(ShareReward, IsTheSharingDealersOwnOncePerOrder) {
  TempFolder folder;
  MarketRun run(folder / "market.sqlite", [] { return 100.0; });
  ASSERT_TRUE(run.ok()) << run.error;
  const auto client = run.client();
  const DemoDealer owner = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const DemoDealer other = client.signIn("lowfund", "lowfund2016");
  const std::string order = orderOf(run.state(), owner.userId);
  ASSERT_FALSE(order.empty());

  EXPECT_EQ(shareBack(client, other, order), "0") << "another dealer shares the owner's order";
  EXPECT_EQ(shareBack(client, owner, order), "0") << "the owner's own share is still rewarded";
  EXPECT_EQ(shareBack(client, owner, order), "6") << "once";
  EXPECT_EQ(shareBack(client, other, order), "6") << "once";
}

TEST(ShareReward, AFileOfRewardsByOrderAloneOpensEachRewardItsBuyers) {
  TempFolder folder;
  const auto file = folder / "market.sqlite";
  std::string order;
  {
    MarketRun first(file, [] { return 100.0; });
    ASSERT_TRUE(first.ok()) << first.error;
    order = orderOf(first.state(), kDemoDealerUserId);
  }
  ASSERT_FALSE(order.empty());
  // The earlier form: the orders rewarded, whoever shared them.
  app::test::changePart(file, "share rewards", [&](const json&) { return json::array({order}).dump(); });

  MarketRun run(file, [] { return 100.0; });
  ASSERT_TRUE(run.ok()) << run.error;
  const auto client = run.client();
  const DemoDealer owner = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const DemoDealer other = client.signIn("lowfund", "lowfund2016");
  EXPECT_EQ(shareBack(client, owner, order), "6") << "the buyer's reward was kept";
  EXPECT_EQ(shareBack(client, other, order), "0") << "it was no one else's";
  EXPECT_EQ(run.part("share rewards"), (json{{owner.userId, {order}}, {other.userId, {order}}}));
}

}  // namespace
}  // namespace demo::share_reward_test
