/*
 * Asks the dealer to confirm a tender. The constructor registers the layout that buildLayout
 * makes, viewDidLoad fills its labels from the stored texts and wires the buttons, and each tap
 * hands its callback to answer, which lets only the first tap through. The click handlers do not
 * close the sheet themselves, so that falls to the callbacks.
 */
#include "auction/TenderAlertViewController.h"

#include <utility>

#include "cardetail/CarPageLook.h"
#include "core/ViewExtensions.h"
#include "core/util/Decimal.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

namespace {

using platform::Color;
using platform::ControlState;
using platform::Font;
using platform::Rect;


// A dimmed screen with a white card in the middle: the title, the price, total and fee lines,
// and along the card's bottom the two buttons side by side.
platform::LayoutObjects buildLayout() {
  using platform::makeView;
  const Rect screen = platform::screenBounds();
  auto root = makeView<platform::View>(screen);
  root->setBackgroundColor(Color::black(0.4));
  root->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  const double w = 280, h = 200;
  // Centred by hand, (375 - 280) / 2 = 47.5 from the left on a 375-point screen; the four flexible
  // margins keep it centred when the root is resized.
  auto card = makeView<platform::View>(Rect::make((screen.width() - w) / 2, (screen.height() - h) / 2, w, h));
  card->setBackgroundColor(Color::white());
  // Keeps the buttons' square highlight pictures inside the corners that viewDidLoad rounds.
  card->setClipsToBounds(true);
  card->setAutoresizingMask(platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin |
                            platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin);
  root->addSubview(card);
  auto line = [&](double y, double height, double size, Color color) {
    auto label = makeView<platform::Label>(Rect::make(20, y, w - 40, height));
    label->setFont(Font::system(size));
    label->setTextColor(color);
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::TextAlignment::Center);
    card->addSubview(label);
    return label;
  };
  auto title = line(18, 22, 17, Color::rgb(54, 54, 54));
  title->setText("确认投标");
  auto price = line(56, 22, 16, Color::rgb(54, 54, 54));
  auto total = line(84, 20, 14, palette::plainText());
  auto fees = line(108, 36, 12, Color::rgb(153, 153, 153));
  auto divider = makeView<platform::View>(Rect::make(0, h - 48.5, w, 0.5));
  divider->setBackgroundColor(Color::rgb(228, 228, 228));
  card->addSubview(divider);
  auto button = [&](double x, const char* titleText, Color color) {
    auto b = platform::Button::make();
    b->setFrame(Rect::make(x, h - 48, w / 2, 48));
    b->setTitle(titleText, ControlState::Normal);
    b->setTitleColor(color, ControlState::Normal);
    b->titleLabel()->setFont(Font::system(17));
    card->addSubview(b);
    return b;
  };
  auto cancel = button(0, "取消", Color::rgb(54, 54, 54));
  auto confirm = button(w / 2, "确认投标", carpage::orange());
  // Added after the buttons so that it draws over their highlight pictures.
  auto middle = makeView<platform::View>(Rect::make(w / 2, h - 48, 0.5, 48));
  middle->setBackgroundColor(Color::rgb(228, 228, 228));
  card->addSubview(middle);
  platform::LayoutObjects objects;
  objects.topLevel = {root};
  objects.outlets = {{"view", root},          {"bgView", card},          {"myTenderPriceLabel", price},
                     {"heshouPriceLabel", total}, {"feeLabel", fees},     {"cancelButton", cancel},
                     {"confirmButton", confirm}};
  return objects;
}

// "%.2f" of a price text, exactly (a text that is no number shows 0.00).
std::string twoDecimals(const std::string& price) { return convertStringToDecimal(price).fixedText(2); }

}  // namespace

TenderAlertViewController::TenderAlertViewController() : BaseViewController(kLayoutName) { registerLayout(); }

void TenderAlertViewController::registerLayout() {
  // Each alert's constructor comes through here; the first registers the layout and later ones
  // find the name taken.
  if (!platform::LayoutRegistry::hasLayout(kLayoutName)) platform::LayoutRegistry::registerLayout(kLayoutName, buildLayout);
}

void TenderAlertViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto card = bgView()) card->layer().setCornerRadius(2);
  // The stored texts are read as the view loads, so they must be set before that. Prices are
  // brought to two decimals, "12.5" to "12.50", while the fee texts go in as they are.
  setMyTenderPriceWithPrice(twoDecimals(myTenderPrice_));
  setHeshouPriceWithPrice(twoDecimals(totalFee_));
  setTradeFeeWithFee(tradeFee_, serviceFee_);
  for (const auto& button : {cancelButton(), confirmButton()}) {
    if (!button) continue;
    button->setBackgroundImage(buttonImageFromColor(Color::rgb(242, 242, 242), button->bounds()),
                               ControlState::Highlighted);
  }
  // The view tree holds the button and the button holds its action, so a strong capture of the
  // controller could form a cycle that keeps them all alive.
  if (auto b = cancelButton())
    b->addTarget(this, platform::ControlEventTouchUpInside,
                 platform::weakBind(this, [](TenderAlertViewController& self, platform::Control& c) { self.cancelClick(c); }));
  if (auto b = confirmButton())
    b->addTarget(this, platform::ControlEventTouchUpInside,
                 platform::weakBind(this, [](TenderAlertViewController& self, platform::Control& c) { self.confirmClick(c); }));
}

// The range counts UTF-16 units, not the string's UTF-8 bytes, of which the prefix has 21. For
// "12.50" it is {7, 5}: the digits turn orange and 万元 does not. A reworded prefix needs a new
// start value.
void TenderAlertViewController::setMyTenderPriceWithPrice(const std::string& price) {
  auto label = myTenderPriceLabel();
  if (!label) return;
  // The price starts right after the full-width colon, seven characters in.
  label->setAttributedText(convertStrToAttributedString("您的投标金额：" + price + "万元",
                                                        {7, platform::utf16Length(price)}, carpage::orange(),
                                                        std::nullopt));
}

void TenderAlertViewController::setHeshouPriceWithPrice(const std::string& price) {
  if (auto label = heshouPriceLabel()) label->setText("当前合手价：" + price + "万元");
}

// Fees are in yuan (元), while the two price lines are in units of ten thousand (万元).
void TenderAlertViewController::setTradeFeeWithFee(const std::string& tradeFee, const std::string& serviceFee) {
  if (auto label = feeLabel()) label->setText("包含交易佣金" + tradeFee + "元，交付服务费" + serviceFee + "元。");
}

// The callback is moved out first because answer clears both members before it runs anything.
void TenderAlertViewController::confirmClick(platform::Control&) { answer(std::exchange(confirmButtonClicked_, nullptr)); }

void TenderAlertViewController::cancelClick(platform::Control&) { answer(std::exchange(cancelButtonClicked_, nullptr)); }

void TenderAlertViewController::answer(std::function<void()> action) {
  // The sheet answers once: a second tap, while it fades or before, neither tenders again nor
  // takes back what the first chose.
  confirmButtonClicked_ = nullptr;
  // Clearing comes before the call, so a tap that arrives while the callback runs finds both
  // empty. After a confirm, a tap on cancel passes an empty function and nothing happens.
  cancelButtonClicked_ = nullptr;
  if (action) action();
}

// Only the size of the frame counts; its origin is ignored.
platform::Image TenderAlertViewController::buttonImageFromColor(Color color, Rect frame) {
  return platform::Image::solid(color, frame.size);
}

}  // namespace app
