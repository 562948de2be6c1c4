/*
 * Builds and runs one customer-manager row that can be given one record after another. configCell
 * stores the record, writes its texts and ends in evaluatingStatus(false), which derives the
 * reminder line, the fold button's visibility and its title from the record's `appraise`. A tap on
 * the fold button reads that title back to choose between withdrawing a change and toggling the
 * rating strip, then reports through a stored callback. The rating buttons likewise only call
 * callbacks, which may be unset. layoutSubviews replaces most of the constructor's frames with
 * ones fitted to the real width.
 */
#include "account/CustomerManagerTableViewCell.h"

#include <algorithm>

#include "account/CustomerManagerPageLook.h"

#include "core/util/Palette.h"
#include "platform/services/Telephone.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {
// Has to agree with the controller's kRowHeight, since the reminder is sized to end just above
// this height.
constexpr double kFoldedHeight = 105;
// The strip begins below the folded height of 105 and, being 46 high, ends at 158, inside the
// controller's open height of 165.
constexpr double kRatingStripTop = 112;
const Color kManagerRowInk = Color::rgb(51, 51, 51);
const Color kManagerRowGrey = Color::rgb(153, 153, 153);
}  // namespace

CustomerManagerTableViewCell::CustomerManagerTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, "CustomerManagerTableViewCell") {
  auto& content = *contentView();
  head_ = platform::makeView<platform::ImageView>(Rect::make(15, 14, 46, 46));
  head_->setImage(platform::Image::named("customerManager_head"));
  name_ = platform::makeView<platform::Label>(Rect::make(72, 14, 120, 22));
  name_->setFont(platform::Font::system(16));
  name_->setTextColor(kManagerRowInk);
  city_ = platform::makeView<platform::Label>(Rect::make(190, 16, 80, 20));
  city_->setFont(platform::Font::system(13));
  city_->setTextColor(kManagerRowGrey);
  telephone_ = platform::Button::make();
  telephone_->setFrame(Rect::make(72, 40, 150, 22));
  telephone_->titleLabel()->setFont(platform::Font::system(14));
  telephone_->setTitleColor(palette::orange(), ControlState::Normal);
  fold_ = platform::Button::make();
  fold_->setFrame(Rect::make(280, 24, 80, 30));
  fold_->titleLabel()->setFont(platform::Font::system(14));
  fold_->setTitle(kFoldTitle, ControlState::Normal);
  fold_->setTitleColor(Color::white(), ControlState::Normal);
  reminder_ = platform::makeView<platform::Label>(Rect::make(15, 68, 345, 30));
  reminder_->setFont(platform::Font::system(13));
  reminder_->setTextColor(kManagerRowGrey);
  reminder_->setNumberOfLines(0);
  arrow_ = platform::makeView<platform::ImageView>(Rect::make(310, kRatingStripTop - 10, 14, 10));
  arrow_->setImage(platform::Image::named("customerManager_arrow"));
  bottom_ = platform::makeView<platform::View>(Rect::make(0, kRatingStripTop, 375, 46));
  bottom_->setBackgroundColor(palette::pageGrey());
  // ratingButton adds each button to `bottom_`, so the strip has to exist before these four calls.
  give_ = ratingButton("打赏", &CustomerManagerTableViewCell::giveMoney);
  good_ = ratingButton("好评", &CustomerManagerTableViewCell::goodPraise);
  bad_ = ratingButton("差评", &CustomerManagerTableViewCell::badPraise);
  change_ = ratingButton("换人", &CustomerManagerTableViewCell::changeManager);
  // The element type is spelled out because the list mixes image views, labels, buttons and a
  // plain view, which share only the base pointer type.
  for (const std::shared_ptr<platform::View>& view :
       std::initializer_list<std::shared_ptr<platform::View>>{head_, name_, city_, telephone_, fold_, reminder_, arrow_, bottom_}) {
    content.addSubview(view);
  }
  // awakeFromNib: the button looks and no separator insets.
  const platform::EdgeInsets foldCaps{4, 4, 4, 4};
  fold_->setBackgroundImage(platform::Image::named("carlist_button_orange").resizableImage(foldCaps), ControlState::Normal);
  fold_->setBackgroundImage(platform::Image::named("carlist_button_orange_pressed").resizableImage(foldCaps),
                            ControlState::Highlighted);
  // The buttons live inside the row, so their actions may hold the row plainly.
  fold_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { evaluateManagerButtonClicked(); });
  telephone_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { callManager(); });
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
  setBackgroundColor(Color::white());
}

std::shared_ptr<platform::Button> CustomerManagerTableViewCell::ratingButton(const char* title,
                                                                             void (CustomerManagerTableViewCell::*tap)()) {
  auto button = platform::Button::make();
  button->setTitle(std::string(title), ControlState::Normal);
  button->setTitleColor(palette::orange(), ControlState::Normal);
  button->titleLabel()->setFont(platform::Font::system(14));
  const platform::EdgeInsets caps{3, 3, 3, 3};
  button->setBackgroundImage(platform::Image::named("apaiseButtonBg_nomal").resizableImage(caps), ControlState::Normal);
  button->setBackgroundImage(platform::Image::named("apaiseButtonBg_nomal_pressed").resizableImage(caps),
                             ControlState::Highlighted);
  // `tap` is one of the private forwarding methods. It looks up its callback at the moment of the
  // tap, so callbacks may be set or replaced after the row is built.
  button->addTarget(this, platform::ControlEventTouchUpInside, [this, tap](platform::Control&) { (this->*tap)(); });
  bottom_->addSubview(button);
  return button;
}

