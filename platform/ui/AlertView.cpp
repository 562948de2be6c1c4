/*
 * Builds and runs modal alerts and action sheets on one shared base. Showing a sheet lays out its
 * content for the host's size, adds it there and records it in a list that keeps it alive. A
 * button press carries its index into the title list through to the delegate: clicked, will
 * dismiss, removal, did dismiss. The two kinds differ in layout and in where their constructors
 * put the cancel title, and the layout code relies on that order.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"

namespace platform {

namespace {

// The platform's look: a dimmed backdrop over the whole host; an alert is a white rounded box in
// its middle, an action sheet rises from the bottom with its cancel row in a box of its own.
constexpr double kAlertWidth = 270;
constexpr double kTextSize = 17;
constexpr double kAlertRadius = 12;
constexpr double kAlertTextInset = 16;
constexpr double kAlertButtonHeight = 44;
constexpr double kSheetMargin = 8;
constexpr double kSheetRadius = 13;
constexpr double kSheetRowHeight = 57;
constexpr double kSheetTitleHeight = 44;
constexpr double kHairline = 0.5;
// The room an alert or a sheet leaves free at the screen's edges (the status bar's height).
constexpr double kScreenMargin = 20;
const Color kBackdrop = Color::black(0.4);
const Color kBoxColor = Color::white(0.97);
const Color kSeparator = Color::gray(0.8);
const Color kActionColor = Color::rgb(0, 122, 255);
const Color kDestructiveColor = Color::rgb(255, 59, 48);
const Color kPressedColor = Color::gray(0.85);
const Color kTitleColor = Color::black();
const Color kSecondaryText = Color::gray(0.45);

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

// Returns a copy of the list, so a caller can dismiss sheets while walking through it.
std::vector<std::shared_ptr<ButtonSheet>> ButtonSheet::visibleSheets() { return shownSheets(); }

std::shared_ptr<View> ButtonSheet::makeBox(Rect frame) {
  auto box = makeView<View>(frame);
  box->setBackgroundColor(kBoxColor);
  box->layer().setCornerRadius(dynamic_cast<ActionSheet*>(this) ? kSheetRadius : kAlertRadius);
  // Clips the square pressed background of a button to the box's rounded corners.
  box->layer().setMasksToBounds(true);
  addSubview(box);
  return box;
}

// Returns the height used, so the caller can stack the next text below. In a 270-point alert the
// text wraps at 270 - 2 * 16 = 238 points.
double ButtonSheet::addText(View& box, const std::string& text, double y, Font font, Color color) {
  const double width = box.bounds().width() - 2 * kAlertTextInset;
  auto label = makeView<Label>(Rect::make(kAlertTextInset, y, width, 0));
  label->setText(text);
  label->setFont(std::move(font));
  label->setTextColor(color);
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::Center);
  // Rounded up so that a fractional height does not cut into the last line.
  const double height = std::ceil(label->sizeThatFits({width, 10000}).height);
  label->setFrame(Rect::make(kAlertTextInset, y, width, height));
  box.addSubview(label);
  return height;
}

void ButtonSheet::addButton(View& box, int index, Rect frame, bool bold) {
  auto button = makeView<Button>(frame);
  const bool destructive = dynamic_cast<ActionSheet*>(this) && index == static_cast<ActionSheet*>(this)->destructiveButtonIndex();
  button->setTitle(buttons_[static_cast<std::size_t>(index)], ControlState::Normal);
  button->setTitleColor(destructive ? kDestructiveColor : kActionColor, ControlState::Normal);
  button->setBackgroundImage(Image::solid(kPressedColor, {1, 1}), ControlState::Highlighted);
  if (auto label = button->titleLabel()) label->setFont(bold ? Font::boldSystem(kTextSize) : Font::system(kTextSize));
  // The handler holds the sheet weakly, as the sheet owns the button and a strong hold would keep
  // both alive for good.
  button->addTarget(this, ControlEventTouchUpInside,
                    weakBind(this, [index](ButtonSheet& self, Control&) { self.tapButtonAtIndex(index); }));
  box.addSubview(button);
}

void ButtonSheet::addSeparator(View& box, Rect frame) {
  auto line = makeView<View>(frame);
  line->setBackgroundColor(kSeparator);
  box.addSubview(line);
}

// Returns the height the texts take in the box. Texts that fit become plain subviews of the box;
// taller ones stay in a scroll view cut to the room, so 600 points of text in a room of 484 scroll
// within 484.
double ButtonSheet::placeTexts(View& box, const std::shared_ptr<ScrollView>& texts, double height, double room) {
  if (height <= room) {
    for (auto& label : texts->subviews()) box.addSubview(label);  // same place: both start at the box's top
    return height;
  }
  const double width = box.bounds().width();
  texts->setFrame(Rect::make(0, 0, width, room));
  texts->setContentSize({width, height});
  box.addSubview(texts);
  return room;
}

void ButtonSheet::buildAlert() {
  // The height is unknown until the texts are measured, so the box starts flat and gets its size
  // at the end.
  auto box = makeBox(Rect::make(0, 0, kAlertWidth, 0));
  const int n = numberOfButtons();
  // Two buttons sit side by side, cancel on the left; more are stacked.
  const double buttonsHeight = n == 2 ? kAlertButtonHeight : n * kAlertButtonHeight;
  auto texts = makeView<ScrollView>(Rect::make(0, 0, kAlertWidth, 0));
  double y = 20;
  if (!title_.empty()) y += addText(*texts, title_, y, Font::boldSystem(kTextSize), kTitleColor) + 4;
  if (!message_.empty()) y += addText(*texts, message_, y, Font::system(13), kTitleColor);
  y += 20;
  // In a host 568 points high with two buttons the texts get at most 568 - 40 - 44 = 484, so the
  // finished box is at most 528 high and leaves 20 free above and below. The lower limit of 0
  // covers a host too small for the buttons.
  y = placeTexts(*box, texts, y, std::max(0.0, bounds().height() - 2 * kScreenMargin - buttonsHeight));
  if (n == 2) {
    addSeparator(*box, Rect::make(0, y, kAlertWidth, kHairline));
    // Button 0 starts at 0 and button 1 at 135. Cancel lands on the left because the AlertView
    // constructor stores it first.
    for (int i = 0; i < 2; ++i) addButton(*box, i, Rect::make(i * kAlertWidth / 2, y, kAlertWidth / 2, kAlertButtonHeight), i == cancelIndex_);
    // Added after the buttons so that a pressed button's background does not cover it.
    addSeparator(*box, Rect::make(kAlertWidth / 2, y, kHairline, kAlertButtonHeight));
    y += kAlertButtonHeight;
  } else {
    for (int i = 0; i < n; ++i) {
      addSeparator(*box, Rect::make(0, y, kAlertWidth, kHairline));
      addButton(*box, i, Rect::make(0, y, kAlertWidth, kAlertButtonHeight), i == cancelIndex_);
      y += kAlertButtonHeight;
    }
  }
  box->setBounds(Rect::make(0, 0, kAlertWidth, y));
  const Rect b = bounds();
  box->setCenter({b.midX(), b.midY()});
}

// Works upwards from the bottom edge. In a 320 by 568 host with a cancel button, the cancel row
// starts at 568 - 8 - 57 = 503 and the group ends at 495; without one the group ends at 560.
void ButtonSheet::buildActionSheet() {
  const Rect b = bounds();
  const double width = std::max(0.0, b.width() - 2 * kSheetMargin);
  // The rows (title, destructive and other buttons) in one box; the cancel row in its own below.
  const double cancelTop = b.maxY() - kSheetMargin - (cancelIndex_ >= 0 ? kSheetRowHeight : 0);
  const double groupBottom = cancelIndex_ >= 0 ? cancelTop - kSheetMargin : cancelTop;
  const int rows = numberOfButtons() - (cancelIndex_ >= 0 ? 1 : 0);
  auto group = makeBox(Rect::make(kSheetMargin, 0, width, 0));
  double y = 0;
  if (!title_.empty()) {
    auto texts = makeView<ScrollView>(Rect::make(0, 0, width, 0));
    // A text 16 points high gives 14 + 16 + 14 = 44, the minimum; one of 35 gives 63.
    const double height = std::max(kSheetTitleHeight, 14 + addText(*texts, title_, 14, Font::boldSystem(13), kSecondaryText) + 14);
    // The rows' heights are taken off first, so a long title scrolls instead of pushing the rows
    // down.
    y = placeTexts(*group, texts, height, std::max(0.0, groupBottom - b.minY() - kScreenMargin - rows * kSheetRowHeight));
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    if (i == cancelIndex_) continue;
    // Without a title the first row starts at 0 and needs no line above it.
    if (y > 0) addSeparator(*group, Rect::make(0, y, width, kHairline));
    addButton(*group, i, Rect::make(0, y, width, kSheetRowHeight), false);
    y += kSheetRowHeight;
  }
  // The rows were placed from the group's own top, so only now can it be moved to end at
  // groupBottom: three rows without a title are 171 high and start at 495 - 171 = 324.
  group->setFrame(Rect::make(kSheetMargin, groupBottom - y, width, y));
  // Happens when cancel is the only button and there is no title.
  if (y == 0) group->removeFromSuperview();
  if (cancelIndex_ >= 0) {
    auto cancel = makeBox(Rect::make(kSheetMargin, cancelTop, width, kSheetRowHeight));
    addButton(*cancel, cancelIndex_, Rect::make(0, 0, width, kSheetRowHeight), true);
  }
}

// Starts from nothing each time, because takeOff leaves the old content in place and a sheet can
// be shown again. The frame must be set before either build method runs, as both lay out from
// bounds().
void ButtonSheet::buildContent(const std::shared_ptr<View>& host) {
  for (auto& v : subviews()) v->removeFromSuperview();
  // Over the whole host (the screen without one), dimming it.
  setFrame(host ? host->bounds() : screenBounds());
  setBackgroundColor(kBackdrop);
  if (dynamic_cast<ActionSheet*>(this)) {
    buildActionSheet();
  } else {
    buildAlert();
  }
}

void ButtonSheet::show() { showIn(Window::keyWindow()); }

// Does nothing for a sheet already showing. With a null host the sheet is still built, at screen
// size, and listed as visible, so tapButtonAtIndex works on it though it is in no view.
void ButtonSheet::showIn(const std::shared_ptr<View>& host) {
  auto self = std::dynamic_pointer_cast<ButtonSheet>(weak_from_this().lock());
  if (visible_ || !self) return;  // a sheet not made as a shared view cannot be shown
  buildContent(host);
  if (host) host->addSubview(self);
  visible_ = true;
  shownSheets().push_back(self);
  if (auto window = std::dynamic_pointer_cast<Window>(host)) {
    // This path calls takeOff directly, so the delegate hears nothing when the sheet goes this
    // way.
    window->markPagesAlert(self, weakBind(this, [](ButtonSheet& sheet) { sheet.takeOff(); }));
  }
}

void ButtonSheet::takeOff() {
  if (!visible_) return;
  // The host and the list may hold the last references; this one keeps the sheet alive until the
  // method ends, and is also the value to erase.
  auto keep = weak_from_this().lock();
  visible_ = false;
  removeFromSuperview();
  auto& sheets = shownSheets();
  sheets.erase(std::remove(sheets.begin(), sheets.end(), keep), sheets.end());
}

// While it is on a host the sheet claims every point, even outside its frame, so touches do not
// fall through to the views behind.
bool ButtonSheet::pointInside(Point p) const { return (visible_ && superview()) || View::pointInside(p); }

// The delegate hears the first call with the sheet still up and the second once it is gone. The
// local reference keeps the sheet alive for that second call, after takeOff has dropped the
// others.
void ButtonSheet::dismissWithClickedButtonIndex(int index, bool animated) {
  (void)animated;
  if (!visible_) return;
  auto keep = weak_from_this().lock();
  notifyWillDismiss(index);
  takeOff();
  notifyDidDismiss(index);
}

// Returns whether the press was accepted. If the delegate dismisses the sheet while handling the
// click, the dismissal that follows finds it no longer visible and does not notify again.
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
  // Cancel goes first: cancel "No" with others "Yes" and "Later" gives indexes 0, 1 and 2.
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

// Returns the new button's index. Add buttons before showing, since showIn lays out those present
// at that moment.
int AlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  return numberOfButtons() - 1;
}

int AlertView::firstOtherButtonIndex() const {
  // With cancel and one other button this gives 1; with cancel alone, or no buttons, there is no
  // such index and it gives -1.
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
  // Order is destructive, others, cancel: "Delete", "Copy", "Move" and a cancel title get 0, 1, 2
  // and 3. The cancel index is read before its title is added, so it equals the last position.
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
  // Uses the view's window rather than the view, so the sheet covers the whole window; a null
  // view, or one in no window, falls back to the key window.
  std::shared_ptr<View> host = view ? std::static_pointer_cast<View>(view->window()) : nullptr;
  showIn(host ? host : Window::keyWindow());
}

void ActionSheet::notifyClicked(int index) {
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
}
void ActionSheet::notifyWillDismiss(int index) {
  if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
}
// Runs after takeOff, so the delegate may show this same sheet again from here.
void ActionSheet::notifyDidDismiss(int index) {
  if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
}

}  // namespace platform
