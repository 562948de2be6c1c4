/*
 * Runs a form for a plate, a city and up to two vehicle numbers, checks the entries and opens the
 * results page. The entries live in model_: a field hands over its text when its editing ends, and
 * a table reload copies the model back into the views. A changed, valid plate starts a lookup that
 * can fill in the numbers; a search pressed meanwhile waits in searchWaitsForLookup_ and continues
 * when the lookup ends. The fields have their delegate only while the page is showing, so the
 * buttons that open other pages end the editing first.
 */
#include "lookups/IllegalHomeViewController.h"

#include <utility>
#include "core/util/Palette.h"
#include "lookups/LookupSupport.h"

#include "core/NavigationBarStyle.h"
#include "core/util/Function.h"
#include "lookups/CarPlateAreaManager.h"
#include "lookups/CarPlateAreaPanelViewController.h"
#include "lookups/CitySelectViewController.h"
#include "lookups/LookupPageView.h"
#include "lookups/SearchIllegalHistoryViewController.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {

const Color kPlaceholderGrey = Color::rgb(183, 183, 183);
constexpr double kRowHeight = 56;

// What is wrong with an entry, said as its editing ends. The editing ends as the dealer's finger
// moves on (the keyboard's return key, a drag of the form, a tap on a button above the keyboard),
// so the message leaves the page touchable: the tap it comes with, and the next, are the dealer's.
void tellAboutEntry(const char* text) { TaviProgressHUD::showInfoWithStatus(text, TaviProgressHUD::MaskType::None); }

// Falls back to an empty string, because front() on an empty list is undefined.
std::string firstArea() {
  const auto& areas = CarPlateAreaManager::allAreas();
  return areas.empty() ? std::string() : areas.front();
}

std::shared_ptr<platform::Label> caption(const char* text, Rect frame) {
  auto l = platform::makeView<platform::Label>(frame);
  l->setText(text);
  l->setFont(platform::Font::system(16));
  l->setTextColor(Color::rgb(38, 43, 47));
  return l;
}

std::shared_ptr<platform::TextField> field(Rect frame, const char* placeholder) {
  auto f = platform::makeView<platform::TextField>(frame);
  f->setFont(platform::Font::system(16));
  f->setAttributedPlaceholder(platform::AttributedString(placeholder, {.color = kPlaceholderGrey}));
  return f;
}

std::shared_ptr<platform::View> separator(double y, double width) {
  auto line = platform::makeView<platform::View>(Rect::make(16, y, width - 16, 0.5));
  line->setBackgroundColor(Color::rgb(222, 222, 222));
  return line;
}

// The corner radius is half of the 22 by 22 frame the callers give, which makes the button a
// circle.
std::shared_ptr<platform::Button> askButton() {
  auto b = platform::Button::make();
  b->setTitle("?", ControlState::Normal);
  b->setTitleColor(palette::orange(), ControlState::Normal);
  b->layer().setBorderWidth(1);
  b->layer().setBorderColor(palette::orange());
  b->layer().setCornerRadius(11);
  return b;
}


}  // namespace

// Both table cells are built once and kept as members, so the fields keep their text and focus
// when the table reloads. The help view is built too but not attached yet.
void IllegalHomeViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(palette::pageGrey());
  tableView_ = platform::makeView<platform::TableView>(screen);
  tableView_->setBackgroundColor(palette::pageGrey());
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  root->addSubview(tableView_);
  buildInputCell(screen.width());
  buildButtonCell(screen.width());
  buildHelpTips();
  setView(root);
}

