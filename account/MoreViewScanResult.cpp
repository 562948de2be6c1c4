// What the more page does with a scanned code: takes the coupons of an activity code, and looks a
// car code up to open the page that fits the car's state.
#include <array>

#include "account/KDMGetCarUniqueCodeAPI.h"
#include "account/MoreViewController.h"
#include "account/ScanCarDetailViewController.h"
#include "auction/AuctionViewController.h"
#include "core/KDMWebViewController.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/RootNavigation.h"
#include "core/session/UserManager.h"
#include "money/KDMGetCouponPhpAPI.h"
#include "mycars/MyCarsPages.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// Shown by both the coupon request and the car lookup while they wait for a reply.
constexpr char kScanResultLoadingText[] = "努力加载中...";
constexpr auto kNoMask = TaviProgressHUD::MaskType::None;

// Shows a message with one button and no completion, for outcomes the user only has to
// acknowledge.
void showScanNotice(const std::string& message, const std::string& button) {
  KDMAlertView::initWithTitle("", message, {}, "", button)->show();
}

}  // namespace

// The table starts at type 5, so a type maps to index type - 5: 5 reads entry 0 and 11 reads entry
// 6. A new text must extend both the array and the range check.
std::optional<std::string> MoreViewController::scanStateAlertText(int64_t type) {
  static const std::array<const char*, 7> kTexts{
      "很抱歉，此车未检测\n请您耐心等待",       "很遗憾，此拍品已流拍\n请您选择其他拍品",
      "此拍品等待成交，将被他人竞得\n请您选择其他拍品", "此拍品已成交，被他人竞得\n请您选择其他拍品",
      "此车已交易成功\n请您选择其他拍品",       "此车交易已关闭\n请您选择其他拍品",
      "此拍品已下架\n请您选择其他拍品",
  };
  // The type comes from the server reply. Without this check 12 would read index 7, past the seven
  // entries, and 4 would turn into a huge unsigned index.
  if (type < 5 || type > 11) return std::nullopt;
  return kTexts[static_cast<std::size_t>(type - 5)];
}

// The two scanner pages report through different delegate methods; both end in scanResult, so a
// code is handled alike whichever scanner read it.
void MoreViewController::qrCodeResult(const std::string& text, int scanType) { scanResult(text, scanType); }

// The scan type alone picks the request; the text is passed on unparsed, and any other type is
// ignored without a message.
void MoreViewController::scanResult(const std::string& text, int scanType) {
  if (scanType == kScanTypeCoupon) {
    postInfoToGetCouponWithAId(text);
  } else if (scanType == kScanTypeCarCode) {
    postCarUniqueIdToServer(text);
  }
}

// Sends one coupon request and turns its reply into a notice, an error, a silent end or a success
// alert. With nobody signed in, both ids stay unset and the request still goes out.
void MoreViewController::postInfoToGetCouponWithAId(const std::string& aid) {
  // A second code while the first is being taken would ask twice for one activity.
  if (getCouponApi_ && getCouponApi_->isRequesting()) return;
  TaviProgressHUD::showWithStatus(kScanResultLoadingText, kNoMask);
  std::optional<std::string> vendorId, userId;
  if (auto user = UserManager::sharedInstance().currentUser()) {
    vendorId = user->vendorId;
    userId = user->userId;
  }
  // Held in the member so that the guard above can ask the running request about its state on the
  // next scan.
  getCouponApi_ = std::make_shared<KDMGetCouponPhpAPI>(vendorId, userId, aid);
  // The reply block captures nothing of the page, so it does not depend on the page still being
  // there.
  getCouponApi_->setSuccessBlock([](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    auto coupon = std::dynamic_pointer_cast<KDMGetCouponPhpResponse>(reply);
    if (!coupon) {
      TaviProgressHUD::showErrorWithStatus(kScanCarServerErrorText, kNoMask);
      return;
    }
    // Tested ahead of the general branches, so that this result gets its own notice instead of the
    // server's message.
    if (coupon->phpResult() == KDMGetCouponPhpResponse::kTakenBefore) {
      TaviProgressHUD::dismiss();
      showScanNotice(kScanCouponTakenBeforeText, "我知道了");
    } else if (coupon->phpResult() != 0) {
      TaviProgressHUD::showErrorWithStatus(coupon->message().value_or(""), kNoMask);
    } else if (coupon->count() < 1) {
      // A successful reply with no coupons only takes the overlay away; no alert follows.
      TaviProgressHUD::dismiss();
    } else {
      const std::string money = coupon->totalMoney().value_or("");
      auto alert = KDMAlertView::initWithTitle("", "扫描成功，您可以领取" + money + "元的代金券！", {}, "", "立即领取");
      // The button sends no further request: the completion only confirms the amount, which is
      // copied into the closure because the alert outlives this block.
      alert->showWithCompletion([money](ThemedAlertView&, int) {
        TaviProgressHUD::showInfoWithStatus("成功获得" + money + "元代金券！", kNoMask);
      });
    }
  });
  getCouponApi_->setFailBlock([](const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus(kScanNetworkErrorText, kNoMask);
  });
  // Coupons go through the engine of the Php role, while the car lookup below uses the Net role.
  getCouponApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Php));
}

