/*
 * Puts the choice of cities on screen: a dimmed chooser with a tick box per centre city and one
 * for all of them, and the button that names the chosen cities and opens it. LocationManager holds
 * the saved selection; the chooser reads it when its boxes are built and writes it when the dealer
 * confirms, or closes with nothing saved. Chooser and button are tied by notifications: showing
 * and dismissing turn the button's arrow, and a changed selection renews its text. One chooser at
 * a time is kept in state shared through the app context.
 */
#include <cmath>

#include "core/util/AppContext.h"
#include "discovery/LocationCityCheckView.h"
#include "discovery/LocationEntryButton.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// Top of the "all cities" box inside the container; the city boxes start lower, at
// buttonsOrigin().
constexpr double kAllBoxY = 72;
// What the container needs besides the rows of city boxes: the title, the "all" box, the confirm
// button and the gaps around them.
constexpr double kContainerExtra = 205;
constexpr double kConfirmHeight = 44;
constexpr double kConfirmBottomGap = 21;
constexpr double kPi = 3.14159265358979323846;

// The chooser showing in this app context.
struct ShowingChooser {
  // The strong reference that keeps the chooser alive while its view is in the window; null when
  // none is showing.
  std::shared_ptr<LocationSelectViewController> chooser;
};
ShowingChooser& showingChooser() { return AppContext::current().shared<ShowingChooser>(); }

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

}  // namespace

// ---- the tick box ----

LocationCityCheckView::LocationCityCheckView(platform::Rect frame)
    : platform::View(frame), checkButton_(platform::Button::make()), titleLabel_(platform::makeView<platform::Label>()) {
  checkButton_->setBackgroundImage(platform::Image::named("common_button_circle"), platform::ControlState::Normal);
  checkButton_->setBackgroundImage(platform::Image::named("common_button_circle_selected"),
                                   platform::ControlState::Selected);
  checkButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { clickButton(); });
  titleLabel_->setBackgroundColor(platform::Color::clear());
  titleLabel_->setFont(platform::Font::system(16));
  titleLabel_->setTextColor(palette::plainText());
  addSubview(checkButton_);
  addSubview(titleLabel_);
}

// The label's width and the touch area both depend on the text, so the box is laid out at once and
// needs its height set beforehand.
void LocationCityCheckView::setTitle(std::string title) {
  title_ = std::move(title);
  titleLabel_->setText(title_);
  setNeedsLayout();
  layoutIfNeeded();
}

// The flip comes before the callback, so a listener that looks at all the boxes, as
// cityStatusChanged does, finds this one in its new state.
void LocationCityCheckView::clickButton() {
  checkButton_->setSelected(!checkButton_->isSelected());
  if (statusChangedTo_) statusChangedTo_(checkButton_->isSelected());
}

// Mark and text are each centred on the box's height: at a height of 40, a mark of 20 would sit at
// y 10. The text is measured against a width of 1000, so the label gets its natural width even
// where that is wider than the box.
void LocationCityCheckView::layoutSubviews() {
  const double height = bounds().size.height;
  checkButton_->setFrame({0, (height - kMarkSize) / 2, kMarkSize, kMarkSize});
  const platform::Size text = titleLabel_->sizeThatFits({1000, height});
  titleLabel_->setFrame({kMarkSize + kLabelGap, (height - text.height) / 2, text.width, text.height});
  // A touch on the text toggles the box too.
  const double vertical = (height - kMarkSize) / 2;
  // The touch area grows by the spare height above and below the mark, and by the gap plus the
  // text's width to the right; nothing is added on the left.
  checkButton_->setEnlargeEdgeWithTop(vertical, text.width + kLabelGap, vertical, 0);
}

// ---- the chooser ----

LocationSelectViewController::LocationSelectViewController() : platform::ViewController(kLayoutName) {}

