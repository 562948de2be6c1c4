// The home page, first tab of the home tab bar: a banner carousel fed by the city info of the
// selected centre cities and eight feature buttons (the car list, followed cars, the liked cars,
// the auction hall, the valuation, the violation and emission lookups, after-sale service). The
// button of the car list carries the count of cars on auction: shown at once, and counted up once
// per page life a second after it first arrives while home is the root page. The liked-cars
// button carries a badge until it is first used. Appearing without a selected centre city opens
// the city chooser.
//
// Pages of subsystems home may not include (followed cars, after-sale, the lookups and the
// emission disclaimer) are made by class name; a name nobody registered opens a plain titled page.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/HomeBannerCell.h"
#include "discovery/HomeButtonsCell.h"
#include "discovery/KDMBannerItem.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/PagedCarousel.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kHomeRecommendAccessKey[] = "kHomeRecommendAccessKey";

class HomeViewController : public BaseViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::PagedCarouselDataSource,
                           public platform::PagedCarouselDelegate {
 public:
  static constexpr double kCountAnimationDelay = 1.0;

  HomeViewController();
  ~HomeViewController() override;
  std::string className() const override { return "HomeViewController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool prefersStatusBarHidden() const override;
  platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

  // ---- updates ----
  void bannerUpdated();
  void mainPageChanged();
  void runCarCountAnimation();
  void carsCountUpdated();

  // ---- the feature buttons ----
  void clickChooseCarButton();
  void clickAttentionCarButton();
  void clickCouponButton();
  void clickAuctionButton();
  void clickEvaluateButton();
  void clickIllegalSearchButton();
  void clickEmissionSearchButton();
  void customerManager();

  // Row heights for a screen of `screenHeight` points and a table of `tableHeight`.
  static double bannerRowHeight(double screenHeight);
  static double buttonsRowHeight(double screenHeight, double tableHeight);

  bool isShowedCarCountAnimation() const { return isShowedCarCountAnimation_; }
  static bool hasAccessedRecommend();
  const std::vector<std::shared_ptr<KDMBannerItem>>& banners() const { return banners_; }
  const std::shared_ptr<HomeBannerCell>& bannerCell() const { return bannerCell_; }
  const std::shared_ptr<HomeButtonsCell>& buttonCell() const { return buttonCell_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfRowsInSection(platform::TableView&, int) override { return 2; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  // PagedCarouselDataSource / PagedCarouselDelegate
  int numberOfPages(platform::PagedCarousel&) override { return static_cast<int>(banners_.size()); }
  std::shared_ptr<platform::View> pageAtIndex(platform::PagedCarousel& carousel, int index) override;
  void didClickPage(platform::PagedCarousel& carousel, std::shared_ptr<platform::View> page, int index) override;

 private:
  void scheduleCarCountAnimation();
  void presentInNavigation(const std::shared_ptr<platform::ViewController>& page);
  void presentThroughRoot(const std::shared_ptr<platform::ViewController>& page);
  void openEmissionLookup();

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<HomeBannerCell> bannerCell_;
  std::shared_ptr<HomeButtonsCell> buttonCell_;
  std::vector<std::shared_ptr<KDMBannerItem>> banners_;
  bool isShowedCarCountAnimation_ = false;
  // The target of the delayed count-up, so a new schedule cancels the last one.
  std::shared_ptr<int> countAnimationTarget_ = std::make_shared<int>(0);
  std::vector<platform::Subscription> observers_;
};

}  // namespace app
