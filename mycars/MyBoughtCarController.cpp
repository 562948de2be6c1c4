/*
 * Runs the car page in its bought-car mode through static functions that keep their state on the
 * page itself, apart from one shared map of notification subscriptions. Setting up the page
 * subscribes it to the lottery notification and starts the load: the detail comes first, and its
 * success asks for the report. Leaving the lottery page repeats that pair quietly, and
 * pageReleased ends the subscription.
 */
#include "mycars/MyBoughtCarController.h"

#include <map>

#include "auction/AuctionViewController.h"
#include "core/BackButtonHandling.h"
#include "core/KDMWebViewController.h"
#include "core/util/AppContext.h"
#include "mycars/BoughtCarRelatedCell.h"
#include "mycars/CarPageModes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/services/UsageAnalytics.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// Each bought-car page's listening for the lottery page, for as long as the page lives.
struct LotteryObservers {
  // The address serves only as a key and is never dereferenced. The map does not own the page, so
  // an entry stays until pageReleased erases it.
  std::map<const AuctionViewController*, platform::Subscription> byPage;
};

LotteryObservers& observers() { return AppContext::current().shared<LotteryObservers>(); }

}  // namespace

void MyBoughtCarController::viewDidLoadMyBoughtCarController(AuctionViewController& page) {
  page.setTitle(kTitle);
  attachBackButton(page);
  page.constructAllTitleAndNameArray();
  page.configHoverButton();
  page.registerAllCell();
  BoughtCarRelatedCell::registerOrderCells(page);

  // Assigning by key replaces an earlier subscription of the same page, so a page has at most one
  // entry. The handler is bound weakly because a strong reference held in this map would keep the
  // page alive.
  observers().byPage[&page] = platform::NotificationCenter::defaultCenter().addObserver(
      kLeaveLotteryPageNotification, nullptr,
      platform::weakBind(&page, [](AuctionViewController& self, const platform::Notification&) {
        whenLeaveLotteryPage(self);
      }));

  carpage::setTableHidden(page, true);
  loadMyBoughtCar(page);
}

void MyBoughtCarController::loadMyBoughtCar(AuctionViewController& page) {
  TaviProgressHUD::showWithStatus(carpage::kLoadingText, page);
  // The page must already be owned by a shared_ptr, or shared_from_this throws. The callbacks hold
  // this pointer, so the page outlives the wait for the answer.
  auto self = std::static_pointer_cast<AuctionViewController>(page.shared_from_this());
  page.carDetailModel()->requestMyBoughtCarDetailWithAuctionId(
      page.auctionId(),
      [self] {
        carpage::judgeShowPicGuide(*self);
        requestCarReportInMyBoughtCarWithAuctionId(*self, self->auctionId(), self->carDetailModel()->carSourceID);
      },
      [self] { carpage::showLoadFailure(*self); });
}

void MyBoughtCarController::requestCarReportInMyBoughtCarWithAuctionId(AuctionViewController& page,
                                                                       const std::string& auctionId,
                                                                       const std::string& carSourceId) {
  carpage::requestCarReport(page, auctionId, carSourceId);
}

void MyBoughtCarController::whenLeaveLotteryPage(AuctionViewController& page) {
  // The page stays as it is, with its table, until the new detail and report are in.
  auto self = std::static_pointer_cast<AuctionViewController>(page.shared_from_this());
  // No overlay, no picture guide, and an empty failure handler: if this refresh fails, the dealer
  // keeps the earlier content without an alert.
  page.carDetailModel()->requestMyBoughtCarDetailWithAuctionId(
      page.auctionId(),
      [self] {
        requestCarReportInMyBoughtCarWithAuctionId(*self, self->auctionId(), self->carDetailModel()->carSourceID);
      },
      [] {});
}

// Erasing a page that has no entry does nothing.
void MyBoughtCarController::pageReleased(const AuctionViewController* page) { observers().byPage.erase(page); }

bool MyBoughtCarController::isObservingLottery(const AuctionViewController& page) {
  return observers().byPage.count(&page) > 0;
}

void MyBoughtCarController::viewWillAppearMyBoughtCarController(AuctionViewController&) {
  platform::usageAnalytics().beginLogPageView(kPageName);
}

void MyBoughtCarController::viewWillDisappearMyBoughtCarController(AuctionViewController&) {
  platform::usageAnalytics().endLogPageView(kPageName);
}

void MyBoughtCarController::viewDidDisappearMyBoughtCarController(AuctionViewController&) {}

}  // namespace app
