// The car page's live operations: the countdown timer's handlers, deal settlement, the bidding
// row and hover button, the reconnect and deposit alerts, the photo guide, the report load, the
// live bid and the sealed tender.
#include "auction/AuctionViewController.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "auction/BiddingCell.h"
#include "auction/FinishBidBaseCell.h"
#include "auction/KDMBidAPI.h"
#include "auction/KDMCheckTenderAPI.h"
#include "auction/KDMManaulDealStatusAPI.h"
#include "auction/KDMTenderAPI.h"
#include "auction/LiveResultTexts.h"
#include "auction/TenderAlertViewController.h"
#include "auction/TenderCell.h"
#include "auction/channel/BidFinishDealModel.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/PageClassRegistry.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Decimal.h"
#include "core/util/Palette.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kNetworkFailureText[] = "网络不给力呀";
constexpr char kServerFailureText[] = "服务器返回异常";
// A bid or tender reply that came and cannot be read: the marketplace may have taken the offer, so
// the page reloads the car, whose detail shows the offer that stands.
constexpr char kUnreadBidText[] = "未能读取出价结果，正在刷新本车";
constexpr char kUnreadTenderText[] = "未能读取投标结果，正在刷新本车";
// The marketplace's answer to a tender of a dealer who has tendered on the car already.
constexpr int32_t kTenderAlreadyPlaced = -10;
// Its answers to a tender after the car's tender period.
constexpr int32_t kTenderPeriodOver = -3;
constexpr int32_t kTenderClosed = -5;
constexpr char kTenderEndedText[] = "投标已结束";
// The marketplace's answers to a bid on a price that has moved on (outbid, or the price updated):
// the page reloads the car, so that the next bid is on the price that stands.
constexpr std::array<int32_t, 3> kBidOnAMovedPrice = {-6, -10, -11};
constexpr char kTenderPriceNeededText[] = "请输入投标价格";
// How many times a closed tender period's car is loaded again while it still shows the period.
constexpr int kTenderCloseAsks = 3;

std::string userText(std::optional<std::string> KDMUser::*field) {
  const auto& user = UserManager::sharedInstance().currentUser();
  return user ? (*user.*field).value_or("") : "";
}

std::shared_ptr<KDMNetworkAPIEngine> mainEngine() {
  return KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
}

void showError(const std::string& text) { TaviProgressHUD::showErrorWithStatus(text, TaviProgressHUD::MaskType::None); }

// The whole seconds left until `deadline` on the scheduler's monotonic clock, never below 0. A
// hair of slack keeps a tick that lands exactly on a whole second from reading one less.
int secondsUntil(platform::Seconds deadline) {
  const double left = std::floor(deadline - platform::now() + 1e-6);
  return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

// One down from a counter above 0; false when it was 0 or less. A push may set the counter
// meanwhile: the decrement then applies to the pushed value.
bool countDown(std::atomic<int>& counter) {
  int value = counter.load();
  while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
  }
  return value > 0;
}

// Ten-thousand yuan as whole yuan, the fraction dropped.
std::string wholeYuan(const std::optional<std::string>& tenThousands) {
  return (convertStringToDecimal(tenThousands ? std::optional<std::string_view>(*tenThousands) : std::nullopt) * 10000)
      .truncated(0)
      .stringValue();
}

}  // namespace

std::string AuctionViewController::differentDescriptionWithBidResult(int32_t code) {
  return app::differentDescriptionWithBidResult(code);
}

