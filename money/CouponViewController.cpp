/*
 * Builds the coupon page: a header with banners, a tab bar and a log-in coupon box, above three
 * coupon lists of which one is visible. Banners and box are loaded by separate requests that may
 * answer in either order, so each handler passes the box's current visibility on to the banner
 * view. The box's info query and its take request share loginGetCouponApi_, where a new request
 * cancels the old one. An info reply supplies aid_, the take request sends it, and a successful
 * take asks for the info again.
 */
#include "money/CouponViewController.h"

#include "KdmConfig.h"
#include "core/BackButtonHandling.h"
#include "core/KDMWebViewController.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "core/util/Palette.h"
#include "money/LoginGetCoupon.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr double kTallScreenHeight = 736;
const platform::Color kCouponPageGrey = palette::pageGrey();

// Compares for equality, so only a height of exactly 736 counts as tall; 667 or 812 gives the
// ordinary sizes.
bool tallScreen() { return platform::screenBounds().size.height == kTallScreenHeight; }

struct CouponPageSources {
  CouponViewController::CityIdsSource cityIds;
};
// Returns a reference into the current AppContext's shared storage, so setCityIdsSource can assign
// through it and the source belongs to that context.
CouponViewController::CityIdsSource& couponCityIdsSource() { return AppContext::current().shared<CouponPageSources>().cityIds; }

std::shared_ptr<platform::Label> boxLabel(platform::Rect frame, double fontSize, platform::Color color) {
  auto label = platform::makeView<platform::Label>(frame);
  label->setFont(platform::Font::system(fontSize));
  label->setTextColor(color);
  label->setBackgroundColor(platform::Color::clear());
  return label;
}

}  // namespace

void CouponViewController::setCityIdsSource(CityIdsSource source) { couponCityIdsSource() = std::move(source); }

// The header's measures scale with the screen width: 320 points give a banner of 152, a strip of
// 10 and a coupon box of 59.
double CouponViewController::bannerHeight() { return 0.475 * platform::screenBounds().size.width; }
double CouponViewController::stripHeight() { return 0.03125 * platform::screenBounds().size.width; }
double CouponViewController::barHeight() { return tallScreen() ? 50 : 45; }
// On a tall screen 414 wide this is 76.33 less 5, about 71.3.
double CouponViewController::couponBoxHeight() {
  return 0.184375 * platform::screenBounds().size.width - (tallScreen() ? 5 : 0);
}

// The page's interface: its view and the log-in coupon box with its lines and take button.
void CouponViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    // Measured inside the lambda, so the sizes are those of the moment the layout is built, not of
    // its registration.
    const platform::Rect screen = platform::screenBounds();
    const double width = screen.size.width;
    const double height = couponBoxHeight();
    auto view = platform::makeView<platform::View>(screen);
    view->setBackgroundColor(kCouponPageGrey);
    auto box = platform::makeView<platform::View>(platform::Rect{0, 0, width, height});
    box->setBackgroundColor(platform::Color::white(0.92));
    const double buttonWidth = 80;
    // Two lines sit around the middle of the box, left of the button. At width 320 they run from
    // 15 to 225, where the button begins.
    auto days = boxLabel({15, height / 2 - 20, width - buttonWidth - 30, 18}, 14, platform::Color::rgb(51, 51, 51));
    auto money = boxLabel({15, height / 2 + 2, width - buttonWidth - 30, 18}, 13, palette::orange());
    // Fills the height of the box and overlaps the two lines above, so it must not be visible
    // together with them; setLoginGetCouponLabelCanGet switches between them.
    auto again = boxLabel({15, 0, width - 30, height}, 14, platform::Color::rgb(51, 51, 51));
    auto take = platform::Button::make();
    take->setFrame({width - buttonWidth - 15, (height - 30) / 2, buttonWidth, 30});
    take->setTitle("立即领取", platform::ControlState::Normal);
    take->setTitleColor(palette::orange(), platform::ControlState::Normal);
    take->titleLabel()->setFont(platform::Font::system(14));
    for (auto& part : std::vector<std::shared_ptr<platform::View>>{days, money, again, take}) box->addSubview(part);
    objects.outlets["view"] = view;
    objects.outlets["couponInfoView"] = box;
    objects.outlets["loginDaysLabel"] = days;
    objects.outlets["moneyLabel"] = money;
    objects.outlets["continueGetCouponLabel"] = again;
    objects.outlets["getCouponButton"] = take;
    // The box is a top-level object beside the view, not inside it; addGetCOuponView later puts it
    // into the header.
    objects.topLevel = {view, box};
    return objects;
  });
}

