/*
 * Stacks the parts of a form downwards in one cell, using y_ as the running offset. Each method
 * places its views at y_ and then moves y_ past them, so the order of calls is the order on
 * screen. Frames are worked out once from the width given to the constructor and are not laid out
 * again later. The height is therefore right only after the last part has been added.
 */
#include "account/AccountFormBuilder.h"

#include "platform/ui/Image.h"
#include "core/util/Palette.h"

namespace app {

namespace {

const platform::Color kPlaceholderGrey = platform::Color::rgb(183, 183, 183);
const platform::Color kLineGrey = platform::Color::rgb(225, 225, 225);

std::shared_ptr<platform::TextField> makeField(const std::string& placeholder, platform::Rect frame) {
  auto field = platform::makeView<platform::TextField>(frame);
  field->setAttributedPlaceholder(platform::AttributedString(placeholder, {.color = kPlaceholderGrey}));
  field->setFont(platform::Font::system(15));
  return field;
}

}  // namespace

AccountFormBuilder::AccountFormBuilder(double width) : width_(width), cell_(std::make_shared<platform::TableViewCell>()) {
  // The whole form is one cell, so without this a tap between the fields would highlight all of
  // it.
  cell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  cell_->setBackgroundColor(palette::pageGrey());
  cell_->contentView()->setBackgroundColor(palette::pageGrey());
}

std::shared_ptr<platform::TextField> AccountFormBuilder::field(const std::string& placeholder, bool secure,
                                                               bool clearButton) {
  auto row = platform::makeView<platform::View>(platform::Rect{{0, y_}, {width_, kRowHeight}});
  row->setBackgroundColor(platform::Color::white());
  // A half-point line on the row's bottom edge: with a row of 44 it sits at 43.5. It is inset 15
  // at the left only and runs to the right edge, 305 wide on a 320 form.
  auto line = platform::makeView<platform::View>(platform::Rect{{15, kRowHeight - 0.5}, {width_ - 15, 0.5}});
  line->setBackgroundColor(kLineGrey);
  row->addSubview(line);
  auto input = makeField(placeholder, {{15, 0}, {width_ - 30, kRowHeight}});
  input->setSecureTextEntry(secure);
  if (clearButton) input->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
  row->addSubview(input);
  // The content view now holds the row and the row holds the field, so a caller may keep just a
  // weak pointer to the result.
  cell_->contentView()->addSubview(row);
  y_ += kRowHeight;
  return input;
}

std::shared_ptr<platform::TextField> AccountFormBuilder::codeField(const std::string& placeholder,
                                                                   std::shared_ptr<platform::Button>& codeButton) {
  auto input = field(placeholder);
  auto frame = input->frame();
  // Makes room for the button. On a 320 form the field shrinks from 290 to 180 and ends at 195;
  // the button runs from 205 to 305, leaving a gap of 10 and a right margin of 15. Its 30 points
  // of height at 7 centre it in the 44 row.
  frame.size.width -= 110;
  input->setFrame(frame);
  codeButton = platform::Button::make();
  codeButton->setFrame({{width_ - 115, 7}, {100, 30}});
  codeButton->setTitle("获取验证码", platform::ControlState::Normal);
  codeButton->setTitleColor(platform::Color::rgb(251, 132, 0), platform::ControlState::Normal);
  codeButton->setTitleColor(platform::Color::rgb(153, 153, 153), platform::ControlState::Disabled);
  codeButton->titleLabel()->setFont(platform::Font::system(13));
  // Only the middle of the pictures stretches; the outer 2 points on each side keep their shape.
  const platform::EdgeInsets caps{2, 2, 2, 2};
  codeButton->setBackgroundImage(platform::Image::named("button_orange_line").resizableImage(caps),
                                 platform::ControlState::Normal);
  codeButton->setBackgroundImage(platform::Image::named("button_orange_line_pressed").resizableImage(caps),
                                 platform::ControlState::Highlighted);
  codeButton->setBackgroundImage(platform::Image::named("common_button_gray_line").resizableImage(caps),
                                 platform::ControlState::Disabled);
  // The button's frame is in the row's coordinates, so it must go into the field's row and not the
  // content view. y_ is left alone because field() has already counted this row.
  if (auto row = input->superview()) row->addSubview(codeButton);
  return input;
}

std::shared_ptr<platform::Button> AccountFormBuilder::agreement(const std::string& text,
                                                                std::shared_ptr<platform::Label>& label) {
  // The line takes 34 points in all, 10 of space and 24 of content. The text starts at 40, one
  // point after the toggle ends at 39.
  y_ += 10;
  auto agree = platform::Button::make();
  agree->setFrame({{15, y_}, {24, 24}});
  agree->setImage(platform::Image::named("register_agree_normal"), platform::ControlState::Normal);
  agree->setImage(platform::Image::named("register_agree_selected"), platform::ControlState::Selected);
  label = platform::makeView<platform::Label>(platform::Rect{{40, y_}, {width_ - 55, 24}});
  label->setText(text);
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::rgb(102, 102, 102));
  // Labels ignore touches by default; this lets a gesture put on the agreement text receive them.
  label->setUserInteractionEnabled(true);
  cell_->contentView()->addSubview(agree);
  cell_->contentView()->addSubview(label);
  y_ += 24;
  return agree;
}

std::shared_ptr<platform::Button> AccountFormBuilder::confirmButton(const std::string& title, double caps,
                                                                    const char* normal, const char* pressed) {
  // The button takes 64 points, 20 of space and 44 of height. A form of two fields and this button
  // goes from 10 to 98 to 162, and height() then gives 182.
  y_ += 20;
  auto button = platform::Button::make();
  button->setFrame({{15, y_}, {width_ - 30, 44}});
  button->setTitle(title, platform::ControlState::Normal);
  const platform::EdgeInsets insets{caps, caps, caps, caps};
  button->setBackgroundImage(platform::Image::named(normal).resizableImage(insets), platform::ControlState::Normal);
  button->setBackgroundImage(platform::Image::named(pressed).resizableImage(insets), platform::ControlState::Highlighted);
  cell_->contentView()->addSubview(button);
  y_ += 44;
  return button;
}

}  // namespace app
