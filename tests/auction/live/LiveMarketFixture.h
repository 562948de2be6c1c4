// The app signed in against the demo marketplace in-process with its live rounds, for tests that
// follow a car page through a round: the endpoints a car page uses (the session, pictures, the car
// detail, the car lists, the rounds' channel and bids), the rounds' engine moved only by the test,
// and the home tab's car pages opened as a car list opens them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MainNavigator.h"
#include "auction/AuctionViewController.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "demo/AuctionBidEndpoints.h"
#include "demo/AuctionEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/PictureEndpoints.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {

class LiveMarketTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    demo::installAuctionEndpoints(server(), market_, cars_);
    live_ = std::make_shared<demo::LiveAuctionEngine>(market_, demo::liveSalesFrom(*cars_),
                                                      demo::LiveAuctionEngine::Options{false}, cars_);
    demo::installLiveAuction(server(), live_);
    demo::installAuctionBidEndpoints(server(), market_, cars_, live_);
  }
  void TearDown() override {
    home_.reset();
    live_->stop();
    LiveAppTest::TearDown();
  }

  // Opens the car as a car list does, on the home tab, without waiting for anything.
  std::shared_ptr<AuctionViewController> pushCarPage(const std::string& publishId) {
    platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);
    if (!home_) {
      auto top = MainNavigator::sharedInstance().topViewController();
      home_ = top ? top->navigationController() : nullptr;
    }
    if (!home_) {
      ADD_FAILURE() << "no home navigation";
      return nullptr;
    }
    openCarPage(*home_, publishId);
    auto page = std::dynamic_pointer_cast<AuctionViewController>(home_->topViewController());
    EXPECT_TRUE(page);
    return page;
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
  std::shared_ptr<demo::LiveAuctionEngine> live_;
  std::shared_ptr<platform::NavigationController> home_;  // the home tab's pages
};

}  // namespace app::test