// Sizes derive from the screen width: at 400 the plate field runs from 154 to 384, leaving a
// margin of 16. The two number rows are views of their own with children placed from y 0, so
// layoutInputRows can move or collapse a row without touching what is in it.
void IllegalHomeViewController::buildInputCell(double width) {
  inputCell_ = std::make_shared<platform::TableViewCell>();
  inputCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto content = inputCell_->contentView();
  content->setBackgroundColor(Color::white());
  content->addSubview(caption("车牌号码", Rect::make(16, 0, 80, kRowHeight)));
  areaButton_ = platform::Button::make();
  areaButton_->setFrame(Rect::make(100, 12, 44, 32));
  areaButton_->setBackgroundColor(palette::orange());
  areaButton_->setTitleColor(Color::white(), ControlState::Normal);
  areaButton_->layer().setCornerRadius(3);
  content->addSubview(areaButton_);
  plateNumberTextField_ = field(Rect::make(154, 12, width - 170, 32), "请输入车牌号");
  content->addSubview(plateNumberTextField_);
  content->addSubview(separator(kRowHeight, width));
  content->addSubview(caption("查询城市", Rect::make(16, kRowHeight, 80, kRowHeight)));
  cityButton_ = platform::Button::make();
  cityButton_->setFrame(Rect::make(100, kRowHeight + 8, width - 116, 40));
  content->addSubview(cityButton_);
  content->addSubview(separator(2 * kRowHeight, width));

  recognizeNumberView_ = platform::makeView<platform::View>(Rect::make(0, 0, width, kNumberRowHeight));
  recognizeNumberView_->addSubview(caption("车架号", Rect::make(16, 0, 80, kNumberRowHeight)));
  recognizeNumberTextField_ = field(Rect::make(100, 9, width - 150, 32), "请输入车架号");
  recognizeNumberView_->addSubview(recognizeNumberTextField_);
  recognizeNumberAskButton_ = askButton();
  recognizeNumberAskButton_->setFrame(Rect::make(width - 40, 14, 22, 22));
  recognizeNumberView_->addSubview(recognizeNumberAskButton_);
  recognizeNumberView_->addSubview(separator(kNumberRowHeight - 0.5, width));
  content->addSubview(recognizeNumberView_);

  engineNumberView_ = platform::makeView<platform::View>(Rect::make(0, 0, width, kNumberRowHeight));
  // The row can be collapsed to height zero, and without clipping its caption and field would
  // still be drawn outside it.
  engineNumberView_->setClipsToBounds(true);
  engineNumberView_->addSubview(caption("发动机号", Rect::make(16, 0, 80, kNumberRowHeight)));
  engineNumberTextField_ = field(Rect::make(100, 9, width - 150, 32), "请输入发动机号");
  engineNumberView_->addSubview(engineNumberTextField_);
  engineNumberAskButton_ = askButton();
  engineNumberAskButton_->setFrame(Rect::make(width - 40, 14, 22, 22));
  engineNumberView_->addSubview(engineNumberAskButton_);
  content->addSubview(engineNumberView_);
  layoutInputRows();
}

// Stacks the number rows below the two fixed ones, from y 112. The engine row goes one
// kNumberRowHeight lower when the row above it is visible and takes that row's place at 112 when
// it is hidden. It reads the hidden flags and engineNumberViewHeight_, so both must be set before
// the call.
void IllegalHomeViewController::layoutInputRows() {
  const double width = platform::screenBounds().width();
  double y = 2 * kRowHeight;
  recognizeNumberView_->setFrame(Rect::make(0, y, width, kNumberRowHeight));
  if (!recognizeNumberView_->isHidden()) y += kNumberRowHeight;
  engineNumberView_->setFrame(Rect::make(0, y, width, engineNumberViewHeight_));
}

// The 44 taken from the width is two side margins of 16 and a gap of 12. At 400 the lower buttons
// are 178 wide, from 16 to 194 and from 206 to 384.
void IllegalHomeViewController::buildButtonCell(double width) {
  bottomButtonCell_ = std::make_shared<platform::TableViewCell>();
  bottomButtonCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  bottomButtonCell_->contentView()->setBackgroundColor(palette::pageGrey());
  auto make = [](const char* title) {
    auto b = platform::Button::make();
    b->setTitle(title, ControlState::Normal);
    b->setTitleColor(Color::white(), ControlState::Normal);
    b->titleLabel()->setFont(platform::Font::system(16));
    return b;
  };
  searchButton_ = make("查询");
  searchButton_->setFrame(Rect::make(16, 20, width - 32, 44));
  attentionButton_ = make("从关注车辆查询");
  attentionButton_->setFrame(Rect::make(16, 80, (width - 44) / 2, 44));
  historyButton_ = make("查询历史");
  historyButton_->setFrame(Rect::make(28 + (width - 44) / 2, 80, (width - 44) / 2, 44));
  for (const auto& b : {searchButton_, attentionButton_, historyButton_}) bottomButtonCell_->contentView()->addSubview(b);
}

