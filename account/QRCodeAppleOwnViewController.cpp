/*
 * Runs the camera behind a square frame with a moving line and acts on the first code reported.
 * setupCamera starts the session, viewDidAppear attaches the report handler after a delay, and
 * didOutputCodes detaches it before the text is classified. Depending on its kind, the code goes
 * to the delegate, to a question about a link or a lottery, or to an error text. device_ tells
 * that the session has to be released, output_ that reports are still taken, and isCoding_ that a
 * code is being dealt with. Most endings close the page through one delayed dismissal.
 */
#include "account/QRCodeAppleOwnViewController.h"

#include "account/ScannedCode.h"
#include "account/WXShareInstance.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/PushLikePresentation.h"
#include "core/session/UserManager.h"
#include "money/GetInfoByALinkManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::Rect;

namespace {

constexpr char kScanLoadingText[] = "努力加载中...";
constexpr double kShortScreenHeight = 480;
constexpr double kScanFrameInset = 60;

// An exact match: a screen of any other height, even a shorter one, gets the taller layout.
bool isShortScreen() { return platform::environment().screen().height == kShortScreenHeight; }

std::optional<std::string> scanSessionId() {
  if (auto user = UserManager::sharedInstance().currentUser()) return user->sessionId;
  return std::nullopt;
}

}  // namespace

QRCodeAppleOwnViewController::QRCodeAppleOwnViewController() = default;

// Turns the frame into fractions of the screen, with 20 points added on each side. The vertical
// values come before the horizontal ones, as the capture axes are turned against the upright
// screen. For a frame at (60, 60) on a 320 by 480 screen the side is 320 - 120 + 40 = 240, which
// gives 40/480, 40/320, 240/480 and 240/320.
platform::RegionOfInterest QRCodeAppleOwnViewController::regionOfInterest(Rect scanFrame, platform::Size screen) {
  const double width = screen.width, height = screen.height;
  const double side = width - 2 * scanFrame.x() + 40;
  return {(scanFrame.y() - 20) / height, (scanFrame.x() - 20) / width, side / height, side / width};
}

void QRCodeAppleOwnViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(platform::Color::black());
  // The frame is square, centred across the screen, a little lower on taller screens.
  const double side = screen.width() - 2 * kScanFrameInset;
  const double top = isShortScreen() ? 60 : 110;
  scanBg_ = platform::makeView<platform::ImageView>(Rect::make(kScanFrameInset, top, side, side));
  scanBg_->setImage(platform::Image::named("QRCodeScanFrame"));
  root->addSubview(scanBg_);
  // The line starts 5 points below the frame's top and 6 points in from each side;
  // updateScanBarConstraintOfTop later changes only its height on the page.
  scanBar_ = platform::makeView<platform::ImageView>(Rect::make(kScanFrameInset + 6, top + 5, side - 12, 2));
  scanBar_->setImage(platform::Image::named("QRCodeScanLine"));
  root->addSubview(scanBar_);
  auto hint = platform::makeView<platform::Label>(Rect::make(0, top + side + 16, screen.width(), 20));
  hint->setText("将二维码/条形码放入框内，即可自动扫描");
  hint->setFont(platform::Font::system(13));
  hint->setTextColor(platform::Color::white());
  hint->setTextAlignment(platform::TextAlignment::Center);
  root->addSubview(hint);
  setView(root);
}

void QRCodeAppleOwnViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("扫一扫");
  extendViewBehindNavBar(*this, false);
  attachBackButton(*this);
  isCoding_ = false;
  setupCamera();
  startAnimation();
}

// Needs loadView to have run, since the scanned region is taken from the frame image. When the
// session does not start, both flags stay false and a later viewDidAppear tries again.
void QRCodeAppleOwnViewController::setupCamera() {
  auto& scanner = platform::codeScanner();
  // No camera, or access refused: no preview and nothing read; the person leaves by the back button.
  if (!scanner.startSession()) return;
  device_ = true;
  output_ = true;
  scanner.setCodeTypes({platform::MachineCodeType::QR, platform::MachineCodeType::Code39,
                        platform::MachineCodeType::Code128, platform::MachineCodeType::Code39Mod43,
                        platform::MachineCodeType::EAN13, platform::MachineCodeType::EAN8,
                        platform::MachineCodeType::Code93});
  const Rect screen = platform::screenBounds();
  scanner.setRegionOfInterest(regionOfInterest(scanBg_->frame(), {screen.width(), screen.height()}));
}

void QRCodeAppleOwnViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  platform::mainQueue().after(kDelegateDelay, platform::weakBind(this, [](QRCodeAppleOwnViewController& self) {
                                // The page may have disappeared during the delay; removeCamara has
                                // then cleared output_, and no handler must be attached.
                                if (!self.output_) return;
                                platform::codeScanner().setReportHandler(platform::weakBind(
                                    &self, [](QRCodeAppleOwnViewController& page, const std::vector<std::string>& codes) {
                                      page.didOutputCodes(codes);
                                    }));
                              }));
  // On the first appearance viewDidLoad has normally started the camera, so this does nothing. It
  // matters on a return to the page, because viewDidDisappear released the session.
  if (!device_) setupCamera();
  startAnimation();
}

void QRCodeAppleOwnViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  popSVProgressView();
  if (output_) platform::codeScanner().setReportHandler(nullptr);
  stopTimer();
}

void QRCodeAppleOwnViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  removeCamara();
  stopTimer();
}

// Does nothing without a running setup, so it can be called again without stopping the session
// twice.
void QRCodeAppleOwnViewController::removeCamara() {
  if (!device_) return;
  auto& scanner = platform::codeScanner();
  if (output_) scanner.setReportHandler(nullptr);
  scanner.stopSession();
  device_ = false;
  output_ = false;
}

void QRCodeAppleOwnViewController::didOutputCodes(const std::vector<std::string>& codes) {
  // Every report, also one already queued behind the first, detaches the camera before anything.
  // A report that arrives after the camera was detached is late: the page has read its code (the
  // busy flag alone would not hold, as it drops once the first code is dealt with).
  const bool late = !output_;
  auto& scanner = platform::codeScanner();
  scanner.stopSession();
  scanner.setReportHandler(nullptr);
  // device_ stays set, so removeCamara still does its full release when the page disappears, and
  // viewDidAppear starts no new session before that.
  output_ = false;
  if (late || isCoding_) return;
  isCoding_ = true;
  std::optional<std::string> text;
  // Only the first code of a report is used; an empty report goes on as no text.
  if (!codes.empty()) text = codes.front();
  stopMyCapture();
  dealerWithSaoyisaoResult(text);
}

// Stops only the moving line; the camera session was already stopped in didOutputCodes.
void QRCodeAppleOwnViewController::stopMyCapture() { stopTimer(); }

void QRCodeAppleOwnViewController::dealerWithSaoyisaoResult(const std::optional<std::string>& text) {
  const ScannedCode code = ScannedCode::classify(text);
  switch (code.kind) {
    case ScannedCode::Kind::Nothing:
      // The page is closing, so it stays busy.
      TaviProgressHUD::showErrorWithStatus(kScanUnrecognisedText);
      removeMyAlertView();
      backToPushViewController();
      return;
    case ScannedCode::Kind::WebLink:
      // Kept because the answer comes later: clickedButtonAtIndex reads the link from here.
      scanResult_ = code.text;
      if (!alertView_) {
        auto self = std::static_pointer_cast<QRCodeAppleOwnViewController>(shared_from_this());
        alertView_ = std::make_shared<platform::AlertView>(
            "", kScanOpenLinkQuestion + code.text, std::shared_ptr<platform::AlertViewDelegate>(self, this),
            std::optional<std::string>("否"), std::vector<std::string>{"是"});
        alertView_->setTag(kScanOpenLinkAlertTag);
        alertView_->show();
      }
      break;
    case ScannedCode::Kind::CarCode:
      handToDelegate(code.text, kScanTypeCarCode);
      break;
    case ScannedCode::Kind::Coupon:
      // Unlike a car code, a coupon closes the page even when there is no delegate to take it.
      if (auto delegate = delegate_.lock()) delegate->qrCodeResult(code.text, kScanTypeCoupon);
      backToPushViewController();
      break;
    case ScannedCode::Kind::Lottery: {
      auto alert = KDMAlertView::initWithTitle("", kScanLotteryQuestion, {}, "取消", "确认");
      auto self = std::static_pointer_cast<QRCodeAppleOwnViewController>(shared_from_this());
      // The strong capture keeps the page alive until the question is answered. Button 0 is the
      // cancel button and closes the page; the other one starts the lookup.
      alert->showWithCompletion([self, object = code.object](ThemedAlertView&, int buttonIndex) {
        if (buttonIndex != 0) {
          self->getLotteryResult(object);
        } else {
          self->backToPushViewController();
        }
      });
      break;
    }
    case ScannedCode::Kind::CouponWithoutAid:
    case ScannedCode::Kind::Unrecognised:
      TaviProgressHUD::showErrorWithStatus(kScanUnrecognisedText);
      backToPushViewController();
      break;
  }
  // Reached while a link or lottery question may still be open. No second code gets in, because
  // output_ stays false until the camera is set up again.
  isCoding_ = false;
}

void QRCodeAppleOwnViewController::handToDelegate(const std::string& text, int scanType) {
  // Without a delegate to take the code the page stays open.
  auto delegate = delegate_.lock();
  if (!delegate) return;
  delegate->qrCodeResult(text, scanType);
  backToPushViewController();
}

