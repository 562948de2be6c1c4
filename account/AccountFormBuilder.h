// Lays out the form of an account page (sign-up, find password, change password, the earlier
// registration) as rows in one table cell: text fields on white rows, an optional code button at
// the right of a field, the agreement line and the confirm button, top to bottom.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

class AccountFormBuilder {
 public:
  static constexpr double kRowHeight = 44;

  explicit AccountFormBuilder(double width);

  // A field with a grey (183) placeholder; the clear button shows while editing when asked.
  std::shared_ptr<platform::TextField> field(const std::string& placeholder, bool secure = false,
                                             bool clearButton = false);
  // A field with the verification-code button at its right ("获取验证码", orange line pictures,
  // grey line when disabled).
  std::shared_ptr<platform::TextField> codeField(const std::string& placeholder,
                                                 std::shared_ptr<platform::Button>& codeButton);
  // The agree toggle and the agreement text after it.
  std::shared_ptr<platform::Button> agreement(const std::string& text, std::shared_ptr<platform::Label>& label);
  // The orange confirm button; `caps` the pictures' cap insets.
  std::shared_ptr<platform::Button> confirmButton(const std::string& title, double caps,
                                                  const char* normal = "conformButtonOrange",
                                                  const char* pressed = "conformButtonOrange_pressed");
  void gap(double points) { y_ += points; }

  const std::shared_ptr<platform::TableViewCell>& cell() const { return cell_; }
  // The height the form has taken so far.
  double height() const { return y_ + 20; }

 private:
  double width_;
  double y_ = 10;
  std::shared_ptr<platform::TableViewCell> cell_;
};

}  // namespace app
