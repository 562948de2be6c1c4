/*
 * Implements editing for the single-line field and the multi-line view. Both take focus, ask their
 * delegate before each step that it may refuse, and pass insertions and deletions through
 * replaceRange, so one set of checks covers them. Positions are counted in UTF-16 units while the
 * text is stored as bytes, and the shared state converts between the two. The field reports
 * through its delegate and control events, the view through its delegate alone.
 */
#include "platform/ui/TextInput.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// A key reaches an input only while nothing stands in front of it (a page presented over it, an
// alert), and editing begins only then: every key of the window's keyboard, the desktop's keys and
// the console's typing come through the first-responder, replace and return operations below.
bool keysReach(const View& input) {
  auto w = input.window();
  return !w || !w->isCoveredInFront(input);
}

}  // namespace

std::optional<std::string> TextInputState::replaced(TextRange range, const std::string& replacement) const {
  const std::size_t length = utf16Length(text_);
  // Comparing with what is left after location avoids a sum that could overflow. For a text of 5
  // units, location 3 with length 3 fails since 3 > 2, while location 5 with length 0 is valid and
  // appends.
  if (range.location > length || range.length > length - range.location) return std::nullopt;
  const std::size_t b = byteOffsetOfUtf16(text_, range.location);
  const std::size_t e = byteOffsetOfUtf16(text_, range.end());
  return text_.substr(0, b) + replacement + text_.substr(e);
}

TextRange TextInputState::lastCharacterRange() const {
  const std::size_t length = utf16Length(text_);
  if (length == 0) return {0, 0};
  // The suffix is measured again rather than taken as one unit, so a last character of 2 units in
  // a text of 5 gives {3, 2} and is removed whole.
  const std::size_t last = utf16Length(utf16Suffix(text_, 1));
  return {length - last, last};
}

// ---- text field --------------------------------------------------------------------------------

bool TextField::isClearButtonShown() const {
  switch (clearButtonMode_) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    // Only this mode looks at the text: an empty field shows no button while editing, yet
    // UnlessEditing shows it even when empty.
    case TextFieldViewMode::WhileEditing: return editing_ && !text_.empty();
    case TextFieldViewMode::UnlessEditing: return !editing_;
  }
  return false;
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto w = window();
  if (!canBecomeFirstResponder() || !w || !keysReach(*this)) return false;
  // Holds the field alive through the callbacks below, any of which may drop its last other owner.
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  // Set before the delegate and the actions hear of it, so that edits they make at once are not
  // refused by replaceRange.
  editing_ = true;
  if (d) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  w->showKeyboard();
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  // Taken before focus is given up and the callbacks run, so the window can still be told if they
  // remove the field from it.
  auto w = window();
  View::resignFirstResponder();
  editing_ = false;
  if (d) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  if (w) w->keyboardUserLeft();
  return true;
}

bool TextField::replaceRange(TextRange range, const std::string& s) {
  if (!editing_ || !keysReach(*this)) return false;
  // The new text is worked out before the delegate is asked, so a range outside the text is
  // refused without the delegate seeing it.
  auto next = replaced(range, s);
  if (!next) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, s)) return false;
  text_ = std::move(*next);
  sendActionsForControlEvents(ControlEventEditingChanged);
  return true;
}

bool TextField::insertText(const std::string& s) { return replaceRange({utf16Length(text_), 0}, s); }

bool TextField::deleteBackward() {
  const TextRange r = lastCharacterRange();
  // Empty text returns false without asking the delegate.
  return r.length > 0 && replaceRange(r, "");
}

bool TextField::clearText() {
  // Needs no focus, unlike the key operations; the change event is sent only during editing.
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  if (editing_) sendActionsForControlEvents(ControlEventEditingChanged);
  return true;
}

bool TextField::pressReturn() {
  if (!editing_ || !keysReach(*this)) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return false;
  // Focus is not given up here; editing goes on unless the delegate or an action ends it.
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
  return true;
}

void TextField::touchesEnded(const Touch& t) {
  Control::touchesEnded(t);
  // A finger lifted outside the field does not start editing.
  if (isEnabled() && pointInside(t.locationInView(this))) becomeFirstResponder();
}

// ---- text view ---------------------------------------------------------------------------------

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  auto w = window();
  if (!canBecomeFirstResponder() || !w || !keysReach(*this)) return false;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!View::becomeFirstResponder()) return false;
  editing_ = true;
  if (d) d->textViewDidBeginEditing(*this);
  w->showKeyboard();
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->textViewShouldEndEditing(*this)) return false;
  auto w = window();
  View::resignFirstResponder();
  editing_ = false;
  if (d) d->textViewDidEndEditing(*this);
  if (w) w->keyboardUserLeft();
  return true;
}

bool TextView::replaceRange(TextRange range, const std::string& s) {
  if (!editing_ || !keysReach(*this)) return false;
  auto next = replaced(range, s);
  if (!next) return false;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->shouldChangeTextInRange(*this, range, s)) return false;
  text_ = std::move(*next);
  // The attributed form belonged to the old text, so it is dropped before the delegate is told of
  // the change.
  attributed_.reset();
  if (d) d->textViewDidChange(*this);
  return true;
}

bool TextView::insertText(const std::string& s) { return replaceRange({utf16Length(text_), 0}, s); }

bool TextView::deleteBackward() {
  const TextRange r = lastCharacterRange();
  return r.length > 0 && replaceRange(r, "");
}

void TextView::touchesEnded(const Touch& t) {
  // An editable view keeps this touch even when focus is refused; other touches go on to the base
  // class.
  if (editable_ && pointInside(t.locationInView(this))) {
    becomeFirstResponder();
    return;
  }
  View::touchesEnded(t);
}

}  // namespace platform