void QRCodeAppleOwnViewController::clickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
  if (alert.tag() != kScanOpenLinkAlertTag) return;
  removeMyAlertView();
  // Index 1 is "是"; every other index counts as a refusal and closes the page.
  if (buttonIndex != 1) {
    backToPushViewController();
    return;
  }
  app::backButtonPressed(*this);
  // Only a text that is an address as a whole goes to the system; a link with words after it
  // was offered, but is not opened.
  const std::string link = scanResult_.value_or("");
  if (platform::isParsableURL(link)) {
    platform::environment().openURL(link);
  } else {
    TaviProgressHUD::showErrorWithStatus(kScanUnrecognisedText);
  }
}

void QRCodeAppleOwnViewController::removeMyAlertView() {
  // The member is emptied before the dismissal, so a callback that comes back here during it finds
  // no alert to dismiss again.
  auto alert = std::move(alertView_);
  alertView_.reset();
  if (alert && alert->isVisible()) alert->dismissWithClickedButtonIndex(0, true);
  if (alert) alert->removeFromSuperview();
}

void QRCodeAppleOwnViewController::backToPushViewController() {
  auto self = std::static_pointer_cast<QRCodeAppleOwnViewController>(shared_from_this());
  // The block holds the page strongly, so it still exists when the delay ends.
  platform::mainQueue().after(kCloseDelay, [self] { dismissAsPushAndPopAnimation(*self); });
}

void QRCodeAppleOwnViewController::popSVProgressView() {
  // The flag pairs one pop with one show: viewWillDisappear and the lookup's answer may both call
  // this, and the second call must not pop an activity shown by someone else.
  if (!isShowing_) return;
  TaviProgressHUD::popActivity();
  isShowing_ = false;
}

void QRCodeAppleOwnViewController::getLotteryResult(const platform::Json& object) {
  const auto order = platform::stringForKey(object, "orderId");
  // Without an order id there is nothing to look up, so the page reports the failure and closes
  // before any progress is shown.
  if (!order) {
    TaviProgressHUD::showErrorWithStatus(kScanShareInfoFailedText);
    backToPushViewController();
    return;
  }
  TaviProgressHUD::showWithStatus(kScanLoadingText, TaviProgressHUD::MaskType::None);
  isShowing_ = true;
  auto self = std::static_pointer_cast<QRCodeAppleOwnViewController>(shared_from_this());
  // The lookup keeps itself until it answers; the page waits for it, so the page is not its owner.
  auto lookup = GetInfoByALinkManager::initWithSessionId(scanSessionId(), order);
  lookup->setSuccess([self](const platform::Json& content) {
    self->popSVProgressView();
    // Sharing waits until the progress view has been taken down, and the page starts to close only
    // after the share call.
    platform::mainQueue().after(kLotteryDelay, [self, content] {
      WXShareInstance::sharedInstance().shareType(0, content);
      self->backToPushViewController();
    });
  });
  lookup->setFailBlock([self](const std::string& text) {
    self->popSVProgressView();
    self->backToPushViewController();
    // Captures the text alone, so the message does not depend on the page, whose closing is
    // already scheduled.
    platform::mainQueue().after(kLotteryDelay, [text] { TaviProgressHUD::showErrorWithStatus(text); });
  });
}

void QRCodeAppleOwnViewController::startAnimation() {
  // Both viewDidLoad and viewDidAppear start the animation; without this stop two timers would
  // move the line at double speed.
  stopTimer();
  timer_ = platform::Timer::scheduled(kScanLineInterval, true, platform::weakBind(this, [](QRCodeAppleOwnViewController& self, platform::Timer&) {
                                        self.animation1();
                                      }));
}

void QRCodeAppleOwnViewController::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void QRCodeAppleOwnViewController::animation1() {
  const double frameHeight = scanBg_ ? scanBg_->frame().height() : 0;
  if (!upOrdown_) {
    ++num_;
    updateScanBarConstraintOfTop(5 - 2 * num_);
    if (2 * num_ >= frameHeight - 10) upOrdown_ = true;
  } else {
    --num_;
    updateScanBarConstraintOfTop(5 - 2 * num_);
    if (num_ <= 0) upOrdown_ = false;
  }
}

void QRCodeAppleOwnViewController::updateScanBarConstraintOfTop(double constant) {
  scanBarTop_ = isShortScreen() ? constant + 5 : constant;
  if (!scanBar_ || !scanBg_) return;
  // The constant falls as the line goes down the frame.
  auto frame = scanBar_->frame();
  // At step 0 the constant is 5, so the line lies 5 points below the frame's top, where loadView
  // put it. At step 95 it is -185, which gives 195, or 5 points above the bottom of a 200-point
  // frame. On the short screen the added 5 lifts the whole path by 5 points.
  scanBar_->setFrame(Rect::make(frame.x(), scanBg_->frame().y() + 10 - scanBarTop_, frame.width(), frame.height()));
}

}  // namespace app
