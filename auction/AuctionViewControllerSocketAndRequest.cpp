// The car page's live session with the auction channel: detail loads, the channel's login and
// subscription, and the "add", "update" and "deal" pushes.
#include "auction/AuctionViewController.h"

#include <algorithm>
#include <cstdlib>

#include "auction/BiddingCell.h"
#include "auction/PlaySoundAndVibrate.h"
#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/GetSockedPortManager.h"
#include "auction/channel/KDMSocketConnection.h"
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/KDMCarDetailAPI.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/NetworkResponseBase.h"
#include "core/session/UserManager.h"
#include "core/util/Decimal.h"
#include "core/util/Function.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kPriceTooFarAheadText[] = "网络不给力，无法对当前拍品加价";

std::string currentUserText(std::optional<std::string> KDMUser::*field) {
  const auto& user = UserManager::sharedInstance().currentUser();
  return user ? (*user.*field).value_or("") : "";
}

// The day of the device's clock now, "2026-12-16".
std::string today() { return Function::getStringCurrentDateWithFormate("yyyy-MM-dd"); }

// Whole yuan as ten-thousand yuan, exactly.
Decimal yuanAsTenThousands(const std::string& yuan) {
  return Decimal::parse(std::to_string(platform::integerValue(yuan)) + "e-4").value_or(Decimal());
}

}  // namespace

void AuctionViewController::setBarRandomSource(std::function<uint32_t()> source) { barRandom_ = std::move(source); }

// ---- detail loads ----

void AuctionViewController::requestWithPublishId(const std::string& publishId, int operationType) {
  // Requests start on the main queue only (an "add" push and the timer ask from elsewhere).
  if (!platform::isMainThread()) {
    platform::mainQueue().async(platform::weakBind(this, [publishId, operationType](AuctionViewController& self) {
      self.requestWithPublishId(publishId, operationType);
    }));
    return;
  }
  // The newest load wins (the model drops the replies of older ones). A newer load of the same
  // car does what the one it replaces was to do as well: a reload after a full load still opens
  // the channel.
  if (askedOperation_ && carAsked_ == publishId) operationType = std::max(operationType, *askedOperation_);
  carAsked_ = publishId;
  askedOperation_ = operationType;
  // What moves the round from now on is newer than this load's reply may be.
  livePriceState_.held.reset();
  carDetailModel_->requestCarDetailWithAuctionId(
      publishId,
      platform::weakBind(this,
                         [operationType, publishId](AuctionViewController& self, int code) {
                           self.askedOperation_.reset();
                           if (code == 4) {
                             // A turn to a next car that ended meanwhile: its sale may still have cars.
                             const bool turning = operationType == 1 && !self.livePublishId_.empty() &&
                                                  publishId != self.livePublishId_;
                             if (turning) return self.askOwnCarForTheNextCar(publishId);
                             return self.closeAsEnded();
                           }
                           if (code == 0) self.didLoadDetail(operationType);
                         }),
      platform::weakBind(this, [](AuctionViewController& self) {
        self.askedOperation_.reset();
        self.showNetworkExceptionAlert();
      }));
}

void AuctionViewController::closeAsEnded() {
  TaviProgressHUD::showErrorWithStatus("当前拍品已结束", TaviProgressHUD::MaskType::None);
  // Leaves the way it came: popped, or dismissed when it was presented.
  platform::after(1.0, platform::mainQueue(),
                  platform::weakBind(this, [](AuctionViewController& page) { page.backButtonPressed(); }));
}

