/*
 * Builds the start page of the emission lookup and leads from it to the result, history and city
 * pages. loadView creates the views and viewDidLoad then styles them and attaches the handlers, so
 * it relies on those fields being set. The whole form is one fixed cell in a table that the page
 * itself serves. Each appearance requests the followed-car count, which rewrites one button's
 * title, and leaving cancels that request. A typed model and a followed car both end in a result
 * page, which also receives a handler that empties the text field.
 */
#include "lookups/EmissionHomeViewController.h"

#include "core/NavigationBarStyle.h"
#include "core/RootNavigation.h"
#include "core/util/Palette.h"
#include "lookups/EmissionForAllAreaViewController.h"
#include "lookups/EmissionForAreaViewController.h"
#include "lookups/EmissionHistoryViewController.h"
#include "lookups/EmissionResultViewController.h"
#include "lookups/LookupPageView.h"
#include "lookups/LookupSupport.h"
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


std::shared_ptr<platform::Button> titled(const char* title, Color color, double size) {
  auto b = platform::Button::make();
  b->setTitle(title, ControlState::Normal);
  b->setTitleColor(color, ControlState::Normal);
  b->titleLabel()->setFont(platform::Font::system(size));
  return b;
}

// Greys the button while a finger is down and clears it when the finger slides off. A completed
// tap is not covered here, so the click methods of these buttons clear the background themselves.
void highlightOnTouch(platform::Button& button) {
  button.addTarget(&button, platform::ControlEventTouchDown,
                   [](platform::Control& c) { c.setBackgroundColor(Color::rgb(248, 248, 248)); });
  button.addTarget(&button, platform::ControlEventTouchDragExit,
                   [](platform::Control& c) { c.setBackgroundColor(Color::clear()); });
}

}  // namespace

void EmissionHomeViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(palette::pageGrey());
  tableView_ = platform::makeView<platform::TableView>(screen);
  tableView_->setBackgroundColor(palette::pageGrey());
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  root->addSubview(tableView_);
  // The cell and the overlay are built before setView, because viewDidLoad uses their fields
  // without null checks.
  buildCell(screen.width());
  buildTips();
  setView(root);
}

