/*
 * Builds the province grid in code and slides it over the key window. Loading the view makes the
 * dimmed root, the grey panel and the cancel button, then adds one button per entry of the area
 * list; a button's position in areaButtons_ links its tap back to a mark. showView stores the
 * controller in a shared holder, and dismissView empties that holder when its last animation ends,
 * so the holder doubles as the sign that a panel is up. A chosen mark and the cancel button both
 * end in dismissView.
 */
#include "lookups/CarPlateAreaPanelViewController.h"

#include "core/util/AppContext.h"
#include "lookups/CarPlateAreaManager.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

// Four rows of buttons and their margins, with room for the cancel button beneath.
constexpr double kPanelHeight = 20 + 4 * (47 + 2) + 64;

// The panel on screen, kept alive while it shows.
struct ShownPanel {
  std::shared_ptr<CarPlateAreaPanelViewController> panel;
};

// Returns a reference, so showView can fill and dismissView can reset the one slot kept in the app
// context.
std::shared_ptr<CarPlateAreaPanelViewController>& holder() { return AppContext::current().shared<ShownPanel>().panel; }

std::shared_ptr<platform::Window> applicationWindow() { return platform::Window::keyWindow(); }

}  // namespace

const std::vector<std::string>& CarPlateAreaPanelViewController::areas() const {
  return CarPlateAreaManager::allAreas();
}

// Takes the seven gaps and both side margins off the screen width: at 320 points, (320 - 14 - 16)
// / 8 gives 36.25.
platform::Size CarPlateAreaPanelViewController::buttonSize() {
  const double width = platform::screenBounds().width();
  return {(width - (kCountPerRow - 1) * kButtonXInterval - 2 * kBeginX) / kCountPerRow, kButtonHeight};
}

std::shared_ptr<CarPlateAreaPanelViewController> CarPlateAreaPanelViewController::shownPanel() { return holder(); }

void CarPlateAreaPanelViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(Color::black(0.4));
  auto panel = platform::makeView<platform::View>(
      Rect::make(0, screen.height() - kPanelHeight, screen.width(), kPanelHeight));
  panel->setBackgroundColor(palette::pageGrey());
  auto cancel = platform::Button::make();
  // The panel is 280 points high, so the button spans 226 to 270; the fourth grid row ends at 20 +
  // 3 * 49 + 47 = 214, which leaves 12 points between them.
  cancel->setFrame(Rect::make(kBeginX, kPanelHeight - 54, screen.width() - 2 * kBeginX, 44));
  cancel->setTitle("取消", platform::ControlState::Normal);
  cancel->setTitleColor(Color::rgb(38, 43, 47), platform::ControlState::Normal);
  cancel->setBackgroundColor(Color::white());
  cancel->layer().setCornerRadius(3);
  panel->addSubview(cancel);
  root->addSubview(panel);
  // Both members are weak, so the view tree handed to setView has to keep these views alive.
  panel_ = panel;
  cancelButton_ = cancel;
  setView(root);
}

void CarPlateAreaPanelViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (auto cancel = cancelButton()) {
    cancel->addTarget(
        this, platform::ControlEventTouchUpInside,
        platform::weakBind(this, [](CarPlateAreaPanelViewController& self, platform::Control&) {
          self.cancelButtonClicked();
        }));
  }
  setupButtons();
}

