/*
 * Supplies two rows of the auction detail page for a bought car: the order row with its status and
 * amounts, and the car's heading row with one optional button. registerOrderCells has to run
 * first, because cellAtBoughtCarInfoArea asks the table for a cell by the identifier that
 * orderCellStyle picks. The rows are filled from the page's detail as it is at that moment,
 * whereas the tap handlers read the detail again when they run.
 */
#include "mycars/BoughtCarRelatedCell.h"

#include "auction/AuctionViewController.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "core/KDMWebViewController.h"
#include "mycars/InputSoldPriceViewController.h"
#include "mycars/MyCarsPages.h"
#include "mycars/MyBoughtCarArbitrationCompleteInfoCell.h"
#include "mycars/MyBoughtCarArbitrationSimpleInfoCell.h"
#include "mycars/MyBoughtCarCommonCompleteInfoCell.h"
#include "mycars/MyBoughtCarCommonSimpleInfoCell.h"
#include "mycars/MyBoughtCarCompleteInfoCell.h"
#include "mycars/MyBoughtCarSimpleInfoCell.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

const platform::Color kRed = platform::Color::rgb(255, 0, 0);
const platform::Color kYellow = platform::Color::rgb(255, 181, 29);
const platform::Color kGreen = platform::Color::rgb(133, 214, 92);

// Opens an address the tap reads from the page's current detail, so a refreshed detail is followed.
void openWebPage(AuctionViewController& page, const std::string& url, const std::string& title) {
  openURL(page, url, platform::Json{{kKDMWebViewParamsTitleKey, title}});
}

}  // namespace

// Chooses the status look first and the row class second, from different fields. With
// tstBuyerResult 1, publishStatus 1 and an arbitrationBargainAmount of "500", the look is the
// yellow "等待收车" and the class is MyBoughtCarArbitrationCompleteInfoCell.
BoughtCarRelatedCell::OrderCellStyle BoughtCarRelatedCell::orderCellStyle(const BoughtCarDetailModel& bought) {
  OrderCellStyle style;
  const bool failed = bought.tstBuyerResult == 0;
  if (failed) {
    // Tested first, so a failed deal shows red whatever its publishStatus, and its arbitration
    // mark stays hidden even when isAbrStatus is set. The empty first member is a placeholder for
    // the identifier assigned below.
    style = {"", "bg_red_label", "交易失败", kRed, true};
  } else if (bought.publishStatus == 0) {
    style = {"", "bg_yellow_label", "等待付款", kYellow, !bought.isAbrStatus};
  } else if (bought.publishStatus == 1) {
    style = {"", "bg_yellow_label", "等待收车", kYellow, !bought.isAbrStatus};
  } else {
    // Takes in every publishStatus other than 0 and 1, whereas headerButton asks for exactly 2.
    style = {"", "bg_green_label", "交易成功", kGreen, !bought.isAbrStatus};
  }
  // The amount decides on the arbitration row, while isAbrStatus only governs the mark, so the two
  // can differ. The failed state plays no part here: a failed deal with publishStatus 0 still gets
  // a simple row, under its red label.
  const bool arbitration = platform::integerValue(bought.arbitrationBargainAmount.value_or("")) != 0;
  const bool complete = bought.publishStatus != 0;
  style.reuseIdentifier = arbitration ? (complete ? MyBoughtCarArbitrationCompleteInfoCell::kReuseIdentifier
                                                  : MyBoughtCarArbitrationSimpleInfoCell::kReuseIdentifier)
                                      : (complete ? MyBoughtCarCommonCompleteInfoCell::kReuseIdentifier
                                                  : MyBoughtCarCommonSimpleInfoCell::kReuseIdentifier);
  return style;
}

// The resale test comes before the centre test. A centre car with tstBuyerResult 1 shows the
// delivery progress at publishStatus 1 and switches to the resale button at publishStatus 2.
BoughtCarRelatedCell::HeaderButton BoughtCarRelatedCell::headerButton(const BoughtCarDetailModel& bought,
                                                                      bool isCenter) {
  if (bought.tstBuyerResult == 1 && bought.publishStatus == 2) return HeaderButton::Resold;
  if (isCenter) return HeaderButton::DeliveryProgress;
  return HeaderButton::None;
}