// The outlet names given here are the keys the controller looks its views up by, so a name has to
// be changed in both places.
void LocationSelectViewController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const platform::Rect screen = platform::screenBounds();
    auto view = platform::makeView<platform::View>(screen);
    view->setBackgroundColor(platform::Color::black(0.5));
    // The height of 285 is provisional: layoutCityButtons replaces it once the number of cities is
    // known.
    auto container = platform::makeView<platform::View>(platform::Rect{0, 0, screen.size.width, 285});
    container->setBackgroundColor(platform::Color::white());
    auto title = platform::makeView<platform::Label>();
    title->setText("选择城市");
    title->setFont(platform::Font::boldSystem(18));
    title->setTextColor(platform::Color::rgb(51, 51, 51));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFrame({60, 24, screen.size.width - 120, 28});
    auto close = platform::Button::make();
    close->setFrame({screen.size.width - 56, 22, 44, 32});
    close->setTitle("关闭", platform::ControlState::Normal);
    close->setTitleColor(platform::Color::rgb(153, 153, 153), platform::ControlState::Normal);
    close->titleLabel()->setFont(platform::Font::system(15));
    // Confirm gets no frame here because its place depends on the container's final height;
    // layoutCityButtons sets it.
    auto confirm = platform::Button::make();
    confirm->setTitle("确定", platform::ControlState::Normal);
    confirm->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
    confirm->setBackgroundColor(platform::Color::rgb(255, 120, 0));
    confirm->titleLabel()->setFont(platform::Font::system(17));
    for (const std::shared_ptr<platform::View>& child :
         std::initializer_list<std::shared_ptr<platform::View>>{title, close, confirm}) {
      container->addSubview(child);
    }
    view->addSubview(container);
    objects.topLevel = {view};
    objects.outlets = {{"view", view}, {"cityButtonsContainer", container}, {"confirmButton", confirm},
                       {"closeButton", close}};
    return objects;
  });
}

// Null when no chooser is showing. During the fade out it still returns the chooser that is
// leaving.
std::shared_ptr<LocationSelectViewController> LocationSelectViewController::showing() {
  return showingChooser().chooser;
}

// Does nothing while a chooser is held or when there is no key window. The notification goes out
// after both checks, so it announces only a chooser that really comes up.
void LocationSelectViewController::show() {
  auto& state = showingChooser();
  if (state.chooser) return;
  auto window = platform::Window::keyWindow();
  if (!window) return;
  post(kLocationViewWillShowNotification);
  auto chooser = std::make_shared<LocationSelectViewController>();
  // Asking for the view comes first, because viewDidLoad builds the boxes that layoutCityButtons
  // then places.
  auto view = chooser->view();
  view->setFrame(platform::screenBounds());
  state.chooser = chooser;
  chooser->layoutCityButtons();
  // The view enters the window fully transparent, so the fade starts from nothing instead of
  // flashing.
  view->setAlpha(0);
  window->addSubview(view);
  // Back closes it as its close button does.
  std::weak_ptr<LocationSelectViewController> weak = chooser;
  window->setCloseAction(view, [weak] {
    if (auto shown = weak.lock()) shown->clickDismissButton();
  });
  platform::View::animate(kFadeDuration, [view] { view->setAlpha(1); });
}

// The notification is posted even when no chooser is held, so a button with an open arrow still
// turns it back.
void LocationSelectViewController::dismiss() {
  post(kLocationViewWillDismissNotification);
  auto chooser = showingChooser().chooser;
  if (!chooser) return;
  auto view = chooser->view();
  platform::View::animate(kFadeDuration, [view] { view->setAlpha(0); },
                          [chooser](bool) {
                            chooser->view()->removeFromSuperview();
                            auto& state = showingChooser();
                            if (state.chooser == chooser) state.chooser.reset();
                          });
}

// Width left after a gap on each side of every box, cut down to whole points by integer division.
// With 3 boxes a row and 335 points left, each is 111 wide and the 2 points over stay unused.
double LocationSelectViewController::buttonWidth() {
  const double room = std::floor(platform::screenBounds().size.width - (countForRow() + 1) * buttonIntervalX());
  return static_cast<double>(static_cast<long>(room) / countForRow());
}

// A part-filled row counts as a full one, and gaps lie only between rows. With 3 boxes a row, 7
// boxes make 3 rows: three button heights, two gaps and the fixed extra.
double LocationSelectViewController::containerHeightForBoxes(std::size_t boxes) {
  const std::size_t rows = boxes / countForRow() + (boxes % countForRow() ? 1 : 0);
  return static_cast<double>(rows) * buttonHeight() + kContainerExtra +
         (static_cast<double>(rows) - 1) * buttonIntervalY();
}

void LocationSelectViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The city list can change while the chooser is open; the boxes are then rebuilt in place.
  citiesUpdated_ = platform::NotificationCenter::defaultCenter().addObserver(
      kCenterCitiesUpdatedNotification, nullptr,
      platform::weakBind(this, [](LocationSelectViewController& self, const platform::Notification&) {
        self.centerCitiesUpdated();
      }));
  auto container = cityButtonsContainer();
  // The "all" box stays out of buttons_, so selectedCities() never returns its title as a city and
  // a rebuild of the city boxes leaves it alone.
  allButton_ = platform::makeView<LocationCityCheckView>(
      platform::Rect{buttonsOrigin().x, kAllBoxY, buttonWidth(), buttonHeight()});
  allButton_->setTitle(kAllCitiesName);  // lays the box out at its frame
  // Tapping "all" copies its new state to every city box: ticking selects the lot, unticking
  // clears it. Nothing is saved until confirm.
  allButton_->setStatusChangedTo(platform::weakBind(this, [](LocationSelectViewController& self, bool selected) {
    for (auto& box : self.buttons_) box->setSelected(selected);
  }));
  if (container) container->addSubview(allButton_);
  // Comes after the "all" box is made, because building the city boxes ends by setting that box's
  // tick too.
  buildCityButtons();
  if (auto confirm = confirmButton()) {
    // The outer 5 points of the image keep their size and only the middle stretches, so the
    // button's corners hold their shape at any width.
    const platform::EdgeInsets caps{5, 5, 5, 5};
    confirm->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps),
                                platform::ControlState::Normal);
    confirm->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage(caps),
                                platform::ControlState::Highlighted);
    confirm->addTarget(this, platform::ControlEventTouchUpInside,
                       platform::weakBind(this, [](LocationSelectViewController& self, platform::Control&) {
                         self.clickConfirmButton();
                       }));
  }
  if (auto close = outlet<platform::Button>("closeButton")) {
    close->addTarget(this, platform::ControlEventTouchUpInside,
                     platform::weakBind(this, [](LocationSelectViewController& self, platform::Control&) {
                       self.clickDismissButton();
                     }));
  }
}

// Makes the boxes without frames and without adding them to the container; layoutCityButtons must
// follow before they can be seen. Their ticks come from the saved selection, so ticks not yet
// confirmed are lost in a rebuild.
void LocationSelectViewController::buildCityButtons() {
  buttons_.clear();
  for (const auto& name : LocationManager::centerCities()) {
    auto box = platform::makeView<LocationCityCheckView>();
    box->setTitle(name);
    box->setStatusChangedTo(platform::weakBind(
        this, [](LocationSelectViewController& self, bool selected) { self.cityStatusChanged(selected); }));
    buttons_.push_back(box);
  }
  autoSelectCurrentCityButtons();
}

// Fits the container to the number of boxes, then fills it row by row from buttonsOrigin(). Adding
// a box that is already in the container only brings it to the front, so this can run again.
void LocationSelectViewController::layoutCityButtons() {
  auto container = cityButtonsContainer();
  if (!container) return;
  const double height = containerHeightForBoxes(buttons_.size());
  platform::Rect frame = container->frame();
  frame.size.height = height;
  container->setFrame(frame);
  double x = buttonsOrigin().x;
  double y = buttonsOrigin().y;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame({std::floor(x), std::floor(y), buttonWidth(), buttonHeight()});
    container->addSubview(buttons_[i]);
    buttons_[i]->setNeedsLayout();
    buttons_[i]->layoutIfNeeded();
    // The row ends after every countForRow() boxes: with 3 a row, the box at index 2 makes 3 % 3
    // zero, so the next one starts at the left edge a row lower.
    if ((i + 1) % countForRow() != 0) {
      x += buttonWidth() + buttonIntervalX();
    } else {
      x = buttonsOrigin().x;
      y += buttonHeight() + buttonIntervalY();
    }
  }
  // Confirm hangs from the bottom edge, 44 high with 21 below it: in a container 285 high it
  // starts at y 220.
  if (auto confirm = confirmButton()) {
    confirm->setFrame({buttonsOrigin().x, height - kConfirmBottomGap - kConfirmHeight,
                       frame.size.width - 2 * buttonsOrigin().x, kConfirmHeight});
  }
}