// The view is made once and held by its member, so askButtonClicked can attach it and
// closeHelpTipsButtonClicked can detach it any number of times.
void IllegalHomeViewController::buildHelpTips() {
  const Rect screen = platform::screenBounds();
  helpTipsView_ = platform::makeView<platform::View>(screen);
  helpTipsView_->setBackgroundColor(Color::black().withAlpha(0.6));
  auto panel = platform::makeView<platform::View>(Rect::make(20, 80, screen.width() - 40, 250));
  panel->setBackgroundColor(Color::white());
  panel->layer().setCornerRadius(6);
  auto title = caption("车架号和发动机号在哪里？", Rect::make(16, 12, screen.width() - 72, 24));
  title->setTextAlignment(platform::TextAlignment::Center);
  auto text = platform::makeView<platform::Label>(Rect::make(16, 44, screen.width() - 72, 140));
  text->setFont(platform::Font::system(14));
  text->setTextColor(palette::plainText());
  text->setNumberOfLines(0);
  text->setText("车架号（车辆识别代号）和发动机号印在机动车行驶证的正本上：车架号为“车辆识别代号”一栏的17位字母和数字，"
                "发动机号为“发动机号码”一栏。部分城市只需填写后几位，请按页面提示填写。");
  closeHelpButton_ = platform::Button::make();
  closeHelpButton_->setFrame(Rect::make(0, 200, screen.width() - 40, 50));
  closeHelpButton_->setTitle("我知道了", ControlState::Normal);
  closeHelpButton_->setTitleColor(palette::orange(), ControlState::Normal);
  panel->addSubview(title);
  panel->addSubview(text);
  panel->addSubview(closeHelpButton_);
  helpTipsView_->addSubview(panel);
}

void IllegalHomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The help view is resized along with the table even while detached; when attached it has to
  // cover the whole page.
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    root->onLayout = platform::weakBind(this, [](IllegalHomeViewController& page) {
      page.tableView_->setFrame(page.view()->bounds());
      page.helpTipsView_->setFrame(page.view()->bounds());
    });
  }
  setTitle("查违章");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  // The model has to exist before the table is served below, since filling the input cell reads it
  // without a null check.
  model_ = std::make_shared<SearchIllegalModel>();
  model_->carPlateArea = firstArea();
  // No completion is passed, so this call does not redraw the page; the city picker later gets the
  // same model.
  model_->requestCityListWithCompletion(nullptr);

  LookupSupport::stretch(*searchButton_, "conformButtonOrange", "conformButtonOrange_pressed", 5);
  LookupSupport::stretch(*attentionButton_, "emission_button_blue", "emission_button_blue_pressed", 4);
  LookupSupport::stretch(*historyButton_, "emission_button_green", "emission_button_green_pressed", 4);

  LookupSupport::serve(*tableView_, *this);
  // Binds a control event to a method through a weak reference, so the buttons the page owns do
  // not own the page in turn.
  auto on = [this](const std::shared_ptr<platform::Control>& control, platform::ControlEvents events,
                   void (IllegalHomeViewController::*action)()) {
    control->addTarget(this, events, platform::weakBind(this, [action](IllegalHomeViewController& page, platform::Control&) {
                         (page.*action)();
                       }));
  };
  on(areaButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::regionButtonClicked);
  on(areaButton_, platform::ControlEventTouchDown, &IllegalHomeViewController::touchDownRegionButton);
  // A finger that slides off or a cancelled touch does not reach regionButtonClicked, which
  // restores the colour after a tap, so both events restore it here.
  on(areaButton_, platform::ControlEventTouchDragExit, &IllegalHomeViewController::touchExitRegionButton);
  on(areaButton_, platform::ControlEventTouchCancel, &IllegalHomeViewController::touchExitRegionButton);
  on(cityButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::cityButtonClicked);
  on(recognizeNumberAskButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::askButtonClicked);
  on(engineNumberAskButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::askButtonClicked);
  on(closeHelpButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::closeHelpTipsButtonClicked);
  closeHelpButton_->addTarget(this, platform::ControlEventTouchDown, [](platform::Control& c) {
    c.setBackgroundColor(Color::rgb(248, 248, 248));
  });
  closeHelpButton_->addTarget(this, platform::ControlEventTouchDragExit,
                              [](platform::Control& c) { c.setBackgroundColor(Color::clear()); });
  on(searchButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::searchButtonClicked);
  on(attentionButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::clickAttentionButton);
  on(historyButton_, platform::ControlEventTouchUpInside, &IllegalHomeViewController::clickHistoryButton);
}

