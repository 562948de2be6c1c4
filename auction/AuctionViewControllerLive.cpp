// The car page's live session: the detail and report loads, and (as they are built) the channel,
// the countdowns, the bid and the tender. Until then the first load asks the detail and the report
// and shows the car; the countdowns, the deposit check, the bid and the tender do nothing.
#include "auction/AuctionViewController.h"

#include "cardetail/ShowPicGuideViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "ui/TaviProgressHUD.h"

namespace app {

void AuctionViewController::requestWithPublishId(const std::string& publishId, int operationType) {
  carDetailModel_->requestCarDetailWithAuctionId(
      publishId,
      platform::weakBind(this,
                         [operationType](AuctionViewController& self, int code) {
                           if (code == 4) {
                             TaviProgressHUD::showErrorWithStatus("当前拍品已结束", TaviProgressHUD::MaskType::None);
                             // Leaves the way it came: popped, or dismissed when it was presented.
                             platform::after(1.0, platform::mainQueue(),
                                             platform::weakBind(&self, [](AuctionViewController& page) {
                                               page.backButtonPressed();
                                             }));
                             return;
                           }
                           if (code != 0) return;
                           const auto& detail = *self.carDetailModel_;
                           if (self.attentionButton_) self.attentionButton_->setSelected(detail.isAttention);
                           if (detail.reportVersion == 1 && !platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey))
                             ShowPicGuideViewController::showPicGuide();
                           if (operationType == 2) {
                             self.requestReportWithAuctionId(detail.publishID.empty() ? self.auctionId_ : detail.publishID,
                                                             detail.carSourceID);
                           } else if (auto table = self.mainTableView()) {
                             table->reloadData();
                           }
                         }),
      [] { TaviProgressHUD::showErrorWithStatus("网络不给力呀"); });
}

void AuctionViewController::requestReportWithAuctionId(const std::string& auctionId, const std::string& carSourceId) {
  auto loaded = platform::weakBind(this, [](AuctionViewController& self) {
    TaviProgressHUD::dismiss();
    if (self.carDetailModel_->reportVersion != 1 || self.controllerType_ == 3)
      self.carReportModel_->processDataArrayWith(static_cast<unsigned long>(self.carDetailModel_->reportType));
    self.showLoadedCar();
  });
  // Without its report the car's own sections still show.
  auto failed = platform::weakBind(this, [](AuctionViewController& self) {
    TaviProgressHUD::dismiss();
    self.showLoadedCar();
  });
  if (carDetailModel_->reportVersion == 1 && controllerType_ != 3) {
    carReportModel_->requestCarReportV3WithAuctionId(auctionId, carSourceId, loaded, failed);
  } else {
    carReportModel_->requestCarReportWithAuctionId(auctionId, loaded, failed);
  }
}

void AuctionViewController::operationWithGlobalTimer() {}

void AuctionViewController::judgeDepositEnough() {}

void AuctionViewController::bidWithAuctionId(const std::string&, const std::string&) {}

void AuctionViewController::checkTenderPriceWithPrice(const std::string&) {}

void AuctionViewController::requestAuctionDealStatus(const std::string&) {}

}  // namespace app