std::string AuctionViewController::differentDescriptionWithTenderResult(int32_t code) {
  return app::differentDescriptionWithTenderResult(code);
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::visibleCellAt(platform::IndexPath path) {
  auto table = mainTableView();
  if (!table || path.section >= table->numberOfSections() || path.row >= table->numberOfRowsInSection(path.section))
    return nullptr;
  return table->cellForRowAtIndexPath(path);
}

// ---- replies about a car ----

bool AuctionViewController::showsCar(const std::string& car) const {
  // While a load of another car runs the page is turning from this one.
  const bool turning = askedOperation_ && carAsked_ != car;
  return !car.empty() && car == carDetailModel_->publishID && !turning;
}

void AuctionViewController::startAboutCar(const std::shared_ptr<KDMNetworkAPIBase>& api, const std::string& car,
                                          CarReplyStep replied, CarFailureStep failed, bool keepsPage) {
  auto self = std::static_pointer_cast<AuctionViewController>(shared_from_this());
  std::weak_ptr<AuctionViewController> weak = self;
  if (!keepsPage) self.reset();
  // Every reply writes in this one step, after the check, so nothing of it lands on another car.
  auto deliver = [weak, self, car](std::function<void(AuctionViewController&)> step) {
    platform::mainQueue().async([weak, self, car, step = std::move(step)] {
      auto page = weak.lock();
      if (page && page->showsCar(car)) step(*page);
    });
  };
  api->setSuccessBlock([deliver, replied = std::move(replied)](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    deliver([replied, reply](AuctionViewController& page) {
      if (replied) replied(page, reply);
    });
  });
  api->setFailBlock([deliver, failed = std::move(failed)](const std::optional<platform::HttpError>& error) {
    deliver([failed, error](AuctionViewController& page) {
      if (failed) failed(page, error);
    });
  });
  api->startInEngine(mainEngine());
}

// ---- the countdown timer ----

void AuctionViewController::operationWithGlobalTimer() {
  if (!globalTimer_) return;
  std::weak_ptr<AuctionViewController> weakSelf = std::static_pointer_cast<AuctionViewController>(shared_from_this());
  switch (carDetailModel_->state) {
    case 0:
      // The closing time is a text of the car detail, read and written on the main queue. It
      // shows what is left until the close the last detail named, however long the ticks
      // stopped; a text that is not the count's own came from elsewhere and counts from now.
      globalTimer_->setEventHandler([weakSelf] {
        platform::mainQueue().async([weakSelf] {
          auto self = weakSelf.lock();
          if (!self) return;
          auto& detail = *self->carDetailModel_;
          if (detail.tenderEndTime != self->tenderLeftText_) self->startTenderClock();
          const bool wasOpen = platform::intValue(detail.tenderEndTime) > 0;
          if (wasOpen) {
            detail.tenderEndTime = std::to_string(secondsUntil(self->tenderClosesAt_));
            self->tenderLeftText_ = detail.tenderEndTime;
          }
          if (detail.tenderEndTime == "0" && detail.state == 0) {
            if (wasOpen) {
              self->tenderPeriodEnded();
              self->tenderCloseAsks_ = 0;
            }
            // The row no longer offers a tender the marketplace refuses: the car shows what
            // follows its tender period. The marketplace's second may turn a moment after this
            // one, so a detail that still shows the period open at 0 is asked again, a few times.
            const bool loading = self->askedOperation_.has_value();
            if (self->tenderEndedCar_ == detail.publishID && !loading && self->tenderCloseAsks_ < kTenderCloseAsks) {
              ++self->tenderCloseAsks_;
              self->reloadCar();
            }
            return;
          }
          if (self->judgeAuctionCurrentState() != 2) return;
          if (auto tender = std::dynamic_pointer_cast<TenderCell>(self->visibleCellAt({2, 0})))
            tender->updateLeftTimeWithSecond(detail.tenderEndTime);
        });
      });
      break;
    case 2:
      globalTimer_->setEventHandler([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        bool askDeal = false;
        int before = 0;
        int seconds = 0;
        {
          // What is left until the end the last reply or push named; a push meanwhile wins.
          std::lock_guard<std::mutex> lock(self->bidClockMutex_);
          before = self->bidLeftSecond_.load();
          if (before > 0) {
            self->bidLeftSecond_ = secondsUntil(self->bidEndsAt_);
          } else if (before == 0) {
            askDeal = !countDown(self->bidBufferSecond_) && self->bidBufferSecond_.load() == 0;
          }
          seconds = self->bidLeftSecond_.load();
        }
        // The ring runs over the last ten seconds, from wherever the count entered them.
        const bool ringStarts = before > 10 && seconds <= 10;
        platform::mainQueue().async([weakSelf, askDeal, seconds, ringStarts] {
          auto page = weakSelf.lock();
          if (!page) return;
          if (askDeal) page->requestAuctionDealStatus(page->carDetailModel_->publishID);
          if (page->judgeAuctionCurrentState() != 5 || !page->biddingCell_) return;
          const std::string text = std::to_string(seconds);
          page->biddingCell_->updateLeftTimeWith(text);
          if (ringStarts) page->biddingCell_->updateCircleWithLeftTime(text);
        });
      });
      break;
    case 3: {
      const std::string next = carDetailModel_->nextPublishID;
      const bool hasNext = platform::integerValue(next) != 0;
      std::weak_ptr<platform::TimerSource> weakTimer = globalTimer_;
      globalTimer_->setEventHandler([weakSelf, weakTimer, next, hasNext] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (self->dealLeftSecond_.load() <= 0) {
          if (auto timer = weakTimer.lock()) timer->setEventHandler([] {});
          if (hasNext) self->requestWithPublishId(next, 1);
        } else {
          countDown(self->dealLeftSecond_);
        }
        const std::string title =
            hasNext ? std::to_string(self->dealLeftSecond_.load()) + "秒后进入下一拍品" : "本场拍卖结束";
        platform::mainQueue().async([weakSelf, title] {
          auto page = weakSelf.lock();
          if (!page) return;
          auto row = page->visibleCellAt({2, 0});
          page->showNextCarButtonTitle(row, title);
        });
      });
      break;
    }
    default: break;  // waiting: the handler in place stays
  }
}

