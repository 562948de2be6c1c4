/*
 * Ties the my-cars pages into the rest of the app: it puts their classes and layouts into the
 * shared registries, and builds the customer manager and delivery pages that other code opens.
 * Registration has to run before a page is asked for by class name or a registered cell layout is
 * used. The delivery page is a web page whose address carries the order and a token derived from
 * the current session.
 */
#include "mycars/MyCarsPages.h"

#include "KdmConfig.h"
#include "core/BackButtonHandling.h"
#include "core/BaseViewController.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "core/net/ServerAuthority.h"
#include "core/net/Signatures.h"
#include "core/session/UserManager.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "mycars/AfterSaleViewController.h"
#include "mycars/BoughtCarTableViewCell.h"
#include "mycars/CarPageModes.h"
#include "mycars/MyCarViewController.h"
#include "mycars/SoldTableViewCell.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// Must match, letter for letter, the name the real page registers under; otherwise the lookup
// finds nothing and the plain page is shown.
constexpr char kCustomerManagerListClass[] = "CustomerManagerListViewController";

// A page of another subsystem that is not there yet: its title over an empty page.
class MyCarsStandInPage : public BaseViewController {
 public:
  explicit MyCarsStandInPage(const std::string& title) { setTitle(title); }
  std::string className() const override { return "MyCarsStandInPage"; }
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    attachBackButton(*this);
    view()->setBackgroundColor(platform::Color::white());
  }
};

}  // namespace

void registerMyCarsPages() {
  // A page made this way starts with type 0, the followed list, so an opener wanting another list
  // calls setType before showing it.
  registerPageClass("MyCarViewController", [] { return std::make_shared<MyCarViewController>(); });
  registerPageClass("AfterSaleViewController", [] { return std::make_shared<AfterSaleViewController>(); });
  MyCarViewController::registerLayout();
  AfterSaleViewController::registerLayout();
  AttentionCarTableViewCell::registerLayout();
  BoughtCarTableViewCell::registerLayout();
  SoldTableViewCell::registerLayout();
  // The car page runs its bid, bought and sold modes with the handlers of my cars.
  installMyCarsCarPageModes();
}

std::shared_ptr<platform::ViewController> customerManagerListPage() {
  // The registry is asked on each call, so a class registered later is picked up the next time the
  // page is opened.
  if (auto page = makePageOfClass(kCustomerManagerListClass)) return page;
  return std::make_shared<MyCarsStandInPage>("我的客户经理");
}

std::string deliveryProgressAddress(const std::string& orderSerial) {
  const auto user = UserManager::sharedInstance().currentUser();
  // Only the query value is percent-encoded, since a serial containing "&" would otherwise end the
  // parameter early; the token is computed from the raw serial. With nobody signed in, the token
  // is built without a session id.
  return hostFor(kdm_config::kMobileWebHost) + "Order/DeliverySchedule.aspx?orderid=" + platform::percentEncode(orderSerial) +
         "&t=" + orderPageToken(user ? user->sessionId : std::nullopt, orderSerial);
}

void openDeliveryProgress(platform::ViewController& page, const std::string& orderSerial) {
  openURL(page, deliveryProgressAddress(orderSerial), platform::Json{{kKDMWebViewParamsTitleKey, "交付进度"}});
}

}  // namespace app
