/*
 * Builds two kinds of alert: a themed alert view and a page with a message and two buttons. For
 * the first, the factories make the view and then lay a theme over it; the look methods read the
 * finished view's title and message, set the alert and button themes, and end with applyTheme. The
 * page gets its views from a layout built in code and registered by name on first use. Once that
 * layout is loaded, viewDidLoad fills in the texts and ties each button to a method that calls the
 * caller's block, if one is set.
 */
#include "ui/KDMAlertView.h"
#include "core/util/Palette.h"
#include "platform/foundation/WeakBind.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Font;
using platform::Rect;

namespace {

// Margins are left at their defaults so that a caller can pull two buttons together. The border of
// 0.5 is the width by which the cancel buttons below overlap their neighbour.
AlertButtonTheme appButtonTheme(Font font, Color border) {
  AlertButtonTheme t;
  t.height = 48;
  t.backgroundColor = Color::white();
  t.highlightedBackgroundColor = Color::rgb(248, 248, 248);
  t.borderColor = border;
  t.borderWidth = 0.5;
  t.textColor = Color::rgb(54, 54, 54);
  t.font = std::move(font);
  return t;
}

}  // namespace

// Only hands its arguments to the base; the look is put on by the factories once the view exists.
KDMAlertView::KDMAlertView(std::string title, std::string message, std::weak_ptr<ThemedAlertViewDelegate> delegate,
                           std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : ThemedAlertView(std::move(title), std::move(message), std::move(delegate), std::move(cancelButtonTitle),
                      std::move(otherButtonTitles)) {}

std::shared_ptr<KDMAlertView> KDMAlertView::initWithTitle(std::string title, std::string message,
                                                          std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                          std::string cancelButtonTitle,
                                                          std::string confirmButtonTitle) {
  // Title and message are moved into the view, so applyAppLook reads them back from it. The button
  // titles are copied because they are needed again on the next line.
  auto alert = platform::makeView<KDMAlertView>(std::move(title), std::move(message), std::move(delegate),
                                                cancelButtonTitle, std::vector<std::string>{confirmButtonTitle});
  alert->applyAppLook(cancelButtonTitle, confirmButtonTitle);
  return alert;
}

// This overload, chosen by the list of titles, applies neither of the looks below.
std::shared_ptr<KDMAlertView> KDMAlertView::initWithTitle(std::string title, std::string message,
                                                          std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                          std::string cancelButtonTitle,
                                                          std::vector<std::string> otherButtonTitles) {
  return platform::makeView<KDMAlertView>(std::move(title), std::move(message), std::move(delegate),
                                          std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

// fontSize sets the message and both buttons; the title stays at 17, in bold.
std::shared_ptr<KDMAlertView> KDMAlertView::initAlertViewSameWordsSize(double fontSize, std::string title,
                                                                       std::string message,
                                                                       std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                                       std::string cancelButtonTitle,
                                                                       std::string confirmButtonTitle) {
  auto alert = platform::makeView<KDMAlertView>(std::move(title), std::move(message), std::move(delegate),
                                                cancelButtonTitle, std::vector<std::string>{confirmButtonTitle});
  alert->applySameWordsSizeLook(fontSize, cancelButtonTitle, confirmButtonTitle);
  return alert;
}

// Starts from the default theme, so whatever is not set here keeps its default. The view changes
// only with applyTheme at the end, after the alert and button themes are in place.
void KDMAlertView::applyAppLook(const std::string& cancelTitle, const std::string& confirmTitle) {
  AlertTheme t = AlertTheme::defaultTheme();
  t.minimumContentWidth = 260;
  t.backgroundColor = Color::white();
  t.titleColor = palette::plainText();
  t.messageColor = palette::plainText();
  t.titleFont = Font::system(17);
  // A title on its own gets more room above and to the left. With both texts present neither this
  // branch nor the next runs, and the default margins stay.
  if (!title().empty() && message().empty()) {
    t.titleMargins.top = 35;
    t.titleMargins.left = 35;
  }
  if (title().empty() && !message().empty()) {
    t.messageMargins.top = 35;
    t.messageMargins.left = 35;
    // Top and left replace the defaults, while bottom and right add 12 to them.
    t.messageMargins.bottom += 12;
    t.messageMargins.right += 12;
  }
  t.messageFont = Font::system(17);
  t.messageAlignment = platform::TextAlignment::Left;
  // With no separator line, the buttons' own borders divide them from the text.
  t.separatorLineWidth = 0;
  t.separatorLineColor = Color::rgb(228, 228, 228);
  t.cornerRadius = 3;
  alertTheme() = t;

  if (!cancelTitle.empty()) {
    AlertButtonTheme cancel = appButtonTheme(Font::system(17), Color::rgb(217, 217, 217));
    cancel.margins = {0, 0, 0, -0.5};  // overlaps the neighbour's border, so the two share one line
    setButtonTheme(0, cancel);
  }
  if (!confirmTitle.empty()) {
    // Buttons are numbered from 0 with cancel first. With both titles confirm is button 1; with an
    // empty cancel title it is button 0.
    setButtonTheme(cancelTitle.empty() ? 0 : 1, appButtonTheme(Font::system(17), Color::rgb(217, 217, 217)));
  }
  applyTheme();
}

void KDMAlertView::applySameWordsSizeLook(double fontSize, const std::string& cancelTitle,
                                          const std::string& confirmTitle) {
  (void)cancelTitle;
  AlertTheme t = AlertTheme::defaultTheme();
  t.minimumContentWidth = 260;
  t.backgroundColor = Color::white();
  t.titleColor = palette::plainText();
  t.messageColor = palette::plainText();
  t.titleFont = Font::boldSystem(17);
  // Half the margins of the other look, and again for a title alone; a message alone keeps the
  // defaults here.
  if (!title().empty() && message().empty()) {
    t.titleMargins.top = 17.5;
    t.titleMargins.left = 17.5;
  }
  t.messageFont = Font::system(fontSize);
  t.messageAlignment = platform::TextAlignment::Center;
  t.separatorLineWidth = 0;
  t.separatorLineColor = Color::rgb(228, 228, 228);
  t.cornerRadius = 3;
  alertTheme() = t;

  AlertButtonTheme cancel = appButtonTheme(Font::system(fontSize), Color::rgb(228, 228, 228));
  cancel.margins = {0, 0, 0, -0.5};
  setButtonTheme(0, cancel);
  if (!confirmTitle.empty()) setButtonTheme(1, appButtonTheme(Font::system(fontSize), Color::rgb(228, 228, 228)));
  applyTheme();
  // Comes after applyTheme because the theme holds a different message colour, which would
  // otherwise be the one to stay.
  messageLabel()->setTextColor(Color::rgb(76, 76, 76));
}

// ---- the alert page ----

namespace {

// The page's layout: a dimmed screen with a white panel in the middle holding the message and,
// along its bottom, the two buttons side by side.
platform::LayoutObjects buildExceptionalAlertLayout() {
  using platform::makeView;
  const Rect screen = platform::screenBounds();
  auto root = makeView<platform::View>(screen);
  root->setBackgroundColor(Color::black(0.4));
  // The dimmed root grows with its parent, so it goes on covering the whole area when the size
  // changes.
  root->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  const double w = 270, h = 170;
  // Centred by hand: on a 320 x 568 screen the panel starts at x 25 and y 199. The four flexible
  // margins set below keep it centred without changing its size.
  auto panel = makeView<platform::View>(Rect::make((screen.width() - w) / 2, (screen.height() - h) / 2, w, h));
  panel->setBackgroundColor(Color::white());
  // Needed for the rounded corners set in viewDidLoad: without clipping, the square buttons at the
  // bottom would stick out of them.
  panel->setClipsToBounds(true);
  panel->setAutoresizingMask(platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin |
                             platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin);
  root->addSubview(panel);
  // The label is 230 wide and 82 high. It ends at y 102, which leaves 20 points above the button
  // row at 122.
  auto label = makeView<platform::Label>(Rect::make(20, 20, w - 40, h - 48 - 40));
  // Zero means no limit on the number of lines; the message wraps within the fixed height.
  label->setNumberOfLines(0);
  label->setTextAlignment(platform::TextAlignment::Center);
  panel->addSubview(label);
  // Runs from y 121.5 to 122, right on top of the button row.
  auto line = makeView<platform::View>(Rect::make(0, h - 48.5, w, 0.5));
  line->setBackgroundColor(Color::rgb(228, 228, 228));
  panel->addSubview(line);
  auto makeButton = [&](double x) {
    auto b = platform::Button::make();
    b->setFrame(Rect::make(x, h - 48, w / 2, 48));
    b->setTitleColor(Color::rgb(54, 54, 54), ControlState::Normal);
    b->titleLabel()->setFont(Font::system(17));
    panel->addSubview(b);
    return b;
  };
  auto cancel = makeButton(0);
  auto confirm = makeButton(w / 2);
  confirm->setTitleColor(palette::orange(), ControlState::Normal);
  // Added after the buttons so that it lies over them; otherwise the highlight image of the
  // confirm button would cover it.
  auto divider = makeView<platform::View>(Rect::make(w / 2, h - 48, 0.5, 48));
  divider->setBackgroundColor(Color::rgb(228, 228, 228));
  panel->addSubview(divider);
  platform::LayoutObjects objects;
  objects.topLevel = {root};
  // The names tie these views to the page's outlets, so they must stay spelt as they are,
  // "conformButton" included.
  objects.outlets = {{"view", root}, {"mAlertView", panel}, {"messageLabel", label}, {"cancelButton", cancel},
                     {"conformButton", confirm}};
  return objects;
}

// Registers the layout on the first call and skips that on later ones. The constructor calls it
// for the base's argument, so the layout is known before the base receives the name.
std::string registeredLayoutName() {
  const std::string name = KDMExceptionalAlertView::kLayoutName;
  if (!platform::LayoutRegistry::hasLayout(name)) platform::LayoutRegistry::registerLayout(name, buildExceptionalAlertLayout);
  return name;
}

}  // namespace

KDMExceptionalAlertView::KDMExceptionalAlertView(platform::AttributedString message, std::string cancleButtonTitle,
                                                 std::string confirmButtonTitle)
    : ViewController(registeredLayoutName()),
      message_(std::move(message)),
      cancleButtonTitle_(std::move(cancleButtonTitle)),
      confirmButtonTitle_(std::move(confirmButtonTitle)) {}

// With empty titles both buttons are still there and still react to taps.
KDMExceptionalAlertView::KDMExceptionalAlertView(platform::AttributedString message)
    : KDMExceptionalAlertView(std::move(message), {}, {}) {}

std::shared_ptr<KDMExceptionalAlertView> KDMExceptionalAlertView::initWithMessage(platform::AttributedString message,
                                                                                  std::string cancleButtonTitle,
                                                                                  std::string confirmButtonTitle) {
  return std::make_shared<KDMExceptionalAlertView>(std::move(message), std::move(cancleButtonTitle),
                                                   std::move(confirmButtonTitle));
}

// Only the size of the frame counts; its position is ignored.
platform::Image KDMExceptionalAlertView::buttonImageFromColor(Color color, Rect frame) {
  return platform::Image::solid(color, frame.size);
}

// The texts wait in members until now because the label and buttons exist only once the layout is
// loaded. A missing outlet is skipped.
void KDMExceptionalAlertView::viewDidLoad() {
  if (auto panel = mAlertView()) panel->layer().setCornerRadius(2);
  auto wire = [&](const std::shared_ptr<platform::Button>& b, const std::string& title, void (KDMExceptionalAlertView::*action)()) {
    if (!b) return;
    // The image takes the button's current size, so the layout must have set the frame before this
    // runs.
    b->setBackgroundImage(buttonImageFromColor(Color::rgb(242, 242, 242), b->bounds()), ControlState::Highlighted);
    b->setTitle(title, ControlState::Normal);
    // The binding is weak because the page holds the button through its view; a strong one would
    // close a cycle and keep the page alive.
    b->addTarget(this, platform::ControlEventTouchUpInside,
                 platform::weakBind(this, [action](KDMExceptionalAlertView& self, platform::Control&) { (self.*action)(); }));
  };
  if (auto label = messageLabel()) label->setAttributedText(message_);
  wire(cancelButton(), cancleButtonTitle_, &KDMExceptionalAlertView::cancelButtonClicked);
  wire(conformButton(), confirmButtonTitle_, &KDMExceptionalAlertView::conformButtonClicked);
}

// The tap only runs the caller's block. Nothing here takes the page off screen, so that is left to
// the block; without one the tap does nothing.
void KDMExceptionalAlertView::cancelButtonClicked() {
  if (cancelButtonClicked_) cancelButtonClicked_();
}

void KDMExceptionalAlertView::conformButtonClicked() {
  if (conformButtonClicked_) conformButtonClicked_();
}

}  // namespace app