void BoughtCarRelatedCell::registerOrderCells(AuctionViewController& page) {
  auto table = page.mainTableView();
  if (!table) return;
  // These four classes match the four identifiers orderCellStyle can return; a new one there needs
  // its registration here as well.
  table->registerClass<MyBoughtCarCommonSimpleInfoCell>(MyBoughtCarCommonSimpleInfoCell::kReuseIdentifier);
  table->registerClass<MyBoughtCarCommonCompleteInfoCell>(MyBoughtCarCommonCompleteInfoCell::kReuseIdentifier);
  table->registerClass<MyBoughtCarArbitrationSimpleInfoCell>(MyBoughtCarArbitrationSimpleInfoCell::kReuseIdentifier);
  table->registerClass<MyBoughtCarArbitrationCompleteInfoCell>(
      MyBoughtCarArbitrationCompleteInfoCell::kReuseIdentifier);
  // The older rows stay known by name, though no order shows in them.
  table->registerClass<MyBoughtCarSimpleInfoCell>(MyBoughtCarSimpleInfoCell::kReuseIdentifier);
  table->registerClass<MyBoughtCarCompleteInfoCell>(MyBoughtCarCompleteInfoCell::kReuseIdentifier);
}

// The page must already hold its detail. The result is null when there is no table, no order, or
// no cell of the expected base class, so the caller has to handle that.
std::shared_ptr<platform::TableViewCell> BoughtCarRelatedCell::cellAtBoughtCarInfoArea(AuctionViewController& page,
                                                                                      platform::IndexPath path) {
  auto table = page.mainTableView();
  const auto bought = page.carDetailModel()->boughtCarModel;
  if (!table || !bought) return nullptr;
  const OrderCellStyle style = orderCellStyle(*bought);
  auto cell = std::dynamic_pointer_cast<MyBoughtCarInfoCell>(
      table->dequeueReusableCellWithIdentifier(style.reuseIdentifier, path));
  if (!cell) return nullptr;
  const auto& b = *bought;
  cell->setStatusImageWithName(style.statusImage, style.statusText, b.dealTime, style.lineColor);
  cell->hideArbitration(style.arbitrationMarkHidden);
  // The base class covers the status and the buttons, but each row class takes its own set of
  // amounts, hence the casts. The complete rows add payTotal, the voucher fee and the lottery
  // amount to what the simple rows get, and both arbitration rows take the bargain amount last.
  if (auto c = std::dynamic_pointer_cast<MyBoughtCarCommonSimpleInfoCell>(cell)) {
    c->setPayInfoWithTotalPrice(b.copePayTotal, b.carPrice, b.tradeServiceFee, b.serviceDeliveryFee);
  } else if (auto c = std::dynamic_pointer_cast<MyBoughtCarArbitrationSimpleInfoCell>(cell)) {
    c->setPayInfoWithTotalPrice(b.copePayTotal, b.carPrice, b.tradeServiceFee, b.serviceDeliveryFee,
                                b.arbitrationBargainAmount);
  } else if (auto c = std::dynamic_pointer_cast<MyBoughtCarCommonCompleteInfoCell>(cell)) {
    c->setPayInfoWithPayTotal(b.payTotal, b.copePayTotal, b.carPrice, b.tradeServiceFee, b.serviceDeliveryFee,
                              b.voucherFee, b.lotteryAmount);
  } else if (auto c = std::dynamic_pointer_cast<MyBoughtCarArbitrationCompleteInfoCell>(cell)) {
    c->setPayInfoWithPayTotal(b.payTotal, b.copePayTotal, b.carPrice, b.tradeServiceFee, b.serviceDeliveryFee,
                              b.voucherFee, b.lotteryAmount, b.arbitrationBargainAmount);
  }
  cell->setLotteryAreaContentWithProductType(b.productType, b.carSourceType, b.isTradeServiceFee, b.lotteryStatus,
                                             b.lotteryAmount, b.isArbCar);
  // The handler looks the order up at the time of the tap, and passes an empty address if the page
  // has none by then.
  cell->setLotteryButtonClicked(platform::weakBind(&page, [](AuctionViewController& self) {
    const auto& now = self.carDetailModel()->boughtCarModel;
    openWebPage(self, now ? now->lotteryAddress.value_or("") : "", kLotteryPageTitle);
  }));
  cell->setDisputeButtonClicked(platform::weakBind(&page, [](AuctionViewController& self) {
    const auto& now = self.carDetailModel()->boughtCarModel;
    openWebPage(self, now ? now->arbAddress.value_or("") : "", "争议处理");
  }));
  return cell;
}

