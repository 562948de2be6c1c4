// The car page's bid area (row 0 of section 2): the page state code, worked out afresh from the
// models whenever it is asked, the row each code shows and how it is filled, and what the page
// does with the rows' callbacks (above all the tender price input).
#include "auction/AuctionViewController.h"

#include <optional>

#include "auction/BiddingCell.h"
#include "auction/FeeTexts.h"
#include "auction/FinishBidIsHighPriceDealCell.h"
#include "auction/FinishBidIsHighPriceUnSoldCell.h"
#include "auction/FinishBidIsHighPriceWaitDealCell.h"
#include "auction/FinishBidNoBidCell.h"
#include "auction/FinishBidNotHighPriceCell.h"
#include "auction/NoPrivilegeCell.h"
#include "auction/TenderCell.h"
#include "auction/WaitBidCell.h"
#include "auction/WaitBidCellUnTender.h"
#include "auction/channel/BidFinishDealModel.h"
#include "core/util/Decimal.h"
#include "platform/foundation/WeakBind.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr platform::IndexPath kBidAreaPath{2, 0};
constexpr char kBelowStartPriceText[] = "投标价不能小于起拍价";

// A price text that reads as 0; one that is missing or not a number does.
bool readsAsZero(const std::string& price) { return convertStringToDecimal(price).isZero(); }

// The badge and word of a finished row, by the deal's return type; none for an unlisted type.
struct ResultStatus {
  const char* image;
  const char* title;
  const char* description;
};

std::optional<ResultStatus> noBidStatus(unsigned returnType) {
  switch (returnType) {
    case 1: return ResultStatus{"bg_red_label", "流拍", ""};
    case 2: return ResultStatus{"bg_orange_label", "等待成交", ""};
    case 3:
    case 4: return ResultStatus{"bg_green_label", "成交", ""};
    default: return std::nullopt;
  }
}

std::optional<ResultStatus> notHighestStatus(unsigned returnType) {
  switch (returnType) {
    case 1: return ResultStatus{"bg_red_label", "流拍", "此车拍卖最高价未达到保留价，已流拍！"};
    case 2: return ResultStatus{"bg_orange_label", "等待成交", "很遗憾，您不是拍卖最高价！"};
    case 4: return ResultStatus{"bg_green_label", "成交", "您不是拍卖最高价，未竞得此车！"};
    default: return std::nullopt;
  }
}

}  // namespace

