/*
 * Shows a two-row table, a banner carousel above the feature buttons, and keeps it in step with
 * the shared city model. A model notification leads to bannerUpdated, which takes over the
 * banners, reloads the table and refreshes the car count; a change of main page type may also arm
 * the delayed count-up. The buttons present their pages either from home itself or through the
 * root navigation, which also serves when home is already covered. The two cells are created once
 * in viewDidLoad and must exist before the table gets its data source.
 */
#include "discovery/HomeViewController.h"

#include "auction/HallViewController.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "core/session/UserManager.h"
#include "core/util/Palette.h"
#include "discovery/CenterCityModel.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/ImageViewCache.h"
#include "ui/KDMAlertView.h"

namespace app {

namespace {

constexpr char kRunCarCountAnimation[] = "runCarCountAnimation";
constexpr double kStatusBarHeight = 20;

// A page of another subsystem that is not there (yet): its title over an empty page.
class HomeStandInPage : public BaseViewController {
 public:
  explicit HomeStandInPage(std::string title) : title_(std::move(title)) { setTitle(title_); }
  std::string className() const override { return "HomeStandInPage"; }
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    attachBackButton(*this);
    view()->setBackgroundColor(platform::Color::white());
  }

 private:
  std::string title_;
};

std::shared_ptr<platform::ViewController> pageOfClass(const std::string& className, const std::string& title) {
  if (auto page = makePageOfClass(className)) return page;
  return std::make_shared<HomeStandInPage>(title);
}

CenterCityModel& cityModel() { return LocationManager::sharedInstance().centerCityModel(); }

}  // namespace

HomeViewController::HomeViewController() = default;

HomeViewController::~HomeViewController() {
  platform::mainRunLoop().cancelPreviousPerformRequests(countAnimationTarget_.get());
  // The accessor shares the banner cell, so the cell can outlive this page; stopping it and
  // emptying its source and delegate keeps it from calling back into a destroyed page.
  if (bannerCell_) {
    bannerCell_->pauseAnimation();
    bannerCell_->setBannerDataSource({});
    bannerCell_->setBannerDelegate({});
  }
}

bool HomeViewController::hasAccessedRecommend() {
  return platform::UserDefaults::standard().boolForKey(kHomeRecommendAccessKey);
}

// Compares whole screen heights exactly: 480 and 568 give 160, 736 gives 213, and every other
// height, larger ones included, gets 196.
double HomeViewController::bannerRowHeight(double screenHeight) {
  if (screenHeight == 480 || screenHeight == 568) return 160;
  if (screenHeight == 736) return 213;
  return 196;
}

// On the two short screens the height is fixed, whatever the table measures. Elsewhere the row
// takes what the banner and 64 points leave: a 667-point screen with a 647-point table gives 647 -
// 196 - 64 = 387.
double HomeViewController::buttonsRowHeight(double screenHeight, double tableHeight) {
  if (screenHeight == 480 || screenHeight == 568) return 324;
  return tableHeight - bannerRowHeight(screenHeight) - 64;
}

void HomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("首页");
  setAutomaticallyAdjustsScrollViewInsets(false);
  const platform::Rect screen = platform::screenBounds();
  const platform::Rect area = view()->bounds();
  tableView_ = platform::makeView<platform::TableView>(
      platform::Rect{0, kStatusBarHeight, area.size.width, area.size.height - kStatusBarHeight});
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->setShowsVerticalScrollIndicator(false);
  tableView_->setBackgroundColor(platform::Color::rgb(230, 230, 230));
  // On this screen the rows add up to 160 + 324 = 484 points, more than the table can show, so it
  // scrolls; the inset lets the last row scroll 62 points further up.
  if (screen.size.height == 480) {
    auto inset = tableView_->contentInset();
    inset.bottom = 62;
    tableView_->setContentInset(inset);
  }
  // Shows in the 20-point strip above the table, behind the status bar.
  view()->setBackgroundColor(palette::orange());
  view()->addSubview(tableView_);

  // The pointers built from self and this share ownership with the page while pointing at one of
  // its interfaces. This needs the page to be held by a shared_ptr before its view loads.
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  bannerCell_ = std::make_shared<HomeBannerCell>();
  bannerCell_->setBannerDataSource(std::shared_ptr<platform::PagedCarouselDataSource>(self, this));
  bannerCell_->setBannerDelegate(std::shared_ptr<platform::PagedCarouselDelegate>(self, this));
  buttonCell_ = std::make_shared<HomeButtonsCell>(HomeButtonsCell::layoutNameForScreenHeight(screen.size.height));
  buttonCell_->setRecommendBadgeHidden(hasAccessedRecommend());

  using Handler = void (HomeViewController::*)();
  const std::pair<std::shared_ptr<HomeButtonContainer>, Handler> handlers[] = {
      {buttonCell_->selectCarContainer(), &HomeViewController::clickChooseCarButton},
      {buttonCell_->attentionContainer(), &HomeViewController::clickAttentionCarButton},
      {buttonCell_->couponContainer(), &HomeViewController::clickCouponButton},
      {buttonCell_->auctionContainer(), &HomeViewController::clickAuctionButton},
      {buttonCell_->evaluateContainer(), &HomeViewController::clickEvaluateButton},
      {buttonCell_->illegalContainer(), &HomeViewController::clickIllegalSearchButton},
      {buttonCell_->emissionContainer(), &HomeViewController::clickEmissionSearchButton},
      {buttonCell_->serviceContainer(), &HomeViewController::customerManager},
  };
  for (const auto& [container, containerHandler] : handlers) {
    // The member pointer is copied into the closure, as the loop variable ends with each turn. The
    // weak binding makes a tap do nothing once the page is gone.
    container->setClickHandler(
        platform::weakBind(this, [handler = containerHandler](HomeViewController& page) { (page.*handler)(); }));
  }
  // Set only after both cells exist, because cellForRowAtIndexPath uses the banner cell without a
  // null check.
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));

  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(
      kCenterCityInfoUpdatedNotification, nullptr,
      platform::weakBind(this, [](HomeViewController& page, const platform::Notification&) { page.bannerUpdated(); })));
  observers_.push_back(center.addObserver(
      kMainPageTypeChangedNotification, nullptr,
      platform::weakBind(this, [](HomeViewController& page, const platform::Notification&) { page.mainPageChanged(); })));
  // Fills the page with what the model already holds; the notifications only cover later changes.
  bannerUpdated();
}

void HomeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  cityModel().requestCenterCityInfo();
  // No name and an empty name both count as no city chosen.
  if (!LocationManager::selectedCityName() || LocationManager::selectedCityName()->empty()) {
    LocationSelectViewController::show();
    // The chooser lies over the whole window for home: it goes when home leaves (a page opened
    // from outside), and comes back with home while no city is chosen.
    whenLeaving([] {
      if (LocationSelectViewController::showing()) LocationSelectViewController::dismiss();
    });
  }
}

bool HomeViewController::prefersStatusBarHidden() const { return currentMainPageType() != kMainPageTypeHome; }

// ---- updates ----

void HomeViewController::bannerUpdated() {
  // The carousel is stopped before the list it takes its pages from is replaced; the table reload
  // below then makes it read the new list through cellForRowAtIndexPath.
  if (bannerCell_) bannerCell_->pauseAnimation();
  banners_ = cityModel().banners();
  if (bannerCell_) bannerCell_->setScrollEnable(banners_.size() > 1);
  if (tableView_) tableView_->reloadData();
  // A count-up scheduled earlier is not cancelled here; runCarCountAnimation checks the count
  // again when it fires.
  if (cityModel().auctioningCarNum() <= 0) {
    if (buttonCell_) buttonCell_->setCarCount(0);
    return;
  }
  scheduleCarCountAnimation();
  carsCountUpdated();
}

void HomeViewController::mainPageChanged() {
  if (cityModel().auctioningCarNum() > 0) scheduleCarCountAnimation();
  cityModel().requestCenterCityInfo();
  setNeedsStatusBarAppearanceUpdate();
}

void HomeViewController::scheduleCarCountAnimation() {
  auto& loop = platform::mainRunLoop();
  // Cancelling comes before the page type check, so moving away from home drops a waiting
  // count-up, and returning arms a fresh one while cars are on auction. Each call on home restarts
  // the wait: updates at 0 and 0.4 seconds give one run at 1.4. Nothing here looks at whether the
  // count-up already ran; runCarCountAnimation does that.
  loop.cancelPreviousPerformRequests(countAnimationTarget_.get(), std::string(kRunCarCountAnimation));
  if (currentMainPageType() != kMainPageTypeHome) return;
  loop.performAfterDelay(countAnimationTarget_, kRunCarCountAnimation, kCountAnimationDelay,
                         platform::weakBind(this, [](HomeViewController& page) { page.runCarCountAnimation(); }));
}

void HomeViewController::runCarCountAnimation() {
  if (isShowedCarCountAnimation_ || !buttonCell_) return;
  // The count may have gone since the count-up was scheduled: there is nothing to count up to.
  if (cityModel().auctioningCarNum() <= 0) return;
  buttonCell_->setCarCount(cityModel().auctioningCarNum(), true);
  // Set only after a real count-up, so a run that found no cars does not use up the page's single
  // animation.
  isShowedCarCountAnimation_ = true;
}

void HomeViewController::carsCountUpdated() {
  if (buttonCell_) buttonCell_->setCarCount(cityModel().auctioningCarNum());
}

// ---- rows and banners ----

std::shared_ptr<platform::TableViewCell> HomeViewController::cellForRowAtIndexPath(platform::TableView&,
                                                                                  platform::IndexPath path) {
  // The rows are the same two cells held by the page, not dequeued ones, and a table reload that
  // asks for the first row also reloads the carousel.
  if (path.row == 0) {
    bannerCell_->reloadData();
    return bannerCell_;
  }
  return buttonCell_;
}

