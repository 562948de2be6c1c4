/*
 * Sorts a scanned text into a car code or a coupon id, passes it to the delegate with the matching
 * scan type and closes the page.
 */
#include "account/ScanViewController.h"

#include "account/QRCodeAppleOwnViewController.h"
#include "account/ScannedCode.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/PushLikePresentation.h"
#include "platform/foundation/Json.h"
#include "ui/TaviProgressHUD.h"

namespace app {

void ScanViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("扫一扫");
  extendViewBehindNavBar(*this, false);
  attachBackButton(*this);
  view()->setBackgroundColor(platform::Color::black());
  isCoding_ = false;
}

void ScanViewController::dealerWithSaoyisaoResult(const std::optional<std::string>& text) {
  // Locked once, so the delegate stays alive through the call below.
  auto delegate = delegate_.lock();
  std::optional<std::pair<std::string, int>> result;
  // Tested before the JSON step, because twelve digits can also parse as a JSON number, which that
  // step does not accept.
  if (text && ScannedCode::verificationBarCodeInfo(*text)) {
    result = {{*text, kScanTypeCarCode}};
  } else if (text && !ScannedCode::isWebLink(*text)) {
    if (auto value = platform::parseJsonValue(*text)) {
      if (value->is_string()) {
        result = {{value->get<std::string>(), kScanTypeCarCode}};
      } else if (value->is_object() && value->contains("type") && value->contains("aid")) {
        result = {{platform::jsonValueText((*value)["aid"]), kScanTypeCoupon}};
      }
    }
  }
  // A recognised text without a delegate is dropped silently; the error is for unrecognised texts,
  // including web links.
  if (result && delegate) {
    delegate->scanResult(result->first, result->second);
  } else if (!result) {
    TaviProgressHUD::showErrorWithStatus(kScanUnrecognisedText);
  }
  isCoding_ = false;
  dismissAsPushAndPopAnimation(*this);
}

}  // namespace app