CouponViewController::CouponViewController() : BaseViewController(kLayoutName) {}

CouponViewController::~CouponViewController() {
  if (activityApi_) activityApi_->cancel();
  if (loginGetCouponApi_) loginGetCouponApi_->cancel();
}

// The order matters. The state is reset before the first request uses aid_, the header exists
// before a banner reply can reach scrollView_, and the lists exist before switchBarButtons, which
// does nothing without them.
void CouponViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("代金券");
  extendViewBehindNavBar(*this, false);
  // A coupon taken elsewhere in the app changes what the box should say, so the notification asks
  // for its info again.
  couponTakenObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kGetCouponSuccessNotification, nullptr,
      platform::weakBind(this, [](CouponViewController& self, const platform::Notification&) { self.refreshCouponView(); }));
  attachBackButton(*this);
  couponHelper();
  initializeUIAndData();
  createHeaderView();
  requestActivityList();
  createTables();
  switchBarButtons(0);
  requestLoginGetCouponInfo(KDMLoginGetCouponAPI::kCouponInfo, aid_);
}

void CouponViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The lists get their frames at the first appearance, from the view's bounds at that time. In an
  // area 504 high, a header of 207 would leave them 297. Later appearances leave the frames alone.
  if (!isFirstIn_) return;
  isFirstIn_ = false;
  const platform::Rect area = view()->bounds();
  const double top = headerHeight();
  for (auto& list : {notUsedController_, usedController_, expriedController_}) {
    list->view()->setFrame({0, top, area.size.width, area.size.height - top});
  }
}

void CouponViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (activityApi_) activityApi_->cancel();
  // Goes through the helper rather than a bare cancel, so that a take cut off here does not leave
  // the button disabled.
  cancelBoxRequest();
  if (scrollView_) scrollView_->stopTimeScroll();
  // The lists are not told that the page disappears, so their overlay has to be taken down from
  // here.
  for (const auto& list : {notUsedController_, usedController_, expriedController_}) {
    if (list) list->hideLoadingOverlay();
  }
}

// aid_ stays "0" until an info reply says a coupon can be taken and brings its own value.
void CouponViewController::initializeUIAndData() {
  aid_ = "0";
  isGetting_ = false;
  isFirstIn_ = true;
}

