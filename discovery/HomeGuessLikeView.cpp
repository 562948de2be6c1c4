/*
 * Draws a dimmed full-window overlay with a centred white box holding two car slots and three
 * buttons, and reports the dealer's choice through one stored callback. The owner fills the slots
 * with setCars, then calls showWithCompletion, which needs the view to be held by a shared_ptr
 * already. The close and confirm buttons run the callback and then fade the view out, while the
 * check box only writes the pop-up setting and leaves the box open.
 */
#include "discovery/HomeGuessLikeView.h"

#include "core/util/Palette.h"
#include "discovery/GuessLikePopManager.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

const platform::Color kDark = platform::Color::rgb(51, 51, 51);
const platform::Color kGrey = platform::Color::rgb(153, 153, 153);
constexpr double kBoxWidth = 280;
constexpr double kBoxHeight = 250;

std::shared_ptr<platform::Label> label(double size, platform::Color color) {
  auto made = platform::makeView<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  made->setNumberOfLines(0);
  return made;
}

}  // namespace

HomeGuessLikeView::HomeGuessLikeView()
    : containerView_(platform::makeView<platform::View>()),
      titleLabel_(label(17, kDark)),
      carNameLabel1_(label(15, kDark)),
      carDescLabel1_(label(13, kGrey)),
      carNameLabel2_(label(15, kDark)),
      carDescLabel2_(label(13, kGrey)),
      sepLine_(platform::makeView<platform::View>()) {
  setBackgroundColor(platform::Color::black(0.5));
  containerView_->setBackgroundColor(platform::Color::white());
  containerView_->layer().setCornerRadius(8);
  containerView_->setClipsToBounds(true);
  titleLabel_->setText("猜你喜欢");
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  sepLine_->setBackgroundColor(platform::Color::rgb(230, 230, 230));
  checkButton_ = makeButton("不再提醒");
  checkButton_->setTitleColor(kGrey, platform::ControlState::Normal);
  checkButton_->setTitle("☑ 不再提醒", platform::ControlState::Selected);
  checkButton_->setTitle("☐ 不再提醒", platform::ControlState::Normal);
  closeButton_ = makeButton("关闭");
  confirmButton_ = makeButton("去看看");
  confirmButton_->setTitleColor(palette::orange(), platform::ControlState::Normal);
  // No shared owner exists yet while the view is being made, so a weak binding made here would
  // never run; the buttons live inside the view and never outlive it.
  auto add = [this](auto action, const std::shared_ptr<platform::Button>& button) {
    button->addTarget(this, platform::ControlEventTouchUpInside, [this, action](platform::Control&) { (this->*action)(); });
  };
  add(&HomeGuessLikeView::clickCheckButton, checkButton_);
  add(&HomeGuessLikeView::clickCloseButton, closeButton_);
  add(&HomeGuessLikeView::clickConfirmButton, confirmButton_);
  for (const std::shared_ptr<platform::View>& view :
       std::initializer_list<std::shared_ptr<platform::View>>{titleLabel_, carNameLabel1_, carDescLabel1_, sepLine_,
                                                              carNameLabel2_, carDescLabel2_, checkButton_, closeButton_,
                                                              confirmButton_}) {
    containerView_->addSubview(view);
  }
  addSubview(containerView_);
}

// Builds the look and press feedback shared by the three buttons. The constructor adds the click
// action afterwards on the same touch-up event, so that event carries two handlers.
std::shared_ptr<platform::Button> HomeGuessLikeView::makeButton(const std::string& title) {
  auto button = platform::Button::make();
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(kDark, platform::ControlState::Normal);
  button->titleLabel()->setFont(platform::Font::system(15));
  // Pressed, the button turns light grey until the touch ends or leaves it.
  button->addTarget(this, platform::ControlEventTouchDown, [](platform::Control& control) {
    control.setBackgroundColor(platform::Color::rgb(248, 248, 248));
  });
  for (auto event : {platform::ControlEventTouchDragExit, platform::ControlEventTouchUpInside}) {
    button->addTarget(this, event, [](platform::Control& control) { control.setBackgroundColor(platform::Color::clear()); });
  }
  return button;
}

