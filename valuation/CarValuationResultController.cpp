/*
 * Shows a car's valuation as a table of two sections: the car's own lines, and a fixed set of
 * price rows that fill in when the reply comes. loadView makes the fixed views and viewDidLoad
 * then fills and wires them, so the inputs have to be set before the view loads. Given a model
 * line, viewDidLoad also starts the price exchange; its reply is parsed into priceDataArray_, the
 * state the price rows are drawn from, and a reload follows. recordForRow translates table rows
 * into that array for both drawing and taps. Leaving the page cancels the exchange.
 */
#include "valuation/CarValuationResultController.h"

#include "core/NavigationBarStyle.h"
#include "core/net/Signatures.h"
#include "core/session/UserManager.h"
#include "core/store/KeyValueStoreManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"
#include "valuation/AsynCheckPriceHandle.h"
#include "valuation/CarValuationResultCell.h"
#include "valuation/CarValuationWaitingCell.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

const platform::EdgeInsets kSideInsets{0, 12, 0, 12};

std::shared_ptr<platform::Label> makeLabel(Rect frame, double size, Color color) {
  auto label = platform::makeView<platform::Label>(frame);
  label->setFont(platform::Font::system(size));
  label->setTextColor(color);
  return label;
}

}  // namespace

void CarValuationResultController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  mainTableView_ = platform::makeView<platform::TableView>(Rect::make(0, 0, screen.width(), screen.height()));
  mainTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  root->addSubview(mainTableView_);

  // Kept as a member and handed out as it is, not dequeued, so its labels can be filled once in
  // viewDidLoad.
  carMessageCell_ = std::make_shared<platform::TableViewCell>();
  carMessageCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  carMessageLable_ = makeLabel(Rect::make(20, 16, screen.width() - 40, 40), 16, Color::rgb(38, 43, 47));
  carMessageLable_->setNumberOfLines(2);
  carAddressAndDateLable_ = makeLabel(Rect::make(20, 62, screen.width() - 40, 20), 13, Color::rgb(132, 132, 132));
  carMessageCell_->contentView()->addSubview(carMessageLable_);
  carMessageCell_->contentView()->addSubview(carAddressAndDateLable_);

  headView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 45));
  headView_->setBackgroundColor(palette::pageGrey());
  auto headTitle = makeLabel(Rect::make(12, 15, screen.width() - 24, 20), 14, palette::plainText());
  headTitle->setText("各平台估价（万元）");
  headView_->addSubview(headTitle);

  headCell_ = std::make_shared<platform::TableViewCell>();
  headCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // The three price columns share what remains after 80 points for the source and 20 at the right
  // edge: on a 320-point screen each is 73.3 wide, and they start at 80, 153.3 and 226.7.
  const double column = (screen.width() - 80 - 20) / 3;
  const char* titles[] = {"零售价", "批发价", "收购价"};
  auto source = makeLabel(Rect::make(12, 10, 60, 20), 13, palette::plainText());
  source->setText("估价来源");
  headCell_->contentView()->addSubview(source);
  for (int i = 0; i < 3; ++i) {
    auto label = makeLabel(Rect::make(80 + i * column, 10, column, 20), 13, palette::plainText());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(titles[i]);
    headCell_->contentView()->addSubview(label);
  }

  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 110));
  auto note = makeLabel(Rect::make(12, 10, screen.width() - 24, 36), 12, Color::rgb(163, 163, 163));
  note->setNumberOfLines(2);
  note->setText("估价仅供参考，实际成交价以车况为准");
  checkNewOneButton_ = platform::Button::make();
  checkNewOneButton_->setFrame(Rect::make(20, 52, screen.width() - 40, 44));
  checkNewOneButton_->setTitle("再估一辆", platform::ControlState::Normal);
  checkNewOneButton_->setTitleColor(Color::white(), platform::ControlState::Normal);
  footView_->addSubview(note);
  footView_->addSubview(checkNewOneButton_);
  setView(root);
}

void CarValuationResultController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("查询结果");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);

  mainTableView_->registerClass<CarValuationResultCell>(kCarValuationResultCellIdentifier);
  mainTableView_->registerClass<CarValuationWaitingCell>(kCarValuationWaitingCellIdentifier);
  mainTableView_->setBackgroundColor(palette::pageGrey());
  mainTableView_->setBackgroundView(nullptr);
  mainTableView_->setSeparatorInset(kSideInsets);
  mainTableView_->setLayoutMargins(kSideInsets);
  mainTableView_->setTableFooterView(footView_);
  auto self = shared_from_this();
  // The pointer shares ownership with the page but points at its data source part, one of several
  // bases, which is what the table expects.
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));

  carMessageLable_->setPreferredMaxLayoutWidth(platform::screenBounds().width() - 40);
  platform::AttributedString model(carModelMessageSrtring.value_or(""));
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 3;
  model.addAttributes({.paragraph = paragraph}, {0, model.length()});
  carMessageLable_->setAttributedText(model);
  carAddressAndDateLable_->setText(carAddressAndLoginDateMessageString.value_or(""));

  // Without a model line nothing is asked and the array stays none. Otherwise it becomes an empty
  // array first, which marks the prices as asked for while recordForRow still finds no record and
  // the rows wait.
  if (!carModelMessageSrtring.value_or("").empty()) {
    priceDataArray_.emplace();
    startCheckPrice();
  }

  const platform::EdgeInsets caps{2, 2, 2, 2};
  checkNewOneButton_->setBackgroundImage(platform::Image::named("checkButton").resizableImage(caps, platform::ImageResizingMode::Stretch),
                                         platform::ControlState::Normal);
  checkNewOneButton_->setBackgroundImage(
      platform::Image::named("checkButton_pressed")
          .resizableImage(caps, platform::ImageResizingMode::Stretch),
      platform::ControlState::Highlighted);
  // "Value another car": the opener clears its form and returns to it.
  checkNewOneButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationResultController& page, platform::Control&) {
        if (!page.checkPriceSuccessBlock) return;
        // Called through a copy, so the function stays alive even if the call replaces the member
        // or releases the page.
        auto block = page.checkPriceSuccessBlock;
        block(true);
      }));
}