std::shared_ptr<platform::TableViewCell> BoughtCarRelatedCell::configCarDetailMyBoughtCellAtIndexPath(
    AuctionViewController& page, platform::IndexPath path) {
  auto table = page.mainTableView();
  // A missing table and a cell of another class both end as null here, so the single check below
  // covers them.
  auto cell = table ? std::dynamic_pointer_cast<CarDetailMyBoughtCell>(
                          table->dequeueReusableCellWithIdentifier(CarDetailMyBoughtCell::kLayoutName, path))
                    : nullptr;
  if (!cell) return nullptr;
  const auto& detail = *page.carDetailModel();
  cell->setAuctionNameWithName(detail.auctionName);
  cell->setYearMileColorWithYear(detail.registDate, detail.mile, detail.carColor, detail.carLevel, detail.carPlaceCity);
  const auto& bought = detail.boughtCarModel;
  cell->setOrderSerialWith(bought ? bought->orderSerial.value_or("") : "");
  // A car without an order counts as None, so its button is hidden even when isCenter is set.
  switch (bought ? headerButton(*bought, detail.isCenter) : HeaderButton::None) {
    case HeaderButton::Resold:
      cell->setFunctionButtonTitleWith("我已卖出");
      cell->setButtonClicked(platform::weakBind(&page, [](AuctionViewController& self) {
        presentResalePriceEntry(self);
      }));
      break;
    case HeaderButton::DeliveryProgress:
      cell->setFunctionButtonTitleWith("交付进度");
      cell->setButtonClicked(platform::weakBind(&page, [](AuctionViewController& self) {
        const auto& now = self.carDetailModel()->boughtCarModel;
        // The address is built at the tap from the order serial current at that time.
        openWebPage(self, deliveryProgressAddress(now ? now->orderSerial.value_or("") : ""), "交付进度");
      }));
      break;
    case HeaderButton::None:
      if (auto button = cell->functionButton()) button->setHidden(true);
      // A reused cell may still hold the handler of the row it showed before, so it is cleared as
      // well as hiding the button.
      cell->setButtonClicked(nullptr);
      break;
  }
  return cell;
}

// Shows the price dialog over the page, which stays visible behind it, and passes the entered text
// to the page on confirmation. Cancelling only closes the dialog.
void BoughtCarRelatedCell::presentResalePriceEntry(AuctionViewController& page) {
  auto dialog = std::make_shared<InputSoldPriceViewController>();
  dialog->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  dialog->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
  // Both handlers are stored in the dialog itself, so capturing it strongly would make it own
  // itself and keep it alive for good.
  std::weak_ptr<InputSoldPriceViewController> weakDialog = dialog;
  // The dialog closes itself: the page's own dismissal would close the page's presentation too
  // when it is shown in a presented navigation controller.
  dialog->setCancleButtonClicked([weakDialog] {
    if (auto shown = weakDialog.lock()) shown->dismissViewControllerAnimated(true);
  });
  dialog->setConfirmButtonClicked(platform::weakBind(&page, [weakDialog](AuctionViewController& self) {
    auto shown = weakDialog.lock();
    auto field = shown ? shown->priceField() : nullptr;
    // The text is read before the dialog is dismissed, and an empty one is passed if the dialog or
    // its field is gone. The dialog then closes without waiting for an outcome, so any result has
    // to be shown by the page.
    self.markPriceWithPrice(field ? field->text() : "");
    if (shown) shown->dismissViewControllerAnimated(true);
  }));
  page.presentViewController(dialog, true);
}

}  // namespace app