void AuctionViewController::askOwnCarForTheNextCar(const std::string& refused) {
  endedNextCars_.push_back(refused);
  if (ownCarAsk_) ownCarAsk_->cancel();
  auto ask = std::make_shared<KDMCarDetailAPI>(livePublishId_, currentUserText(&KDMUser::sessionId));
  ownCarAsk_ = ask;
  // The next car the own car names: in its detail, or beside the refusal of an ended car.
  ask->setSuccessBlock(platform::weakBind(this, [](AuctionViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    self.ownCarAsk_.reset();
    std::string next;
    if (auto detail = std::dynamic_pointer_cast<KDMCarDetailResponse>(reply); detail && detail->result() == 0) {
      if (const auto& model = detail->originalDetailModel()) next = model->nextPublishID.value_or("");
    } else if (reply && reply->originalDict() && reply->originalDict()->is_object()) {
      next = platform::stringForKey(*reply->originalDict(), "nextPublishID").value_or("");
    }
    const bool triedBefore =
        std::find(self.endedNextCars_.begin(), self.endedNextCars_.end(), next) != self.endedNextCars_.end();
    if (platform::integerValue(next) == 0 || triedBefore) return self.closeAsEnded();
    self.requestWithPublishId(next, 1);
  }));
  ask->setFailBlock(platform::weakBind(this, [](AuctionViewController& self, const std::optional<platform::HttpError>&) {
    self.ownCarAsk_.reset();
    self.closeAsEnded();
  }));
  ask->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void AuctionViewController::didLoadDetail(int operationType) {
  const auto& detail = *carDetailModel_;
  // A deal belongs to its car: the next car starts without one, nor with what showed of the last.
  const bool turned = detail.publishID != livePublishId_;
  if (turned) {
    endedNextCars_.clear();
    dealModel_.reset();
    if (!livePublishId_.empty()) putAwayWhatShowsOfTheLastCar();
  }
  livePublishId_ = detail.publishID;
  dayOfDetail_ = today();
  // Within one round the page only moves forward: a detail that left the marketplace before a
  // push or a bid reply moved the round since it was asked gives the rest of the car, and the
  // round stays as the page holds it.
  if (!turned && livePriceState_.held && showsLessOfTheRound(detail, *livePriceState_.held))
    carDetailModel_->applyPriceUpdate(*livePriceState_.held);
  // What the detail says of the tender period: a car shown in it before and past it now has
  // ended it; one in it with time left has it open (again).
  if (detail.state != 0) {
    if (!turned && tenderCar_ == detail.publishID) tenderPeriodEnded();
  } else {
    tenderCar_ = detail.publishID;
    startTenderClock();
    if (platform::intValue(detail.tenderEndTime) > 0 && tenderEndedCar_ == detail.publishID) tenderEndedCar_.clear();
  }
  // The coming pushes are judged against this car's figures.
  livePriceState_ = LivePriceState::of(detail, currentUserText(&KDMUser::vendorId));
  liveScreenWidth_ = platform::environment().screen().width;
  judgeShowPicGuide();
  // Every detail tells the car as it stands, its sale's name and its place there among them: both
  // move on as the day turns and cars leave the sale, not only when the page turns to another car.
  setTitle(titleOfCarInSale());
  if (operationType == 0) {
    // The follow button says what the fresh detail says (a tender taken meanwhile follows the
    // car), unless the dealer's own toggle is on its way.
    if (attentionButton_ && !isTogglingAttention()) attentionButton_->setSelected(detail.isAttention);
    auto table = mainTableView();
    if (table && table->isHidden() && networkExceptionAlertView_) {
      // The car has never shown, its report having failed: it shows once its report comes.
      requestReportWithAuctionId(detail.publishID, detail.carSourceID);
      return;
    }
    if (table && table->numberOfSections() > 5) table->reloadSections({1, 2, 5}, platform::TableViewRowAnimation::None);
    carShowsLoaded();
    return;
  }
  if (operationType == 1 || operationType == 2) socketAndRequestReportWithAuctionId(detail.publishID, operationType);
}

void AuctionViewController::watchTheDay() {
  if (released_) return;
  // A car read on one day may show another the next: a start "明日" that is today's now, a sale
  // of tomorrow that is today's. A load on its way tells the new day itself; a load that fails
  // is the reconnect alert's to ask again, not every second's.
  if (!dayOfDetail_.empty() && dayOfDetail_ != today() && !askedOperation_) {
    dayOfDetail_ = today();
    reloadCar();
  }
  platform::after(1.0, platform::mainQueue(),
                  platform::weakBind(this, [](AuctionViewController& self) { self.watchTheDay(); }));
}

void AuctionViewController::socketAndRequestReportWithAuctionId(const std::string& publishId, int operationType) {
  const auto& detail = *carDetailModel_;
  setBidLeftSeconds(platform::intValue(detail.withStopTime));
  dealLeftSecond_ = 5;
  carReportModel_->registerDataArray.clear();
  platform::mainQueue().async(platform::weakBind(this, [](AuctionViewController& self) {
    if (self.attentionButton_) self.attentionButton_->setSelected(self.carDetailModel_->isAttention);
    if (auto table = self.mainTableView()) table->reloadData();
    self.updateHoverButton();
  }));
  const std::string subscription = "AuctionDetail&" + publishId + "|" + currentUserText(&KDMUser::vendorId);
  if (operationType == 1) {
    sendSocketRequestWithMessage(subscription);
  } else if (operationType == 2) {
    createNewSocketAndDidLogin(platform::weakBind(this, [subscription](AuctionViewController& self) {
      self.sendSocketRequestWithMessage(subscription);
    }));
  }
  operationWithGlobalTimer();
  requestReportWithAuctionId(publishId, detail.carSourceID);
}

// ---- the channel ----

void AuctionViewController::createNewSocketAndDidLogin(std::function<void()> didLogin) {
  if (socketConnection_) {
    // The old connection goes quietly: nothing it reports reaches the page any more.
    socketConnection_->setDidSocketOpen(nullptr);
    socketConnection_->setDidSocketReceiveData(nullptr);
    socketConnection_->setDidSocketError(nullptr);
    socketConnection_->closeSocket(nullptr);
    socketConnection_.reset();
  }
  auto connection = KDMSocketConnection::initWithHost(GetSockedPortManager::sharedInstance().socketUrl());
  socketConnection_ = connection;
  channelLost_ = false;
  const std::string login = "Login&" + currentUserText(&KDMUser::sessionId);
  std::weak_ptr<KDMSocketConnection> weakConnection = connection;
  connection->open([weakConnection, login, didLogin = std::move(didLogin)] {
    auto opened = weakConnection.lock();
    if (!opened) return;
    opened->sendMessage(login, KDMSocketConnection::kSendTypeLogin,
                        [didLogin](const std::shared_ptr<const KDMSocketResponseBase>& reply) {
                          if (reply && reply->responseLoginStatus() == 0) {
                            if (didLogin) didLogin();
                            return;
                          }
                          platform::mainQueue().async([] {
                            TaviProgressHUD::showErrorWithStatus("socket 登录失败", TaviProgressHUD::MaskType::None);
                          });
                        });
  });
  auto alert = platform::weakBind(this, [](AuctionViewController& self) { self.channelFailed(); });
  connection->setDidSocketError([alert](const std::string&) { alert(); });
  connection->setDidSocketClose(alert);
}

void AuctionViewController::sendSocketRequestWithMessage(const std::string& message) {
  if (!platform::isMainThread()) {
    platform::mainQueue().async(platform::weakBind(
        this, [message](AuctionViewController& self) { self.sendSocketRequestWithMessage(message); }));
    return;
  }
  if (!socketConnection_) return;
  socketConnection_->sendMessage(message, KDMSocketConnection::kSendTypeSubscription,
                                 platform::weakBind(this, [](AuctionViewController& self,
                                                             const std::shared_ptr<const KDMSocketResponseBase>& record) {
                                   self.routePush(record);
                                 }));
  auto alert = platform::weakBind(this, [](AuctionViewController& self) { self.channelFailed(); });
  socketConnection_->setDidSocketError([alert](const std::string&) { alert(); });
  socketConnection_->setDidSocketClose(alert);
}

void AuctionViewController::routePush(const std::shared_ptr<const KDMSocketResponseBase>& record) {
  if (!record) return;
  switch (record->responseStatus()) {
    case 0:
      // Posted after the push: its observers close this channel.
      platform::mainQueue().async(
          [] { platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification); });
      break;
    case 1:
      if (auto push = std::dynamic_pointer_cast<const BidReturnModel>(record)) addSocketAddToQuequeWithModel(push);
      break;
    case 2:
      if (auto push = std::dynamic_pointer_cast<const BidReturnModel>(record)) addSocketUpdateToQuequeWithModel(push);
      break;
    case 3:
      if (auto deal = std::dynamic_pointer_cast<const BidFinishDealModel>(record)) addSocketDealToQuequeWithModel(deal);
      break;
    default: break;
  }
}

