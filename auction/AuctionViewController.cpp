/*
 * Runs the car page in four modes chosen by controllerType_: mode 0 is the live auction, handled
 * here, while modes 1 to 3 pass their life cycle and rows to installed CarPageModeHandlers. The
 * live mode loads a car by its publish id, shows the table once the car is there, and keeps a
 * timer and a socket connection. Going to the background stops those two and returning asks for
 * the car again, whereas releaseAnyThing ends the page's work for good and sets released_, which
 * the later steps check. The mode and the auction id must be set before the view loads.
 */
#include "auction/AuctionViewController.h"

#include "auction/AuctionPageFooterView.h"
#include "auction/BiddingCell.h"
#include "auction/CarPageAreaCell.h"
#include "auction/AuctionViewPublishIdReceiver.h"
#include "auction/CarPageModeHandlers.h"
#include "auction/TenderCell.h"
#include "auction/channel/KDMSocketConnection.h"
#include "auction/channel/BidFinishDealModel.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/CarDetailMySoldCell.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/FullScreenTable.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "core/Application.h"
#include "core/BackButtonHandling.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Decimal.h"
#include "core/util/Palette.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/services/UsageAnalytics.h"
#include "platform/ui/Window.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kLoadingText[] = "努力加载中...";
constexpr char kNetworkFailureText[] = "网络不给力呀";
// These two paths are parts of request addresses: releaseAnyThing cancels the pending requests
// whose URL contains one of them.
constexpr char kCarDetailPath[] = "ChannelData/GetAuctionDetail.ashx?";
constexpr char kReportVersion2Path[] = "AuctionBid/GetPubInfo.ashx?";
// Ends with the separator because the publish id is appended directly, as in
// "LeaveAuctionDetail&123".
constexpr char kLeaveFrame[] = "LeaveAuctionDetail&";
constexpr char kSocketQueueLabel[] = "com.dorvantel.socketqueque";

// A price text that is not above 0; one that does not read as a number counts as 0.
bool readsAsZeroOrLess(const std::string& price) {
  const auto value = Decimal::parse(price);
  return !value || value->isZero() || value->isNegative();
}

}  // namespace

AuctionViewController::AuctionViewController()
    : BaseViewController(kLayoutName),
      carDetailModel_(std::make_shared<CarDetailModel>()),
      carReportModel_(std::make_shared<CarReportModel>()) {
  registerLayout();
}

AuctionViewController::~AuctionViewController() {
  // The handlers get a plain pointer, since no shared_ptr to the page can be made any more while
  // it is being destroyed. Unlike runModeStep, this asks for handlers in mode 0 as well.
  if (auto handlers = carPageModeHandlers(controllerType_); handlers && handlers->released) handlers->released(this);
}

void AuctionViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    auto [view, table] = FullScreenTable::make({.tableColor = palette::pageGrey(), .separators = false});
    objects.outlets["view"] = view;
    objects.outlets["mainTableView"] = table;
    objects.topLevel = {view};
    return objects;
  });
  platform::LayoutRegistry::registerLayout(AuctionPageFooterView::kLayoutName, [] {
    platform::LayoutObjects objects;
    objects.topLevel.push_back(std::make_shared<AuctionPageFooterView>());
    return objects;
  });
}

// ---- life cycle ----

void AuctionViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setIsBasicPageStaticsEnabled(false);
  // Whatever runs for the page (the live round, a row's own timers) stops once the page has gone
  // for good, however it went (back, home, a new root) and whether it was in front or covered
  // then. A page covered for a moment, by one pushed or presented over it, keeps it all running.
  whenGone(platform::weakBind(this, [](AuctionViewController& self) { self.releaseAnyThing(); }));
  auto table = outlet<platform::TableView>("mainTableView");
  mainTableView_ = table;
  if (table) {
    auto self = std::static_pointer_cast<AuctionViewController>(shared_from_this());
    // The data source and the delegate share the page's ownership count but point at the matching
    // base of it, which a plain conversion of the table's owner could not give.
    table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
    table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  }
  // The mode is read here once the table is wired; a value outside 0 to 3 leaves the page with its
  // table and no further set-up.
  switch (controllerType_) {
    case 0: viewDidLoadInBiddingController(); break;
    case 1: viewDidLoadMyBidCarController(); break;
    case 2: viewDidLoadMyBoughtCarController(); break;
    case 3: viewDidLoadMySoldCarController(); break;
    default: break;
  }
}