// The pointer made here shares the page's ownership count but points at its TextFieldDelegate
// part, so the weak delegate expires together with the page. With attach false the delegate stays
// empty, and setting it detaches the fields.
void IllegalHomeViewController::setTextFieldDelegates(bool attach) {
  std::weak_ptr<platform::TextFieldDelegate> delegate;
  if (attach) delegate = std::shared_ptr<platform::TextFieldDelegate>(shared_from_this(), this);
  for (const auto& f : {plateNumberTextField_, recognizeNumberTextField_, engineNumberTextField_}) f->setDelegate(delegate);
}

void IllegalHomeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setTextFieldDelegates(true);
  // The flag is set when a followed car was sent straight to the results. On the way back its
  // entries are cleared before the reload draws them, and the flag is reset so that this happens
  // once.
  if (model_->isAttention == "1") {
    clearQueryFields();
    model_->isAttention.reset();
  }
  tableView_->reloadData();
  // Asked for at each appearance, so the number in the button's title follows cars followed or
  // dropped on other pages.
  model_->requestAttentionCarCountWithCompletion(platform::weakBind(this, [](IllegalHomeViewController& page) {
    LookupSupport::setFittingTitle(
        *page.attentionButton_, platform::format("从关注车辆查询（%ld）", static_cast<long>(page.model_->attentionCarCount)), 16);
  }));
}

// The waiting flag is read and cleared in one step. The progress message is dismissed only if a
// search of this page was waiting, and a lookup that ends later finds the flag down and does not
// open results over another page.
void IllegalHomeViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  setTextFieldDelegates(false);
  // A search still waiting for the lookup goes with the page the dealer left.
  if (std::exchange(searchWaitsForLookup_, false)) TaviProgressHUD::dismiss();
}

// The area goes back to the first one in the list, the same start value viewDidLoad gives.
void IllegalHomeViewController::clearQueryFields() { model_->clearQueryFields(firstArea()); }

// Runs each time the table asks for the input row, so it must give the same result when repeated:
// it reads the model and changes only views and the engine row's height.
void IllegalHomeViewController::configInputCell() {
  // A field being typed shows what the dealer types: the model takes it as its editing ends.
  auto show = [](platform::TextField& f, const std::optional<std::string>& text) {
    if (!f.isEditing()) f.setText(text.value_or(""));
  };
  areaButton_->setTitle(model_->carPlateArea.value_or(""), ControlState::Normal);
  show(*plateNumberTextField_, model_->carPlateNumber);
  // Three cases: a supported city in dark text, an unsupported one in grey with a note after its
  // name, and the placeholder when no city is set.
  if (model_->city) {
    if (model_->isCitySupported) {
      cityButton_->setTitle(*model_->city, ControlState::Normal);
      cityButton_->setTitleColor(Color::rgb(38, 43, 47), ControlState::Normal);
    } else {
      cityButton_->setTitle(platform::format("%@（暂不支持）", *model_->city), ControlState::Normal);
      cityButton_->setTitleColor(Color::rgb(132, 132, 132), ControlState::Normal);
    }
  } else {
    cityButton_->setTitle("请选择查询城市", ControlState::Normal);
    cityButton_->setTitleColor(kPlaceholderGrey, ControlState::Normal);
  }
  show(*recognizeNumberTextField_, model_->carRecognizeNumber);
  show(*engineNumberTextField_, model_->engineNumber);
  // A number's row shows where the model shows it (the one rule 查询 sends by), and while its field
  // is typed.
  const bool needRecognize =
      recognizeNumberTextField_->isEditing() || model_->isNumberShown(SearchIllegalModel::Entry::RecognizeNumber);
  const bool needEngine =
      engineNumberTextField_->isEditing() || model_->isNumberShown(SearchIllegalModel::Entry::EngineNumber);
  // With only the recognize number needed, the engine row is hidden and its height becomes 0. When
  // neither is needed the height is left as it was, since a hidden row draws nothing.
  if (needRecognize || needEngine) {
    recognizeNumberView_->setHidden(!needRecognize);
    engineNumberView_->setHidden(!needEngine);
    engineNumberViewHeight_ = needEngine ? kNumberRowHeight : 0;
  } else {
    recognizeNumberView_->setHidden(true);
    engineNumberView_->setHidden(true);
  }
  // Comes last because the positions depend on the flags and the height set just above.
  layoutInputRows();
}

int IllegalHomeViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return 2;
}

