/*
 * Runs the car page while it shows a car the dealer has sold on. The handlers are static and keep
 * nothing themselves: each works on the page it is given, and the data lives in that page's detail
 * model. Loading the view prepares the table and starts the detail request, whose success leads on
 * to the report request. The two cell builders then read their texts from the same model.
 */
#include "mycars/MySoldCarController.h"

#include "auction/AuctionViewController.h"
#include "cardetail/CarDetailMySoldCell.h"
#include "core/BackButtonHandling.h"
#include "mycars/CarPageModes.h"
#include "mycars/MySoldCarInfoCell.h"
#include "platform/services/UsageAnalytics.h"
#include "ui/TaviProgressHUD.h"

namespace app {

void MySoldCarController::viewDidLoadMySoldCarController(AuctionViewController& page) {
  page.setTitle(kTitle);
  attachBackButton(page);
  page.constructAllTitleAndNameArray();
  page.registerAllCell();
  // Registered before loading starts, because dequeuing by identifier and index path needs a class
  // or layout known under that identifier.
  if (auto table = page.mainTableView()) table->registerClass<MySoldCarInfoCell>(MySoldCarInfoCell::kReuseIdentifier);
  // Hidden before the request goes out, so rows without data don't show behind the loading
  // overlay.
  carpage::setTableHidden(page, true);
  loadMySoldCar(page);
}

void MySoldCarController::loadMySoldCar(AuctionViewController& page) {
  TaviProgressHUD::showWithStatus(carpage::kLoadingText, page);
  // Both callbacks hold this shared pointer, so the page still exists if the reply comes after it
  // was closed. The page must already be owned by a shared_ptr, or shared_from_this throws.
  auto self = std::static_pointer_cast<AuctionViewController>(page.shared_from_this());
  page.carDetailModel()->requestMySoldCarDetailWithAuctionId(
      page.auctionId(),
      [self] {
        carpage::judgeShowPicGuide(*self);
        // The report needs the car source id, which is read from the model only once the detail
        // request has succeeded; starting both requests together would send an id not yet loaded.
        carpage::requestCarReport(*self, self->auctionId(), self->carDetailModel()->carSourceID);
      },
      [self] { carpage::showLoadFailure(*self); });
}

void MySoldCarController::viewWillAppearMySoldCarController(AuctionViewController&) {
  // Begin and end must use the same page name, or the analytics can't pair them into one visit.
  platform::usageAnalytics().beginLogPageView(kPageName);
}

void MySoldCarController::viewWillDisappearMySoldCarController(AuctionViewController&) {
  platform::usageAnalytics().endLogPageView(kPageName);
}

void MySoldCarController::viewDidDisappearMySoldCarController(AuctionViewController&) {}

std::shared_ptr<platform::TableViewCell> MySoldCarController::configCarDetailMySoldCellAtIndexPath(
    AuctionViewController& page, platform::IndexPath path) {
  auto table = page.mainTableView();
  auto cell = table ? std::dynamic_pointer_cast<CarDetailMySoldCell>(
                          table->dequeueReusableCellWithIdentifier(CarDetailMySoldCell::kLayoutName, path))
                    : nullptr;
  // Null when the table is gone or the dequeued cell is of another class, so the caller has to
  // cope with a missing cell.
  if (!cell) return nullptr;
  const auto& detail = *page.carDetailModel();
  cell->setAuctionNameWithName(detail.auctionName);
  cell->setYearMileColorWithYear(detail.registDate, detail.mile, detail.carColor, detail.carLevel, detail.carPlaceCity);
  return cell;
}

std::shared_ptr<platform::TableViewCell> MySoldCarController::configMysoldCarInfoCellAtIndexPath(
    AuctionViewController& page, platform::IndexPath path) {
  auto table = page.mainTableView();
  auto cell = table ? std::dynamic_pointer_cast<MySoldCarInfoCell>(
                          table->dequeueReusableCellWithIdentifier(MySoldCarInfoCell::kReuseIdentifier, path))
                    : nullptr;
  if (!cell) return nullptr;
  const auto& sold = page.carDetailModel()->soldOutCarModel;
  // The sold record and each of its fields may be absent, and each gap becomes an empty text. A
  // record with payTotal "50000" and no sell time gives "50000", the sell price and ""; no record
  // at all gives three empty texts.
  cell->setInfoWithPayTotal(sold ? sold->payTotal.value_or("") : "", sold ? sold->sellPrice.value_or("") : "",
                            sold ? sold->sellTime.value_or("") : "");
  return cell;
}

}  // namespace app