namespace {
// The live mode's name for the usage analytics.
constexpr char kLivePageName[] = "BiddingViewController";

// Runs the step of the installed handlers of modes 1 to 3.
void runModeStep(AuctionViewController& page, CarPageModeHandlers::PageStep CarPageModeHandlers::*step) {
  // The caller names the step by a member pointer, so one function serves the whole life cycle.
  // Mode 0, a mode without handlers and a step that was left empty all do nothing.
  if (page.controllerType() < 1 || page.controllerType() > 3) return;
  auto handlers = carPageModeHandlers(page.controllerType());
  if (handlers && handlers->*step) (handlers->*step)(page);
}

std::shared_ptr<platform::TableViewCell> modeRow(AuctionViewController& page, platform::IndexPath path,
                                                 CarPageModeHandlers::RowMaker CarPageModeHandlers::*maker) {
  auto handlers = carPageModeHandlers(page.controllerType());
  // A missing handler, a missing maker and a maker that returns null all end in a blank cell, so
  // the table is never handed a null row.
  auto cell = handlers && handlers->*maker ? (handlers->*maker)(page, path) : nullptr;
  return cell ? cell : std::make_shared<platform::TableViewCell>();
}
}  // namespace

void AuctionViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (controllerType_ == 0) {
    viewWillAppearInBiddingController();
  } else {
    runModeStep(*this, &CarPageModeHandlers::viewWillAppear);
  }
}

void AuctionViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (controllerType_ == 0) {
    viewWillDisappearInBiddingController();
  } else {
    runModeStep(*this, &CarPageModeHandlers::viewWillDisappear);
  }
}

void AuctionViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (controllerType_ == 0) {
    viewDidDisappearInBiddingController();
    return;
  }
  runModeStep(*this, &CarPageModeHandlers::viewDidDisappear);
}

// ---- the live mode's life ----

void AuctionViewController::viewWillAppearInBiddingController() {
  // Pairs with endLogPageView in viewWillDisappearInBiddingController; both must pass the same
  // page name.
  platform::usageAnalytics().beginLogPageView(kLivePageName);
  // A top-up made on the pages over this one (or anywhere since it was last on screen) counts now.
  if (!released_) judgeDepositEnough();
}

void AuctionViewController::viewWillDisappearInBiddingController() {
  platform::usageAnalytics().endLogPageView(kLivePageName);
  auto navigation = navigationController();
  if (!navigation || navigation->viewControllers().empty()) return;
  // The controller now at the end of the navigation stack is told which car this page was on,
  // provided it implements the receiver interface; others are left alone.
  auto receiver = std::dynamic_pointer_cast<AuctionViewPublishIdReceiver>(navigation->viewControllers().back());
  if (!receiver) return;
  const std::string& publishId = carDetailModel_->publishID;
  // Until a detail has been loaded its publishID is empty, and the id the page was opened with
  // stands in.
  receiver->receiveAuctionViewPublishID(publishId.empty() ? auctionId_ : publishId);
}

void AuctionViewController::viewDidDisappearInBiddingController() {
  // Nothing stops here: a page pushed or presented over this one (a push's list, an alert page,
  // the image picker) leaves the channel, the countdown and the pushes running for the dealer to
  // come back to. A page that has gone for good is released as it goes (see viewDidLoad).
}

void AuctionViewController::releaseAnyThing() {
  // Whatever released it, the screen may dim again.
  if (keepsScreenOn_) {
    // The flag records that this page turned the idle timer off. Pages that did not, and repeated
    // calls, therefore leave the application-wide setting alone.
    keepsScreenOn_ = false;
    Application::sharedApplication().setIdleTimerDisabled(false);
  }
  if (released_) return;
  // Set before the clean-up and not undone here: a second call stops above, and the return to the
  // foreground and its delayed request give up when they see it.
  released_ = true;
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  if (engine) {
    engine->cancelApiContainingUrl(kCarDetailPath);
    engine->cancelApiContainingUrl(kReportVersion2Path);
  }
  if (ownCarAsk_) ownCarAsk_->cancel();
  if (globalTimer_) globalTimer_->cancel();
  // Cleared before the channel is left, so that closing it below does not report back to a page
  // that is finished.
  clearConnectionCallbacks();
  if (biddingCell_) biddingCell_->cancelTimerAndRemoveObserver();
  leaveOpenChannel(nullptr);
}

