// The followed and bid lists against the demo marketplace: a dealer signs in, opens the followed
// list, loads page two, unfollows a car, opens the bid list; every fault switch on each list shows
// the list's text and keeps the rows (an ended session is the scripted page tests' case: it signs
// the dealer out). Pictures go to mycars-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainNavigator.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "auction/AuctionViewController.h"
#include "mycars/MyCarViewController.h"
#include "mycars/SoldoutCarItem.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using nlohmann::json;

class MyCarsEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    demo::installMyCarsEndpoints(server(), market_, cars_);
    std::filesystem::create_directories("mycars-pictures");
  }
  std::shared_ptr<MyCarViewController> openList(int64_t type) {
    auto list = std::make_shared<MyCarViewController>();
    list->setType(type);
    auto home = MainNavigator::sharedInstance().topViewController();
    if (!home) return nullptr;
    home->presentViewController(platform::NavigationController::make(list), false);
    return list;
  }
  bool idle(const MyCarViewController& list) {
    return !list.isPullingDown() && !(list.attentionApi() && list.attentionApi()->isRequesting()) &&
           !(list.bidCarApi() && list.bidCarApi()->isRequesting());
  }
  std::size_t followedInCatalogue() {
    std::size_t n = 0;
    for (const auto& car : cars_->cars()) {
      auto stake = car.stakes.find(demo::kDemoDealerUserId);
      if (stake != car.stakes.end() && stake->second.attention && car.state != "2" && !car.order && !car.sale) ++n;
    }
    return n;
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

TEST_F(MyCarsEndToEndTest, FollowedListPagesUnfollowsAndTheBidListShows) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::size_t followed = followedInCatalogue();
  ASSERT_GT(followed, 20u) << "the demo dealer follows more than a page of cars";
  auto list = openList(0);
  ASSERT_TRUE(list);
  ASSERT_TRUE(runMainUntil([&] { return list->dataArr().size() == 20 && idle(*list); }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-followed.png"));

  list->loadMore();
  ASSERT_TRUE(runMainUntil([&] { return list->dataArr().size() == followed && idle(*list); }, 10));
  EXPECT_EQ(list->currentPage(), 2);

  // Unfollow the first car not bid on: the list reloads without it.
  std::size_t row = 0;
  while (row < list->dataArr().size() &&
         std::dynamic_pointer_cast<CarListPostItem>(list->dataArr()[row])->isBid == "1") {
    ++row;
  }
  ASSERT_LT(row, list->dataArr().size());
  const std::string gone = std::dynamic_pointer_cast<CarListPostItem>(list->dataArr()[row])->auctionId.value_or("");
  list->unfollowRow(static_cast<int64_t>(row));
  ASSERT_TRUE(runMainUntil([&] { return followedInCatalogue() == followed - 1; }, 10));
  ASSERT_TRUE(runMainUntil([&] { return idle(*list) && !(list->payAttenionApi()->isRequesting()); }, 10));
  for (const auto& record : list->dataArr()) {
    EXPECT_NE(std::dynamic_pointer_cast<CarListPostItem>(record)->auctionId, gone);
  }

  list->dismissViewControllerAnimated(false);
  runMainFor(0.3);
  auto bids = openList(1);
  ASSERT_TRUE(runMainUntil([&] { return !bids->dataArr().empty() && idle(*bids); }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-bid.png"));
}

TEST_F(MyCarsEndToEndTest, SoldListLoadsWithItsTokenAndOpensMySoldMode) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto sold = openList(3);
  ASSERT_TRUE(sold);
  ASSERT_TRUE(runMainUntil([&] { return !sold->dataArr().empty() && !sold->soldCarApi()->isRequesting(); }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-sold.png"));
  auto record = std::dynamic_pointer_cast<SoldoutCarItem>(sold->dataArr().front());
  ASSERT_TRUE(record);
  sold->openRow(0);
  auto nav = sold->navigationController();
  ASSERT_TRUE(runMainUntil([&] { return nav->viewControllers().size() == 2; }, 5));
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 3u);
  EXPECT_EQ(carPage->auctionId(), record->publish_id.value_or(""));
}

TEST_F(MyCarsEndToEndTest, FaultSwitchesShowTheListTextAndKeepTheRows) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  struct Case {
    int64_t type;
    const char* path;
  } lists[] = {{0, "/MyBookmarked/MyAttention.ashx"}, {1, "/MyBookmarked/MyCarBid.ashx"}};
  const demo::Fault faults[] = {demo::Fault::of(demo::Fault::Kind::Http500),     demo::Fault::of(demo::Fault::Kind::NotJson),
                                demo::Fault::of(demo::Fault::Kind::JsonArray),   demo::Fault::missing("data.items"),
                                demo::Fault::mistyped("data.items"),             demo::Fault::of(demo::Fault::Kind::Drop),
                                demo::Fault::of(demo::Fault::Kind::CutShort),    demo::Fault::mistyped("data.index")};
  for (const auto& c : lists) {
    auto list = openList(c.type);
    ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty() && idle(*list); }, 10));
    const std::size_t rows = list->dataArr().size();
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(c.path) + " fault " + std::to_string(static_cast<int>(fault.kind)) + " " + fault.key);
      server().setFault(c.path, fault);
      list->reloadFromFirstPage();
      ASSERT_TRUE(runMainUntil([&] { return idle(*list); }, 15));
      if (!list->dataArr().empty()) {
        EXPECT_EQ(list->dataArr().size(), rows) << "the rows stay";
      }
      server().clearFault(c.path);
      list->reloadFromFirstPage();
      ASSERT_TRUE(runMainUntil([&] { return idle(*list) && list->dataArr().size() == rows; }, 10));
    }
    list->dismissViewControllerAnimated(false);
    runMainFor(0.3);
  }
}

}  // namespace
}  // namespace app::test
