/*
 * Lets the dealer pick one of the offered top-up amounts and pay it by card. The registered layout
 * supplies a table with a single tall cell; viewDidLoad collects its outlets, wires the buttons
 * and fits them to the offers. Tapping an offer stores its fen in payAmount_, and the confirm
 * button hands that amount to the shared payment driver, whose code decides the message shown. An
 * amount of zero or less means nothing is chosen. Leaving the page takes down the overlay and
 * tells the driver that the presenting page has gone.
 */
#include "money/PayMarginViewController.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/BackButtonHandling.h"
#include "core/FullScreenTable.h"
#include "core/util/Decimal.h"
#include "core/util/Palette.h"
#include "money/AvailableDeposit.h"
#include "money/KDMPay.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// Used both for the cell's frame and for the row height the table asks for, so the two cannot
// drift apart.
constexpr double kRowHeight = 600;
constexpr double kButtonsTop = 52;
constexpr double kButtonHeight = 44;

// The largest amount the page orders, in yuan. An offer beyond it is a fault of the server's list
// (its fen would not even fit the order's integer), refused rather than ordered.
constexpr int64_t kMaxTopUpYuan = 100000000;

// An offered amount in fen, from its whole yuan (the fraction is dropped first, as is anything
// from an exponent on: "12.5" gives 1200, "300元" 30000, a text without a number 0); none
// beyond the bound either way. Read exactly, so no size of text can overflow.
std::optional<int64_t> fenOfOption(const std::string& option) {
  const std::string_view text(option);
  // Cutting at the first e or E keeps an exponent from scaling the amount: "1e3" is read as "1"
  // and gives 100 fen. Without either letter find_first_of returns npos and the whole text is
  // kept.
  const std::optional<Decimal> number = Decimal::parse(text.substr(0, text.find_first_of("eE")));
  if (!number) return 0;
  const Decimal yuan = number->truncated(0);
  const Decimal bound = Decimal::fromInteger(kMaxTopUpYuan);
  // The bound itself is allowed: 100000000 yuan gives 10000000000 fen, well within int64_t. A
  // negative offer inside the bound passes here, "-5" giving -500, and is stopped by the confirm
  // button's check for a positive amount.
  if (yuan > bound || yuan < -bound) return std::nullopt;
  const std::string digits = yuan.stringValue();
  int64_t whole = 0;
  // The value is whole and at most nine digits long by now, so it fits and the multiplication
  // below cannot overflow.
  std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  return whole * 100;
}

// Equal caps on the four sides keep the image's border unscaled while its middle stretches to the
// button's size.
platform::Image stretched(const std::string& name, double cap) {
  return platform::Image::named(name).resizableImage({cap, cap, cap, cap}, platform::ImageResizingMode::Stretch);
}

}  // namespace

PayMarginViewController::PayMarginViewController(std::vector<std::string> moneyOptions)
    : BaseViewController(kLayoutName), options_(std::move(moneyOptions)) {}

// The outlet names filed here are the ones viewDidLoad looks up by text; a name changed on one
// side only leaves that control unwired or missing.
void PayMarginViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const platform::Rect screen = platform::screenBounds();
    auto [view, table] = FullScreenTable::make({.tableColor = platform::Color::clear(), .separators = false});

    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::clear());
    cell->setFrame({0, 0, screen.size.width, kRowHeight});
    auto content = cell->contentView();
    auto title = platform::makeView<platform::Label>(platform::Rect{15, 16, screen.size.width - 30, 20});
    title->setText("请选择充值金额");
    title->setFont(platform::Font::system(15));
    title->setTextColor(platform::Color::rgb(51, 51, 51));
    content->addSubview(title);
    // Added before the buttons so that it lies beneath them. It reaches 8 points above and below
    // the row: y 44 to 104 around buttons at 52 to 96.
    auto line = platform::makeView<platform::ImageView>(
        platform::Rect{0, kButtonsTop - 8, screen.size.width, kButtonHeight + 16});
    content->addSubview(line);
    objects.outlets["backgroundLineImageView"] = line;
    for (int i = 0; i < kMaxButtonsInRow; ++i) {
      auto button = platform::Button::make();
      // The x position and the width of 60 are provisional; configMoneyButtons replaces both once
      // the offers are known and keeps the top and height set here.
      button->setFrame({kButtonLeading + i * (60 + kButtonInterval), kButtonsTop, 60, kButtonHeight});
      button->setTitleColor(platform::Color::rgb(51, 51, 51), platform::ControlState::Normal);
      button->setTitleColor(palette::orange(), platform::ControlState::Selected);
      button->titleLabel()->setFont(platform::Font::system(16));
      content->addSubview(button);
      objects.outlets["moneyButton" + std::to_string(i)] = button;
    }
    auto note = platform::makeView<platform::Label>(
        platform::Rect{15, kButtonsTop + kButtonHeight + 20, screen.size.width - 30, 40});
    note->setText("充值将通过银联在线支付完成，到账后可用保证金即时增加。");
    note->setNumberOfLines(0);
    note->setFont(platform::Font::system(13));
    note->setTextColor(platform::Color::rgb(153, 153, 153));
    content->addSubview(note);
    auto confirm = platform::Button::make();
    confirm->setFrame({15, kButtonsTop + kButtonHeight + 80, screen.size.width - 30, 44});
    confirm->setTitle("确认充值", platform::ControlState::Normal);
    confirm->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
    content->addSubview(confirm);
    objects.outlets["confirmButton"] = confirm;
    objects.outlets["cell"] = cell;
    objects.outlets["tableView"] = table;
    objects.outlets["view"] = view;
    // The cell is not a subview of the view, so it is listed beside it as a top-level object of
    // its own.
    objects.topLevel = {view, cell};
    return objects;
  });
}