void AuctionViewController::setBidLeftSeconds(int seconds) {
  std::lock_guard<std::mutex> lock(bidClockMutex_);
  bidEndsAt_ = platform::now() + seconds;
  bidLeftSecond_ = seconds;
}

void AuctionViewController::startTenderClock() {
  const auto& detail = *carDetailModel_;
  tenderClosesAt_ = platform::now() + platform::intValue(detail.tenderEndTime);
  tenderLeftText_ = detail.tenderEndTime;
}

void AuctionViewController::requestAuctionDealStatus(const std::string& publishId) {
  if (!platform::isMainThread()) {
    platform::mainQueue().async(platform::weakBind(
        this, [publishId](AuctionViewController& self) { self.requestAuctionDealStatus(publishId); }));
    return;
  }
  // One ask at a time: the timer ticks every second whatever the network does.
  if (auto running = dealStatusApi_.lock(); running && running->isRequesting()) return;
  auto api = std::make_shared<KDMManaulDealStatusAPI>(publishId, userText(&KDMUser::sessionId));
  dealStatusApi_ = api;
  startAboutCar(
      api, publishId,
      [](AuctionViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        auto status = std::dynamic_pointer_cast<KDMManaulDealStatusResponse>(reply);
        if (!status || !status->isDeal()) return;
        self.bidBufferSecond_ = 5;
        auto deal = std::make_shared<BidFinishDealModel>(status->originalDict());
        CarDetailPriceUpdate update;
        update.state = 3u;
        update.myPrice = deal->myHighPrice().value_or("");
        // Applied in this step, while the car is still the one shown.
        self.carDetailModel_->applyPriceUpdate(update);
        self.livePriceState_.hold(*self.carDetailModel_);
        self.dealModel_ = deal;
        if (auto table = self.mainTableView(); table && table->numberOfSections() > 2)
          table->reloadSections({2}, platform::TableViewRowAnimation::None);
        self.operationWithGlobalTimer();
      },
      [](AuctionViewController& self, const std::optional<platform::HttpError>&) { self.bidBufferSecond_ = 5; });
}

// ---- the bidding row and the hover button ----

void AuctionViewController::updateBiddingCell() {
  if (!biddingCell_) return;
  const auto& d = *carDetailModel_;
  const std::string seconds = std::to_string(bidLeftSecond_.load());
  biddingCell_->updateCircleWithLeftTime(seconds);
  biddingCell_->updateBiddingCellWithCurrentPrice(d.highPrice, d.buyerTotalFee, d.buyerTradeFee, d.buyerAgentFee,
                                                  d.promotionFee);
  biddingCell_->updateLeftTimeWith(seconds);
}

void AuctionViewController::updateHoverButton() {
  if (!hoverButtonView_) return;
  if (carDetailModel_->state == 2 && carDetailModel_->canAuction) {
    hoverButtonView_->setCurrentPriceWith(carDetailModel_->highPrice);
  } else {
    hoverButtonView_->setNoPrice();
  }
}

