/*
 * Builds a dialog in code for typing a selling price, and passes its two buttons on to callbacks
 * set by the owner. The constructor registers the builder under the layout name, the builder
 * publishes its views by key, and viewDidLoad picks them up by the same keys and wires the field
 * and buttons. The page neither reads the price nor closes itself; both are left to the callbacks.
 * While the field is being edited the whole view is shifted up, and it comes back down when
 * editing ends.
 */
#include "mycars/InputSoldPriceViewController.h"

#include "core/util/Palette.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

// The dialog's layout: a dimmed full-screen view holding a white box with a title, the framed
// price field with its unit, and the two buttons side by side.
platform::LayoutObjects buildDialog() {
  platform::LayoutObjects objects;
  const platform::Rect screen = platform::screenBounds();
  auto view = platform::makeView<platform::View>(screen);
  view->setBackgroundColor(platform::Color::black(0.4));
  const double boxWidth = 280, boxHeight = 170;
  // Centred by hand: on a 320 by 568 screen the box starts at x 20 and y 199. The flexible margins
  // set below keep it centred if the view is resized.
  auto box = platform::makeView<platform::View>(platform::Rect{(screen.size.width - boxWidth) / 2,
                                                               (screen.size.height - boxHeight) / 2, boxWidth, boxHeight});
  box->setBackgroundColor(platform::Color::white());
  box->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
                           platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin);
  view->addSubview(box);

  auto title = platform::makeView<platform::Label>(platform::Rect{0, 16, boxWidth, 22});
  title->setText("请输入卖出价格");
  title->setFont(platform::Font::system(17));
  title->setTextColor(platform::Color::rgb(51, 51, 51));
  title->setTextAlignment(platform::TextAlignment::Center);
  box->addSubview(title);

  auto frame = platform::makeView<platform::View>(platform::Rect{20, 54, boxWidth - 40, 40});
  box->addSubview(frame);
  // The frame is 240 wide. The field covers 8 to 192 and the unit label 194 to 234, so typed text
  // does not run under the unit.
  auto field = platform::makeView<platform::TextField>(platform::Rect{8, 0, boxWidth - 40 - 56, 40});
  field->setPlaceholder("卖出价格");
  field->setFont(platform::Font::system(16));
  frame->addSubview(field);
  auto unit = platform::makeView<platform::Label>(platform::Rect{boxWidth - 40 - 46, 0, 40, 40});
  unit->setText("万元");
  unit->setFont(platform::Font::system(15));
  unit->setTextColor(platform::Color::rgb(102, 102, 102));
  frame->addSubview(unit);

  // The buttons fill the bottom 50 points, from 120 to 170, each 140 wide. The half-point line
  // sits just above them, and the divider is centred on x 140.
  const double buttonTop = boxHeight - 50;
  auto line = platform::makeView<platform::View>(platform::Rect{0, buttonTop - 0.5, boxWidth, 0.5});
  line->setBackgroundColor(platform::Color::rgb(221, 221, 221));
  box->addSubview(line);
  // Captures the box and the measurements by reference, which is fine because it is called only
  // within this function.
  auto makeButton = [&](const char* text, platform::Color color, double left) {
    auto button = platform::Button::make(platform::Button::Type::Custom);
    button->setFrame({left, buttonTop, boxWidth / 2, 50});
    button->setTitle(text, platform::ControlState::Normal);
    button->setTitleColor(color, platform::ControlState::Normal);
    button->titleLabel()->setFont(platform::Font::system(17));
    box->addSubview(button);
    return button;
  };
  auto cancel = makeButton("取消", platform::Color::rgb(102, 102, 102), 0);
  auto confirm = makeButton("确定", palette::orange(), boxWidth / 2);
  auto divider = platform::makeView<platform::View>(platform::Rect{boxWidth / 2 - 0.25, buttonTop, 0.5, 50});
  divider->setBackgroundColor(platform::Color::rgb(221, 221, 221));
  box->addSubview(divider);

  // These keys are the contract with viewDidLoad, which looks up the same strings, spelling
  // included. Rename a key in both places or the control is not wired.
  objects.outlets["view"] = view;
  objects.outlets["bgView"] = box;
  objects.outlets["inputView"] = frame;
  objects.outlets["priceField"] = field;
  objects.outlets["cancleButton"] = cancel;
  objects.outlets["confirmButton"] = confirm;
  objects.topLevel = {view};
  return objects;
}

}  // namespace