// The old boxes must leave the container before buildCityButtons clears buttons_, since that list
// is what finds them; otherwise they would stay under the new ones.
void LocationSelectViewController::centerCitiesUpdated() {
  for (auto& box : buttons_) box->removeFromSuperview();
  buildCityButtons();
  layoutCityButtons();
}

// Names come back in the order of the boxes, which is the order of the centre cities, not the
// order of tapping.
std::vector<std::string> LocationSelectViewController::selectedCities() const {
  std::vector<std::string> names;
  for (const auto& box : buttons_)
    if (box->isSelected()) names.push_back(box->title());
  return names;
}

void LocationSelectViewController::clickConfirmButton() {
  auto cities = selectedCities();
  // An empty choice is refused with a hint and the chooser stays open, so confirming never saves
  // an empty selection.
  if (cities.empty()) {
    TaviProgressHUD::showInfoWithStatus("请选择城市");
    return;
  }
  LocationManager::saveSelectedCityNames(cities);
  dismiss();
}

// Closing drops the ticks on screen and keeps the saved selection. If nothing was saved yet, all
// centre cities are saved, so closing without a choice counts as choosing everything.
void LocationSelectViewController::clickDismissButton() {
  if (LocationManager::selectedCityNames().empty()) LocationManager::saveSelectedCityNames(LocationManager::centerCities());
  dismiss();
}

// Keeps the "all" box in step with single taps. One unticked city is enough to clear it; after a
// tick every box is checked, so with five cities it turns on only at the fifth.
void LocationSelectViewController::cityStatusChanged(bool selected) {
  if (!allButton_) return;
  if (!selected) {
    allButton_->setSelected(false);
    return;
  }
  bool all = true;
  for (const auto& box : buttons_) all = all && box->isSelected();
  allButton_->setSelected(all);
}

// Matches saved names to box titles exactly; a saved name without a box is ignored here. "All" is
// ticked only if each box found its name.
void LocationSelectViewController::autoSelectCurrentCityButtons() {
  const auto selected = LocationManager::selectedCityNames();
  bool all = true;
  for (auto& box : buttons_) {
    const bool ticked = std::find(selected.begin(), selected.end(), box->title()) != selected.end();
    box->setSelected(ticked);
    all = all && ticked;
  }
  if (allButton_) allButton_->setSelected(all);
}

// ---- the city button ----

LocationEntryButton::LocationEntryButton(platform::Rect frame)
    : platform::Button(frame),
      arrowImageView_(platform::makeView<platform::ImageView>(platform::Image::named("home_location_arrow"))),
      statusLabel_(platform::makeView<platform::Label>()) {
  setup();
}

void LocationEntryButton::setup() {
  setUserInteractionEnabled(true);
  setClipsToBounds(false);
  statusLabel_->setBackgroundColor(platform::Color::clear());
  statusLabel_->setFont(platform::Font::system(17));
  statusLabel_->setTextColor(platform::Color::white());
  statusLabel_->setTextAlignment(platform::TextAlignment::Right);
  // Touches anywhere on the button are the button's.
  statusLabel_->setUserInteractionEnabled(false);
  arrowImageView_->setUserInteractionEnabled(false);
  addSubview(arrowImageView_);
  addSubview(statusLabel_);
  // Places the arrow and label as well as storing the indent, so the subviews must already be
  // added and styled.
  setRightIndent(18);
  updateStatusText();
}

// Runs on each placing and layout, but adds the observers only once: a filled list ends it early.
void LocationEntryButton::observe() {
  // The observers hold the button by a weak link, which exists only once the button is owned: they
  // are added when it is first placed or laid out.
  if (!observers_.empty() || weak_from_this().expired()) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](LocationEntryButton& self, const platform::Notification&) { self.updateStatusText(); })));
  observers_.push_back(center.addObserver(
      kLocationViewWillShowNotification, nullptr,
      platform::weakBind(this, [](LocationEntryButton& self, const platform::Notification&) { self.openArrow(); })));
  observers_.push_back(center.addObserver(
      kLocationViewWillDismissNotification, nullptr,
      platform::weakBind(this, [](LocationEntryButton& self, const platform::Notification&) { self.resetArrow(); })));
}