void CouponViewController::couponHelper() {
  auto help = platform::Button::make();
  help->setFrame({0, 0, 75, 28});
  help->setTitle("使用帮助", platform::ControlState::Normal);
  help->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  help->setTitleColor(platform::Color::rgb(255, 204, 143), platform::ControlState::Highlighted);
  help->titleLabel()->setFont(platform::Font::system(16));
  auto stretched = [](const char* name) {
    // The outer 3 points on each side keep their shape and only the middle stretches to the
    // button's size.
    return platform::Image::named(name).resizableImage({3, 3, 3, 3}, platform::ImageResizingMode::Stretch);
  };
  help->setBackgroundImage(stretched("common_button_white"), platform::ControlState::Normal);
  help->setBackgroundImage(stretched("buttonInNav_pressed"), platform::ControlState::Highlighted);
  help->addTarget(this, platform::ControlEventTouchUpInside,
                  platform::weakBind(this, [](CouponViewController& self, platform::Control&) { self.helpButtonClicked(); }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(help));
}

// headerView_ has to exist before the add methods, which put their parts into it. The coupon box
// is added last so that it lies over the banner.
void CouponViewController::createHeaderView() {
  headerView_ = platform::makeView<platform::View>(platform::Rect{0, 0, platform::screenBounds().size.width, headerHeight()});
  headerView_->setBackgroundColor(platform::Color::white());
  addBannerView();
  addLineView();
  addBarView();
  addGetCOuponView();
  view()->addSubview(headerView_);
}

void CouponViewController::addBannerView() {
  const double width = platform::screenBounds().size.width;
  scrollView_ = ActivityScrollView::make({0, 0, width, bannerHeight()});
  scrollView_->setBackgroundColor(kCouponPageGrey);
  // The box covers the bottom of the banner: at width 320 it starts at 152 - 59 = 93.
  // addGetCOuponView places it with the same sum, so change both together.
  scrollView_->setCouponBoxTop(bannerHeight() - couponBoxHeight());
  scrollView_->setDelegate(std::static_pointer_cast<CouponViewController>(shared_from_this()));
  scrollView_->setActivityArr({});
  scrollView_->updateMScrollViewHaveCoupon(false);
  headerView_->addSubview(scrollView_);
}

void CouponViewController::addLineView() {
  const double width = platform::screenBounds().size.width;
  auto strip = platform::makeView<platform::View>(platform::Rect{0, bannerHeight(), width, stripHeight()});
  strip->setBackgroundColor(kCouponPageGrey);
  // A hairline half a point high along the bottom edge of the strip, just above the tab bar.
  auto line = platform::makeView<LineImageView>(platform::Rect{0, stripHeight() - 0.5, width, 0.5}, "line-H");
  strip->addSubview(line);
  headerView_->addSubview(strip);
}

void CouponViewController::addBarView() {
  const double width = platform::screenBounds().size.width;
  barView_ = platform::makeView<KDMBarButtonView>(platform::Rect{0, bannerHeight() + stripHeight(), width, barHeight()});
  // The order of the titles is the order of the tab indexes, and must match listOfTab and the
  // types given out in createTables.
  barView_->setTitleArr({"未使用", "已使用", "已过期"});
  barView_->setDefaultIndex(0);
  barView_->setBarButtonClicked(
      platform::weakBind(this, [](CouponViewController& self, long index) { self.switchBarButtons(index); }));
  headerView_->addSubview(barView_);
}

void CouponViewController::addGetCOuponView() {
  auto box = outlet<platform::View>("couponInfoView");
  couponInfoView_ = box;
  loginDaysLabel_ = outlet<platform::Label>("loginDaysLabel");
  moneyLabel_ = outlet<platform::Label>("moneyLabel");
  continueGetCouponLabel_ = outlet<platform::Label>("continueGetCouponLabel");
  auto take = outlet<platform::Button>("getCouponButton");
  getCouponButton_ = take;
  // Without a box in the layout the page still works: the later steps check the outlets before
  // using them.
  if (!box) return;
  const double height = couponBoxHeight();
  box->setFrame({0, bannerHeight() - height, platform::screenBounds().size.width, height});
  // Stays hidden until an info reply reports a coupon left for the dealer.
  box->setHidden(true);
  headerView_->addSubview(box);
  if (!take) return;
  take->layer().setBorderColor(palette::orange());
  take->layer().setBorderWidth(0.5);
  take->layer().setCornerRadius(2);
  take->addTarget(this, platform::ControlEventTouchUpInside,
                  platform::weakBind(this, [](CouponViewController& self, platform::Control&) { self.getCouponButton(); }));
}

void CouponViewController::createTables() {
  notUsedController_ = std::make_shared<CouponListViewController>();
  usedController_ = std::make_shared<CouponListViewController>();
  expriedController_ = std::make_shared<CouponListViewController>();
  int64_t type = 0;
  // Views only, not child pages: the lists hear no appearance of the page.
  for (auto& list : {notUsedController_, usedController_, expriedController_}) {
    // The type must be set before view() is called, because loading the view starts the list's
    // first request, which sends the type.
    list->setType(type++);
    view()->addSubview(list->view());
  }
}

std::shared_ptr<CouponListViewController> CouponViewController::listOfTab(long index) const {
  switch (index) {
    case 0: return notUsedController_;
    case 1: return usedController_;
    case 2: return expriedController_;
    default: return nullptr;
  }
}

// Only changes which list is hidden and loads nothing. An unknown index is ignored, so the current
// list stays visible instead of all three being hidden.
void CouponViewController::switchBarButtons(long index) {
  if (!listOfTab(index)) return;
  for (long tab = 0; tab < 3; ++tab) {
    if (auto list = listOfTab(tab)) list->view()->setHidden(tab != index);
  }
}

// ---- banners ----

void CouponViewController::requestActivityList() {
  if (activityApi_) activityApi_->cancel();
  auto user = UserManager::sharedInstance().currentUser();
  std::optional<std::vector<std::string>> cityIds;
  // With no source set, cityIds stays unset and the request is made without a value for it.
  if (couponCityIdsSource()) cityIds = couponCityIdsSource()();
  activityApi_ = std::make_shared<KDMCouponActivityAPI>(user ? user->sessionId : std::nullopt, std::move(cityIds));
  activityApi_->setSuccessBlock(platform::weakBind(
      this, [](CouponViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMCouponActivityResponse>(response);
        // An unexpected or refused reply is passed over silently, and the banners already shown
        // stay.
        if (!reply || reply->result() != 0) return;
        self.updateActivityScrollView(reply->activityArr());
      }));
  activityApi_->setFailBlock(platform::weakBind(this, [](CouponViewController&, const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus(kNetworkWeakText, TaviProgressHUD::MaskType::None);
  }));
  activityApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void CouponViewController::updateActivityScrollView(const std::vector<std::shared_ptr<CouponActivityModel>>& banners) {
  scrollView_->setActivityArr(banners);
  auto box = couponInfoView();
  // The box may have been shown or hidden before the banners arrived, so the new banners are told
  // its present state.
  scrollView_->updateMScrollViewHaveCoupon(box && !box->isHidden());
}

void CouponViewController::toActivityIndex(long index) {
  const auto& banners = scrollView_->activityArr();
  // The index comes from the banner view, while the list can be empty or have been replaced by a
  // newer reply.
  if (index < 0 || index >= static_cast<long>(banners.size())) return;
  const auto& banner = *banners[static_cast<std::size_t>(index)];
  openURL(*this, banner.data.value_or(""), platform::Json{{kKDMWebViewParamsTitleKey, banner.bannerTitel.value_or("")}});
}

void CouponViewController::helpButtonClicked() {
  openURL(*this, hostFor(kdm_config::kMobileWebHost) + kHelpPath, platform::Json{{kKDMWebViewParamsTitleKey, kHelpTitle}});
}

// Turns the sense round: a visible box means the page control should move up, out from under it.
void CouponViewController::updatePageControllCouponViewHidden(bool hidden) { scrollView_->pageControllerShouldUp(!hidden); }

// ---- the log-in coupon box ----

void CouponViewController::cancelBoxRequest() {
  if (!loginGetCouponApi_) return;
  // Has to be read before cancel(), which ends the request and with it the state being asked
  // about.
  const bool takeCutShort = loginGetCouponApi_->isRequesting() &&
                            loginGetCouponApi_->codeIndex() == KDMLoginGetCouponAPI::kTakeCoupon;
  loginGetCouponApi_->cancel();
  if (takeCutShort) setTakeRunning(false);
}

// Keeps the flag and the button in step; changing only one would leave a tap ignored or a button
// dead.
void CouponViewController::setTakeRunning(bool running) {
  isGetting_ = running;
  if (auto take = takeButton()) take->setEnabled(!running);
}

void CouponViewController::requestLoginGetCouponInfo(int64_t codeIndex, const std::string& aid) {
  // When getCouponButton has just set the lock, the request cancelled here can only be an info
  // query, so the lock survives. An info query that replaces a running take releases it.
  cancelBoxRequest();
  auto user = UserManager::sharedInstance().currentUser();
  loginGetCouponApi_ = std::make_shared<KDMLoginGetCouponAPI>(user ? user->sessionId : std::nullopt, codeIndex, aid);
  loginGetCouponApi_->setSuccessBlock(platform::weakBind(
      this, [codeIndex](CouponViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMLoginGetCouponResponse>(response);
        if (!reply) {
          self.setTakeRunning(false);
          return;
        }
        if (codeIndex == KDMLoginGetCouponAPI::kCouponInfo) {
          self.handleGetCouponReponseForCouponInfo(*reply);
        } else if (codeIndex == KDMLoginGetCouponAPI::kTakeCoupon) {
          self.handleGetCouponReponse(*reply);
        } else {
          self.setTakeRunning(false);
        }
      }));
  loginGetCouponApi_->setFailBlock(
      platform::weakBind(this, [](CouponViewController& self, const std::optional<platform::HttpError>&) {
        // Serves both kinds of request; after a failed info query there is normally no lock to
        // release and the call changes nothing.
        self.setTakeRunning(false);
        TaviProgressHUD::showErrorWithStatus(kNetworkWeakText, TaviProgressHUD::MaskType::None);
      }));
  loginGetCouponApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// Hides the box on a refusal or when no coupon is left, otherwise fills and shows it. Zero or
// fewer days needed means the coupon can be taken now.
void CouponViewController::handleGetCouponReponseForCouponInfo(const KDMLoginGetCouponResponse& reply) {
  auto box = couponInfoView();
  if (reply.result() != 0 || !reply.couponLeftForDealer()) {
    if (box) box->setHidden(true);
  } else {
    if (box) box->setHidden(false);
    const auto& info = *reply.loginDaysInfo();
    const int64_t needed = reply.daysNeeded();
    setLoginGetCouponLabelCanGet(needed <= 0, info.loginTimes.value_or(""), needed, info.totalMoney.value_or(""));
    // Stored only when the coupon can be taken, since getCouponButton sends this value. With 2
    // days still needed, aid_ keeps what it had.
    if (needed <= 0) aid_ = info.aid.value_or("");
  }
  // Reads the box itself rather than the reply, so a page without a box counts as hidden.
  updatePageControllCouponViewHidden(!box || box->isHidden());
}

// Picks one of three looks. 3 days logged in with 0 needed shows both lines and the button; 3 days
// with 2 needed shows both lines without it; 0 days with 5 needed shows only the single wide line.
// If a label or the button is missing, nothing is changed.
void CouponViewController::setLoginGetCouponLabelCanGet(bool canGet, const std::string& loginDays, int64_t needed,
                                                        const std::string& totalMoney) {
  auto days = loginDaysLabel();
  auto money = moneyLabel();
  auto again = continueGetCouponLabel();
  auto take = takeButton();
  if (!days || !money || !again || !take) return;
  const bool noDayCounted = !canGet && platform::integerValue(loginDays) == 0;
  days->setHidden(noDayCounted);
  money->setHidden(noDayCounted);
  again->setHidden(!noDayCounted);
  take->setHidden(!canGet);
  days->setText(platform::format("您已登录%@天啦！", loginDays));
  if (canGet) {
    money->setText(platform::format("可以领取%@元的代金券！", totalMoney));
  } else if (noDayCounted) {
    again->setText(platform::format("再登录%ld天可继续领取%@元的代金券！", needed, totalMoney));
  } else {
    money->setText(platform::format("再登录%ld天即可获得%@元的代金券！", needed, totalMoney));
  }
}

// The lock is set before the request goes out, so a second tap returns at once and cannot cancel
// the first take and send another.
void CouponViewController::getCouponButton() {
  if (isGetting_) return;
  setTakeRunning(true);
  requestLoginGetCouponInfo(KDMLoginGetCouponAPI::kTakeCoupon, aid_);
}

void CouponViewController::handleGetCouponReponse(const KDMLoginGetCouponResponse& reply) {
  // Result 0 alone is not enough: with an empty gain list the code falls through to the refusal
  // text at the end.
  if (reply.result() == 0 && reply.vouchergainlistCount() >= 1) {
    aid_ = "0";
    TaviProgressHUD::showInfoWithStatus(platform::format(LoginGetCoupon::kTakenText, reply.totalMoney()));
    // Released before the next query, which then starts with no take pending and refills the box
    // for the following coupon.
    setTakeRunning(false);
    requestLoginGetCouponInfo(KDMLoginGetCouponAPI::kCouponInfo, "0");
    return;
  }
  setTakeRunning(false);
  if (reply.result() == KDMLoginGetCouponResponse::kActivityOver ||
      reply.result() == KDMLoginGetCouponResponse::kCouponsGone) {
    // Queued to run after this handler. The weak binding means that if the page is gone by then,
    // neither the reset nor the alert happens.
    platform::mainQueue().async(platform::weakBind(this, [](CouponViewController& self) {
      self.aid_ = "0";
      KDMAlertView::initWithTitle("", LoginGetCoupon::kActivityOverText, {}, "", "我知道了")->show();
    }));
    return;
  }
  TaviProgressHUD::showInfoWithStatus(kTakeRefusedText);
}

// Uses the same path as the other box requests, so a take still running is cancelled and its
// button freed before the new info is asked for.
void CouponViewController::refreshCouponView() { requestLoginGetCouponInfo(KDMLoginGetCouponAPI::kCouponInfo, ""); }

}  // namespace app
