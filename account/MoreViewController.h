// The more page of the home tab bar: a grouped menu of eleven rows in four sections, each row a
// page method named by the row and performed when it is tapped (scanner, help pages, settings,
// password, recommending, feedback, the customer-service call, version, about, sign-out).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/CellTitleMesageModel.h"
#include "account/QRCodeAppleOwnViewController.h"
#include "account/ScanViewController.h"
#include "core/BaseViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "ui/ThemedAlertView.h"

namespace app {

class KDMGetCarUniqueCodeAPI;
class KDMGetCouponPhpAPI;

inline constexpr char kScanCouponTakenBeforeText[] = "亲，您已参与过此活动啦！";
inline constexpr char kScanCarServerErrorText[] = "服务器返回异常";
inline constexpr char kScanNetworkErrorText[] = "网络不给力呀";
inline constexpr char kScanCarCodeInvalidText[] = "车辆唯一码失效";
inline constexpr char kDeliveryProgressTitle[] = "交付进度";

inline constexpr char kVersionRowLatest[] = "当前是最新版本";
inline constexpr char kVersionRowNewer[] = "有新版本需要更新!";
inline constexpr char kSignOutMessage[] = "退出后不会删除您在本机的任何历史数据，下次登录依然有效。";

// "tel:" and the dialable characters of `number` (digits, "+", "-", ",", ";", "*", "#"); none when
// nothing dialable remains.
std::optional<std::string> telephoneLink(const std::string& number);

class MoreViewController : public BaseViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public ThemedAlertViewDelegate,
                           public QRCodeAppleOwnViewControllerDelegate,
                           public ScanViewControllerDelegate {
 public:
  // The delays before what a scanned car's state opens.
  static constexpr double kScanPageDelay = 0.3;
  static constexpr double kScanInvalidDelay = 0.5;

  // The version row's place in the menu.
  static constexpr int kVersionSection = 2;
  static constexpr int kVersionRow = 5;

  MoreViewController();
  std::string className() const override { return "MoreViewController"; }

  const std::vector<std::vector<CellTitleMesageModel>>& cellTitles() const { return cellTitles_; }
  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }
  const std::vector<std::shared_ptr<platform::View>>& headViewsArray() const { return headViewsArray_; }
  bool isShowFeedBck() const { return isShowFeedBck_; }
  std::shared_ptr<ThemedAlertView> signOutAlert() const { return signOutAlert_; }
  std::shared_ptr<platform::WebView> phoneCallWebView() const { return phoneCallWebView_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Performs the method of that name on the page; false for a name the page does not have.
  bool performSelectorNamed(const std::string& selector);

  // Wraps `page` in a new navigation stack and presents it sliding in like a push.
  void customPushController(const std::shared_ptr<platform::ViewController>& page);
  void pushScanQR();
  void pushQuestions();
  void pushVehicleCondition();
  void pushSetting();
  void changePwd();
  void pushRecommendTofriends();
  void pushFeedBack();
  void pushPhoneCall();
  void pushVersionMsg();
  void pushAboutUs();
  void signout();

  // The version check after loading: sets the version row's text, does not reload.
  void getNewVersionMessage();

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& t, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

  void clickedButtonAtIndex(ThemedAlertView& alert, int buttonIndex) override;

  // What the scanner hands over: a coupon activity id (scan type 0) or a car code (1).
  void qrCodeResult(const std::string& text, int scanType) override;
  void scanResult(const std::string& text, int scanType) override;
  // Takes the coupons of a scanned activity; a scan while one is being taken is ignored.
  void postInfoToGetCouponWithAId(const std::string& aid);
  // Looks a scanned car code up and opens what fits the car's state.
  void postCarUniqueIdToServer(const std::string& uniqueId);
  // The page, web page, alert or message for a scan-state type 0 to 11.
  void callingViewsByStatus(int64_t type, const platform::Json& carInfo);
  // Shows a scan's page once every running transition has ended (the scanner takes a moment to
  // slide out); over a page opened from outside meanwhile, when one shows.
  void presentScanResult(const std::shared_ptr<platform::ViewController>& page);
  // The message of a scan-state type shown as an alert (5 to 11); none for the others.
  static std::optional<std::string> scanStateAlertText(int64_t type);
  const std::shared_ptr<KDMGetCouponPhpAPI>& getCouponApi() const { return getCouponApi_; }
  const std::shared_ptr<KDMGetCarUniqueCodeAPI>& getCarUniqueIdApi() const { return getCarUniqueIdApi_; }

 private:
  void openHelpPage(const std::string& title, const std::string& page);
  void checkVersionOnAppearance();
  void setVersionRowText(const std::string& text);

  std::vector<std::vector<CellTitleMesageModel>> cellTitles_;
  std::shared_ptr<platform::TableView> mainTableView_;
  std::vector<std::shared_ptr<platform::View>> headViewsArray_;
  std::shared_ptr<platform::View> footView_;
  std::shared_ptr<ThemedAlertView> signOutAlert_;
  std::shared_ptr<platform::WebView> phoneCallWebView_;
  bool isShowFeedBck_ = false;
  std::shared_ptr<KDMGetCouponPhpAPI> getCouponApi_;
  std::shared_ptr<KDMGetCarUniqueCodeAPI> getCarUniqueIdApi_;
};

}  // namespace app