// Unlike the coupon request, a new car code does not wait for the old one: the running lookup is
// cancelled and replaced, so the latest scan counts.
void MoreViewController::postCarUniqueIdToServer(const std::string& uniqueId) {
  if (getCarUniqueIdApi_) getCarUniqueIdApi_->cancel();
  TaviProgressHUD::showWithStatus(kScanResultLoadingText, kNoMask);
  std::optional<std::string> session;
  if (auto user = UserManager::sharedInstance().currentUser()) session = user->sessionId;
  getCarUniqueIdApi_ = std::make_shared<KDMGetCarUniqueCodeAPI>(session, uniqueId);
  // The page owns the request and the request owns this block, so the page is bound weakly; a
  // strong capture would make them keep each other alive.
  getCarUniqueIdApi_->setSuccessBlock(
      platform::weakBind(this, [](MoreViewController& self, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        auto car = std::dynamic_pointer_cast<KDMGetCarUniqueCodeResponse>(reply);
        // A reply of another type and a reply with a non-zero result get the same message, and
        // neither reaches the model below.
        if (!car || car->result() != 0) {
          TaviProgressHUD::showErrorWithStatus(kScanCarServerErrorText);
          return;
        }
        // The loading overlay goes before the state is acted on, since that may open an alert or,
        // after a delay, a page.
        TaviProgressHUD::dismiss();
        self.callingViewsByStatus(car->model()->type, car->infoDic());
      }));
  getCarUniqueIdApi_->setFailBlock([](const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus(kScanNetworkErrorText, kNoMask);
  });
  getCarUniqueIdApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void MoreViewController::presentScanResult(const std::shared_ptr<platform::ViewController>& page) {
  // viewIfLoaded avoids building the view just to find its window. Off screen there is no window,
  // and the wait is given no root controller.
  auto window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
  platform::whenTransitionsEnd(window ? window->rootViewController() : nullptr, platform::weakBind(this, [page](MoreViewController& self) {
    // A page opened meanwhile from outside (a push) stays: the scan's page goes over it.
    if (!self.isCoveredByPresentation()) {
      // Nothing covers this page, so it presents the scan's page itself with the push-like
      // animation.
      self.customPushController(page);
    } else if (auto* navigation = rootNavigation()) {
      // This page is already covered, so the root navigation presents instead, in a fresh stack.
      // Without a root navigation the scan's page is dropped.
      navigation->presentViewController(platform::NavigationController::make(page));
    }
  }));
}

// Types 5 to 11 show their alert at once and return; 0 to 4 run after a delay. Any other number,
// such as 12, matches neither and does nothing.
void MoreViewController::callingViewsByStatus(int64_t type, const platform::Json& carInfo) {
  if (auto text = scanStateAlertText(type)) {
    showScanNotice(*text, "我知道了");
    return;
  }
  // Runs a step on the main queue after the delay. The step receives the page as an argument
  // instead of capturing it, so it is skipped if the page has gone by then.
  auto later = [this](double delay, std::function<void(MoreViewController&)> step) {
    platform::mainQueue().after(delay, platform::weakBind(this, [step](MoreViewController& self) { step(self); }));
  };
  // Read now and copied into the delayed step, because carInfo is only a reference and may be gone
  // when the delay ends. A missing id becomes an empty string.
  const std::string auctionId = platform::stringForKey(carInfo, "auctionId").value_or("");
  switch (type) {
    case 0:
      later(kScanInvalidDelay, [](MoreViewController&) { TaviProgressHUD::showErrorWithStatus(kScanCarCodeInvalidText); });
      break;
    case 1:
    case 2:
      later(kScanPageDelay, [auctionId, type](MoreViewController& self) {
        auto page = std::make_shared<AuctionViewController>();
        page->setAuctionId(auctionId);
        // Both types open the same page and differ only here: type 1 sets controller type 1, type
        // 2 sets 0.
        page->setControllerType(type == 1 ? 1 : 0);
        self.presentScanResult(page);
      });
      break;
    case 3: {
      const std::string order = platform::stringForKey(carInfo, "orderSerial").value_or("");
      later(kScanPageDelay, [order](MoreViewController& self) {
        auto web = std::make_shared<KDMWebViewController>();
        // The title is set before the address is opened.
        web->parseParams(platform::Json{{kKDMWebViewParamsTitleKey, kDeliveryProgressTitle}});
        web->openURL(deliveryProgressAddress(order));
        self.presentScanResult(web);
      });
      break;
    }
    case 4:
      // The whole car record is copied into the step, as the detail page takes it complete.
      later(kScanPageDelay, [carInfo](MoreViewController& self) {
        auto page = std::make_shared<ScanCarDetailViewController>();
        page->setInfoDict(carInfo);
        self.presentScanResult(page);
      });
      break;
    default:
      break;
  }
}

}  // namespace app
