/*
 * Turns touches into control events and draws buttons and switches from the resulting state. The
 * touch handlers update the tracking and highlight flags, then send events to the matching
 * registered actions. In a button, each change of a flag or per-state value leads to refresh(),
 * which looks the values up again for the current state and asks for a new layout. A switch hooks
 * in after a completed tap, flips its value and sends its own event.
 */
#include "platform/ui/Control.h"

#include <algorithm>
#include <cmath>

namespace platform {

// ---- control -----------------------------------------------------------------------------------

ControlState Control::state() const {
  // The flags combine as bits: highlighted and selected give 1 | 4 = 5, which is also the key
  // under which a button stores values for that combination.
  unsigned s = 0;
  if (highlighted_) s |= static_cast<unsigned>(ControlState::Highlighted);
  if (!enabled_) s |= static_cast<unsigned>(ControlState::Disabled);
  if (selected_) s |= static_cast<unsigned>(ControlState::Selected);
  return static_cast<ControlState>(s);
}

void Control::addTarget(const void* target, unsigned events, Action action) {
  // An empty function would throw when called, and a registration without events could never run,
  // so neither is stored.
  if (action && events) actions_.push_back({target, events, std::move(action)});
}

void Control::removeTarget(const void* target, unsigned events) {
  for (auto& r : actions_) {
    // Only the given bits go: a registration for touch down and touch up inside (1 | 64 = 65)
    // keeps 1 when 64 is removed. It is erased below once no bits are left.
    if (r.target == target) r.events &= ~events;
  }
  std::erase_if(actions_, [](auto& r) { return r.events == 0; });
}

std::size_t Control::actionCount(unsigned events) const {
  return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(), [&](auto& r) { return (r.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(unsigned events) {
  auto keep = weak_from_this().lock();  // an action may remove this control from the screen
  auto actions = actions_;              // ... or change the registrations
  // Because this walks the copy, an action that an earlier one has just unregistered still runs
  // this time.
  for (auto& r : actions) {
    if (r.events & events) r.action(*this);
  }
}

void Control::touchesBegan(const Touch& t) {
  if (!enabled_) return;
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  // A repeated tap sends both bits in one call, so an action registered for both runs once.
  sendActionsForControlEvents(ControlEventTouchDown | (t.tapCount > 1 ? ControlEventTouchDownRepeat : 0u));
}

void Control::touchesMoved(const Touch& t) {
  // Ignores a touch that began while the control was disabled, since touchesBegan() never started
  // tracking it.
  if (!tracking_) return;
  const bool inside = pointInside(t.locationInView(this));
  // Enter and exit are sent only when the touch crosses the edge; moves that stay on one side send
  // drag inside or outside. pointInside() is virtual, so a button's touch margins count.
  if (inside != touchInside_) {
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit);
  } else {
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
  }
}

void Control::touchesEnded(const Touch& t) {
  if (!tracking_) return;
  tracking_ = false;
  // Tested afresh at the lifting point and before any action runs, as an action may move the
  // control.
  const bool inside = pointInside(t.locationInView(this));
  setHighlighted(false);
  // sendActionsForControlEvents() holds the control only until it returns, and didTapInside()
  // still needs it afterwards.
  auto keep = weak_from_this().lock();
  if (inside) {
    sendActionsForControlEvents(ControlEventTouchUpInside);
    didTapInside();
  } else {
    sendActionsForControlEvents(ControlEventTouchUpOutside);
  }
}

void Control::touchesCancelled(const Touch& t) {
  (void)t;
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  // didTapInside() is not called here, so a cancelled touch leaves a switch as it was.
  sendActionsForControlEvents(ControlEventTouchCancel);
}

// ---- button ------------------------------------------------------------------------------------

Button::Button() {
  titleLabel_ = makeView<Label>();
  titleLabel_->setFont(Font::system(15));
  titleLabel_->setTextColor(Color::white());
  imageView_ = makeView<ImageView>();
  addSubview(imageView_);
  addSubview(titleLabel_);
  // Must come last: refresh() uses both the label and the image view.
  refresh();
}

Button::Button(Rect frame) : Button() { setFrame(frame); }

std::shared_ptr<Button> Button::make(Type type) {
  auto b = makeView<Button>();
  b->type_ = type;
  // Set on the label itself, not as a per-state value, so it holds until a stored title colour
  // replaces it.
  if (type == Type::System) b->titleLabel_->setTextColor(Color::rgb(0, 122, 255));
  return b;
}

template <class T>
std::optional<T> Button::lookup(const PerState<T>& m, ControlState state) {
  // Only the exact combination or normal matches: key 5 is tried as 5, then 0, never as 1 or 4.
  if (auto it = m.find(static_cast<unsigned>(state)); it != m.end()) return it->second;
  if (auto it = m.find(0); it != m.end()) return it->second;
  return std::nullopt;
}

namespace {

template <class M, class V>
void store(M& m, ControlState state, std::optional<V> value) {
  // No value removes the entry, so the state falls back to normal again; an empty string is a
  // value and shows an empty title.
  if (value) {
    m[static_cast<unsigned>(state)] = std::move(*value);
  } else {
    m.erase(static_cast<unsigned>(state));
  }
}

}  // namespace

void Button::setTitle(std::optional<std::string> title, ControlState state) {
  store(titles_, state, std::move(title));
  refresh();
}
std::optional<std::string> Button::titleForState(ControlState state) const {
  // Attributed titles win even through the fallback: one set for normal hides a plain title set
  // for this very state.
  if (auto a = lookup(attributedTitles_, state)) return a->string();
  return lookup(titles_, state);
}
void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
  store(attributedTitles_, state, std::move(title));
  refresh();
}
std::optional<AttributedString> Button::attributedTitleForState(ControlState state) const {
  return lookup(attributedTitles_, state);
}
void Button::setTitleColor(std::optional<Color> color, ControlState state) {
  store(titleColors_, state, color);
  refresh();
}
std::optional<Color> Button::titleColorForState(ControlState state) const { return lookup(titleColors_, state); }
void Button::setImage(std::optional<Image> image, ControlState state) {
  store(images_, state, std::move(image));
  refresh();
}
std::optional<Image> Button::imageForState(ControlState state) const { return lookup(images_, state); }
void Button::setBackgroundImage(std::optional<Image> image, ControlState state) {
  store(backgroundImages_, state, std::move(image));
  refresh();
}
std::optional<Image> Button::backgroundImageForState(ControlState state) const {
  return lookup(backgroundImages_, state);
}

void Button::setEnabled(bool e) {
  // The flag must change first, because refresh() reads state().
  Control::setEnabled(e);
  refresh();
}
void Button::setSelected(bool s) {
  Control::setSelected(s);
  refresh();
}
void Button::setHighlighted(bool h) {
  Control::setHighlighted(h);
  refresh();
}

void Button::refresh() {
  const ControlState s = state();
  if (auto a = attributedTitleForState(s)) {
    titleLabel_->setAttributedText(std::move(a));
  } else {
    titleLabel_->setText(titleForState(s).value_or(""));
  }
  if (auto c = titleColorForState(s)) titleLabel_->setTextColor(*c);
  imageView_->setImage(currentImage());
  // A new title or picture may have another size, which moves both subviews.
  setNeedsLayout();
}

void Button::setEnlargeEdgeWithTop(double top, double right, double bottom, double left) {
  // The parameters run top, right, bottom, left, but EdgeInsets takes top, left, bottom, right.
  touchMargins_ = EdgeInsets{top, left, bottom, right};
}

Rect Button::enlargedRect() const {
  if (!touchMargins_) return bounds();
  // Negative insets grow the rectangle: 44 by 44 with margins of 10 becomes 64 by 64, starting at
  // -10, -10.
  return bounds().inset({-touchMargins_->top, -touchMargins_->left, -touchMargins_->bottom, -touchMargins_->right});
}

bool Button::pointInside(Point p) const {
  const Rect r = enlargedRect();
  if (r == bounds()) return View::pointInside(p);
  return r.contains(p);
}

Size Button::sizeThatFits(Size size) const {
  (void)size;
  const Size title = titleLabel_->sizeThatFits({0, 0});
  const Size image = imageView_->image() ? imageView_->image()->size() : Size{};
  // Widths add up and the taller height counts. A 60 by 18 title and a 20 by 20 image need 80 by
  // 20; a 100 by 40 background raises that to 100 by 40, and the content insets are added on top.
  Size s{title.width + image.width, std::max(title.height, image.height)};
  if (auto bg = currentBackgroundImage()) s = {std::max(s.width, bg->size().width), std::max(s.height, bg->size().height)};
  s.width += contentInsets_.left + contentInsets_.right;
  s.height += contentInsets_.top + contentInsets_.bottom;
  return s;
}

void Button::layoutSubviews() {
  // Image then title, side by side, centred in the content area.
  const Rect content = bounds().inset(contentInsets_);
  const Size title = titleLabel_->sizeThatFits({0, 0});
  Size image = imageView_->image() ? imageView_->image()->size() : Size{};
  // An application picture whose size nobody registered (the app's own icons are drawn to any
  // size) takes a square as tall as the content, so an icon button shows its icon.
  if (imageView_->image() && !imageView_->image()->name().empty() && image.width <= 0 && image.height <= 0) {
    // Beside a title the side is the content height; alone it is also limited by the width, so 30
    // by 44 gives 30. The outer max keeps insets larger than the button from giving a negative
    // side.
    const double side = std::max(0.0, std::min(content.height(), title.width > 0 ? content.height() : content.width()));
    image = {side, side};
  }
  const double total = title.width + image.width;
  // In a content area 200 wide at x 0, a 20 wide image and a 60 wide title start at 60 and 80.
  double x = content.x() + (content.width() - total) / 2;
  // The image insets only shift the picture by their difference and never resize it; equal left
  // and right values cancel out.
  imageView_->setFrame(Rect::make(x, content.y() + (content.height() - image.height) / 2, image.width, image.height)
                           .offset(imageInsets_.left - imageInsets_.right, imageInsets_.top - imageInsets_.bottom));
  // x advances from the unshifted position, so image insets do not move the title.
  x += image.width;
  titleLabel_->setFrame(Rect::make(x, content.y() + (content.height() - title.height) / 2, title.width, title.height)
                            .offset(titleInsets_.left - titleInsets_.right, titleInsets_.top - titleInsets_.bottom));
}

// ---- switch ------------------------------------------------------------------------------------

Switch::Switch() { setFrame(Rect::make(0, 0, 51, 31)); }

void Switch::setOn(bool on, bool animated) {
  (void)animated;
  on_ = on;
}

void Switch::didTapInside() {
  // Flipped before sending, so value changed actions read the new value, while touch up inside
  // actions have already run with the old one.
  on_ = !on_;
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
