// The code scanner page: reads one QR or bar code with the camera, sorts the text it read (see
// ScannedCode) and acts on it: offers to open a web address, hands a car code or a coupon
// activity to its delegate (the more page), runs the lottery share itself, and closes. Each page
// reads at most one code: the first report stops the camera for good.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/BaseViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Json.h"
#include "platform/services/CodeScanner.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"

namespace app {

inline constexpr char kScanUnrecognisedText[] = "无法识别该条形码/二维码";
inline constexpr char kScanShareInfoFailedText[] = "获得分享信息失败";
inline constexpr char kScanLotteryQuestion[] = "扫描成功，将抽奖结果分享到微信好友圈？";
inline constexpr char kScanOpenLinkQuestion[] = "是否打开此链接\n";
inline constexpr int kScanOpenLinkAlertTag = 1000;
// Scan types handed to the delegate.
inline constexpr int kScanTypeCoupon = 0;
inline constexpr int kScanTypeCarCode = 1;

class QRCodeAppleOwnViewControllerDelegate {
 public:
  virtual ~QRCodeAppleOwnViewControllerDelegate() = default;
  virtual void qrCodeResult(const std::string& text, int scanType) = 0;
};

class QRCodeAppleOwnViewController : public BaseViewController, public platform::AlertViewDelegate {
 public:
  static constexpr platform::Seconds kScanLineInterval = 0.013;
  static constexpr platform::Seconds kDelegateDelay = 0.1;
  static constexpr platform::Seconds kCloseDelay = 0.1;
  static constexpr platform::Seconds kLotteryDelay = 0.3;

  QRCodeAppleOwnViewController();
  std::string className() const override { return "QRCodeAppleOwnViewController"; }

  void setDelegate(std::weak_ptr<QRCodeAppleOwnViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  // The camera's scanner stands for the system's: nothing opened from outside goes over it.
  bool isSystemPage() const override { return true; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The camera's report: detaches the camera first, then acts on the first code unless one is
  // already being dealt with.
  void didOutputCodes(const std::vector<std::string>& codes);
  void dealerWithSaoyisaoResult(const std::optional<std::string>& text);
  void clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;
  void removeMyAlertView();
  // Closes the page 0.1 s later.
  void backToPushViewController();
  void stopMyCapture();
  void popSVProgressView();
  void removeCamara();

  // The rectangle of the camera image read, in the output's rotated unit coordinates.
  static platform::RegionOfInterest regionOfInterest(platform::Rect scanFrame, platform::Size screen);
  // The scan line's offset from the top of the frame after each tick (one step of its travel).
  void animation1();

  bool isCoding() const { return isCoding_; }
  bool isShowing() const { return isShowing_; }
  bool hasCamera() const { return device_; }
  const std::optional<std::string>& scanResult() const { return scanResult_; }
  std::shared_ptr<platform::AlertView> alertView() const { return alertView_; }
  std::shared_ptr<platform::ImageView> scanBg() const { return scanBg_; }
  std::shared_ptr<platform::ImageView> scanBar() const { return scanBar_; }
  double scanBarConstraintOfTop() const { return scanBarTop_; }
  const std::shared_ptr<platform::Timer>& timer() const { return timer_; }

 private:
  void setupCamera();
  void startAnimation();
  void stopTimer();
  void updateScanBarConstraintOfTop(double constant);
  void handToDelegate(const std::string& text, int scanType);
  void getLotteryResult(const platform::Json& object);

  std::weak_ptr<QRCodeAppleOwnViewControllerDelegate> delegate_;
  std::shared_ptr<platform::ImageView> scanBg_;
  std::shared_ptr<platform::ImageView> scanBar_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<platform::AlertView> alertView_;
  std::optional<std::string> scanResult_;
  double scanBarTop_ = 5;
  int num_ = 0;
  bool upOrdown_ = false;
  bool isCoding_ = false;
  bool isShowing_ = false;
  bool device_ = false;  // the camera was opened and not yet released
  bool output_ = false;  // the camera still reports codes to this page
};

}  // namespace app
