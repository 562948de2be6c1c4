/*
 * Shows a two-button panel over a dimmed, window-wide backdrop and reports which button was
 * pressed. Showing it stores the completion, attaches the view to the key window and fades it in;
 * either button then calls the completion and fades the view out. The panel's height follows the
 * measured text, so the final frames are set in the layout pass. The view must be owned by a
 * shared_ptr, because showing, answering and dismissing all call shared_from_this.
 */
#include "lookups/HomeEmissionTipsAlertView.h"

#include "core/util/Palette.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {

constexpr double kFade = 0.2;
constexpr double kPanelWidth = 270;
constexpr double kButtonHeight = 44;

}  // namespace

std::shared_ptr<HomeEmissionTipsAlertView> HomeEmissionTipsAlertView::make() {
  return std::make_shared<HomeEmissionTipsAlertView>();
}

// The heights given here are provisional until layoutSubviews measures the text. No shared_ptr
// owns the object yet, so shared_from_this cannot be used in the constructor and the button
// handlers hold a plain this.
HomeEmissionTipsAlertView::HomeEmissionTipsAlertView() : platform::View(platform::screenBounds()) {
  setBackgroundColor(Color::black().withAlpha(0.5));
  containerView_ = platform::makeView<platform::View>(Rect::make(0, 0, kPanelWidth, 200));
  containerView_->setBackgroundColor(Color::white());
  containerView_->layer().setCornerRadius(6);
  containerView_->setClipsToBounds(true);
  titleLabel_ = platform::makeView<platform::Label>(Rect::make(0, 18, kPanelWidth, 22));
  titleLabel_->setText("免责声明");
  titleLabel_->setFont(platform::Font::boldSystem(17));
  titleLabel_->setTextColor(Color::rgb(38, 43, 47));
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  contentLabel = platform::makeView<platform::Label>(Rect::make(18, 50, kPanelWidth - 36, 100));
  contentLabel->setFont(platform::Font::system(14));
  contentLabel->setTextColor(palette::plainText());
  contentLabel->setNumberOfLines(0);
  platform::ParagraphStyle style;
  style.lineSpacing = 2;
  platform::AttributedString text(kContentText);
  text.addAttributes({.paragraph = style}, {0, text.length()});
  contentLabel->setAttributedText(text);
  // Gives both buttons their common look and press colours; the action for a completed tap is
  // added to each one afterwards.
  auto button = [this](const char* title, Color color) {
    auto b = platform::Button::make();
    b->setTitle(title, ControlState::Normal);
    b->setTitleColor(color, ControlState::Normal);
    b->titleLabel()->setFont(platform::Font::system(16));
    b->addTarget(this, platform::ControlEventTouchDown, [](platform::Control& c) { buttonTouchDown(c); });
    b->addTarget(this, platform::ControlEventTouchDragExit, [](platform::Control& c) { buttonTouchExit(c); });
    containerView_->addSubview(b);
    return b;
  };
  cancelButton_ = button("取消", Color::rgb(132, 132, 132));
  confirmButton_ = button("同意并继续", palette::orange());
  cancelButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { clickCancelButton(); });
  confirmButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { clickConfirmButton(); });
  containerView_->addSubview(titleLabel_);
  containerView_->addSubview(contentLabel);
  addSubview(containerView_);
}

void HomeEmissionTipsAlertView::showWithCompletion(Completion completion) {
  completion_ = std::move(completion);
  setFrame(Rect::make(0, 0, platform::screenBounds().width(), platform::screenBounds().height()));
  // An alert of its own kind: back does nothing while it shows, its buttons answer it.
  if (auto window = platform::Window::keyWindow()) {
    // The view is attached before it is marked modal and before the fade starts.
    window->addSubview(shared_from_this());
    window->markModal(shared_from_this());
  }
  // Starts fully transparent so the animation has a change to show. The closure holds the view
  // weakly, so a fade alone does not keep it alive.
  setAlpha(0);
  std::weak_ptr<View> weak = shared_from_this();
  platform::View::animate(kFade, [weak] {
    if (auto self = weak.lock()) self->setAlpha(1);
  });
  setNeedsLayout();
  // Places the panel now, so the fade does not begin with the constructor's provisional frames.
  layoutIfNeeded();
}

void HomeEmissionTipsAlertView::finish(int64_t button) {
  auto self = shared_from_this();  // the completion may drop the last other owner
  // The completion is copied before the call, so it stays valid if it shows the alert again or
  // otherwise replaces completion_. An empty one is skipped and the alert still closes.
  if (auto completion = completion_) completion(button);
  dismiss();
}

void HomeEmissionTipsAlertView::clickConfirmButton() { finish(1); }

void HomeEmissionTipsAlertView::clickCancelButton() { finish(0); }

// Both closures own the view, which keeps it alive until the fade has ended and it has left the
// window. Called directly, this closes the alert without answering the completion.
void HomeEmissionTipsAlertView::dismiss() {
  auto self = shared_from_this();
  platform::View::animate(kFade, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void HomeEmissionTipsAlertView::buttonTouchDown(platform::Control& button) {
  button.setBackgroundColor(Color::rgb(248, 248, 248));
}

void HomeEmissionTipsAlertView::buttonTouchExit(platform::Control& button) { button.setBackgroundColor(Color::clear()); }

// With text 80 high the buttons start at 50 + 80 + 18 = 148 and the panel is 192 high; in a view
// 600 high its top is at 204.
void HomeEmissionTipsAlertView::layoutSubviews() {
  platform::View::layoutSubviews();
  const double textWidth = kPanelWidth - 36;
  contentLabel->setPreferredMaxLayoutWidth(textWidth);
  // Measured from the styled runs, not the bare string, so the added line spacing counts and the
  // last line is not cut off.
  const auto runs = contentLabel->attributedText()->styledRuns(contentLabel->font(), {});
  const double textHeight = platform::text::layout(runs, textWidth).size.height;
  contentLabel->setFrame(Rect::make(18, 50, textWidth, textHeight));
  const double buttonsY = 50 + textHeight + 18;
  cancelButton_->setFrame(Rect::make(0, buttonsY, kPanelWidth / 2, kButtonHeight));
  confirmButton_->setFrame(Rect::make(kPanelWidth / 2, buttonsY, kPanelWidth / 2, kButtonHeight));
  const double height = buttonsY + kButtonHeight;
  const Rect bounds = this->bounds();
  containerView_->setFrame(
      Rect::make((bounds.width() - kPanelWidth) / 2, (bounds.height() - height) / 2, kPanelWidth, height));
}

}  // namespace app