// Lays out the form from top to bottom in fixed steps: the input strip ends at 68, the search
// button at 128, the button pair at 184 and the area block at 376. Moving anything further down
// needs a matching change to kCellHeight.
void EmissionHomeViewController::buildCell(double width) {
  cell_ = std::make_shared<platform::TableViewCell>();
  cell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto content = cell_->contentView();
  content->setBackgroundColor(palette::pageGrey());
  auto form = platform::makeView<platform::View>(Rect::make(0, 12, width, 56));
  form->setBackgroundColor(Color::white());
  auto caption = platform::makeView<platform::Label>(Rect::make(16, 0, 80, 56));
  caption->setText("品牌型号");
  caption->setFont(platform::Font::system(16));
  caption->setTextColor(Color::rgb(38, 43, 47));
  // The field ends at width - 44, which leaves 6 before the question mark button at width - 38.
  carModelTextField_ = platform::makeView<platform::TextField>(Rect::make(96, 12, width - 140, 32));
  carModelTextField_->setFont(platform::Font::system(16));
  askButton_ = titled("?", palette::orange(), 15);
  askButton_->setFrame(Rect::make(width - 38, 17, 22, 22));
  askButton_->layer().setBorderWidth(1);
  askButton_->layer().setBorderColor(palette::orange());
  // Half of the 22 side, so the border draws a circle.
  askButton_->layer().setCornerRadius(11);
  form->addSubview(caption);
  form->addSubview(carModelTextField_);
  form->addSubview(askButton_);
  content->addSubview(form);
  searchButton_ = titled("查询", Color::white(), 16);
  searchButton_->setFrame(Rect::make(16, 84, width - 32, 44));
  attentionCarButton_ = titled("从关注车辆查询", Color::white(), 15);
  // The 44 is two side margins of 16 plus a gap of 12. At width 320 each button is 138 wide: this
  // one runs from 16 to 154 and the history button from 166 to 304.
  attentionCarButton_->setFrame(Rect::make(16, 140, (width - 44) / 2, 44));
  historyButton_ = titled("查询历史", Color::white(), 15);
  historyButton_->setFrame(Rect::make(28 + (width - 44) / 2, 140, (width - 44) / 2, 44));
  for (const auto& b : {searchButton_, attentionCarButton_, historyButton_}) content->addSubview(b);
  auto areas = platform::makeView<platform::View>(Rect::make(0, 206, width, 170));
  areas->setBackgroundColor(Color::white());
  auto areasTitle = platform::makeView<platform::Label>(Rect::make(16, 10, width - 32, 30));
  areasTitle->setText("限迁标准查询");
  areasTitle->setFont(platform::Font::system(15));
  areasTitle->setTextColor(Color::rgb(132, 132, 132));
  singleAreaButton_ = titled("查询单个城市的限迁标准", Color::rgb(38, 43, 47), 16);
  singleAreaButton_->setFrame(Rect::make(0, 44, width, 60));
  allAreaButton_ = titled("按排放标准查询可迁入城市", Color::rgb(38, 43, 47), 16);
  allAreaButton_->setFrame(Rect::make(0, 106, width, 60));
  // The divider sits in the gap between the two rows, which cover 44 to 104 and 106 to 166, and
  // runs from 16 to the right edge.
  auto line = platform::makeView<platform::View>(Rect::make(16, 105, width - 16, 0.5));
  line->setBackgroundColor(Color::rgb(222, 222, 222));
  // The element type is spelled out because the list mixes labels, buttons and plain views, from
  // which no common type can be deduced.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{areasTitle, singleAreaButton_, line,
                                                                              allAreaButton_}) {
    areas->addSubview(v);
  }
  content->addSubview(areas);
}

// Prepares the explanation overlay without adding it to the page; clickAskButton does that on
// demand. The same view is used for each opening.
void EmissionHomeViewController::buildTips() {
  const Rect screen = platform::screenBounds();
  tipsView_ = platform::makeView<platform::View>(screen);
  tipsView_->setBackgroundColor(Color::black().withAlpha(0.6));
  auto panel = platform::makeView<platform::View>(Rect::make(24, 120, screen.width() - 48, 260));
  panel->setBackgroundColor(Color::white());
  panel->layer().setCornerRadius(6);
  // Panel width, screen - 48, less 16 on both sides.
  tipsLabel_ = platform::makeView<platform::Label>(Rect::make(16, 16, screen.width() - 80, 180));
  tipsLabel_->setFont(platform::Font::system(14));
  tipsLabel_->setTextColor(palette::plainText());
  tipsLabel_->setNumberOfLines(0);
  tipsLabel_->setText("品牌型号即机动车行驶证上“品牌型号”一栏的内容，例如“大众汽车牌SVW7167LSD”。"
                      "可只输入型号部分，查询结果列出与之匹配的车型及其排放标准。");
  closeTipsButton_ = titled("我知道了", palette::orange(), 16);
  closeTipsButton_->setFrame(Rect::make(0, 210, screen.width() - 48, 50));
  panel->addSubview(tipsLabel_);
  panel->addSubview(closeTipsButton_);
  tipsView_->addSubview(panel);
}

void EmissionHomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    // Keeps the table as large as the root, whose bounds can differ from the screen size used in
    // loadView, for example below a navigation bar.
    root->onLayout = platform::weakBind(this, [](EmissionHomeViewController& page) {
      page.tableView_->setFrame(page.view()->bounds());
    });
  }
  setTitle("查排放");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  const double height = platform::screenBounds().height();
  // Screens 480 or 568 high get a slightly smaller input font than the 16 set in buildCell.
  if (height == 568 || height == 480) carModelTextField_->setFont(platform::Font::system(15));
  carModelTextField_->setAttributedPlaceholder(
      platform::AttributedString("行驶证上的品牌型号", {.color = Color::rgb(183, 183, 183)}));
  // This shared_ptr shares ownership with the page but points at its delegate base. Wrapping the
  // raw pointer in a new shared_ptr would create a second owner and destroy the page twice.
  carModelTextField_->setDelegate(std::shared_ptr<platform::TextFieldDelegate>(shared_from_this(), this));
  LookupSupport::stretch(*searchButton_, "conformButtonOrange", "conformButtonOrange_pressed");
  LookupSupport::stretch(*attentionCarButton_, "emission_button_blue", "emission_button_blue_pressed");
  LookupSupport::stretch(*historyButton_, "emission_button_green", "emission_button_green_pressed");
  platform::ParagraphStyle style;
  style.lineSpacing = 3;
  // Starts from the text that buildTips stored and applies the line spacing to its full length.
  platform::AttributedString tips(tipsLabel_->text());
  tips.addAttributes({.paragraph = style}, {0, tips.length()});
  tipsLabel_->setAttributedText(tips);

  LookupSupport::serve(*tableView_, *this);
  // Ties a button to a member function. The lambda's own this is used only while viewDidLoad runs;
  // the handler that stays on the button reaches the page through weakBind.
  auto on = [this](const std::shared_ptr<platform::Button>& button, void (EmissionHomeViewController::*action)()) {
    button->addTarget(this, platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [action](EmissionHomeViewController& page, platform::Control&) {
                        (page.*action)();
                      }));
  };
  on(searchButton_, &EmissionHomeViewController::clickSearchButton);
  on(attentionCarButton_, &EmissionHomeViewController::clickAttentionCarButton);
  on(historyButton_, &EmissionHomeViewController::clickHistoryButton);
  on(singleAreaButton_, &EmissionHomeViewController::clickSingleAreaButton);
  on(allAreaButton_, &EmissionHomeViewController::clickAllAreaButton);
  on(askButton_, &EmissionHomeViewController::clickAskButton);
  on(closeTipsButton_, &EmissionHomeViewController::clickCloseTipsButton);
  for (const auto& b : {singleAreaButton_, allAreaButton_, closeTipsButton_}) highlightOnTouch(*b);
}

void EmissionHomeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Runs on return from a pushed page too, so a count changed there is picked up.
  updateCarCount();
}

void EmissionHomeViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (getCarCountApi_) getCarCountApi_->cancel();
}

// Replaces the running request, if there is one, with a new one, so that a slow older reply does
// not overwrite a newer count.
void EmissionHomeViewController::updateCarCount() {
  if (getCarCountApi_ && getCarCountApi_->isRequesting()) getCarCountApi_->cancel();
  getCarCountApi_ = KDMGetCarCountAPI::forDealer(LookupSupport::vendorId());
  getCarCountApi_->setSuccessBlock(platform::weakBind(
      this, [](EmissionHomeViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMGetCarCountResponse>(response);
        // A reply of another type or with a nonzero result leaves the present title as it is, be
        // it the plain one or an earlier count.
        if (!reply || reply->result() != 0) return;
        // With 5 followed cars the title becomes “从关注车辆查询（5）”.
        LookupSupport::setFittingTitle(*page.attentionCarButton_,
                                       platform::format("从关注车辆查询（%@）", reply->attentionCarCount), 15);
      }));
  getCarCountApi_->startInEngine(LookupSupport::mainEngine());
}

// Makes the handler that the result page receives as its search-again action, so the field is
// empty for the next query.
std::function<void()> EmissionHomeViewController::clearTextBlock() {
  return platform::weakBind(this, [](EmissionHomeViewController& page) { page.carModelTextField_->setText(""); });
}

void EmissionHomeViewController::clickSearchButton() {
  const std::string text = carModelTextField_->text();
  // Empty text ends here with a message: the keyboard is left alone and no page is pushed.
  if (text.empty()) {
    TaviProgressHUD::showInfoWithStatus(kEmptyTextTips);
    return;
  }
  carModelTextField_->resignFirstResponder();
  auto result = std::make_shared<EmissionResultViewController>();
  result->setCarModel(text);
  result->setSearchAgainHandler(clearTextBlock());
  if (auto nav = navigationController()) nav->pushViewController(result, true);
}