double HomeViewController::heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  const double screenHeight = platform::screenBounds().size.height;
  if (path.row == 0) return bannerRowHeight(screenHeight);
  return buttonsRowHeight(screenHeight, table.bounds().size.height);
}

std::shared_ptr<platform::View> HomeViewController::pageAtIndex(platform::PagedCarousel& carousel, int index) {
  auto image = platform::makeView<platform::ImageView>(carousel.bounds());
  image->setContentMode(platform::ContentMode::ScaleAspectFill);
  image->setClipsToBounds(true);
  std::optional<std::string> url;
  if (!banners_.empty()) {
    // An index outside the list falls back to the first banner: with two banners, 5 and -1 both
    // give 0. The sign is tested before the cast, which would turn -1 into a huge number.
    const std::size_t at = index >= 0 && static_cast<std::size_t>(index) < banners_.size() ? index : 0;
    url = banners_[at]->picURL;
  }
  setImageViewFromCachesWithImageUrl(image, url, platform::Image::named("home_image_placeholder"));
  return image;
}

void HomeViewController::didClickPage(platform::PagedCarousel&, std::shared_ptr<platform::View>, int index) {
  // Unlike pageAtIndex there is no fallback: a tap with an index outside the list opens nothing
  // rather than the wrong banner.
  if (index < 0 || static_cast<std::size_t>(index) >= banners_.size()) return;
  const auto& banner = *banners_[index];
  openURL(*this, banner.actionData.value_or(""),
          platform::Json{{kKDMWebViewParamsTitleKey, banner.bannerTitel.value_or("")}});
}

// ---- the feature buttons ----

void HomeViewController::presentInNavigation(const std::shared_ptr<platform::ViewController>& page) {
  // A button opens its page after the press feedback; a page opened from outside meanwhile (a
  // push) already covers home, which can present nothing more: the page goes over the top one.
  if (isCoveredByPresentation()) return presentThroughRoot(page);
  presentAsPushAndPopAnimation(*this, platform::NavigationController::make(page));
}

void HomeViewController::presentThroughRoot(const std::shared_ptr<platform::ViewController>& page) {
  auto nav = platform::NavigationController::make(page);
  if (auto* root = rootNavigation()) {
    root->presentViewController(nav);
  } else {
    presentAsPushAndPopAnimation(*this, nav);
  }
}

void HomeViewController::clickChooseCarButton() { presentInNavigation(std::make_shared<ChooseCarViewController>()); }

void HomeViewController::clickAttentionCarButton() {
  // The my-cars page opens on its followed cars (type 0) unless told otherwise.
  presentInNavigation(pageOfClass("MyCarViewController", "我的关注"));
}

void HomeViewController::clickCouponButton() {
  auto list = std::make_shared<ChooseCarViewController>();
  list->setTabType(1);
  presentInNavigation(list);
  // The stored flag keeps the badge hidden when a later home page loads; the line below hides it
  // on this one.
  platform::UserDefaults::standard().setBool(true, kHomeRecommendAccessKey);
  if (buttonCell_) buttonCell_->setRecommendBadgeHidden(true);
}

void HomeViewController::clickAuctionButton() { presentInNavigation(std::make_shared<HallViewController>()); }

void HomeViewController::clickEvaluateButton() { presentInNavigation(pageOfClass("CarValuationController", "车辆估价")); }

void HomeViewController::clickIllegalSearchButton() {
  presentThroughRoot(pageOfClass("IllegalHomeViewController", "违章查询"));
}

void HomeViewController::openEmissionLookup() {
  presentThroughRoot(pageOfClass("EmissionHomeViewController", "排放标准查询"));
  // Recorded only when the lookup is opened, so the next tap skips the disclaimer.
  UserManager::sharedInstance().setHasReadEmissionTips(true);
}

// Tries three paths in turn: straight to the lookup once the disclaimer is marked as read, then a
// registered disclaimer view, then the plain alert built here.
void HomeViewController::clickEmissionSearchButton() {
  if (UserManager::sharedInstance().hasReadEmissionTips()) {
    openEmissionLookup();
    return;
  }
  // The lookups' own disclaimer, when they have registered one, shows over the window at once and
  // takes the dealer on from there: nothing beneath it takes the next tap.
  if (openPageOfClass("HomeEmissionTipsAlertView", *this)) return;
  auto alert = KDMAlertView::initWithTitle("免责声明", "排放标准查询结果仅供参考，请以当地车辆管理部门公布的标准为准。", {},
                                           "取消", "确定");
  alert->showWithCompletion(platform::weakBind(this, [](HomeViewController& page, ThemedAlertView&, int index) {
    // Index 1 is the confirm button. Any other answer leaves the flag unset, so the disclaimer
    // comes up again on the next tap.
    if (index == 1) page.openEmissionLookup();
  }));
}

void HomeViewController::customerManager() { presentInNavigation(pageOfClass("AfterSaleViewController", "售后服务")); }

}  // namespace app