// ---- pushes ----

void AuctionViewController::addSocketAddToQuequeWithModel(const std::shared_ptr<const BidReturnModel>& model) {
  // The channel may still carry the car the page has turned from: only the car shown opens here.
  if (!model || !model->publishID() || !showsCar(*model->publishID())) return;
  setBidLeftSeconds(model->restTime() ? platform::intValue(*model->restTime()) : 0);
  CarDetailPriceUpdate update;
  update.state = 2u;
  update.promotionFee = model->promotionFee().value_or("");
  carDetailModel_->applyPriceUpdate(update);
  biddingBegan();
  // That detail may still tell the wait before the bidding: the page bids on whatever it shows.
  // Only the phase is held, so a round begun again takes its price and bids from the detail.
  livePriceState_.held = update;
}

void AuctionViewController::biddingBegan() {
  tenderPeriodEnded();
  // The handler of the new state, now in the model, and the car's rows from a fresh detail.
  operationWithGlobalTimer();
  requestWithPublishId(carDetailModel_->publishID, 0);
}

void AuctionViewController::addSocketUpdateToQuequeWithModel(const std::shared_ptr<const BidReturnModel>& model) {
  if (!model) return;
  const PushVerdict verdict = checkSocketDataIsInvalidWithModel(livePriceState_, *model);
  if (verdict == PushVerdict::TooFarAhead)
    TaviProgressHUD::showErrorWithStatus(kPriceTooFarAheadText, TaviProgressHUD::MaskType::None);
  if (verdict != PushVerdict::Apply) return;
  // What the dealer hears of: the round's price, its bids, whether he leads (by the model's own
  // rule, his tender among it) and its seconds left.
  const Decimal priceShown = convertStringToDecimal(carDetailModel_->highPrice);
  const long long bidsShown = platform::integerValue(carDetailModel_->auctionCount);
  const bool ledShown = carDetailModel_->isHighest;
  const int secondsShown = bidLeftSecond_.load();
  std::function<uint32_t()> random = barRandom_;
  if (!random) random = [] { return platform::environment().random32(); };
  const LiveUpdateStep step = applySocketUpdate(livePriceState_, *model, liveScreenWidth_, random);
  if (step.restSeconds) setBidLeftSeconds(*step.restSeconds);
  // A price restarts the grace period.
  bidBufferSecond_ = 5;
  const bool startUnseen = carDetailModel_->state < 2;
  if (!carDetailModel_->applyPriceUpdate(step.update)) return;
  // A move of the round is announced by the dealer's settings; a push that tells the page what it
  // shows already (as the channel does when the page joins) is not. The page's countdown and the
  // marketplace's may stand a second apart.
  if ((convertStringToDecimal(carDetailModel_->highPrice) <=> priceShown) != 0 ||
      platform::integerValue(carDetailModel_->auctionCount) != bidsShown || carDetailModel_->isHighest != ledShown ||
      std::abs(bidLeftSecond_.load() - secondsShown) > 1)
    PlaySoundAndVibrate::begin();
  // The bidding began before the page followed the car: what the start's push does.
  if (startUnseen) biddingBegan();
  const auto& detail = *carDetailModel_;
  livePriceState_.hold(detail);
  if (step.promotionChanged) {
    if (auto header = std::dynamic_pointer_cast<CarDetailInBiddingCell>(visibleCellAt({1, 0})))
      header->setPromotionFeeWithFee(detail.promotionFee, detail.isLottery);
  }
  const bool isHighest = detail.isHighest;
  if (biddingCell_) biddingCell_->updateBidButtonImageWithIsHigh(isHighest);
  updateBiddingCellAndHoverButton();
  if (biddingCell_) {
    biddingCell_->configCarAnimationWithIsOut(detail.isOut, detail.isOverResPrice, detail.isOverHighTenderPrice,
                                              detail.startPrice, detail.highPrice, static_cast<double>(detail.barConstant),
                                              static_cast<double>(detail.carConstant), true, step.crossing);
  }
}

void AuctionViewController::addSocketDealToQuequeWithModel(const std::shared_ptr<const BidFinishDealModel>& model) {
  if (!model) return;
  // The channel carries every car of the sale: another car's deal ends nothing here.
  if (!model->publishId() || *model->publishId() != livePriceState_.publishID) return;
  CarDetailPriceUpdate update;
  update.state = 3u;
  update.myPrice = model->myHighPrice().value_or("");
  carDetailModel_->applyPriceUpdate(update);
  livePriceState_.hold(*carDetailModel_);
  dealModel_ = std::make_shared<BidFinishDealModel>(*model);
  if (hoverButtonView_) hoverButtonView_->setNoPrice();
  if (auto table = mainTableView(); table && table->numberOfSections() > 2)
    table->reloadSections({2}, platform::TableViewRowAnimation::None);
  if (judgeAuctionCurrentState() == 8) {
    // The car's price with both service fees, in ten-thousand yuan.
    const Decimal price = convertStringToDecimal(model->highPrice()) + yuanAsTenThousands(model->serviceDeliveryFee()) +
                          yuanAsTenThousands(model->tradeServiceFee());
    presentCongratulationControllerWithPrice(price.fixedText(2));
  }
  operationWithGlobalTimer();
}

}  // namespace app