void AuctionViewController::didEnterBackground() {
  if (released_) return;
  // Only a pause: released_ stays false and no request is cancelled, so didEnterForeground can
  // start the page again.
  finishOperationWhenEnterBackground();
}

void AuctionViewController::finishOperationWhenEnterBackground() {
  if (globalTimer_) globalTimer_->cancel();
  // As in releaseAnyThing, the callbacks go first, so the page does not take its own closing for a
  // lost connection.
  clearConnectionCallbacks();
  leaveOpenChannel([] {});
}

void AuctionViewController::didEnterForeground() {
  if (released_) return;
  // A cancelled timer is replaced, not resumed. Cancelling here also covers a return to the
  // foreground with the old timer still running.
  if (globalTimer_) globalTimer_->cancel();
  globalTimer_ = makeGlobalTimer();
  // The wait holds the page weakly, so a page that goes within the half second is not kept alive
  // by it.
  platform::after(0.5, platform::mainQueue(),
                  platform::weakBind(this, [](AuctionViewController& self) { self.requestWhenEnterForeground(); }));
}

void AuctionViewController::requestWhenEnterForeground() {
  // Left meanwhile: nothing comes back to life.
  if (released_) return;
  const std::string& publishId = carDetailModel_->publishID;
  // Asks for the car last loaded, or for the one the page was opened with if none has been, with
  // the same second argument as the first load.
  requestWithPublishId(publishId.empty() ? auctionId_ : publishId, 2);
}

void AuctionViewController::sessionInvalid() {
  // The requests are cut short: the load they were for has ended, and its overlay with it.
  if (!released_) TaviProgressHUD::dismiss();
  releaseAnyThing();
}

std::shared_ptr<platform::TimerSource> AuctionViewController::makeGlobalTimer() {
  // A new timer with a one-second interval on a global queue. No tick handler is set here; one
  // that is added runs off the main thread and has to go to the main queue before it touches
  // views.
  auto timer = platform::TimerSource::make(1.0, platform::scheduler().globalQueue(platform::QueuePriority::Default));
  timer->setCancelHandler([] {});
  return timer;
}

std::string AuctionViewController::titleOfCarInSale() const {
  const auto& detail = *carDetailModel_;
  // Channel "A" with index "3" and count "20" reads "A 3/20".
  return detail.channelName + " " + detail.currentIndex + "/" + detail.channelCount;
}

void AuctionViewController::leaveOpenChannel(std::function<void()> didClose) {
  // A connection that is not open is neither told nor closed; the leave frame goes before the close.
  if (!socketConnection_ || socketConnection_->state() != KDMSocketConnection::kStateOpen) return;
  socketConnection_->sendMessage(std::string(kLeaveFrame) + carDetailModel_->publishID);
  socketConnection_->closeSocket(std::move(didClose));
}

void AuctionViewController::clearConnectionCallbacks() {
  // The connection object itself stays in place, which lets leaveOpenChannel still send the leave
  // frame after this.
  if (!socketConnection_) return;
  // Nothing the connection reports from now on reaches the page.
  socketConnection_->setDidSocketClose(nullptr);
  socketConnection_->setDidSocketOpen(nullptr);
  socketConnection_->setDidSocketError(nullptr);
  socketConnection_->setDidSocketReceiveData(nullptr);
}

// ---- set-up ----