void AuctionViewController::updateBiddingCellAndHoverButton() {
  updateBiddingCell();
  updateHoverButton();
}

void AuctionViewController::showNextCarButtonTitle(const std::shared_ptr<platform::TableViewCell>& row,
                                                   const std::string& title) {
  if (auto result = std::dynamic_pointer_cast<FinishBidBaseCell>(row)) result->setNextCarButtonTitleWith(title);
}

// ---- alerts ----

void AuctionViewController::showNetworkExceptionAlert() {
  if (networkExceptionAlertView_ || released_) return;
  // The load has ended: its overlay goes, or it would cover the alert and every later page.
  TaviProgressHUD::dismiss();
  auto alert = KDMAlertView::initWithTitle("", "当前您的网络状况不稳定\n请刷新重试", {}, "返回列表", "刷新重试");
  networkExceptionAlertView_ = alert;
  alertCar_ = carAsked_.empty() ? carDetailModel_->publishID : carAsked_;
  alert->belongTo(*this);
  alert->showWithCompletion(platform::weakBind(this, [](AuctionViewController& self, ThemedAlertView& answered, int index) {
    // Taken away because the car loaded meanwhile: nothing to answer.
    if (self.networkExceptionAlertView_.get() != &answered) return;
    self.networkExceptionAlertView_.reset();
    if (index == 0) {
      // Leaves as the back button does: popped, or its own stack closed when it is the first page
      // (once that stack has finished coming in, or the close would be lost).
      std::shared_ptr<platform::ViewController> moving = self.navigationController();
      if (!moving) moving = self.shared_from_this();
      moving->whenTransitionEnds(platform::weakBind(&self, [](AuctionViewController& page) { page.backButtonPressed(); }));
      return;
    }
    if (self.released_) return;
    if (self.controllerType_ != 0) return self.reloadModeCar();
    const std::string& publishId = self.carDetailModel_->publishID;
    self.requestWithPublishId(publishId.empty() ? self.auctionId_ : publishId, 2);
  }));
}

void AuctionViewController::channelFailed() {
  channelLost_ = true;
  showNetworkExceptionAlert();
}

void AuctionViewController::carShowsLoaded() {
  if (!networkExceptionAlertView_ || channelLost_ || alertCar_ != carDetailModel_->publishID) return;
  std::exchange(networkExceptionAlertView_, nullptr)->dismissWithClickedButtonIndex(0);
}

void AuctionViewController::judgeDepositEnough() {
  const std::string fund = userText(&KDMUser::fund);
  if (platform::integerValue(fund) > 1999) {
    judgedLowFund_.reset();
    return;
  }
  if (judgedLowFund_ == fund) return;
  judgedLowFund_ = fund;
  showDepositNotEnoughAlert();
}

void AuctionViewController::showDepositNotEnoughAlert() {
  auto alert = KDMAlertView::initWithTitle("", "您当前可用保证金不足，\n无法对本车出价！", {}, "取消", "立即充值");
  if (auto label = alert->messageLabel()) label->setTextAlignment(platform::TextAlignment::Center);
  if (auto confirm = alert->buttonAtIndex(1))
    confirm->setTitleColor(palette::orange(), platform::ControlState::Normal);
  keepCarAlert(alert);
  alert->showWithCompletion(platform::weakBind(this, [](AuctionViewController& self, ThemedAlertView&, int index) {
    if (index != 1) return;
    auto navigation = self.navigationController();
    auto deposit = makePageOfClass("DepositViewController");
    if (navigation && deposit) navigation->pushViewController(deposit, true);
  }));
}

void AuctionViewController::keepCarAlert(const std::shared_ptr<KDMAlertView>& alert) {
  std::erase_if(carAlerts_, [](const auto& shown) { return shown.expired(); });
  carAlerts_.push_back(alert);
  alert->belongTo(*this);
}

namespace {

// Takes a page presented over the car page away; one still coming goes once it has come (a
// dismissal during a presentation would be lost). False when it is not presented.
bool dismissWhenShown(const std::weak_ptr<platform::ViewController>& weak) {
  auto page = weak.lock();
  if (!page || !(page->presentingViewController() || page->isBeingPresented())) return false;
  page->whenTransitionEnds([weak] {
    auto shown = weak.lock();
    auto presenter = shown ? shown->presentingViewController() : nullptr;
    if (presenter && !shown->isBeingDismissed()) presenter->dismissViewControllerAnimated(true);
  });
  return true;
}

}  // namespace

