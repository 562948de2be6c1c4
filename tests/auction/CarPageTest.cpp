// The car page against the demo marketplace: opened by a car's publish id as a car list opens it,
// it loads the car's detail and then its report and shows them in the live mode; a listing the
// marketplace does not offer says so and goes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "auction/AuctionViewController.h"
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/render/Render.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/LiveServerTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

class CarPageTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    platform::environment().setScreen({375, 667, 2});
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    market_ = demo::installCoreEndpoints(server());
    catalogue_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installCarDetailEndpoints(server(), market_, catalogue_);
    demo::installPictureEndpoints(server());
    engine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl());
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
    auto user = std::make_shared<KDMUser>();
    user->userId = demo::kDemoDealerUserId;
    user->sessionId = market_->openSession(demo::kDemoDealerLogin);
    UserManager::sharedInstance().setUser(user);
    // The one-time picture guide has been seen: the pictures show the page itself.
    platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);

    window_ = platform::Window::make();
    list_ = std::make_shared<platform::ViewController>();
    navigation_ = platform::NavigationController::make(list_);
    window_->setRootViewController(navigation_);
    window_->makeKeyAndVisible();
    runMainFor(0.05);
  }
  void TearDown() override {
    runMainFor(0.6);
    navigation_.reset();
    list_.reset();
    window_.reset();
    engine_.reset();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  demo::CatalogueCar openCar(int reportVersion) {
    for (const auto& c : catalogue_->cars())
      if (c.reportVersion == reportVersion && c.state != "2") return c;
    ADD_FAILURE() << "no open car with a version " << reportVersion << " report in the seed";
    return {};
  }

  std::shared_ptr<AuctionViewController> page() const {
    return std::dynamic_pointer_cast<AuctionViewController>(navigation_->topViewController());
  }

  // Opens the car as a list row does and waits (bounded) until its table shows.
  std::shared_ptr<AuctionViewController> open(const std::string& carId) {
    openCarPage(*navigation_, carId);
    const bool shown = runMainUntil([this] {
      auto p = page();
      return p && p->mainTableView() && !p->mainTableView()->isHidden();
    });
    EXPECT_TRUE(shown) << "the car page did not show car " << carId;
    runMainFor(0.5);
    return page();
  }

  void render(const std::string& name) {
    const auto folder = dataFolder() / "car-page-pictures";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(*window_, (folder / (name + ".png")).string(), 2, &error)) << error;
    if (const char* keep = std::getenv("KDM_KEEP_PICTURES")) {
      std::filesystem::create_directories(keep);
      std::filesystem::copy_file(folder / (name + ".png"), std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> catalogue_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> list_;
  std::shared_ptr<platform::NavigationController> navigation_;

 private:
  std::shared_ptr<platform::HttpClient> previousClient_;
};

TEST_F(CarPageTest, OpensACarByItsIdAndShowsItsDetailAndReport) {
  struct Case {
    int reportVersion;
    int sections;
    const char* photoRow;
  };
  const Case cases[] = {{2, 15, "CarPhotoCell"}, {3, 9, "CarPhotoCellV3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.reportVersion));
    const auto car = openCar(c.reportVersion);
    auto shown = open(car.publishId);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "竞价页");
    EXPECT_EQ(shown->controllerType(), 0u);
    EXPECT_FALSE(TaviProgressHUD::isVisible()) << "the overlay goes once the report is in";
    auto table = shown->mainTableView();
    EXPECT_EQ(table->numberOfSections(), c.sections);
    auto photos = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->className(), c.photoRow);
    auto header = std::dynamic_pointer_cast<CarDetailInBiddingCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->carNameLabel()->text(), shown->carDetailModel()->auctionName);
    EXPECT_NE(header->carNameLabel()->text().find(car.seriesName), std::string::npos);
    render("car-page-v" + std::to_string(c.reportVersion));
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.1);
  }
}

TEST_F(CarPageTest, AListingTheMarketplaceDoesNotOfferSaysSoAndGoesBack) {
  openCarPage(*navigation_, "999999");
  ASSERT_TRUE(runMainUntil([] { return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "当前拍品已结束"; }));
  EXPECT_TRUE(runMainUntil([this] { return navigation_->topViewController() == list_; }, 3))
      << "the page goes back a second later";
}

}  // namespace
}  // namespace app::test
