/*
 * Builds a modal alert panel out of labels and buttons, sizes it to its text and reports which
 * button closed it. The constructor creates the views; applyTheme copies colours and fonts into
 * them, while layoutSubviews reads width, margins and heights from the same theme. Showing puts
 * the panel on a dimmed backdrop in a window, and the weak reference to that backdrop doubles as
 * the visible flag. A showing that is answered ends in buttonTapped, which tells the delegate and
 * then the completion; withdraw ends one and tells neither.
 */
#include "ui/ThemedAlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"

namespace app {

using platform::Button;
using platform::Color;
using platform::ControlState;
using platform::Image;
using platform::Rect;
using platform::View;

namespace {

constexpr double kSeparatorTag = 1;
// The room an alert leaves free above and below it on the screen (the status bar's height).
constexpr double kScreenMargin = 20;

// Puts `view` in `parent` at `index` (the texts come before the buttons) when it is elsewhere.
void keepIn(View& parent, const std::shared_ptr<View>& view, std::size_t index) {
  // A view already in `parent` keeps its place, so repeated layout passes do not reorder the
  // subviews.
  if (view->superview().get() != &parent) parent.insertSubviewAtIndex(view, index);
}

}  // namespace

ThemedAlertView::ThemedAlertView(std::string title, std::string message,
                                 std::weak_ptr<ThemedAlertViewDelegate> delegate, std::string cancelButtonTitle,
                                 std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  titleLabel_ = platform::makeView<platform::Label>();
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  titleLabel_->setText(title_);
  messageLabel_ = platform::makeView<platform::Label>();
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setText(message_);
  addSubview(titleLabel_);
  addSubview(messageLabel_);
  // Created but not added: layoutSubviews puts it in the panel once the texts are too tall.
  textArea_ = platform::makeView<platform::ScrollView>();

  std::vector<std::string> titles;
  if (!cancelButtonTitle.empty()) {
    hasCancel_ = true;
    titles.push_back(std::move(cancelButtonTitle));
  }
  for (auto& t : otherButtonTitles) {
    // Empty titles get no button and no number. With cancel "No" and others "A", "", "B", the
    // indices are No 0, A 1, B 2.
    if (!t.empty()) titles.push_back(std::move(t));
  }
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto b = Button::make();
    b->setTitle(titles[i], ControlState::Normal);
    buttons_.push_back(b);
    addSubview(b);
  }
  applyTheme();
}