void AuctionViewController::constructAllTitleAndNameArray() {
  saleServiceTitleArray_ = {"付款说明：", "交付地址：", "过户要求：", "过户地点：", "过户办理：", "特别事项：", "拍品编号："};
  sectionTitleArray_ = {"看车指南", "售后服务说明", "车况摘要",   "车辆登记信息", "车辆手续信息", "工况及附件说明",
                        "修复历史", "可见损伤",     "骨架可见损伤", "外观可见损伤", "内饰可见损伤"};
  sectionTitleArrayV3_ = {"看车指南", "售后服务", "车辆概要", "工况及附件说明"};
  // The captions of both picture lists spell out their own number and the total, so adding or
  // removing one means renumbering its whole list.
  picDetailArray1_ = {"(1/4)左前45度", "(2/4)中控与方向盘", "(3/4)右后45度", "(4/4)行驶证"};
  picDetailArray2_ = {"(1/18)左前45度",     "(2/18)左前水箱框架", "(3/18)左侧避震器底座", "(4/18)左A柱",
                      "(5/18)中控与方向盘", "(6/18)左B柱",        "(7/18)左C柱",          "(8/18)左后翼子板角",
                      "(9/18)左后备箱底板", "(10/18)右后翼子板角", "(11/18)右后备箱底板", "(12/18)右后45度",
                      "(13/18)右C柱",       "(14/18)右B柱",        "(15/18)右A柱",         "(16/18)右侧避震器底座",
                      "(17/18)右前水箱框架", "(18/18)行驶本"};
  registerNameArray_big_small_ = {"车辆信息",   "表显里程",   "车辆库存地", "车辆出厂日期", "车辆注册日期", "使用性质",
                                  "车辆所有人性质", "新车质保", "年审有效期", "商业险",     "交强险到期日", "是否一手车",
                                  "保养手册记录", "车船税到期日", "燃油类型", "发动机号",   "车辆VIN码",   "车牌号码",
                                  "车辆原色",   "车辆是否改装", "车辆类型", "车辆标准配置", "车主个性化配置"};
  registerNameArray_new_ = {"车辆信息", "表显里程", "车辆库存地", "车牌状态",     "车辆出厂日期",
                            "环保标准", "燃油类型", "车钥匙",     "车辆标准配置", "车辆个性化配置"};
  formalityNameArray_ = {"登记证", "行驶本", "原始购车发票", "购置税", "车钥匙", "说明书", "补办手续费用", "车辆补充说明"};
  // Lacks 补办手续费用, so the last entry moves up: 车辆补充说明 is at index 7 in the full list and at 6 here.
  // A row index is valid only for the list it was made for.
  formalityNameArray_no_cost_ = {"登记证", "行驶本", "原始购车发票", "购置税", "车钥匙", "说明书", "车辆补充说明"};
  // This pair differs from the one above only in its third entry, 过户票 in place of 原始购车发票; the
  // positions are the same.
  formalityNameArray2_ = {"登记证", "行驶本", "过户票", "购置税", "车钥匙", "说明书", "补办手续费用", "车辆补充说明"};
  formalityNameArray_no_cost2_ = {"登记证", "行驶本", "过户票", "购置税", "车钥匙", "说明书", "车辆补充说明"};
  conditionIntroduceNameArray_ = {"起动机/转向系统", "车身灯具", "发动机",    "工具状态", "变速器",
                                  "备胎状态",        "避震器",   "门手",      "底盘/行驶", "车钥匙",
                                  "制动器",          "排气系统", "电器系统",  "车辆补充说明"};
  conditionSummaryTitleArrayV3_ = {"基本信息：", "VIN码：", "证件手续：", "违章说明：", "漆面说明：", "其它配置：", "补充说明："};
  conditionIntroduceNameArrayV3_ = {"机油检查",     "防冻液检查",   "启动机检查", "发动机检查", "转向助力检查", "排烟检查",
                                    "运转检查",     "严重异响检查", "严重抖动检查", "变速箱检查", "内控电器",   "改装说明",
                                    "车钥匙",       "备胎",         "工具",       "路试"};
}

void AuctionViewController::configHoverButton() {
  // Running this again replaces the old button, so two never lie on top of each other.
  if (hoverButtonView_) hoverButtonView_->removeFromSuperview();
  hoverButtonView_ = std::make_shared<HoverButtonView>();
  const platform::Rect bounds = view()->bounds();
  constexpr double kWidth = 60, kHeight = 81, kRight = 15, kBottom = 80;
  // On a 375x667 view the button starts at x = 375 - 60 - 15 = 300 and y = 667 - 81 - 80 = 506.
  hoverButtonView_->setFrame(
      {bounds.size.width - kWidth - kRight, bounds.size.height - kHeight - kBottom, kWidth, kHeight});
  // Keeps its distances to the right and bottom edges when the page's view changes size.
  hoverButtonView_->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                        platform::AutoresizingFlexibleTopMargin);
  hoverButtonView_->setHidden(true);
  hoverButtonView_->setHoverButtonClickedBlock(
      platform::weakBind(this, [](AuctionViewController& self) {
        // Back to the top, where the bidding row follows the photos and the header.
        if (auto table = self.mainTableView(); table && table->numberOfSections() > 0 &&
                                               table->numberOfRowsInSection(0) > 0)
          table->scrollToRowAtIndexPath({0, 0}, platform::TableViewScrollPosition::Top, true);
      }));
  view()->addSubview(hoverButtonView_);
}