void LocationEntryButton::didMoveToSuperview() { observe(); }

void LocationEntryButton::setRightIndent(double indent) {
  rightIndent_ = indent;
  placeSubviews();
}

// The arrow is placed by bounds and centre, not by frame, because these don't depend on its
// rotation; a layout while it points the other way leaves the turn intact. At a width of 200, with
// an indent of 18 and an arrow of 10, its centre is at x 177.
void LocationEntryButton::placeSubviews() {
  const platform::Size size = bounds().size;
  arrowImageView_->setBounds({0, 0, kArrowSize, kArrowSize});
  arrowImageView_->setCenter({size.width - rightIndent_ - kArrowSize / 2, size.height / 2});
  adjustStatusLabelFrame();
}

// The label ends a fixed gap before the arrow and grows to the left with its text. If that end is
// at x 168, a text 60 wide starts at 108. It has to run again whenever the text changes.
void LocationEntryButton::adjustStatusLabelFrame() {
  const platform::Size size = bounds().size;
  const double right = size.width - rightIndent_ - kArrowSize - kLabelGap;
  const double width = statusLabel_->sizeThatFits({1000, size.height}).width;
  statusLabel_->setFrame({right - width, 0, width, size.height});
}

std::string LocationEntryButton::statusText(const std::vector<std::string>& names,
                                            const std::vector<std::string>& shortNames, std::size_t centerCityCount) {
  // The short names may be fewer than the full ones; a missing one adds nothing to the text
  // instead of reading past the end.
  auto shortName = [&](std::size_t i) { return i < shortNames.size() ? shortNames[i] : std::string(); };
  const std::size_t n = names.size();
  if (n == 0) return kAllCitiesName;
  if (n == 1) return names[0];
  if (n == 2) return names[0] + names[1];
  if (n == 3) return shortName(0) + shortName(1) + shortName(2);
  if (n == 4) return shortName(0) + shortName(1) + shortName(2) + shortName(3);
  // Tested after the counts up to four, so a full choice of four centre cities still shows four
  // short names, while a full choice of five shows the "all" name. Five chosen out of eight give
  // three short names and dots.
  if (n == centerCityCount) return kAllCitiesName;
  return shortName(0) + shortName(1) + shortName(2) + "...";
}

// Text and frame change together, because the label's left edge depends on the new width.
void LocationEntryButton::updateStatusText() {
  statusLabel_->setText(statusText(LocationManager::selectedCityNames(), LocationManager::selectedCityShortNames(),
                                   LocationManager::centerCities().size()));
  adjustStatusLabelFrame();
}

void LocationEntryButton::layoutSubviews() {
  platform::Button::layoutSubviews();
  observe();
  placeSubviews();
  updateStatusText();
}

bool LocationEntryButton::isArrowOpen() const { return arrowOpen_; }

// The flag changes at once, before the animation ends, so toggleChooser acts on where the arrow is
// heading. The block holds the image view itself, not the button.
void LocationEntryButton::openArrow() {
  arrowOpen_ = true;
  auto arrow = arrowImageView_;
  platform::View::animate(kArrowDuration, [arrow] { arrow->setTransform(platform::AffineTransform::rotation(kPi)); });
}

void LocationEntryButton::resetArrow() {
  arrowOpen_ = false;
  auto arrow = arrowImageView_;
  platform::View::animate(kArrowDuration, [arrow] { arrow->setTransform(platform::AffineTransform{}); });
}

// The arrow's flag decides between opening and closing. show() and dismiss() also post the
// notifications the button listens to, so the arrow call may run twice, the second time to the
// same position.
void LocationEntryButton::toggleChooser() {
  if (!arrowOpen_) {
    openArrow();
    LocationSelectViewController::show();
  } else {
    resetArrow();
    LocationSelectViewController::dismiss();
  }
}

}  // namespace app