void CarValuationResultController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Taken again at each appearance, so the wrapping follows a screen width that changed after
  // loading.
  carMessageLable_->setPreferredMaxLayoutWidth(platform::screenBounds().width() - 40);
}

void CarValuationResultController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // The handle is one shared instance and not owned by the page, so the exchange is ended here
  // rather than by the page's destruction.
  AsynCheckPriceHandle::sharedInstance().cancelRequest();
  TaviProgressHUD::dismiss();
}

std::vector<std::pair<std::string, std::string>> CarValuationResultController::priceRequestFields() const {
  const std::string trim = cartrimid.value_or("");
  const std::string date = buycardate.value_or("");
  const std::string band = mileage.value_or("");
  const auto& user = UserManager::sharedInstance().currentUser();
  // The token is made from the same three texts that are sent below, in this order; changing one
  // without the other would make them disagree. City and user take no part in it. Missing inputs
  // are sent as empty texts, so the list has seven entries in every case.
  return {{"token", saltedToken({trim, date, band})},
          {"cartrimid", trim},
          {"buycardate", date},
          {"mileage", band},
          {"cityid", cityid.value_or("")},
          {"cityname", cityname.value_or("")},
          {"userid", user ? user->userId.value_or("") : ""}};
}

void CarValuationResultController::startCheckPrice() {
  auto& handle = AsynCheckPriceHandle::sharedInstance();
  // Fields and both receivers are set before startRequest, so no answer can arrive before there is
  // something to take it.
  handle.setRequestParmas(priceRequestFields());
  handle.setStoreBlock(platform::weakBind(
      this, [](CarValuationResultController& page, int) { page.stroreCarMessage(); }));
  handle.setRequestBlock(
      platform::weakBind(this, [](CarValuationResultController& page, const std::string& body) {
        // The parsed reply replaces the array as a whole, so the reload draws from this reply
        // alone.
        page.priceDataArray_ = AsynCheckPriceHandle::readPriceReply(body);
        page.updataTable();
      }));
  handle.startRequest();
}

void CarValuationResultController::stroreCarMessage() {
  // A page opened with kPushFromHistory, or without a store model, writes nothing.
  if (!carStoreModel || pushTypeFromController != kPushFromForm) return;
  auto& store = KDMKeyValueStoreManager::sharedInstance();
  if (!store.putObject(carStoreModel->dictionaryFromProperties(), carStoreModel->storeId(), kCheckCarValuationTable)) {
    TaviProgressHUD::showErrorWithStatus("估价记录保存失败");
  }
}

void CarValuationResultController::updataTable() { mainTableView_->reloadData(); }

std::shared_ptr<CarValuationPriceModel> CarValuationResultController::recordForRow(int row) const {
  // Row 0 holds the column titles, so row 2 reads index 1. Rows outside 1 to 3 give none, and so
  // does a row past the end of a short reply: with two records, row 3 has no record and keeps its
  // waiting cell.
  if (!priceDataArray_ || row < 1 || row > kShownSources) return nullptr;
  const auto index = static_cast<std::size_t>(row - 1);
  return index < priceDataArray_->size() ? (*priceDataArray_)[index] : nullptr;
}

int CarValuationResultController::numberOfSectionsInTableView(platform::TableView& t) {
  (void)t;
  return 2;
}

int CarValuationResultController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t;
  // The count does not depend on the reply: one title row and three source rows, four in all,
  // whether or not records have come.
  return section == 0 ? 1 : 1 + kShownSources;
}

std::shared_ptr<platform::TableViewCell> CarValuationResultController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                             platform::IndexPath path) {
  if (path.section == 0) return carMessageCell_;
  if (path.row == 0) return headCell_;
  if (auto record = recordForRow(path.row)) {
    auto cell = std::dynamic_pointer_cast<CarValuationResultCell>(
        t.dequeueReusableCellWithIdentifier(kCarValuationResultCellIdentifier, path));
    if (cell) cell->fillCellDataWithModel(record);
    return cell;
  }
  return t.dequeueReusableCellWithIdentifier(kCarValuationWaitingCellIdentifier, path);
}

double CarValuationResultController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  if (path.section == 0) return 95;
  return path.row == 0 ? 40 : 80;
}

double CarValuationResultController::heightForHeaderInSection(platform::TableView& t, int section) {
  (void)t;
  // Same 45 points as the frame of headView_; the two have to change together.
  return section == 0 ? 0 : 45;
}

std::shared_ptr<platform::View> CarValuationResultController::viewForHeaderInSection(platform::TableView& t,
                                                                                     int section) {
  (void)t;
  return section == 1 ? headView_ : nullptr;
}

void CarValuationResultController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  if (path.section != 1) return;
  auto record = recordForRow(path.row);
  // The record is none for the title row and for waiting rows, so opensPage has to answer false
  // for none as well as for a record without an address, before displayurl is dereferenced.
  if (CarValuationResultCell::opensPage(record)) platform::environment().openURL(*record->displayurl);
}

}  // namespace app