void AuctionViewController::putAwayTenderSheet() {
  // Its confirm can no longer tender, even in the moment the sheet takes to go.
  auto sheet = std::dynamic_pointer_cast<TenderAlertViewController>(tenderSheet_.lock());
  if (!sheet) return;
  sheet->setConfirmButtonClicked(nullptr);
  dismissWhenShown(sheet);
}

void AuctionViewController::putAwayWhatShowsOfTheLastCar() {
  // The sheet goes as a cancel: its confirm can no longer tender on the car that has gone.
  putAwayTenderSheet();
  for (const auto& weak : std::exchange(carPages_, {})) dismissWhenShown(weak);
  // Answered as cancelled: neither alert asks anything then.
  for (const auto& weak : std::exchange(carAlerts_, {})) {
    if (auto alert = weak.lock()) alert->dismissWithClickedButtonIndex(0);
  }
  // What was on its way about the last car no longer holds back the controls of this one.
  bidApi_.reset();
  tenderApi_.reset();
  attentionApi_.reset();
}

void AuctionViewController::tenderPeriodEnded() {
  const std::string& car = carDetailModel_->publishID;
  if (tenderEndedCar_ == car) return;
  tenderEndedCar_ = car;
  tenderCar_.clear();
  auto running = std::dynamic_pointer_cast<KDMCheckTenderAPI>(tenderApi_.lock());
  const bool checking = running && running->isRequesting();
  auto sheet = tenderSheet_.lock();
  const bool sheetUp =
      sheet && (sheet->presentingViewController() || sheet->isBeingPresented()) && !sheet->isBeingDismissed();
  putAwayTenderSheet();
  // Told only when about to tender; the bid area tells everyone else.
  if (checking || sheetUp) showError(kTenderEndedText);
}

void AuctionViewController::judgeShowPicGuide() {
  if (carDetailModel_->reportVersion != 1 || platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey)) return;
  platform::mainQueue().async(
      platform::weakBind(this, [](AuctionViewController& page) { ShowPicGuideViewController::showPicGuide(page); }));
}

// ---- the report ----

void AuctionViewController::requestReportWithAuctionId(const std::string& auctionId, const std::string& carSourceId) {
  auto loaded = platform::weakBind(this, [](AuctionViewController& self) {
    platform::mainQueue().async(platform::weakBind(&self, [](AuctionViewController& page) {
      TaviProgressHUD::dismiss();
      page.showLoadedCar();
    }));
  });
  auto failed = platform::weakBind(this, [](AuctionViewController& self) {
    platform::mainQueue().async(platform::weakBind(&self, [](AuctionViewController& page) {
      page.showNetworkExceptionAlert();
    }));
  });
  if (carDetailModel_->reportVersion == 1 && controllerType_ != 3) {
    carReportModel_->requestCarReportV3WithAuctionId(auctionId, carSourceId, loaded, failed);
    return;
  }
  carReportModel_->requestCarReportWithAuctionId(
      auctionId,
      platform::weakBind(this,
                         [loaded](AuctionViewController& self) {
                           self.carReportModel_->processDataArrayWith(
                               static_cast<unsigned long>(self.carDetailModel_->reportType));
                           loaded();
                         }),
      failed);
}

// ---- live bid ----

void AuctionViewController::enableBidButton() {
  if (!biddingCell_) return;
  if (auto view = biddingCell_->bidButtonView(); view && view->bidButton()) view->bidButton()->setEnabled(true);
}