std::string CustomerManagerTableViewCell::reminderText(int64_t state, const std::string& fullName) {
  switch (state) {
    case 0: return "客户经理" + fullName + "竭诚为您服务";
    case 1: return "本月已给予客户经理" + fullName + "打赏100元";
    case 2: return "本月已对客户经理" + fullName + "评价为好评";
    case 3: return "本月已对客户经理" + fullName + "评价为差评";
    case 5: return "新客户经理" + fullName + "竭诚为您服务";
    case 6: return "换人投诉已受理，72小时内处理完毕";
    // Reached by 4 and by any unlisted number. showsFoldButton shows the button for these same
    // states, and for 6, where it withdraws.
    default: return "您可对" + fullName + "的服务进行评价";
  }
}

void CustomerManagerTableViewCell::configCell(std::shared_ptr<KDMCustomerManagerModel> model) {
  model_ = std::move(model);
  const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
  name_->setText(model_ ? text(model_->fullName) : "");
  city_->setText(model_ ? text(model_->cityName) : "");
  const std::string mobile = model_ ? text(model_->mobile) : "";
  // All three states are written even when the number is empty, so the telephone of the previous
  // record does not linger in one of them.
  for (auto state : {ControlState::Normal, ControlState::Highlighted, ControlState::Selected}) {
    telephone_->setTitle(mobile, state);
  }
  isSelected_ = false;
  evaluatingStatus(false);
  setNeedsLayout();
}

void CustomerManagerTableViewCell::evaluatingStatus(bool open) {
  // Shown first, so an open row always has the button to fold it again; only the folded branch
  // below may hide it.
  fold_->setHidden(false);
  isSelected_ = open;
  bottom_->setHidden(!open);
  arrow_->setHidden(!open);
  std::string line = kOpenText;
  if (!open) {
    // Without a record the state counts as 0, which hides the button.
    const int64_t state = model_ ? model_->appraise : 0;
    line = reminderText(state, model_ ? model_->fullName.value_or("") : "");
    fold_->setHidden(!showsFoldButton(state));
    // An open row leaves the title alone. Setting it on every fold matters because a row that
    // showed a pending change, state 6, may next show a record that can be rated.
    fold_->setTitle(std::string(state == 6 ? kWithdrawTitle : kFoldTitle), ControlState::Normal);
  }
  reminder_->setAttributedText(spacedText(line, 4));
}

void CustomerManagerTableViewCell::evaluateManagerButtonClicked() {
  // The title set by evaluatingStatus decides the action, so changing either title's use there
  // changes what a tap does. A pending change returns here without unfolding the row.
  if (fold_->titleForState(ControlState::Normal) == std::optional<std::string>(kWithdrawTitle)) {
    if (notChangeManager_) notChangeManager_();
    return;
  }
  const bool open = !isSelected_;
  // The row switches itself before the callback runs, so the owner receives the state already on
  // screen: true after opening, false after folding.
  evaluatingStatus(open);
  if (evaluateManager_) evaluateManager_(open);
}

// One call per tap through the system's dialler; nothing is added to the row.
void CustomerManagerTableViewCell::callManager() {
  if (model_) platform::callTelephone(model_->mobile.value_or(""));
}

void CustomerManagerTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  fold_->setFrame(Rect::make(width - 95, 24, 80, 30));
  // The city follows the name by 8 points. A name 60 wide puts it at 72 + 68 = 140; from 142 on,
  // the cap of 150 holds it at 222.
  city_->setFrame(Rect::make(72 + std::min(150.0, name_->sizeThatFits({150, 22}).width + 8), 16, 80, 20));
  // The right edge stops at width - 100, 5 points short of the fold button, so the two tap areas
  // never overlap. At a width of 320 the number gets at most 148 points.
  telephone_->setFrame(Rect::make(72, 40, std::min(width - 72 - 100, telephone_->sizeThatFits({200, 22}).width), 22));
  // The height comes to 105 - 66 - 6 = 33, leaving 6 points under the text in a folded row.
  reminder_->setFrame(Rect::make(15, 66, width - 30, kFoldedHeight - 66 - 6));
  // Centred under the fold button: both have their middle at width - 55. Its lower edge touches
  // the strip's top at 112.
  arrow_->setFrame(Rect::make(width - 62, kRatingStripTop - 9, 14, 9));
  bottom_->setFrame(Rect::make(0, kRatingStripTop, width, 46));
  // Four equal buttons with margins of 15 and three gaps. At a width of 375 each is (375 - 30 -
  // 30) / 4 = 78.75 wide, and the last ends at 360.
  const double gap = 10, buttonWidth = (width - 30 - 3 * gap) / 4;
  int i = 0;
  for (auto& button : {give_, good_, bad_, change_}) {
    button->setFrame(Rect::make(15 + i * (buttonWidth + gap), 8, buttonWidth, 30));
    ++i;
  }
}

}  // namespace app