void AuctionViewController::attachAttentionButton() {
  // The selected state stands for a followed car, and the title, its colour and the background all
  // follow from it, so setSelected alone switches the look.
  attentionButton_ = platform::Button::make(platform::Button::Type::Custom);
  attentionButton_->setFrame({0, 0, 64, 28});
  attentionButton_->titleLabel()->setFont(platform::Font::system(14));
  attentionButton_->setTitle("加关注", platform::ControlState::Normal);
  attentionButton_->setTitle("已关注", platform::ControlState::Selected);
  attentionButton_->setTitleColor(palette::orange(), platform::ControlState::Normal);
  attentionButton_->setTitleColor(platform::Color::rgb(255, 255, 255), platform::ControlState::Selected);
  const platform::EdgeInsets caps{4, 4, 4, 4};
  attentionButton_->setBackgroundImage(platform::Image::named("bg_attention_button").resizableImage(caps),
                                       platform::ControlState::Normal);
  attentionButton_->setBackgroundImage(platform::Image::named("common_button_white").resizableImage(caps),
                                       platform::ControlState::Selected);
  attentionButton_->setAdjustsImageWhenHighlighted(false);
  attentionButton_->addTarget(this, platform::ControlEventTouchUpInside,
                              platform::weakBind(this, [](AuctionViewController& self, platform::Control& button) {
                                self.attentionButtonClicked(button);
                              }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(attentionButton_));
}

bool AuctionViewController::isTogglingAttention() const {
  // The page holds the request weakly: once it has been destroyed the lock gives null, which
  // counts as no request under way.
  auto api = attentionApi_.lock();
  return api && api->isRequesting();
}

void AuctionViewController::attentionButtonClicked(platform::Control& button) {
  // A second tap while a request is out is dropped, since the button still shows the state from
  // before the first tap.
  if (isTogglingAttention()) return;
  const auto& detail = *carDetailModel_;
  // One price above 0 is enough to refuse the tap: "0" for both lets it through, "5.2" for either
  // does not. The button's state is not looked at, so this blocks following as well as
  // unfollowing.
  if (!readsAsZeroOrLess(detail.myTenderPrice) || !readsAsZeroOrLess(detail.myPrice)) {
    TaviProgressHUD::showErrorWithStatus("已出价的拍品不能进行取消关注操作");
    return;
  }
  // Passes the state the button has now, not the one the tap asks for.
  payAttentionWithActionID(detail.publishID, detail.carSourceID, button.isSelected());
}

void AuctionViewController::payAttentionWithActionID(const std::string& publishId, const std::string& carSourceId,
                                                     bool isAttention) {
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  // The followed-cars list loading meanwhile would miss this change: it is asked again when shown.
  engine->cancelApiContainingUrl("/MyBookmarked/MyAttention.ashx");
  auto user = UserManager::sharedInstance().currentUser();
  auto api = std::make_shared<KDMPayAttentionAPI>(user ? user->sessionId : std::nullopt,
                                                  publishId, carSourceId);
  // Remembered before the request starts, so isTogglingAttention can see it from the first moment
  // on.
  attentionApi_ = api;
  startAboutCar(
      api, publishId,
      [isAttention](AuctionViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        // A missing reply is treated like a refused one. The model and the button keep their state
        // then, because neither is changed before the server has accepted.
        if (!reply || reply->result() != 0) {
          TaviProgressHUD::showErrorWithStatus(isAttention ? "取消关注失败，请稍后重试" : "关注失败，请稍后重试",
                                               TaviProgressHUD::MaskType::None);
          return;
        }
        // The opposite of the state before the tap, written to the model and the button together
        // so the two agree.
        self.carDetailModel_->isAttention = !isAttention;
        if (self.attentionButton_) self.attentionButton_->setSelected(!isAttention);
      },
      [](AuctionViewController&, const std::optional<platform::HttpError>&) {
        TaviProgressHUD::showErrorWithStatus(kNetworkFailureText, TaviProgressHUD::MaskType::None);
      });
}

void AuctionViewController::viewDidLoadInBiddingController() {
  setTitle("竞价页");
  attachBackButton(*this);
  attachAttentionButton();
  // The row titles and the cell classes are in place before the first request, whose reply makes
  // the table load its rows.
  constructAllTitleAndNameArray();
  registerAllCell();
  configHoverButton();
  // The screen stays on while the live page exists.
  keepsScreenOn_ = true;
  Application::sharedApplication().setIdleTimerDisabled(true);
  if (auto table = mainTableView()) {
    table->setDelaysContentTouches(false);
    // Hidden until showLoadedCar, so an empty table is not seen behind the loading overlay.
    table->setHidden(true);
  }
  auto& center = platform::NotificationCenter::defaultCenter();
  // Drops the observers of an earlier run, so one notification is not handled twice. The new ones
  // hold the page weakly and do not keep it alive.
  applicationObservers_.clear();
  applicationObservers_.push_back(center.addObserver(
      kApplicationWillEnterForegroundNotification, nullptr,
      platform::weakBind(this, [](AuctionViewController& self, const platform::Notification&) { self.didEnterForeground(); })));
  applicationObservers_.push_back(center.addObserver(
      kApplicationDidEnterBackgroundNotification, nullptr,
      platform::weakBind(this, [](AuctionViewController& self, const platform::Notification&) { self.didEnterBackground(); })));
  applicationObservers_.push_back(center.addObserver(
      KDMNetworkSessionInvalidNotification, nullptr,
      platform::weakBind(this, [](AuctionViewController& self, const platform::Notification&) { self.sessionInvalid(); })));
  bidBufferSecond_ = 5;
  dealLeftSecond_ = 5;
  socketQueque_ = platform::makeSerialQueue(kSocketQueueLabel);
  if (globalTimer_) globalTimer_->cancel();
  globalTimer_ = makeGlobalTimer();
  // The overlay goes up before the request is sent, so the end of the load finds it there to take
  // down.
  TaviProgressHUD::showWithStatus(kLoadingText, *this);
  // No detail has been loaded yet, so only the id given before the push can be used.
  requestWithPublishId(auctionId_, 2);
  watchTheDay();
}

void AuctionViewController::showLoadedCar() {
  auto table = mainTableView();
  if (!table) return;
  // Filled while still hidden, so the table first appears with the car's rows. Without a table
  // carShowsLoaded is not reached either.
  table->reloadData();
  table->setHidden(false);
  carShowsLoaded();
}

// Modes 1 to 3 belong to the my-cars subsystem (CarPageModeHandlers).
void AuctionViewController::viewDidLoadMyBidCarController() { runModeStep(*this, &CarPageModeHandlers::viewDidLoad); }

// Does nothing in the live mode, which loads through requestWithPublishId instead.
void AuctionViewController::reloadModeCar() { runModeStep(*this, &CarPageModeHandlers::load); }

// The bid, bought and sold variants run the same step; controllerType_ decides whose handlers
// answer.
void AuctionViewController::viewDidLoadMyBoughtCarController() { runModeStep(*this, &CarPageModeHandlers::viewDidLoad); }

void AuctionViewController::viewDidLoadMySoldCarController() { runModeStep(*this, &CarPageModeHandlers::viewDidLoad); }

// ---- the bidding and order areas ----

std::shared_ptr<platform::TableViewCell> AuctionViewController::cellAtBoughtCarInfoArea(platform::IndexPath path) {
  return modeRow(*this, path, &CarPageModeHandlers::infoAreaCell);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configCarDetailMyBoughtCellAtIndexPath(
    platform::IndexPath path) {
  return modeRow(*this, path, &CarPageModeHandlers::headerCell);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configCarDetailMySoldCellAtIndexPath(
    platform::IndexPath path) {
  // Sold and bought cars both use the headerCell maker, each from the handlers of its own mode;
  // likewise infoAreaCell serves both info areas.
  return modeRow(*this, path, &CarPageModeHandlers::headerCell);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configMysoldCarInfoCellAtIndexPath(
    platform::IndexPath path) {
  return modeRow(*this, path, &CarPageModeHandlers::infoAreaCell);
}

// ---- opening ----

void openCarPage(platform::NavigationController& navigation, const std::string& carId) {
  auto page = std::make_shared<AuctionViewController>();
  // The id and the mode must be set before the push: viewDidLoad picks its set-up by the mode and
  // sends the first request with the id.
  page->setAuctionId(carId);
  page->setControllerType(0);
  navigation.pushViewController(page, true);
}

}  // namespace app