std::shared_ptr<ThemedAlertView> ThemedAlertView::initWithTitle(std::string title, std::string message,
                                                                std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                                std::string cancelButtonTitle,
                                                                std::vector<std::string> otherButtonTitles) {
  return platform::makeView<ThemedAlertView>(std::move(title), std::move(message), std::move(delegate),
                                             std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

// The pointer goes into the map, so setting that index again changes what it points to. Null means
// no theme was set, and callers then use a default AlertButtonTheme.
const AlertButtonTheme* ThemedAlertView::buttonTheme(int index) const {
  auto it = buttonThemes_.find(index);
  return it == buttonThemes_.end() ? nullptr : &it->second;
}

std::shared_ptr<Button> ThemedAlertView::buttonAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return nullptr;
  return buttons_[static_cast<std::size_t>(index)];
}

// Changes made through alertTheme() or setButtonTheme() are only stored; colours and fonts reach
// the views when this runs again. The constructor runs it once with the defaults.
void ThemedAlertView::applyTheme() {
  setBackgroundColor(theme_.backgroundColor);
  layer().setCornerRadius(theme_.cornerRadius);
  setClipsToBounds(true);
  titleLabel_->setTextColor(theme_.titleColor);
  titleLabel_->setFont(theme_.titleFont);
  messageLabel_->setTextColor(theme_.messageColor);
  messageLabel_->setFont(theme_.messageFont);
  messageLabel_->setTextAlignment(theme_.messageAlignment);
  const AlertButtonTheme plain;
  for (int i = 0; i < numberOfButtons(); ++i) {
    const AlertButtonTheme* bt = buttonTheme(i);
    if (!bt) bt = &plain;
    auto& b = buttons_[static_cast<std::size_t>(i)];
    b->setTitleColor(bt->textColor, ControlState::Normal);
    b->titleLabel()->setFont(bt->font);
    b->setBackgroundColor(bt->backgroundColor);
    // The plain background colour has no state of its own, so the pressed colour goes in as a 1x1
    // image for Highlighted.
    b->setBackgroundImage(Image::solid(bt->highlightedBackgroundColor, {1, 1}), ControlState::Highlighted);
    b->layer().setBorderColor(bt->borderColor);
    b->layer().setBorderWidth(bt->borderWidth);
  }
  setNeedsLayout();
}

// Works from the top down: measure the texts, add up the button heights, decide whether the texts
// must scroll, then place separators and buttons below them. The running `y` ends as the panel's
// height.
void ThemedAlertView::layoutSubviews() {
  const double width = theme_.minimumContentWidth;
  // The texts, one below the other from the top of the panel (or of the area that scrolls them).
  double y = 0;
  auto place = [&](platform::Label& label, const platform::EdgeInsets& m) {
    // An empty text takes no room, not even its margins. With the default theme, a title 20 high
    // and a message 36 high give 20+20+4 = 44, then 4+36+20 more, so 104 in all.
    if (label.text().empty()) {
      label.setFrame(Rect::make(m.left, y, 0, 0));
      return;
    }
    const double w = std::max(0.0, width - m.left - m.right);
    const double h = label.sizeThatFits({w, 0}).height;
    label.setFrame(Rect::make(m.left, y + m.top, w, h));
    y += m.top + h + m.bottom;
  };
  place(*titleLabel_, theme_.titleMargins);
  place(*messageLabel_, theme_.messageMargins);
  const double textHeight = y;

  const AlertButtonTheme plain;
  auto themeOf = [&](int i) -> const AlertButtonTheme& {
    const AlertButtonTheme* t = buttonTheme(i);
    return t ? *t : plain;
  };
  const int n = numberOfButtons();
  double buttonsHeight = 0;
  // Two buttons share one row, as high as the taller one; any other number is stacked, so the
  // heights add up. At 44 each, two need 44 and three need 132.
  if (n == 2) {
    buttonsHeight = std::max(themeOf(0).height, themeOf(1).height);
  } else {
    for (int i = 0; i < n; ++i) buttonsHeight += themeOf(i).height;
  }

  // The texts get what the screen leaves beside the buttons; longer ones scroll there.
  const auto host = superview();
  // Once shown, the superview is the backdrop, so its height counts; the screen's is used only
  // while the panel is in no view.
  const double screenHeight = host ? host->bounds().height() : platform::screenBounds().height();
  // On a 568 high host with one row of 44, the texts get 568 - 40 - 44 = 484.
  const double room = std::max(0.0, screenHeight - 2 * kScreenMargin - buttonsHeight);
  if (textHeight > room) {
    keepIn(*this, textArea_, 0);
    keepIn(*textArea_, titleLabel_, 0);
    keepIn(*textArea_, messageLabel_, 1);
    textArea_->setFrame(Rect::make(0, 0, width, room));
    textArea_->setContentSize({width, textHeight});
    const double lowest = textHeight - room;
    // A relayout may leave less to scroll than before. With 600 of text in 484 of room the offset
    // may be at most 116.
    if (textArea_->contentOffset().y > lowest) textArea_->setContentOffset({0, lowest});
    // The buttons start below the visible part of the texts, not below their full height.
    y = room;
  } else {
    // The labels move back into the panel before the scroll area leaves it, and the offset is
    // reset so that later scrolling starts at the top.
    keepIn(*this, titleLabel_, 0);
    keepIn(*this, messageLabel_, 1);
    textArea_->removeFromSuperview();
    textArea_->setContentOffset({0, 0});
  }

  // Separators are made anew on each pass, since their number and places depend on the buttons;
  // without this the old lines would pile up.
  for (auto& s : separators_) s->removeFromSuperview();
  separators_.clear();
  auto separator = [&](Rect r) {
    if (theme_.separatorLineWidth <= 0) return;
    auto line = platform::makeView<View>(r);
    line->setBackgroundColor(theme_.separatorLineColor);
    line->setUserInteractionEnabled(false);
    line->setTag(static_cast<int>(kSeparatorTag));
    addSubview(line);
    separators_.push_back(line);
  };
  if (n > 0) separator(Rect::make(0, y, width, theme_.separatorLineWidth));
  if (n == 2) {
    for (int i = 0; i < 2; ++i) {
      // At the default width of 270 the slots start at 0 and 135, each 135 wide. Margins shrink
      // the button inside its slot, not the slot.
      const Rect slot = Rect::make(i * width / 2, y, width / 2, buttonsHeight);
      buttons_[static_cast<std::size_t>(i)]->setFrame(slot.inset(themeOf(i).margins));
    }
    separator(Rect::make(width / 2, y, theme_.separatorLineWidth, buttonsHeight));
    y += buttonsHeight;
  } else {
    for (int i = 0; i < n; ++i) {
      const double h = themeOf(i).height;
      if (i > 0) separator(Rect::make(0, y, width, theme_.separatorLineWidth));
      buttons_[static_cast<std::size_t>(i)]->setFrame(Rect::make(0, y, width, h).inset(themeOf(i).margins));
      y += h;
    }
  }
  // Rounded up so that a fractional text height does not cut off the last button. Only the size is
  // set here; showWithCompletion sets the centre.
  setBounds(Rect::make(0, 0, width, std::ceil(y)));
}

void ThemedAlertView::show() { showWithCompletion(nullptr); }

void ThemedAlertView::showWithCompletion(Completion completion) {
  // On these early returns the new completion is dropped, and that of an alert already showing
  // stays in place.
  if (isVisible() || buttons_.empty()) return;
  auto window = platform::Window::keyWindow();
  if (!window) {
    auto all = platform::Window::windows();
    if (!all.empty()) window = all.front();
  }
  if (!window) return;
  completion_ = std::move(completion);
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto& b = buttons_[static_cast<std::size_t>(i)];
    // The same alert can be shown again after it closed; without this each showing would add
    // another handler to the button.
    b->removeTarget(this);
    b->addTarget(this, platform::ControlEventTouchUpInside,
                 platform::weakBind(this, [i](ThemedAlertView& self, platform::Control&) { self.buttonTapped(i); }));
  }
  // The backdrop takes the touches beside the panel and does nothing with them.
  auto backdrop = platform::makeView<View>(window->bounds());
  backdrop->setBackgroundColor(Color::black(0.4));
  backdrop->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  window->addSubview(backdrop);
  // Modal: back does nothing while it shows; the pages beneath own it.
  window->markPagesAlert(backdrop, platform::weakBind(this, [](ThemedAlertView& self) { self.withdraw(); }), owner_);
  // From here on isVisible() is true. The window already holds the backdrop, so the weak reference
  // outlives this call.
  backdrop_ = backdrop;
  backdrop->addSubview(shared_from_this());
  // Must follow addSubview, because the room for the texts is measured against the backdrop.
  layoutSubviews();
  setCenter({backdrop->bounds().midX(), backdrop->bounds().midY()});
}