// Returns the page's own cells instead of dequeued ones. Row 0 is refreshed from the model on the
// way, which is why a change to the model is followed by reloadData elsewhere.
std::shared_ptr<platform::TableViewCell> IllegalHomeViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                          platform::IndexPath path) {
  (void)t;
  if (path.row == 0) {
    configInputCell();
    return inputCell_;
  }
  return bottomButtonCell_;
}

// The input row keeps one height whether the number rows show or not, so kInputCellHeight has to
// leave room for both.
double IllegalHomeViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  return path.row == 0 ? kInputCellHeight : kButtonCellHeight;
}

void IllegalHomeViewController::scrollViewWillBeginDragging(platform::ScrollView& s) {
  (void)s;
  resignKeyboard();
}

// Ending the focused field's editing leads to textFieldDidEndEditing, which moves the typed text
// into the model. Callers that go on to read the model or leave the page depend on that, not just
// on the keyboard going away.
void IllegalHomeViewController::resignKeyboard() {
  recognizeNumberTextField_->resignFirstResponder();
  plateNumberTextField_->resignFirstResponder();
  engineNumberTextField_->resignFirstResponder();
}

void IllegalHomeViewController::regionButtonClicked() {
  resignKeyboard();
  auto panel = std::make_shared<CarPlateAreaPanelViewController>();
  panel->setSelectArea(platform::weakBind(
      this, [](IllegalHomeViewController& page, const std::string& area) { page.takePlateArea(area); }));
  panel->showView();
  // The panel lies over the window for this page: back closes it as its cancel button does, and
  // it goes when the page leaves.
  if (CarPlateAreaPanelViewController::shownPanel() == panel) {
    // The same closure serves the back action and the page's leaving, so it can run after the
    // panel has already closed. The weak pointer and the window test make such a second run do
    // nothing.
    std::weak_ptr<CarPlateAreaPanelViewController> weak = panel;
    auto close = [weak] {
      if (auto shown = weak.lock(); shown && shown->view()->window()) shown->dismissView();
    };
    if (auto window = panel->view()->window()) window->setCloseAction(panel->view(), close);
    whenLeaving(close);
  }
  // The touch-down handler darkened the button, and a completed tap brings no exit event to
  // restore it.
  areaButton_->setBackgroundColor(palette::orange());
}

void IllegalHomeViewController::touchDownRegionButton() { areaButton_->setBackgroundColor(Color::rgb(230, 119, 0)); }

void IllegalHomeViewController::touchExitRegionButton() { areaButton_->setBackgroundColor(palette::orange()); }

void IllegalHomeViewController::cityButtonClicked() {
  resignKeyboard();
  auto picker = std::make_shared<CitySelectViewController>();
  // The picker works on the page's own model, not on a separate list of cities.
  picker->setModel(model_);
  picker->setCompleteSelectionWith(platform::weakBind(
      this, [](IllegalHomeViewController& page, const std::shared_ptr<CitySelectViewCityModel>& city) {
        // Without a city nothing changes and the picker stays open.
        if (!city) return;
        // The model is updated and the table reloaded before the pop, so the form already shows
        // the new city when it comes back into view.
        page.model_->takeCityFromDealer(city->cityName, city->cityId);
        page.tableView_->reloadData();
        if (auto nav = page.navigationController()) nav->popViewControllerAnimated(true);
      }));
  if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

// Serves both question buttons. The frame is set anew because the page's size may differ from the
// screen size the view was built with.
void IllegalHomeViewController::askButtonClicked() {
  resignKeyboard();
  helpTipsView_->setFrame(view()->bounds());
  view()->addSubview(helpTipsView_);
  helpTipsView_->layoutIfNeeded();
}

void IllegalHomeViewController::closeHelpTipsButtonClicked() {
  helpTipsView_->removeFromSuperview();
  // The touch-down handler left the button grey, and since the same view is shown again it would
  // open with the pressed colour.
  closeHelpButton_->setBackgroundColor(Color::clear());
}

void IllegalHomeViewController::clickHistoryButton() {
  // The plate being typed is taken as typed before the page goes: the form leaves its fields'
  // delegates while hidden, so an editing that ended only then would be lost.
  resignKeyboard();
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<SearchIllegalHistoryViewController>(), true);
}

bool IllegalHomeViewController::checkPlateNumberIsValid(const std::optional<std::string>& plate) {
  return Function::predicateCarPlateNumber(plate);
}