// Shares out what is left of the screen after the two side margins and the gaps between buttons.
// Three offers have two gaps, so the rest is divided by three. Offers beyond kMaxButtonsInRow do
// not count, as there is no button for them, and none at all gives 0 instead of a division by
// zero. Truncating keeps the row from growing wider than the screen by rounding.
double PayMarginViewController::buttonWidth(std::size_t optionCount, double screenWidth) {
  const auto n = static_cast<double>(std::min<std::size_t>(optionCount, kMaxButtonsInRow));
  if (n <= 0) return 0;
  return std::trunc((screenWidth - 2 * kButtonLeading - (n - 1) * kButtonInterval) / n);
}

void PayMarginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("充值保证金");
  attachBackButton(*this);
  // Collected in ascending order because a button's place in moneyButtons_ is also the index of
  // its offer in options_.
  for (int i = 0; i < kMaxButtonsInRow; ++i) {
    if (auto button = outlet<platform::Button>("moneyButton" + std::to_string(i))) moneyButtons_.push_back(button);
  }
  cell_ = outlet<platform::TableViewCell>("cell");
  tableView_ = outlet<platform::TableView>("tableView");
  backgroundLineImageView_ = outlet<platform::ImageView>("backgroundLineImageView");
  auto confirm = outlet<platform::Button>("confirmButton");
  confirmButton_ = confirm;
  if (confirm) {
    confirm->setBackgroundImage(stretched("conformButtonOrange", 4), platform::ControlState::Normal);
    confirm->setBackgroundImage(stretched("conformButtonOrange_pressed", 4), platform::ControlState::Highlighted);
    // Bound weakly, so the button's handler does not keep the page alive through its own view.
    confirm->addTarget(this, platform::ControlEventTouchUpInside,
                       platform::weakBind(this, [](PayMarginViewController& self, platform::Control&) {
                         self.clickConfirmButton();
                       }));
  }
  for (auto& button : moneyButtons_) {
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](PayMarginViewController& self, platform::Control& sender) {
                        if (auto* tapped = dynamic_cast<platform::Button*>(&sender)) self.clickMoneyButton(*tapped);
                      }));
  }
  // Must follow the collecting of the buttons above; before that there would be nothing to title
  // or place.
  configMoneyButtons();
  if (auto line = backgroundLineImageView_.lock()) line->setImage(stretched("common_button_gray_line", 4));
  if (auto table = tableView_.lock()) {
    auto self = std::static_pointer_cast<PayMarginViewController>(shared_from_this());
    // These pointers share ownership with the page but point at its data source and delegate
    // bases, so no second owner is created for the same object.
    table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
    table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
    table->reloadData();
  }
}

void PayMarginViewController::configMoneyButtons() {
  std::size_t shown = 0;
  for (std::size_t i = 0; i < moneyButtons_.size(); ++i) {
    auto& button = moneyButtons_[i];
    // Buttons past the last offer are hidden; offers past the last button are simply not shown.
    if (i < options_.size()) {
      button->setTitle(options_[i] + "元", platform::ControlState::Normal);
      button->setBackgroundImage(stretched("common_button_gray_line", 3), platform::ControlState::Normal);
      button->setBackgroundImage(stretched("common_button_gray_line", 3), platform::ControlState::Highlighted);
      button->setHidden(false);
      ++shown;
    } else {
      button->setHidden(true);
    }
  }
  // Widths are worked out from the number of offers, so fewer offers give wider buttons. The loop
  // below also places the hidden ones, which does no harm since they are not seen.
  const double width = buttonWidth(options_.size(), platform::screenBounds().size.width);
  for (std::size_t i = 0; i < moneyButtons_.size(); ++i) {
    platform::Rect frame = moneyButtons_[i]->frame();
    frame.origin.x = kButtonLeading + static_cast<double>(i) * (width + kButtonInterval);
    frame.size.width = width;
    moneyButtons_[i]->setFrame(frame);
  }
  (void)shown;
}