// Only the box moves with the view's size; everything inside it has fixed numbers. On a 320 by 568
// screen the box starts at x = (320 - 280) / 2 = 20 and y = (568 - 250) / 2 = 159. The bottom
// buttons start at 250 - 40 = 210, just 4 points below the check box, which ends at 184 + 22 =
// 206.
void HomeGuessLikeView::layoutSubviews() {
  platform::View::layoutSubviews();
  const platform::Rect area = bounds();
  containerView_->setFrame({(area.size.width - kBoxWidth) / 2, (area.size.height - kBoxHeight) / 2, kBoxWidth, kBoxHeight});
  const double inner = kBoxWidth - 40;
  titleLabel_->setFrame({20, 14, inner, 24});
  // The names wrap at their own width.
  carNameLabel1_->setPreferredMaxLayoutWidth(inner);
  carNameLabel2_->setPreferredMaxLayoutWidth(inner);
  carNameLabel1_->setFrame({20, 50, inner, 40});
  carDescLabel1_->setFrame({20, 90, inner, 18});
  sepLine_->setFrame({20, 116, inner, 0.5});
  carNameLabel2_->setFrame({20, 122, inner, 40});
  carDescLabel2_->setFrame({20, 162, inner, 18});
  checkButton_->setFrame({20, 184, inner, 22});
  closeButton_->setFrame({0, kBoxHeight - 40, kBoxWidth / 2, 40});
  confirmButton_->setFrame({kBoxWidth / 2, kBoxHeight - 40, kBoxWidth / 2, 40});
}

// One car fills the first slot and blanks the second together with its line; cars past the second
// are ignored. An empty list leaves the first slot's text as it was, so a reused view keeps its
// earlier car there.
void HomeGuessLikeView::setCars(const std::vector<HomeGuessLikeCar>& cars) {
  if (!cars.empty()) {
    carNameLabel1_->setText(cars[0].carName);
    carDescLabel1_->setText(cars[0].carDesc);
  }
  if (cars.size() < 2) {
    carNameLabel2_->setText("");
    carDescLabel2_->setText("");
    sepLine_->setHidden(true);
  } else {
    carNameLabel2_->setText(cars[1].carName);
    carDescLabel2_->setText(cars[1].carDesc);
    sepLine_->setHidden(false);
  }
  setNeedsLayout();
}

void HomeGuessLikeView::showWithCompletion(std::function<void(bool)> completion) {
  completion_ = std::move(completion);
  const platform::Rect screen = platform::screenBounds();
  setFrame({0, 0, screen.size.width, screen.size.height});
  auto window = platform::Window::keyWindow();
  // Without a key window nothing is shown, and the callback stays stored without being run.
  if (!window) return;
  // The view is transparent before it joins the window and laid out before the fade starts, so the
  // box fades in at its final place.
  setAlpha(0);
  window->addSubview(shared_from_this());
  layoutIfNeeded();
  platform::View::animate(kFadeSeconds, [this] { setAlpha(1); });
}

void HomeGuessLikeView::dismiss() {
  // The end of the fade holds the view only weakly: if it has been released by then, there is
  // nothing left to remove.
  std::weak_ptr<platform::View> weak = weak_from_this();
  platform::View::animate(kFadeSeconds, [this] { setAlpha(0); }, [weak](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
}

void HomeGuessLikeView::clickConfirmButton() {
  if (completion_) completion_(true);
  dismiss();
}

void HomeGuessLikeView::clickCloseButton() {
  if (completion_) completion_(false);
  dismiss();
}

void HomeGuessLikeView::clickCheckButton() {
  // Reads the state before the tap flips it. Unticked, isSelected() is false, so the pop-up is set
  // to disabled and the box then becomes ticked; the next tap passes true and clears the tick.
  // Swapping the two lines would reverse the setting.
  GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(checkButton_->isSelected());
  checkButton_->setSelected(!checkButton_->isSelected());
}

}  // namespace app