// As in the three tests below, true means the entry is not acceptable and its message is due. A
// missing plate and a malformed one count alike.
bool IllegalHomeViewController::isShowCarPlateTips() const {
  return model_->carPlateNumber.value_or("").empty() || !checkPlateNumberIsValid(model_->carPlateNumber);
}

// Only a missing or empty city fails; whether the city is supported is not asked here.
bool IllegalHomeViewController::isShowCityTips() const { return model_->city.value_or("").empty(); }

// Fails only when the number is needed and neither source has it: a value from the lookup in
// retCarRecognizeNumber or a typed one in carRecognizeNumber is enough.
bool IllegalHomeViewController::isShowCarRecognizeNumberTips() const {
  return model_->isNeedRecognizeNumber() && model_->retCarRecognizeNumber.value_or("").empty() &&
         model_->carRecognizeNumber.value_or("").empty();
}

// The same rule for the engine number: needed, and given by neither the lookup nor the dealer.
bool IllegalHomeViewController::isShowEngineNumberTips() const {
  return model_->isNeedEngineNumber() && model_->retEngineNumber.value_or("").empty() &&
         model_->engineNumber.value_or("").empty();
}

// Picking the area already set redraws the form but starts no lookup. A new area next to a
// half-typed number starts none either; that waits until the number's editing ends with a valid
// plate.
void IllegalHomeViewController::takePlateArea(const std::string& area) {
  const bool changed = model_->takeFromDealer(SearchIllegalModel::Entry::PlateArea, area);
  tableView_->reloadData();
  if (!changed) return;
  // The number with its new province is another plate: it is looked up as an edited one is.
  if (checkPlateNumberIsValid(model_->carPlateNumber)) requestCarEngineAndRecognizeNumber();
}

// The reload comes first in the completion, so numbers the lookup filled in show even when no
// search is waiting.
void IllegalHomeViewController::requestCarEngineAndRecognizeNumber() {
  model_->searchCarRecognizeAndEngineNumberWithCompletion(platform::weakBind(this, [](IllegalHomeViewController& page) {
    page.tableView_->reloadData();
    // A newer lookup of the plate may still run; the search waits for the last one.
    if (page.model_->engineVinApi() || !std::exchange(page.searchWaitsForLookup_, false)) return;
    // The loading message is taken down before the checks, because a failed check shows its own
    // message through the same HUD and would lose it to a later dismissal.
    TaviProgressHUD::dismiss();
    page.checkAndOpenResults();
  }));
}

void IllegalHomeViewController::searchButtonClicked() {
  // A search is already parked, so further taps are ignored until the lookup ends or the page
  // leaves.
  if (searchWaitsForLookup_) return;
  // Must come before the test for a running lookup: ending the plate's editing can itself start
  // one, and the checks would then judge numbers about to be replaced.
  resignKeyboard();
  // The checks judge what the plate's lookup fills in: while it runs, they wait for its end.
  if (model_->engineVinApi()) {
    // Taken down again by the lookup's completion, which goes on with the search, or by
    // viewWillDisappear, which drops it.
    searchWaitsForLookup_ = true;
    TaviProgressHUD::showWithStatus("加载中...", *this);
    return;
  }
  checkAndOpenResults();
}

// The four tests are evaluated first, then the first failure in this order is shown alone. With
// both the city and the engine number missing, the dealer sees only the message about the city.
void IllegalHomeViewController::checkAndOpenResults() {
  const std::pair<bool, const char*> checks[] = {{isShowCarPlateTips(), kPlateTips},
                                                 {isShowCityTips(), kCityTips},
                                                 {isShowCarRecognizeNumberTips(), kRecognizeNumberTips},
                                                 {isShowEngineNumberTips(), kEngineNumberTips}};
  for (const auto& [fails, text] : checks) {
    if (fails) {
      TaviProgressHUD::showInfoWithStatus(text);
      return;
    }
  }
  openResults();
}

// The results page gets the form's own model, not a copy of the entries. The form is left filled
// on return unless the search-again handler runs.
void IllegalHomeViewController::openResults() {
  auto result = std::make_shared<SearchIllegalResultViewController>();
  result->setModel(model_);
  result->setSearchAgainHandler(platform::weakBind(this, [](IllegalHomeViewController& page) { page.clearQueryFields(); }));
  if (auto nav = navigationController()) nav->pushViewController(result, true);
}

