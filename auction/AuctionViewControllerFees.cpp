// The car page's fee calculation for the tender price and the resale price mark of a bought car.
#include "auction/AuctionViewController.h"
#include "auction/KDMCalculatePriceAPI.h"
#include "auction/KDMMarkPriceAPI.h"
#include "auction/TenderCell.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Decimal.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// What the fee lines show while the fees of a new price are asked for.
constexpr char kAskingFees[] = "...";

std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

// An amount in ten-thousand yuan as whole yuan: times 10000 exactly, the fraction dropped. A text
// that is not a number counts as 0.
std::string wholeYuan(const std::optional<std::string>& amount) {
  return (convertStringToDecimal(amount) * 10000).truncated(0).stringValue();
}

}  // namespace

void AuctionViewController::requestTotalPriceWithAuctionId(
    const std::string& publishId, const std::string& price,
    std::function<void(const std::shared_ptr<KDMCalculatePriceResponse>&)> success, std::function<void()> failure) {
  auto api = std::make_shared<KDMCalculatePriceAPI>(publishId, price, currentSessionId());
  startAboutCar(
      api, publishId,
      [success, failure](AuctionViewController&, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        auto calculated = std::dynamic_pointer_cast<KDMCalculatePriceResponse>(reply);
        if (calculated && calculated->result() == 0) {
          if (success) success(calculated);
        } else if (failure) {
          failure();
        }
      },
      [failure](AuctionViewController&, const std::optional<platform::HttpError>&) {
        if (failure) failure();
      });
}

void AuctionViewController::requestFeesForInputPrice() {
  const std::string price = carDetailModel_->myInputPrice;
  if (price.empty()) return;
  setTenderFees(price, TenderFees::Asking);
  requestTotalPriceWithAuctionId(
      carDetailModel_->publishID, price,
      platform::weakBind(this,
                         [price](AuctionViewController& self, const std::shared_ptr<KDMCalculatePriceResponse>& reply) {
                           self.applyCalculatedPrice(price, *reply->data());
                         }),
      // A price the marketplace does not price (0, 0.00) has no figures to show; nor has one
      // whose answer never came. The detail keeps the fees it had.
      platform::weakBind(this, [price](AuctionViewController& self) {
        if (self.carDetailModel_->myInputPrice != price) return;
        self.setTenderFees(price, TenderFees::None);
        if (auto cell = self.tenderCellOnScreen()) self.showTenderFees(*cell);
      }));
}

void AuctionViewController::applyCalculatedPrice(const std::string& price, const CalculatedPriceModel& fees) {
  auto& detail = *carDetailModel_;
  // Replies may come back out of order: only the one for the price still in the row applies.
  if (detail.myInputPrice != price) return;
  detail.buyerAgentFee = wholeYuan(fees.buyerAgentFee);
  detail.buyerTradeFee = wholeYuan(fees.buyerTradeFee);
  detail.buyerTotalFee = fees.buyerTotalFee.value_or("");
  if (convertStringToDecimal(fees.mobilePromotionFee) > Decimal()) detail.promotionFee = wholeYuan(fees.mobilePromotionFee);
  setTenderFees(price, TenderFees::Figures);
  platform::mainQueue().async(platform::weakBind(this, [](AuctionViewController& self) {
    // The fees are set in place (rebuilding the row would end the typing), never the field: the
    // dealer may have typed on since, and the lines show what the field holds by then. The header
    // row shows the promotion.
    if (auto cell = self.tenderCellOnScreen()) self.showTenderFees(*cell);
    auto table = self.mainTableView();
    if (table && table->numberOfSections() > 1 && table->numberOfRowsInSection(1) > 0)
      table->reloadRowsAtIndexPaths({{1, 0}}, platform::TableViewRowAnimation::None);
  }));
}

void AuctionViewController::setTenderFees(const std::string& price, TenderFees fees) {
  tenderFeesCar_ = carDetailModel_->publishID;
  tenderFeesPrice_ = price;
  tenderFees_ = fees;
}

void AuctionViewController::showTenderFees(TenderCell& row) const {
  const auto& d = *carDetailModel_;
  TenderFees fees = TenderFees::Figures;
  if (d.myInputPrice.empty()) {
    fees = TenderFees::None;
  } else if (tenderFeesCar_ == d.publishID && tenderFeesPrice_ == d.myInputPrice) {
    fees = tenderFees_;
  }
  switch (fees) {
    case TenderFees::Figures:
      row.setFeesOfPrice(d.myInputPrice, d.buyerTradeFee, d.buyerAgentFee, d.buyerTotalFee, d.promotionFee);
      break;
    case TenderFees::Asking:
      row.setFeesOfPrice(d.myInputPrice, kAskingFees, kAskingFees, kAskingFees, kAskingFees);
      break;
    case TenderFees::None:
      row.setFeesOfPrice("", "", "", "", "");
      break;
  }
}

void AuctionViewController::markPriceWithPrice(const std::string& price) {
  auto api = std::make_shared<KDMMarkPriceAPI>(carDetailModel_->publishID, price, currentSessionId());
  // The page waits for the answer even when the dealer has left it meanwhile.
  auto self = std::static_pointer_cast<AuctionViewController>(shared_from_this());
  api->setSuccessBlock([self](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    const std::optional<platform::Json> whole = reply ? reply->originalDict() : std::nullopt;
    const bool accepted = whole && whole->is_object() && platform::stringForKey(*whole, "code") == "1";
    if (!accepted) {
      TaviProgressHUD::showErrorWithStatus("标价失败", TaviProgressHUD::MaskType::None);
      return;
    }
    if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
  });
  api->setFailBlock([](const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", TaviProgressHUD::MaskType::None);
  });
  api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