void ThemedAlertView::belongTo(platform::ViewController& page) {
  owner_ = page.weak_from_this();
  // Before showing there is no backdrop, and the stored owner_ is handed to the window later by
  // showWithCompletion.
  auto backdrop = backdrop_.lock();
  if (auto window = backdrop ? backdrop->window() : nullptr) {
    window->setOwningPage(backdrop, owner_, platform::weakBind(this, [](ThemedAlertView& self) { self.withdraw(); }));
  }
}

void ThemedAlertView::dismissWithClickedButtonIndex(int index) {
  if (isVisible()) buttonTapped(index);
}

void ThemedAlertView::withdraw() {
  // The backdrop may hold the last reference to the panel, so this one keeps it alive until the
  // method ends.
  auto keep = shared_from_this();
  auto backdrop = backdrop_.lock();
  backdrop_.reset();
  completion_ = nullptr;
  removeFromSuperview();
  if (backdrop) backdrop->removeFromSuperview();
}

void ThemedAlertView::buttonTapped(int index) {
  if (!isVisible()) return;  // one answer per showing
  auto keep = shared_from_this();
  auto backdrop = backdrop_.lock();
  // Reset by hand because the local `backdrop` still holds the view; otherwise isVisible() would
  // stay true during the callbacks.
  backdrop_.reset();
  removeFromSuperview();
  if (backdrop) backdrop->removeFromSuperview();
  // Taken out before anyone is told, so a delegate that shows this alert again with a new
  // completion does not have it overwritten or run for the old answer.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (auto d = delegate_.lock()) d->clickedButtonAtIndex(*this, index);
  if (completion) completion(*this, index);
}

}  // namespace app