void IllegalHomeViewController::clickAttentionButton() {
  resignKeyboard();
  auto list = LookupFollowedCarPicker::make(
      true, platform::weakBind(this, [](IllegalHomeViewController& page, const FollowedCarForLookup& car) {
        page.takeFollowedCar(car);
      }));
  // The picker may come back null; the form then stays as it is.
  if (!list) return;
  if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void IllegalHomeViewController::takeFollowedCar(const FollowedCarForLookup& car) {
  // The followed car's entries are all its own: nothing of a lookup stays among them.
  model_->clearQueryFields(car.carPlateArea.value_or(""));
  // The copies follow the clearing, which would otherwise wipe them. The area was passed there as
  // a plain string; assigning the optional here keeps an absent area absent.
  model_->carPlateArea = car.carPlateArea;
  model_->carPlateNumber = car.carPlateNumber;
  model_->engineNumber = car.engineNumber;
  model_->carRecognizeNumber = car.carRecognizeNumber;
  model_->city = car.city;
  model_->cityCode = car.cityCode;
  // A followed car's city is taken as supported without looking it up in the city list.
  model_->isCitySupported = true;
  // Tells viewWillAppear to empty the form when the dealer comes back from the results.
  model_->isAttention = "1";
  // Goes straight to the results, past the checks that the search button runs.
  openResults();
}

bool IllegalHomeViewController::shouldChangeCharactersInRange(platform::TextField& f, platform::TextRange range,
                                                              const std::string& replacement) {
  (void)range;
  // Only the plate field is limited; the number fields take text of any length.
  if (&f != plateNumberTextField_.get()) return true;
  // The length is that of the text before the change, in UTF-16 units: with 5 another character is
  // let in, with 6 only a deletion, which arrives as an empty replacement. The area sits on its
  // own button and does not count.
  return platform::utf16Length(f.text()) < 6 || replacement.empty();
}

// Kept so that the end of the editing can tell typed text from text left as it was.
void IllegalHomeViewController::textFieldDidBeginEditing(platform::TextField& f) { editingBeganWith_ = f.text(); }

void IllegalHomeViewController::textFieldDidEndEditing(platform::TextField& f) {
  // Letters are stored in upper case, so a typed a12b3 reaches the model as A12B3. The comparison
  // below uses the raw text instead, since upper-casing alone is not an edit.
  const std::string text = platform::asciiUpper(f.text());
  // An editing that changed nothing gives nothing: a number the lookup filled in (also while the
  // field was being edited, where it does not show until the editing ends) stays the lookup's.
  const bool edited = f.text() != std::exchange(editingBeganWith_, std::string());
  using Entry = SearchIllegalModel::Entry;
  if (&f == plateNumberTextField_.get()) {
    // Only another plate is looked up; it empties what the lookup filled for the one before and
    // keeps what the dealer typed or picked, before the plate or after it.
    const bool changed = model_->takeFromDealer(Entry::PlateNumber, text);
    // The form is redrawn whether or not the plate changed, as typed text and model can differ in
    // case.
    tableView_->reloadData();
    // An invalid plate is reported each time its editing ends, even when unchanged. A valid one
    // starts a lookup only if the model took it as different from the one before.
    if (!checkPlateNumberIsValid(model_->carPlateNumber)) {
      tellAboutEntry(kPlateTips);
    } else if (changed) {
      requestCarEngineAndRecognizeNumber();
    }
  } else if (&f == recognizeNumberTextField_.get()) {
    // The guard covers only the hand-over; the test for a missing number runs in either case, so
    // leaving a needed field empty still brings its message.
    if (edited) model_->takeFromDealer(Entry::RecognizeNumber, text);
    tableView_->reloadData();
    if (isShowCarRecognizeNumberTips()) tellAboutEntry(kRecognizeNumberTips);
  } else if (&f == engineNumberTextField_.get()) {
    // Without the guard, tapping into the field and out again would turn a looked-up number into
    // one the dealer typed.
    if (edited) model_->takeFromDealer(Entry::EngineNumber, text);
    tableView_->reloadData();
    if (isShowEngineNumberTips()) tellAboutEntry(kEngineNumberTips);
  }
}

// Giving up focus ends the editing, so the return key takes the entry just as a tap elsewhere
// does.
bool IllegalHomeViewController::textFieldShouldReturn(platform::TextField& f) {
  f.resignFirstResponder();
  return true;
}

}  // namespace app