void PayMarginViewController::clickMoneyButton(const platform::Button& sender) {
  // Starts at one past the last button, which stands for "not found" if the sender is none of
  // them.
  std::size_t index = moneyButtons_.size();
  for (std::size_t i = 0; i < moneyButtons_.size(); ++i) {
    if (moneyButtons_[i].get() == &sender) index = i;
  }
  // Refuses an unknown sender as well as a button with no offer behind it, so options_ is not read
  // out of range.
  if (index >= options_.size() || index >= moneyButtons_.size()) return;
  const std::optional<int64_t> fen = fenOfOption(options_[index]);
  if (!fen) {
    // Beyond any top-up: a fault of the offer, never ordered.
    payAmount_ = 0;
    // The earlier choice is cleared with the amount, so no button looks chosen while the confirm
    // button would refuse.
    for (auto& button : moneyButtons_) button->setSelected(false);
    TaviProgressHUD::showInfoWithStatus(kAmountTooLargeText);
    return;
  }
  // Can still be 0, for an offer such as "0.5" or one without a number; the button then looks
  // selected, but confirming asks for an amount.
  payAmount_ = *fen;
  // Selects the tapped button and deselects the others in one pass; tapping it again leaves it
  // selected.
  for (std::size_t i = 0; i < moneyButtons_.size(); ++i) moneyButtons_[i]->setSelected(i == index);
}

// Hands the chosen fen to the driver with this page as presenter. The returned flag says only
// whether the payment was started; its outcome comes through the completion, as 0 for paid,
// kUnconfirmed for not yet known, and any other code for failure.
void PayMarginViewController::clickConfirmButton() {
  if (payAmount_ <= 0) {
    TaviProgressHUD::showInfoWithStatus("请选择充值金额");
    return;
  }
  auto self = std::static_pointer_cast<PayMarginViewController>(shared_from_this());
  // The completion holds the page until the driver has given its code.
  const bool accepted = KDMPay::sharedInstance().payAmount(payAmount_, KDMPay::kMethodCardPayment, self,
                                                           [self](int64_t code) {
                                                             if (code == 0) {
                                                               TaviProgressHUD::showInfoWithStatus("充值成功");
                                                               // The new balance counts at once,
                                                               // wherever the dealer goes next.
                                                               AvailableDeposit::refresh();
                                                               // Runs after the balance refresh has been asked for,
                                                               // and only for code 0; an unconfirmed payment does
                                                               // not call it.
                                                               if (self->successHandler_) self->successHandler_();
                                                             } else if (code == KDMPay::kUnconfirmed) {
                                                               // Not known yet; the driver asks again.
                                                               TaviProgressHUD::showInfoWithStatus(kUnconfirmedText);
                                                             } else {
                                                               TaviProgressHUD::showInfoWithStatus("充值失败");
                                                             }
                                                           });
  // A call the driver ignored (a payment still under way) gets no code, so no wheel either. While
  // the host is asked again about the last one, the dealer hears why nothing starts.
  if (accepted) {
    // Shown only for an accepted call, since the completion that reports an outcome belongs to
    // that call alone.
    TaviProgressHUD::showWithStatus("加载中", *this);
  } else if (KDMPay::sharedInstance().isConfirmingAgain()) {
    TaviProgressHUD::showInfoWithStatus(kUnconfirmedText);
  }
}

void PayMarginViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The overlay is shared by the app, so a wheel started here would otherwise stay up over the
  // next page.
  TaviProgressHUD::dismiss();
  // As soon as the page starts to go: the payment sheet over it must not stay to be paid on.
  KDMPay::sharedInstance().presentingPageLeft(this);
}

// With no cell the table is empty, so cellForRowAtIndexPath is not asked for a row it cannot give.
int PayMarginViewController::numberOfRowsInSection(platform::TableView&, int) { return cell_ ? 1 : 0; }

std::shared_ptr<platform::TableViewCell> PayMarginViewController::cellForRowAtIndexPath(platform::TableView&,
                                                                                      platform::IndexPath) {
  // Hands out the one cell from the layout instead of a new one, so titles, frames and the
  // selected button survive a reload.
  return cell_;
}

double PayMarginViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) {
  return kRowHeight;
}

}  // namespace app
