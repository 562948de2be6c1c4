// Text fields and text views with their delegates and the first-responder rules.
//
// Editing begins when the input becomes first responder (should-begin may refuse; did-begin and
// the keyboard follow) and ends when it resigns (should-end may refuse; did-end follows). While
// editing, typed changes pass through the delegate's should-change with the UTF-16 range they
// replace; a refused change leaves the text as it was. Text set from code passes no delegate.
// Keys (typed text, delete, return) reach an input only while nothing stands in front of it
// (Window::isCoveredInFront): under a presented page or an alert they change nothing, and the
// input does not begin editing there.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace platform {

class TextField;
class TextView;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& f) { (void)f; return true; }
  virtual void textFieldDidBeginEditing(TextField& f) { (void)f; }
  virtual bool textFieldShouldEndEditing(TextField& f) { (void)f; return true; }
  virtual void textFieldDidEndEditing(TextField& f) { (void)f; }
  virtual bool shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string& replacement) {
    (void)f, (void)range, (void)replacement;
    return true;
  }
  virtual bool textFieldShouldClear(TextField& f) { (void)f; return true; }
  virtual bool textFieldShouldReturn(TextField& f) { (void)f; return true; }
};

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& v) { (void)v; return true; }
  virtual void textViewDidBeginEditing(TextView& v) { (void)v; }
  virtual bool textViewShouldEndEditing(TextView& v) { (void)v; return true; }
  virtual void textViewDidEndEditing(TextView& v) { (void)v; }
  virtual bool shouldChangeTextInRange(TextView& v, TextRange range, const std::string& replacement) {
    (void)v, (void)range, (void)replacement;
    return true;
  }
  virtual void textViewDidChange(TextView& v) { (void)v; }
};

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The text, placeholder and looks both inputs share.
class TextInputState {
 public:
  const std::string& text() const { return text_; }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    attributedPlaceholder_.reset();
  }
  const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<AttributedString> p) {
    attributedPlaceholder_ = std::move(p);
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
  }
  const Font& font() const { return font_; }
  void setFont(Font f) { font_ = std::move(f); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = c; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s) { secure_ = s; }
  bool isEditing() const { return editing_; }

 protected:
  // The text with `range` (UTF-16 units) replaced; nullopt when the range lies outside the text.
  std::optional<std::string> replaced(TextRange range, const std::string& replacement) const;
  // The range the keyboard's delete key removes: the last character (a surrogate pair whole).
  TextRange lastCharacterRange() const;

  std::string text_;
  std::string placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool secure_ = false;
  bool editing_ = false;
};

class TextField : public Control, public TextInputState {
 public:
  TextField() = default;
  explicit TextField(Rect frame) : Control(frame) {}
  std::string className() const override { return "TextField"; }

  void setText(std::string t) { text_ = std::move(t); }
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
  bool isClearButtonShown() const;
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Keyboard input while editing; each returns whether the change was made.
  bool insertText(const std::string& s);
  bool deleteBackward();
  bool replaceRange(TextRange range, const std::string& s);
  // The clear button: asks should-clear, then empties the text.
  bool clearText();
  // The return key: the delegate's answer; when true, editing-did-end-on-exit actions run.
  bool pressReturn();

  // A tap begins editing.
  void touchesEnded(const Touch& t) override;

 private:
  std::weak_ptr<TextFieldDelegate> delegate_;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
};

class TextView : public View, public TextInputState {
 public:
  TextView() = default;
  explicit TextView(Rect frame) : View(frame) {}
  std::string className() const override { return "TextView"; }

  void setText(std::string t) {
    text_ = std::move(t);
    attributed_.reset();
  }
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> a) {
    attributed_ = std::move(a);
    text_ = attributed_ ? attributed_->string() : std::string();
  }
  bool isEditable() const { return editable_; }
  void setEditable(bool e) { editable_ = e; }
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Keyboard input while editing; an accepted change is followed by textViewDidChange.
  bool insertText(const std::string& s);
  bool deleteBackward();
  bool replaceRange(TextRange range, const std::string& s);

  void touchesEnded(const Touch& t) override;

 private:
  std::optional<AttributedString> attributed_;
  bool editable_ = true;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