// Needs the panel from loadView and returns without adding buttons when it is gone. It appends to
// areaButtons_ without clearing it, so it must run once per loaded view.
void CarPlateAreaPanelViewController::setupButtons() {
  auto panel = this->panel();
  if (!panel) return;
  const platform::Size size = buttonSize();
  const platform::EdgeInsets caps{3, 3, 3, 3};
  double x = kBeginX;
  double y = kBeginY;
  int n = 0;
  for (const auto& area : areas()) {
    auto button = platform::Button::make();
    button->setBackgroundImage(platform::Image::named("button_car_plate_area").resizableImage(caps),
                               platform::ControlState::Normal);
    button->setBackgroundImage(platform::Image::named("button_car_plate_area_pressed").resizableImage(caps),
                               platform::ControlState::Highlighted);
    button->setTitle(area, platform::ControlState::Normal);
    button->setTitleColor(Color::rgb(38, 43, 47), platform::ControlState::Normal);
    button->titleLabel()->setFont(platform::Font::system(16));
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(
                          this, [](CarPlateAreaPanelViewController& self,
                                   platform::Control& tapped) { self.areaButtonClicked(tapped); }));
    button->setFrame(Rect::make(x, y, size.width, size.height));
    panel->addSubview(button);
    // Kept in the order of areas(), because areaButtonClicked uses the index here as the index
    // there.
    areaButtons_.push_back(button);
    ++n;
    // After the eighth button n is 8, so x returns to 8 and y moves from 20 to 69. With 31 marks
    // the fourth row holds seven.
    if (n % kCountPerRow != 0) {
      x += size.width + kButtonXInterval;
    } else {
      x = kBeginX;
      y += size.height + kButtonYInterval;
    }
  }
}

void CarPlateAreaPanelViewController::showView() {
  if (holder()) return;
  auto window = applicationWindow();
  if (!window) return;
  const Rect screen = platform::screenBounds();
  auto root = view();
  // Starts one full screen height down, out of sight, so the animation to y = 0 slides it up.
  root->setFrame(Rect::make(0, screen.height(), screen.width(), screen.height()));
  // Filled before the animation starts: the completion below is bound weakly, and the caller may
  // drop its own pointer as soon as this returns.
  holder() = std::static_pointer_cast<CarPlateAreaPanelViewController>(shared_from_this());
  window->addSubview(root);
  if (auto cancel = cancelButton()) cancel->setAlpha(0);
  platform::View::animate(
      0.2,
      [root] {
        auto frame = root->frame();
        root->setFrame(Rect::make(0, 0, frame.width(), frame.height()));
      },
      platform::weakBind(this, [](CarPlateAreaPanelViewController& self, bool) {
        // The animation block runs at once, while the panel is held.
        platform::View::animate(0.2, [&self] {
          if (auto cancel = self.cancelButton()) cancel->setAlpha(1);
        });
      }));
}

// Closes in sequence: the cancel button fades for 0.1 s, the root slides down for 0.2 s, then it
// leaves the window. The callbacks hold self strongly, so the controller outlives the reset of the
// holder.
void CarPlateAreaPanelViewController::dismissView() {
  auto root = view();
  const Rect frame = root->frame();
  auto window = root->window();
  // The slide ends at the window's height; a root that is in no window uses the screen's height
  // instead.
  const double windowHeight = window ? window->bounds().height() : platform::screenBounds().height();
  auto self = std::static_pointer_cast<CarPlateAreaPanelViewController>(shared_from_this());
  platform::View::animate(
      0.1,
      [self] {
        if (auto cancel = self->cancelButton()) cancel->setAlpha(0);
      },
      [self, root, frame, windowHeight](bool) {
        platform::View::animate(
            0.2, [root, frame, windowHeight] { root->setFrame(Rect::make(frame.x(), windowHeight, frame.width(), frame.height())); },
            [self, root](bool) {
              root->removeFromSuperview();
              // Clears the slot only if it still holds this controller, so a different panel
              // stored there is left alone.
              if (holder() == self) holder().reset();
            });
      });
}

void CarPlateAreaPanelViewController::cancelButtonClicked() { dismissView(); }

// Finds the tapped button by address and uses its index to pick the mark. The block runs before
// the closing animation starts, and the panel closes even when no block was set.
void CarPlateAreaPanelViewController::areaButtonClicked(const platform::Control& button) {
  for (std::size_t i = 0; i < areaButtons_.size(); ++i) {
    if (areaButtons_[i].get() != &button) continue;
    if (i < areas().size()) {
      if (selectArea_) selectArea_(areas()[i]);
      dismissView();
    }
    return;
  }
}

}  // namespace app
