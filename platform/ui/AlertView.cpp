#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"

namespace platform {

namespace {

constexpr double kSheetWidth = 270;
constexpr double kTextHeight = 44;
constexpr double kButtonHeight = 44;

// Shown sheets are kept alive until dismissed, as the platform keeps them.
std::vector<std::shared_ptr<ButtonSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<ButtonSheet>> sheets;
  return sheets;
}

}  // namespace

// ---- ButtonSheet -----------------------------------------------------------------------------

ButtonSheet::ButtonSheet(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)) {}

std::string ButtonSheet::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= numberOfButtons()) return {};
  return buttons_[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<ButtonSheet>> ButtonSheet::visibleSheets() { return shownSheets(); }

void ButtonSheet::buildContent() {
  for (auto& v : subviews()) v->removeFromSuperview();
  double y = 0;
  for (const std::string* text : {&title_, &message_}) {
    if (text->empty()) continue;
    auto label = makeView<Label>(Rect::make(0, y, kSheetWidth, kTextHeight));
    label->setText(*text);
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    addSubview(label);
    y += kTextHeight;
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto button = makeView<Button>(Rect::make(0, y, kSheetWidth, kButtonHeight));
    button->setTitle(buttons_[static_cast<std::size_t>(i)], ControlState::Normal);
    button->addTarget(this, ControlEventTouchUpInside,
                      weakBind(this, [i](ButtonSheet& self, Control&) { self.tapButtonAtIndex(i); }));
    addSubview(button);
    y += kButtonHeight;
  }
  setBounds(Rect::make(0, 0, kSheetWidth, y));
}

void ButtonSheet::show() { showIn(Window::keyWindow()); }

void ButtonSheet::showIn(const std::shared_ptr<View>& host) {
  auto self = std::dynamic_pointer_cast<ButtonSheet>(weak_from_this().lock());
  if (visible_ || !self) return;  // a sheet not made as a shared view cannot be shown
  buildContent();
  if (host) {
    const Rect b = host->bounds();
    setCenter({b.midX(), b.midY()});
    host->addSubview(self);
  }
  visible_ = true;
  shownSheets().push_back(self);
}

bool ButtonSheet::pointInside(Point p) const { return (visible_ && superview()) || View::pointInside(p); }

void ButtonSheet::dismissWithClickedButtonIndex(int index, bool animated) {
  (void)animated;
  if (!visible_) return;
  auto keep = weak_from_this().lock();
  notifyWillDismiss(index);
  visible_ = false;
  removeFromSuperview();
  auto& sheets = shownSheets();
  sheets.erase(std::remove(sheets.begin(), sheets.end(), keep), sheets.end());
  notifyDidDismiss(index);
}

bool ButtonSheet::tapButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  auto keep = weak_from_this().lock();
  notifyClicked(index);
  dismissWithClickedButtonIndex(index, true);
  return true;
}

// ---- AlertView -------------------------------------------------------------------------------

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : ButtonSheet(std::move(title), std::move(message)), delegate_(std::move(delegate)) {
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

int AlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  return numberOfButtons() - 1;
}

int AlertView::firstOtherButtonIndex() const {
  const int first = cancelIndex_ == 0 ? 1 : 0;
  return first < numberOfButtons() ? first : -1;
}

void AlertView::notifyClicked(int index) {
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
}
void AlertView::notifyWillDismiss(int index) {
  if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
}
void AlertView::notifyDidDismiss(int index) {
  if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
}

// ---- ActionSheet -----------------------------------------------------------------------------

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : ButtonSheet(std::move(title), {}), delegate_(std::move(delegate)) {
  if (destructiveButtonTitle) {
    destructiveIndex_ = 0;
    buttons_.push_back(*destructiveButtonTitle);
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
  if (cancelButtonTitle) {
    cancelIndex_ = numberOfButtons();
    buttons_.push_back(*cancelButtonTitle);
  }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  std::shared_ptr<View> host = view ? std::static_pointer_cast<View>(view->window()) : nullptr;
  showIn(host ? host : Window::keyWindow());
}

void ActionSheet::notifyClicked(int index) {
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
}
void ActionSheet::notifyWillDismiss(int index) {
  if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
}
void ActionSheet::notifyDidDismiss(int index) {
  if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
}

}  // namespace platform
