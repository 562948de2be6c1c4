#include "platform/services/CardPaymentSheetPlugin.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Gives the one answer of a start, later, on the main queue; later calls do nothing.
class Answer {
 public:
  explicit Answer(CardPaymentCallback callback) : callback_(std::move(callback)) {}
  ~Answer() { give("cancel"); }
  void give(const std::string& word) {
    if (!callback_) return;
    mainQueue().async([callback = std::move(callback_), word] { callback(word); });
    callback_ = nullptr;
  }

 private:
  CardPaymentCallback callback_;
};

// The plugin's sheet: laid straight on the window, above the page and any overlay already there,
// as the plugin's own screens would be.
class PaymentSheet : public View {
 public:
  PaymentSheet(std::string tn, std::string mode, CardNetwork network, std::shared_ptr<Answer> answer)
      : View(screenBounds()),
        tn_(std::move(tn)),
        mode_(std::move(mode)),
        network_(std::move(network)),
        answer_(std::move(answer)) {}
  std::string className() const override { return "CardPaymentSheet"; }

  void build() {
    const Rect screen = screenBounds();
    setBackgroundColor(Color::black(0.4));
    auto box = makeView<View>(Rect::make(20, screen.size.height / 2 - 130, screen.size.width - 40, 260));
    box->setBackgroundColor(Color::white());
    box->layer().setCornerRadius(6);
    addSubview(box);
    const double width = box->frame().size.width;
    addLabel(*box, Rect::make(0, 20, width, 24), "银联在线支付", Font::boldSystem(18), Color::rgb(51, 51, 51));
    addLabel(*box, Rect::make(0, 64, width, 20), "交易流水号 " + tn_, Font::system(14), Color::rgb(102, 102, 102));
    addLabel(*box, Rect::make(0, 92, width, 20), mode_ == "00" ? "生产环境" : "测试环境", Font::system(13),
             Color::rgb(153, 153, 153));
    pay_ = addButton(*box, Rect::make(20, 140, width - 40, 44), "确认付款", Color::rgb(255, 132, 0), Color::white());
    cancel_ = addButton(*box, Rect::make(20, 196, width - 40, 40), "取消支付", Color::white(), Color::rgb(102, 102, 102));
    std::weak_ptr<PaymentSheet> weak = std::static_pointer_cast<PaymentSheet>(shared_from_this());
    pay_->addTarget(this, ControlEventTouchUpInside, [weak](Control&) {
      if (auto sheet = weak.lock()) sheet->pay();
    });
    cancel_->addTarget(this, ControlEventTouchUpInside, [weak](Control&) {
      if (auto sheet = weak.lock()) sheet->close("cancel");
    });
  }

  static void addLabel(View& parent, Rect frame, const std::string& text, Font font, Color color) {
    auto label = makeView<Label>(frame);
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Center);
    parent.addSubview(label);
  }
  static std::shared_ptr<Button> addButton(View& parent, Rect frame, const std::string& title, Color background,
                                           Color text) {
    auto button = Button::make();
    button->setFrame(frame);
    button->setTitle(title, ControlState::Normal);
    button->setTitleColor(text, ControlState::Normal);
    button->setBackgroundColor(background);
    parent.addSubview(button);
    return button;
  }

  // Closed from outside (its page is leaving): off the window at once; the answer is "cancel",
  // unless a payment was already sent, whose word the card network gives when it ends.
  void dismiss() {
    dismissed_ = true;
    if (paying_) {
      removeFromSuperview();
      return;
    }
    close("cancel");
  }
  bool isDismissed() const { return dismissed_; }

 private:
  void pay() {
    if (paying_ || dismissed_) return;
    paying_ = true;
    pay_->setEnabled(false);
    cancel_->setEnabled(false);
    if (!network_) {
      close("fail");
      return;
    }
    // The sheet (and its answer) stays until the card network has said how the payment ended,
    // also when it was closed meanwhile.
    auto self = std::static_pointer_cast<PaymentSheet>(shared_from_this());
    network_(tn_, [self](bool paid) { self->close(paid ? "success" : "fail"); });
  }

  void close(const std::string& word) {
    auto answer = std::move(answer_);
    auto self = shared_from_this();  // alive until the answer is handed over
    removeFromSuperview();
    if (answer) answer->give(word);
  }

  std::string tn_;
  std::string mode_;
  CardNetwork network_;
  std::shared_ptr<Answer> answer_;
  std::shared_ptr<Button> pay_;
  std::shared_ptr<Button> cancel_;
  bool paying_ = false;
  bool dismissed_ = false;
};

}  // namespace

CardPaymentSheetPlugin::CardPaymentSheetPlugin(CardNetwork cardNetwork)
    : CallRecorder("payment"), cardNetwork_(std::move(cardNetwork)) {}

void CardPaymentSheetPlugin::startPay(const std::string& tn, const std::string& mode,
                                      std::weak_ptr<ViewController> presentingPage, CardPaymentCallback callback) {
  record("startPay", nlohmann::json::array({tn, mode}));
  auto answer = std::make_shared<Answer>(std::move(callback));
  auto page = presentingPage.lock();
  if (!page) return;  // nowhere to show the sheet: the answer is "cancel"
  auto sheet = std::make_shared<PaymentSheet>(tn, mode, cardNetwork_, answer);
  sheet->build();
  if (auto earlier = std::static_pointer_cast<PaymentSheet>(current_.lock())) earlier->dismiss();
  current_ = sheet;
  // On the page's window, on the next turn of the main queue: the page stays on screen beneath
  // and is not told that it disappears. A sheet closed before then, or whose page has left the
  // window, is never shown (and answers "cancel" as it goes).
  std::weak_ptr<ViewController> weakPage = page;
  mainQueue().async([weakPage, sheet] {
    auto shown = weakPage.lock();
    std::shared_ptr<Window> window = shown && shown->isViewLoaded() ? shown->view()->window() : nullptr;
    if (!window || sheet->isDismissed()) return;
    window->addSubview(sheet);
    window->markSystemSheet(sheet);
  });
}

void CardPaymentSheetPlugin::dismissPay() {
  record("dismissPay", nlohmann::json::array());
  auto sheet = std::static_pointer_cast<PaymentSheet>(current_.lock());
  current_.reset();
  if (sheet) sheet->dismiss();
}

}  // namespace platform