int AuctionViewController::judgeAuctionCurrentState() const {
  const auto& detail = *carDetailModel_;
  if (controllerType_ == 0 && !detail.canAuction) return 1;
  switch (detail.state) {
    case 0: return detail.isPart ? 3 : 2;
    case 1: return 4;
    case 2: return 5;
    case 3: break;
    default: return 11;
  }
  if (controllerType_ == 0 && readsAsZero(detail.myPrice) && readsAsZero(detail.myTenderPrice)) return 6;
  if (!dealModel_ || !dealModel_->isHighPrice()) return 10;
  if (dealModel_->returnType() == 1) return 9;
  if (dealModel_->returnType() == 2) return 7;
  return 8;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::cellAtBidArea(platform::IndexPath path) {
  std::shared_ptr<platform::TableViewCell> cell;
  switch (judgeAuctionCurrentState()) {
    case 0: cell = configNetWorkInvalidCellAtIndexPath(path); break;
    case 1: cell = configNoPrivilegeCellAtIndexPath(path); break;
    case 2: cell = configTenderCellAtIndexPath(path); break;
    case 3: cell = configHaveTenderedCellAtIndexPath(path); break;
    case 4: cell = configWaitBeginCellAtIndexPath(path); break;
    case 5: cell = configInBiddingCellAtIndexPath(path); break;
    case 6: cell = configFinishBiddingNoBidCellAtIndexPath(path); break;
    case 7: cell = configFinishBiddingIsHighPriceWaitDealCellAtIndexPath(path); break;
    case 8: cell = configFinishBiddingIsHighPriceDealCellAtIndexPath(path); break;
    case 9: cell = configFinishBiddingIsHighPriceUnsoldCellAtIndexPath(path); break;
    case 10: cell = configFinishBiddingNotHighPriceCellAtIndexPath(path); break;
    default: break;
  }
  // Any other state, and a row the table could not make, is an empty plain row.
  return cell ? cell : std::make_shared<platform::TableViewCell>();
}

// ---- rows before the bidding ----

std::shared_ptr<platform::TableViewCell> AuctionViewController::configNetWorkInvalidCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<NoPrivilegeCell>(dequeue(NoPrivilegeCell::kLayoutName, path));
  if (cell) cell->textLabel()->setText("网络不可用");
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configNoPrivilegeCellAtIndexPath(
    platform::IndexPath path) {
  return std::dynamic_pointer_cast<NoPrivilegeCell>(dequeue(NoPrivilegeCell::kLayoutName, path));
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configTenderCellAtIndexPath(platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<TenderCell>(dequeue(TenderCell::kLayoutName, path));
  if (!cell) return nullptr;
  const auto& detail = *carDetailModel_;
  cell->priceField()->setText(detail.myInputPrice);
  showTenderFees(*cell);
  cell->updateLeftTimeWithSecond(detail.tenderEndTime);
  // Each callback holds the page weakly: a row or a page that has gone does nothing.
  cell->setDidBeginEdit(platform::weakBind(this, [](AuctionViewController& self) { self.tenderPriceDidBeginEdit(); }));
  cell->setDidPriceChanged(platform::weakBind(
      this, [](AuctionViewController& self, const std::string& text) { self.tenderPriceDidChange(text); }));
  cell->setSubButtonBeginPress([] {});
  cell->setSubPricePerSecondBlock(
      platform::weakBind(this, [](AuctionViewController& self) { self.stepTenderPrice(false, false); }));
  cell->setSubButtonFinishPress(
      platform::weakBind(this, [](AuctionViewController& self) { self.stepTenderPrice(false, true); }));
  cell->setAddButtonBeginPress([] {});
  cell->setAddPricePerSecondBlock(
      platform::weakBind(this, [](AuctionViewController& self) { self.stepTenderPrice(true, false); }));
  cell->setAddButtonFinishPress(
      platform::weakBind(this, [](AuctionViewController& self) { self.stepTenderPrice(true, true); }));
  cell->setConfirmButtonClickedBlock(platform::weakBind(this, [](AuctionViewController& self) {
    self.checkTenderPriceWithPrice(self.carDetailModel_->myInputPrice);
  }));
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configHaveTenderedCellAtIndexPath(
    platform::IndexPath path) {
  return tenderedCell(path, "bg_orange_label", "投标中", "bg_orange_clock");
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configWaitBeginCellAtIndexPath(
    platform::IndexPath path) {
  if (carDetailModel_->isPart) return tenderedCell(path, "bg_yellow_label", "等待竞价", "bg_yellow_clock");
  auto cell = std::dynamic_pointer_cast<WaitBidCellUnTender>(dequeue(WaitBidCellUnTender::kLayoutName, path));
  if (!cell) return nullptr;
  cell->setStatusImageWithName("bg_yellow_label", "等待竞价", "bg_yellow_clock");
  cell->setStartTimeWithIsToday(carDetailModel_->isTodayOrTemoAuction, carDetailModel_->auctionPriceStartTime);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::tenderedCell(platform::IndexPath path,
                                                                             const std::string& image,
                                                                             const std::string& title,
                                                                             const std::string& clock) {
  auto cell = std::dynamic_pointer_cast<WaitBidCell>(dequeue(WaitBidCell::kLayoutName, path));
  if (!cell) return nullptr;
  const auto& detail = *carDetailModel_;
  cell->setStatusImageWithName(image, title, clock);
  cell->setStartTimeWithIsToday(detail.isTodayOrTemoAuction, detail.auctionPriceStartTime);
  cell->showPriceStatusWithMyTenderPrice(detail.myTenderPrice, detail.isHighTenderPrice);
  cell->setTenderPrice(detail.myTenderPrice, detail.buyerTradeFee, detail.buyerAgentFee, detail.buyerTotalFee,
                       detail.promotionFee);
  return cell;
}

// ---- the bidding and its results ----

std::shared_ptr<platform::TableViewCell> AuctionViewController::configInBiddingCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<BiddingCell>(dequeue(BiddingCell::kLayoutName, path));
  if (!cell) return nullptr;
  biddingCell_ = cell;
  // A tap disables the button until the bid's answer; a row built for a car (a reused one too)
  // answers at once unless a bid on that car is on its way.
  cell->bidButtonView()->bidButton()->setEnabled(!isBidding());
  cell->setBidButtonClickedCallBack(platform::weakBind(
      this, [row = std::weak_ptr<BiddingCell>(cell)](AuctionViewController& self) {
        auto bidding = row.lock();
        if (!bidding) return;
        self.bidWithAuctionId(self.carDetailModel_->publishID, bidding->currentShowPrice());
      }));
  const auto& d = *carDetailModel_;
  const std::string seconds = std::to_string(bidLeftSecond_.load());
  cell->updateCircleWithLeftTime(seconds);
  cell->updateBiddingCellWithCurrentPrice(d.highPrice, d.buyerTotalFee, d.buyerTradeFee, d.buyerAgentFee, d.promotionFee);
  cell->updateBidButtonImageWithIsHigh(d.isHighest);
  cell->configCarAnimationWithIsOut(d.isOut, d.isOverResPrice, d.isOverHighTenderPrice, d.startPrice, d.highPrice,
                                    d.barConstant, d.carConstant, /*isAnimation=*/false, /*isChangeOverResPrice=*/false);
  cell->updateLeftTimeWith(seconds);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configFinishBiddingNoBidCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<FinishBidNoBidCell>(dequeue(FinishBidNoBidCell::kLayoutName, path));
  if (!cell) return nullptr;
  // A reused row must not keep the word of the car it showed before.
  if (const auto status = noBidStatus(dealModel_ ? dealModel_->returnType() : 0)) {
    cell->setStatusImageWithName(status->image, status->title);
  } else {
    cell->clearStatus();
  }
  setUpNextCarButton(cell);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configFinishBiddingIsHighPriceWaitDealCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<FinishBidIsHighPriceWaitDealCell>(
      dequeue(FinishBidIsHighPriceWaitDealCell::kLayoutName, path));
  if (!cell) return nullptr;
  fillHighPriceRow(*cell);
  setUpNextCarButton(cell);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configFinishBiddingIsHighPriceDealCellAtIndexPath(
    platform::IndexPath path) {
  auto cell =
      std::dynamic_pointer_cast<FinishBidIsHighPriceDealCell>(dequeue(FinishBidIsHighPriceDealCell::kLayoutName, path));
  if (!cell) return nullptr;
  fillHighPriceRow(*cell);
  setUpNextCarButton(cell);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configFinishBiddingIsHighPriceUnsoldCellAtIndexPath(
    platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<FinishBidIsHighPriceUnSoldCell>(
      dequeue(FinishBidIsHighPriceUnSoldCell::kLayoutName, path));
  if (!cell) return nullptr;
  cell->setStatusImageWithName("bg_red_label", "流拍", "此车拍卖最高价未达到保留价,已流拍!");
  if (dealModel_) {
    cell->setMyPriceDetailWithPrice(dealModel_->myHighPrice().value_or(""), dealModel_->myHighPriceType().value_or(""),
                                    dealModel_->myHighPriceSource().value_or(""));
  } else {
    cell->setMyPriceDetailWithPrice("", "", "");
  }
  setUpNextCarButton(cell);
  return cell;
}

std::shared_ptr<platform::TableViewCell> AuctionViewController::configFinishBiddingNotHighPriceCellAtIndexPath(
    platform::IndexPath path) {
  auto cell =
      std::dynamic_pointer_cast<FinishBidNotHighPriceCell>(dequeue(FinishBidNotHighPriceCell::kLayoutName, path));
  if (!cell) return nullptr;
  if (const auto status = notHighestStatus(dealModel_ ? dealModel_->returnType() : 0)) {
    cell->setStatusImageNamed(status->image, status->title, status->description);
  } else {
    cell->clearStatus();
  }
  if (dealModel_) {
    cell->setHighPriceDetail(dealModel_->getHighPriceText(), dealModel_->getMyPriceText());
  } else {
    cell->setHighPriceDetail(platform::AttributedString(""), platform::AttributedString(""));
  }
  setUpNextCarButton(cell);
  return cell;
}

void AuctionViewController::fillHighPriceRow(FinishBidHighPriceCell& cell) {
  if (!dealModel_) {
    cell.setCarPrice("", "", "", "");
    return;
  }
  cell.setCarPrice(dealModel_->highPrice().value_or(""), dealModel_->tradeServiceFee(),
                   dealModel_->serviceDeliveryFee(), dealModel_->promotionFee().value_or(""));
}

void AuctionViewController::setUpNextCarButton(const std::shared_ptr<FinishBidBaseCell>& cell) {
  cell->setNextButtonCallBack(platform::weakBind(
      this, [row = std::weak_ptr<FinishBidBaseCell>(cell)](AuctionViewController& self) {
        if (!row.lock()) return;
        // Read when tapped: the next car may have been learnt since the row was built.
        const std::string next = self.carDetailModel_->nextPublishID;
        if (FeeTexts::integerValue(next) == 0) {
          self.backButtonPressed();
        } else {
          self.requestWithPublishId(next, 1);
        }
      }));
  cell->checkIsLastAuctionWithNextPublishId(carDetailModel_->nextPublishID, dealLeftSecond_.load());
  if (controllerType_ == 1) cell->hideNextButton();
}

// ---- the tender price input ----

void AuctionViewController::tenderPriceDidBeginEdit() {
  // The tender row to the top, so that the keyboard does not hide it.
  auto table = mainTableView();
  if (table && table->numberOfSections() > kBidAreaPath.section &&
      table->numberOfRowsInSection(kBidAreaPath.section) > kBidAreaPath.row)
    table->scrollToRowAtIndexPath(kBidAreaPath, platform::TableViewScrollPosition::Top, true);
}

void AuctionViewController::tenderPriceDidChange(const std::string& text) {
  // The price is what the field shows, an emptied field too: nothing fills it back in, and no
  // price is tendered that is not on screen. An empty price has no fees to ask and shows none;
  // the field itself is the dealer's.
  carDetailModel_->myInputPrice = text;
  requestFeesForInputPrice();
  if (auto cell = tenderCellOnScreen()) showTenderFees(*cell);
}

void AuctionViewController::stepTenderPrice(bool up, bool released) {
  auto& detail = *carDetailModel_;
  const Decimal floor = convertStringToDecimal(detail.myOriginalInputPrice);
  const Decimal step = *Decimal::parse("0.01");
  // An emptied field counts as one step below the lowest price: + gives the lowest, − is refused.
  const Decimal price = detail.myInputPrice.empty() ? floor - step : convertStringToDecimal(detail.myInputPrice);
  if (!up && price <= floor) {
    TaviProgressHUD::showErrorWithStatus(kBelowStartPriceText, TaviProgressHUD::MaskType::None);
    return;
  }
  detail.myInputPrice = (up ? price + step : price - step).fixedText(2);
  // The fees of the new price are asked once the button is let go; until they come the row says so.
  setTenderFees(detail.myInputPrice, TenderFees::Asking);
  if (auto cell = tenderCellOnScreen()) {
    cell->priceField()->setText(detail.myInputPrice);
    showTenderFees(*cell);
  }
  if (released) requestFeesForInputPrice();
}

std::shared_ptr<TenderCell> AuctionViewController::tenderCellOnScreen() const {
  auto table = mainTableView();
  return table ? std::dynamic_pointer_cast<TenderCell>(table->cellForRowAtIndexPath(kBidAreaPath)) : nullptr;
}

}  // namespace app