// The base class gets just the layout's name here; the builder behind that name is registered in
// the body, before the view is loaded.
InputSoldPriceViewController::InputSoldPriceViewController() : BaseViewController(kLayoutName) { registerLayout(); }

// Registers once however many dialogs are made. A layout already present under this name is kept,
// not replaced.
void InputSoldPriceViewController::registerLayout() {
  if (!platform::LayoutRegistry::hasLayout(kLayoutName)) platform::LayoutRegistry::registerLayout(kLayoutName, buildDialog);
}

// Only the size of the frame counts; its origin is ignored.
platform::Image InputSoldPriceViewController::buttonImageFromColor(platform::Color color, platform::Rect frame) {
  return platform::Image::solid(color, frame.size);
}

void InputSoldPriceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  priceField_ = outlet<platform::TextField>("priceField");
  bgView_ = outlet<platform::View>("bgView");
  inputView_ = outlet<platform::View>("inputView");
  cancleButton_ = outlet<platform::Button>("cancleButton");
  confirmButton_ = outlet<platform::Button>("confirmButton");
  // Every outlet is tested before use, so a layout that lacks one still loads, without that part's
  // styling or behaviour.
  if (auto box = bgView()) box->layer().setCornerRadius(2);
  if (auto frame = inputView()) {
    frame->layer().setBorderWidth(0.5);
    frame->layer().setBorderColor(platform::Color::rgb(183, 183, 183));
  }
  // The delegate pointer shares ownership with the page while pointing at its text field part, so
  // the page must already be held by a shared_ptr when its view loads.
  auto self = std::dynamic_pointer_cast<InputSoldPriceViewController>(shared_from_this());
  if (auto field = priceField()) field->setDelegate(std::shared_ptr<platform::TextFieldDelegate>(self, this));
  // Pairs each button with its member function so that both get the same wiring.
  for (auto [button, buttonAction] : {std::pair{cancleButton(), &InputSoldPriceViewController::cancleButtonClicke},
                                std::pair{confirmButton(), &InputSoldPriceViewController::confirmButtonClicke}}) {
    if (!button) continue;
    // The image takes the button's size at this moment, 140 by 50 in the built layout, so the
    // frames have to be set before this runs.
    button->setBackgroundImage(buttonImageFromColor(platform::Color::rgb(242, 242, 242), button->bounds()),
                               platform::ControlState::Highlighted);
    // The handler is copied into action because a structured binding cannot be captured directly
    // in C++17. The weak binding keeps the button's block from holding on to the page that owns
    // the button.
    button->addTarget(button.get(), platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [action = buttonAction](InputSoldPriceViewController& page,
                                                                        platform::Control&) {
                        (page.*action)();
                      }));
  }
}

// Without a callback the tap does nothing; the dialog stays open unless the callback closes it.
void InputSoldPriceViewController::cancleButtonClicke() {
  if (cancleButtonClicked_) cancleButtonClicked_();
}

void InputSoldPriceViewController::confirmButtonClicke() {
  if (confirmButtonClicked_) confirmButtonClicked_();
}

// Moves the view relative to where it is now, so the shifts add up. An upward move must be matched
// by one downward move of the same distance for the view to return to its starting place.
void InputSoldPriceViewController::slide(double by) {
  platform::View::animate(kSlideDuration, [this, by] {
    auto frame = view()->frame();
    frame.origin.y += by;
    view()->setFrame(frame);
  });
}

// Negative y is up, which lifts the box away from the keyboard.
void InputSoldPriceViewController::textFieldDidBeginEditing(platform::TextField&) { slide(-kSlideDistance); }

void InputSoldPriceViewController::textFieldDidEndEditing(platform::TextField&) { slide(kSlideDistance); }

// Giving up the focus ends editing, and it is textFieldDidEndEditing that then slides the view
// back; sliding here as well would move it twice.
bool InputSoldPriceViewController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// A touch that reaches the page itself closes the keyboard, and the view comes down by the same
// route as with the return key.
void InputSoldPriceViewController::touchesEnded(const platform::Touch&) {
  if (auto field = priceField()) field->resignFirstResponder();
}

}  // namespace app