void AuctionViewController::bidWithAuctionId(const std::string& publishId, const std::string& currentPrice) {
  auto api = std::make_shared<KDMBidAPI>(publishId, currentPrice, userText(&KDMUser::sessionId));
  bidApi_ = api;
  startAboutCar(
      api, publishId,
      [currentPrice](AuctionViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        page.enableBidButton();
        auto bid = std::dynamic_pointer_cast<KDMBidResponse>(reply);
        if (!bid || bid->result() != 0) {
          showError(kServerFailureText);
          return;
        }
        if (bid->bidState() == 1) {
          if (bid->resultValue() == -4) {
            page.showDepositNotEnoughAlert();
          } else {
            showError(differentDescriptionWithBidResult(bid->resultValue()));
            if (std::ranges::find(kBidOnAMovedPrice, bid->resultValue()) != kBidOnAMovedPrice.end())
              page.reloadCar();
          }
          return;
        }
        auto& d = *page.carDetailModel_;
        // A car bid on is always followed.
        d.isAttention = true;
        if (page.attentionButton_) page.attentionButton_->setSelected(true);
        // The server raised the price by one step of 500 yuan; exact, so 12.35 shows 12.40. A push
        // of a later bid may have come first: the price shown never goes back.
        d.myPrice = (convertStringToDecimal(currentPrice) + *Decimal::parse("0.05")).fixedText(2);
        if (convertStringToDecimal(d.highPrice) < convertStringToDecimal(d.myPrice)) d.highPrice = d.myPrice;
        auto row = page.biddingCell_;
        if (row) {
          row->updateBiddingCellWithCurrentPrice(d.highPrice, d.buyerTotalFee, d.buyerTradeFee, d.buyerAgentFee,
                                                 d.promotionFee);
          row->showBidSuccessTip();
        }
        d.isHighest = d.judgeIsHightest();
        page.livePriceState_.hold(d);
        if (row) row->updateBidButtonImageWithIsHigh(d.isHighest);
      },
      [](AuctionViewController& page, const std::optional<platform::HttpError>& error) {
        const bool unread = !error;  // a reply came: never guessed as refused
        showError(unread ? kUnreadBidText : kNetworkFailureText);
        page.enableBidButton();
        if (unread) page.reloadCar();
      });
}

bool AuctionViewController::isBidding() const {
  auto running = bidApi_.lock();
  return running && running->isRequesting();
}

// ---- sealed tender ----

bool AuctionViewController::isTenderBusy() const {
  if (auto running = tenderApi_.lock(); running && running->isRequesting()) return true;
  auto sheet = tenderSheet_.lock();
  return sheet && (sheet->presentingViewController() || sheet->isBeingPresented());
}

void AuctionViewController::showTenderRefusal(const std::optional<std::string>& code) {
  const int32_t value = code ? platform::intValue(*code) : 0;
  if (value == -4) {
    showDepositNotEnoughAlert();
    return;
  }
  showError(differentDescriptionWithTenderResult(value));
  // Already placed, or the period has ended: the car's detail shows the tender that stands, or
  // what follows the period, so the row no longer offers a tender the marketplace refuses.
  if (value == kTenderAlreadyPlaced || value == kTenderPeriodOver || value == kTenderClosed)
    reloadCar();
}

void AuctionViewController::reloadCar() {
  if (released_) return;
  const std::string& publishId = carDetailModel_->publishID;
  requestWithPublishId(publishId.empty() ? auctionId_ : publishId, 0);
}

void AuctionViewController::checkTenderPriceWithPrice(const std::string& price) {
  // A second confirm while a check or a tender runs, or while the sheet is up, would stack sheets.
  if (isTenderBusy()) return;
  if (price.empty()) {
    showError(kTenderPriceNeededText);
    return;
  }
  auto api = std::make_shared<KDMCheckTenderAPI>(carDetailModel_->publishID, userText(&KDMUser::sessionId),
                                                 userText(&KDMUser::userId), price, userText(&KDMUser::vendorId));
  tenderApi_ = api;
  const std::string car = carDetailModel_->publishID;
  // The reply reaches the page even when it was closed meanwhile (its models are updated).
  startAboutCar(
      api, car,
      [price, car](AuctionViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        auto check = std::dynamic_pointer_cast<KDMCheckTenderResponse>(reply);
        if (!check) return;
        // The tender period has ended: nothing is left to confirm, and the car shows what
        // follows the period instead of a row that still offers a tender.
        if (self.tenderEndedCar_ == car) {
          showError(kTenderEndedText);
          self.reloadCar();
          return;
        }
        if (check->apiResult() == 0 && check->checkModel()) {
          self.presentTenderSheet(price, check->checkModel());
        } else if (check->apiResult() == 1) {
          const std::string text = "投标失败！\n您的投标金额" + convertStringToDecimal(price).fixedText(2) +
                                   "万元已被其他买家投得，请重新投标";
          auto alert = KDMAlertView::initWithTitle("", text, {}, "重新投标", std::vector<std::string>{});
          self.keepCarAlert(alert);
          alert->show();
        } else {
          self.showTenderRefusal(check->apiResultValue());
        }
      },
      // A reply without its code or price is the check's unexpected answer; nothing is confirmed.
      [](AuctionViewController&, const std::optional<platform::HttpError>& error) {
        showError(error ? kNetworkFailureText : differentDescriptionWithTenderResult(0));
      },
      /*keepsPage=*/true);
}

