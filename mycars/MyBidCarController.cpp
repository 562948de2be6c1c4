#include "mycars/MyBidCarController.h"

#include "auction/AuctionViewController.h"
#include "auction/channel/BidFinishDealModel.h"
#include "core/BackButtonHandling.h"
#include "mycars/CarPageModes.h"
#include "platform/services/UsageAnalytics.h"
#include "ui/TaviProgressHUD.h"

namespace app {

void MyBidCarController::viewDidLoadMyBidCarController(AuctionViewController& page) {
  attachBackButton(page);
  page.constructAllTitleAndNameArray();
  page.registerAllCell();
  page.configHoverButton();
  carpage::setTableHidden(page, true);
  page.setTitle("");
  loadMyBidCar(page);
}

void MyBidCarController::loadMyBidCar(AuctionViewController& page) {
  TaviProgressHUD::showWithStatus(carpage::kLoadingText, page);
  // The answer is waited for even when the dealer has left meanwhile.
  auto self = std::static_pointer_cast<AuctionViewController>(page.shared_from_this());
  page.carDetailModel()->requestMyBidCarDetailWithAuctionId(
      page.auctionId(),
      [self](const std::shared_ptr<KDMMyBidCarDetailResponse>& reply) {
        if (reply && reply->returnType() == 0) {
          // Still on auction: from here on the page is the live page.
          self->setControllerType(0);
          self->viewDidLoadInBiddingController();
          return;
        }
        self->setTitle(kTitle);
        carpage::judgeShowPicGuide(*self);
        self->setDealModel(std::make_shared<BidFinishDealModel>(reply ? reply->originalDict() : std::nullopt));
        requestCarReportInMyBidCarWithAuctionId(*self, self->auctionId(), self->carDetailModel()->carSourceID);
      },
      [self] {
        self->setTitle(kTitle);
        carpage::showLoadFailure(*self);
      },
      // Refused (a bid the marketplace does not know as this dealer's, as a scanned code of
      // another dealer's bid opens): nothing of the car can show, so the page closes and leaves
      // the refusal's message on the screen.
      [self](const std::string& message) {
        auto view = self->viewIfLoaded();
        if (!view || !view->window()) return;
        // Shown again once the page has gone, so the message is not taken away with it.
        self->whenLeaving([message] { TaviProgressHUD::showErrorWithStatus(message, TaviProgressHUD::MaskType::None); });
        self->backButtonPressed();
      });
}

void MyBidCarController::requestCarReportInMyBidCarWithAuctionId(AuctionViewController& page,
                                                                 const std::string& auctionId,
                                                                 const std::string& carSourceId) {
  carpage::requestCarReport(page, auctionId, carSourceId);
}

void MyBidCarController::viewWillAppearMyBidCarController(AuctionViewController&) {
  platform::usageAnalytics().beginLogPageView(kPageName);
}

void MyBidCarController::viewWillDisappearMyBidCarController(AuctionViewController&) {
  platform::usageAnalytics().endLogPageView(kPageName);
}

void MyBidCarController::viewDidDisappearMyBidCarController(AuctionViewController&) {}

}  // namespace app
