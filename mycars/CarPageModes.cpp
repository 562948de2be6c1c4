/*
 * Fills in three tables of handlers, one for each my-cars mode of the car page, and holds the
 * steps those modes share. Installing registers each table under its mode number, so it has to run
 * before a page in mode 1, 2 or 3 looks for its handlers. The shared functions keep no state of
 * their own: they work on the page passed in and read its detail model, which must be loaded
 * before the guide check or the report request. Report replies come back through weak bindings, so
 * a page closed in the meantime is not touched.
 */
#include "mycars/CarPageModes.h"

#include "auction/AuctionViewController.h"
#include "auction/CarPageModeHandlers.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "mycars/BoughtCarRelatedCell.h"
#include "mycars/MyBidCarController.h"
#include "mycars/MyBoughtCarController.h"
#include "mycars/MySoldCarController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "ui/TaviProgressHUD.h"

namespace app {

void installMyCarsCarPageModes() {
  // The bid mode sets the four appearance handlers and leaves headerCell, infoAreaCell and
  // released as the default table has them.
  CarPageModeHandlers bid;
  bid.viewDidLoad = &MyBidCarController::viewDidLoadMyBidCarController;
  bid.viewWillAppear = &MyBidCarController::viewWillAppearMyBidCarController;
  bid.viewWillDisappear = &MyBidCarController::viewWillDisappearMyBidCarController;
  bid.viewDidDisappear = &MyBidCarController::viewDidDisappearMyBidCarController;
  setCarPageModeHandlers(1, std::move(bid));

  CarPageModeHandlers bought;
  bought.viewDidLoad = &MyBoughtCarController::viewDidLoadMyBoughtCarController;
  bought.viewWillAppear = &MyBoughtCarController::viewWillAppearMyBoughtCarController;
  bought.viewWillDisappear = &MyBoughtCarController::viewWillDisappearMyBoughtCarController;
  bought.viewDidDisappear = &MyBoughtCarController::viewDidDisappearMyBoughtCarController;
  bought.headerCell = &BoughtCarRelatedCell::configCarDetailMyBoughtCellAtIndexPath;
  bought.infoAreaCell = &BoughtCarRelatedCell::cellAtBoughtCarInfoArea;
  // Of the three modes, this is the one that also wants to hear when the page is released.
  bought.released = &MyBoughtCarController::pageReleased;
  setCarPageModeHandlers(2, std::move(bought));

  CarPageModeHandlers sold;
  sold.viewDidLoad = &MySoldCarController::viewDidLoadMySoldCarController;
  sold.viewWillAppear = &MySoldCarController::viewWillAppearMySoldCarController;
  sold.viewWillDisappear = &MySoldCarController::viewWillDisappearMySoldCarController;
  sold.viewDidDisappear = &MySoldCarController::viewDidDisappearMySoldCarController;
  sold.headerCell = &MySoldCarController::configCarDetailMySoldCellAtIndexPath;
  sold.infoAreaCell = &MySoldCarController::configMysoldCarInfoCellAtIndexPath;
  setCarPageModeHandlers(3, std::move(sold));
}

namespace carpage {

// A reportVersion of 1 stands for the version 3 report. With any other value the test stops before
// the stored flag is read. The flag is not set here.
void judgeShowPicGuide(AuctionViewController& page) {
  if (page.carDetailModel()->reportVersion == 1 && !platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey))
    ShowPicGuideViewController::showPicGuide(page);
}

void setTableHidden(AuctionViewController& page, bool hidden) {
  if (auto table = page.mainTableView()) table->setHidden(hidden);
}

void requestCarReport(AuctionViewController& page, const std::string& auctionId, const std::string& carSourceId) {
  // Shared by both reply handlers. The page is bound weakly a second time because it may go away
  // between the reply and the next turn of the queue. Reloading comes before unhiding, so the
  // table appears with the new rows.
  auto show = [](AuctionViewController& self) {
    platform::mainQueue().async(platform::weakBind(&self, [](AuctionViewController& later) {
      if (auto table = later.mainTableView()) {
        table->reloadData();
        table->setHidden(false);
      }
    }));
  };
  auto failed = platform::weakBind(&page, [](AuctionViewController&) { TaviProgressHUD::dismiss(); });
  const auto& detail = *page.carDetailModel();
  // Zero selects the version 2 request and any other value version 3, so 1 goes this way and needs
  // the car source id as well.
  if (detail.reportVersion != 0) {
    page.carReportModel()->requestCarReportV3WithAuctionId(auctionId, carSourceId,
                                                           platform::weakBind(&page, [show](AuctionViewController& self) {
                                                             TaviProgressHUD::dismiss();
                                                             show(self);
                                                           }),
                                                           failed);
    return;
  }
  page.carReportModel()->requestCarReportWithAuctionId(
      auctionId,
      platform::weakBind(&page, [show](AuctionViewController& self) {
        TaviProgressHUD::dismiss();
        // Must come before show, whose reload displays the rows built here. The report type is
        // read from the page's detail when the reply arrives, not when the request was sent.
        self.carReportModel()->processDataArrayWith(static_cast<unsigned long>(self.carDetailModel()->reportType));
        show(self);
      }),
      failed);
}

}  // namespace carpage
}  // namespace app