void AuctionViewController::presentTenderSheet(const std::string& price,
                                               const std::shared_ptr<const CheckTenderModel>& checked) {
  const auto& figures = *checked;
  auto sheet = std::make_shared<TenderAlertViewController>();
  sheet->setMyTenderPrice(figures.tenderPrice.value_or(""));
  sheet->setTotalFee(figures.buyerTotalFee.value_or(""));
  sheet->setTradeFee(wholeYuan(figures.buyerTradeFee));
  sheet->setServiceFee(wholeYuan(figures.buyerAgentFee));
  sheet->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  sheet->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
  std::weak_ptr<TenderAlertViewController> weakSheet = sheet;
  sheet->setCancelButtonClicked([weakSheet] {
    if (auto s = weakSheet.lock()) s->dismissViewControllerAnimated(true);
  });
  std::weak_ptr<AuctionViewController> weakPage = std::static_pointer_cast<AuctionViewController>(shared_from_this());
  sheet->setConfirmButtonClicked([weakSheet, weakPage, price, checked] {
    if (auto s = weakSheet.lock()) s->dismissViewControllerAnimated(true);
    if (auto page = weakPage.lock()) {
      page->confirmedCheck_ = checked;
      page->tenderWithPrice(price);
    }
  });
  tenderSheet_ = sheet;
  presentViewController(sheet, true);
}

void AuctionViewController::tenderWithPrice(const std::string& price) {
  if (auto running = tenderApi_.lock(); running && running->isRequesting()) return;
  auto api = std::make_shared<KDMTenderAPI>(carDetailModel_->publishID, userText(&KDMUser::sessionId),
                                            userText(&KDMUser::userId), price, userText(&KDMUser::vendorId));
  tenderApi_ = api;
  // The figures of the sheet confirmed for this price, if it came from one.
  std::shared_ptr<const CheckTenderModel> checked = std::exchange(confirmedCheck_, nullptr);
  startAboutCar(
      api, carDetailModel_->publishID,
      [checked](AuctionViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        auto tender = std::dynamic_pointer_cast<KDMTenderResponse>(reply);
        if (!tender || tender->result() != 0) {
          showError(kServerFailureText);
          return;
        }
        if (tender->apiResult() != "0") {
          self.showTenderRefusal(tender->apiResult());
          return;
        }
        auto& d = *self.carDetailModel_;
        const auto& taken = *tender->tenderModel();
        d.isAttention = true;
        d.isPart = true;
        d.promotionFee = taken.promotionFee.value_or("");
        d.myTenderPrice = taken.tenderPrice.value_or("");
        d.isHighTenderPrice = taken.isHighestPrice;
        // The tendered row shows the fees of the price tendered: the confirmed check's figures,
        // whatever price the row held meanwhile.
        if (checked) {
          d.buyerTradeFee = wholeYuan(checked->buyerTradeFee);
          d.buyerAgentFee = wholeYuan(checked->buyerAgentFee);
          d.buyerTotalFee = checked->buyerTotalFee.value_or("");
        }
        if (self.attentionButton_) self.attentionButton_->setSelected(true);
        if (auto table = self.mainTableView(); table && table->numberOfSections() > 2) {
          table->reloadSections({1}, platform::TableViewRowAnimation::None);
          table->reloadSections({2}, platform::TableViewRowAnimation::None);
        }
      },
      [](AuctionViewController& self, const std::optional<platform::HttpError>& error) {
        showError(error ? kNetworkFailureText : kUnreadTenderText);
        // The tender may have reached the marketplace all the same: the car's detail tells.
        self.reloadCar();
      },
      /*keepsPage=*/true);
}

}  // namespace app