// Lets the user pick a followed car and hands the choice to openFollowedCar. The callback is set
// before the list is shown, and the page is bound weakly because the list may hold on to it.
void EmissionHomeViewController::clickAttentionCarButton() {
  carModelTextField_->resignFirstResponder();
  auto list = LookupFollowedCarPicker::make(
      false, platform::weakBind(this, [](EmissionHomeViewController& page, const FollowedCarForLookup& car) {
        page.openFollowedCar(car);
      }));
  // The picker can return null, in which case the page stays as it is.
  if (!list) return;
  // The root navigation takes precedence; this page's own stack is used when there is none.
  if (auto* root = rootNavigation()) {
    root->pushViewController(list);
  } else if (auto nav = navigationController()) {
    nav->pushViewController(list, true);
  }
}

void EmissionHomeViewController::openFollowedCar(const FollowedCarForLookup& car) {
  auto result = std::make_shared<EmissionResultViewController>();
  result->setCarTypeId(car.carTypeId);
  result->setCarName(car.carTypeName);
  // A followed car is identified by its type id and name, so the model is set to an empty string
  // rather than left unset.
  result->setCarModel(std::string());
  result->setSearchAgainHandler(clearTextBlock());
  if (auto nav = navigationController()) nav->pushViewController(result, true);
}

void EmissionHomeViewController::clickHistoryButton() {
  carModelTextField_->resignFirstResponder();
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<EmissionHistoryViewController>(), true);
}

void EmissionHomeViewController::clickSingleAreaButton() {
  if (auto nav = navigationController()) nav->pushViewController(EmissionForAreaViewController::cityPicker(*this), true);
  // Touch down greyed this row and a tap that ends inside it sends no drag exit, so without this
  // line it would still be grey on return.
  singleAreaButton_->setBackgroundColor(Color::clear());
}

void EmissionHomeViewController::clickAllAreaButton() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<EmissionForAllAreaViewController>(), true);
  allAreaButton_->setBackgroundColor(Color::clear());
}

void EmissionHomeViewController::clickAskButton() {
  carModelTextField_->resignFirstResponder();
  // The frame is set again at each opening, so the overlay covers the screen as it is now.
  tipsView_->setFrame(platform::screenBounds());
  // The tips are the page's: they leave with it, and back closes them as their close button does.
  addViewOverWindow(tipsView_, platform::weakBind(this, [](EmissionHomeViewController& page) { page.clickCloseTipsButton(); }));
  // Made transparent before the animation starts; otherwise there would be nothing to fade in.
  tipsView_->setAlpha(0);
  auto tips = tipsView_;
  platform::View::animate(0.2, [tips] { tips->setAlpha(1); });
}

// Serves both the close button and the back action. The view is removed in the completion block,
// as removing it earlier would cut the fade short. The captured pointer keeps it alive until then,
// and tipsView_ keeps it for the next opening.
void EmissionHomeViewController::clickCloseTipsButton() {
  auto tips = tipsView_;
  platform::View::animate(0.2, [tips] { tips->setAlpha(0); }, [tips](bool) { tips->removeFromSuperview(); });
  closeTipsButton_->setBackgroundColor(Color::clear());
}

int EmissionHomeViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return 1;
}

// Hands out the same cell object for any path instead of dequeuing one, so the typed text and the
// button titles survive a table reload. This works because the table has exactly one row.
std::shared_ptr<platform::TableViewCell> EmissionHomeViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                           platform::IndexPath path) {
  (void)t, (void)path;
  return cell_;
}

double EmissionHomeViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return kCellHeight;
}

// The return key just closes the keyboard; a search needs the search button.
bool EmissionHomeViewController::textFieldShouldReturn(platform::TextField& f) {
  f.resignFirstResponder();
  return true;
}

}  // namespace app
