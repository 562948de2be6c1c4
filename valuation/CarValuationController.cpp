/*
 * Runs the used-car valuation form: a table of four choices (trim, city, registration month,
 * mileage band) above a button that checks them and opens the result page. Each chooser page hands
 * its pick back through a callback bound to the form, which stores it, updates that row's entry in
 * baseDataArray_ and pops the chooser; the month comes from a wheel laid over the window instead.
 * The foot of the form offers a second path, where a car picked from the user's lists is converted
 * to the same result fields without touching the form's rows. Views are built in loadView and
 * wired in viewDidLoad, and the counts request runs while the page is on screen.
 */
#include "valuation/CarValuationController.h"

#include <optional>
#include <string>

#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "core/util/Function.h"
#include "core/util/Palette.h"
#include "lookups/CitySelectViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"
#include "valuation/CarValuationCell.h"
#include "valuation/CarValuationCheckCell.h"
#include "valuation/CarValuationHistoryController.h"
#include "valuation/CarValuationResultController.h"
#include "valuation/CarValuationSelectCarModelController.h"
#include "valuation/CarValuationSelectCityHandle.h"
#include "valuation/CarValuationSelectMilesController.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

// The first four numbers are both table rows and indexes into baseDataArray_, so they must match
// the order of the entries in setDefaultValue. kCheckRow has no entry there; it is the button row.
constexpr int kTrimRow = 0, kCityRow = 1, kDateRow = 2, kMileageRow = 3, kCheckRow = 4;
// Times both the slide of the wheel panel and the delayed removal of its views, so the panel
// leaves the window only once the slide is over.
constexpr double kPanelSeconds = 0.3;
constexpr double kWheelHeight = 216;
constexpr double kToolbarHeight = 44;
constexpr char kPanelTransitionKey[] = "pickerPanelTransition";

// Gives the maker a type of its own, by which AppContext finds the shared slot.
struct MyCarsPicker {
  CarValuationController::MyCarsPickerMaker maker;
};

// Returns a reference, so setMyCarsPickerMaker writes the very slot that openMyCars later reads.
// The slot belongs to the current AppContext rather than to one form.
CarValuationController::MyCarsPickerMaker& pickerMaker() { return AppContext::current().shared<MyCarsPicker>().maker; }

std::string today(const char* pattern) { return Function::getStringCurrentDateWithFormate(pattern); }

// A listed car's registration year: four digits as they stand; one or two digits by the century
// rule ("98" is 1998, "12" is 2012 in this century); anything else (a word, "未上牌", three or
// five digits) is no usable year.
std::optional<long> registrationYear(const std::string& text, long currentYear) {
  // Blank or empty text has no first character to parse, and the "未" test looks at the whole text,
  // so a mark after some digits also yields no year.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos || text.find("未") != std::string::npos) return std::nullopt;
  // Counts only the leading run of digits, so a suffix is tolerated: "2012年" gives 4 digits and
  // the year 2012.
  std::size_t digits = 0;
  while (start + digits < text.size() && text[start + digits] >= '0' && text[start + digits] <= '9') ++digits;
  // Besides rejecting odd lengths, this keeps std::stol from ever seeing an empty string, on which
  // it would throw.
  if (digits != 4 && digits != 1 && digits != 2) return std::nullopt;
  const long y = std::stol(text.substr(start, digits));
  if (digits == 4) return y;
  // Integer division drops the last two digits: 2024 / 100 * 100 is 2000. The split lies after 50,
  // so "50" becomes 2050 and "51" becomes 1951.
  const long century = currentYear / 100 * 100;
  return y > 50 ? century + y - 100 : century + y;
}

// Supplies only the movement. The caller makes the change it covers, either putting the panel over
// the window or setting its alpha to 0.
void pushTransition(platform::View& view, const char* subtype) {
  platform::LayerAnimation transition;
  transition.type = "push";
  transition.subtype = subtype;
  transition.duration = kPanelSeconds;
  transition.timingFunction = "easeInEaseOut";
  view.layer().addAnimation(transition, kPanelTransitionKey);
}

// Shared by the three buttons below the form and by the wheel's two toolbar buttons, so a change
// of font or colour here shows in both places.
std::shared_ptr<platform::Button> footButton(Rect frame, const std::string& title) {
  auto button = platform::Button::make();
  button->setFrame(frame);
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(Color::rgb(38, 43, 47), platform::ControlState::Normal);
  button->titleLabel()->setFont(platform::Font::system(15));
  return button;
}

}  // namespace

void CarValuationController::setMyCarsPickerMaker(MyCarsPickerMaker maker) { pickerMaker() = std::move(maker); }

void CarValuationController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  mainTableView_ = platform::makeView<platform::TableView>(screen);
  mainTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  root->addSubview(mainTableView_);

  const double width = screen.width();
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, width, 250));
  boughtCarButton_ = footButton(Rect::make(12, 10, width - 24, 44), "从拍到车辆查询");
  attentionButton_ = footButton(Rect::make(12, 64, width - 24, 44), "从关注车辆查询");
  historyButton_ = footButton(Rect::make(12, 118, width - 24, 44), "查询历史");
  footView_->addSubview(boughtCarButton_);
  footView_->addSubview(attentionButton_);
  footView_->addSubview(historyButton_);
  auto sources = platform::makeView<platform::Label>(Rect::make(12, 176, width - 24, 18));
  sources->setFont(platform::Font::system(12));
  sources->setTextColor(Color::rgb(163, 163, 163));
  sources->setTextAlignment(platform::TextAlignment::Center);
  sources->setText("估价数据来源");
  footView_->addSubview(sources);
  // The order of the names fixes the order on screen, since each logo's index becomes its tag and
  // later its position.
  const char* logos[] = {"valuation_logo_che300", "valuation_logo_iautos", "valuation_logo_jinzhengu",
                         "valuation_logo_gongpingjia"};
  for (int i = 0; i < 4; ++i) {
    // The x of 0 is provisional. viewDidLoad finds the logos again by the tags 700 to 703 and
    // spreads them, so the tags must agree in both places.
    auto logo = platform::makeView<platform::ImageView>(Rect::make(0, 200, 56, 28));
    logo->setImage(platform::Image::named(logos[i]));
    logo->setTag(700 + i);
    footView_->addSubview(logo);
  }

  // The backdrop and the wheel panel are created here but not added to root; showPickerView lays
  // them over the window when the date row is tapped.
  grayContentView_ = platform::makeView<platform::View>(screen);
  grayContentView_->setBackgroundColor(Color::black(0.4));
  pickerViewContentView_ = platform::makeView<platform::View>(screen);
  // The sheet sits at the bottom of a full-screen container and is 216 + 44 = 260 high; on a
  // screen 667 high it starts at y = 407.
  auto sheet = platform::makeView<platform::View>(
      Rect::make(0, screen.height() - kWheelHeight - kToolbarHeight, width, kWheelHeight + kToolbarHeight));
  sheet->setBackgroundColor(Color::white());
  auto cancel = footButton(Rect::make(0, 0, 70, kToolbarHeight), "取消");
  auto confirm = footButton(Rect::make(width - 70, 0, 70, kToolbarHeight), "确定");
  confirm->setTitleColor(palette::orange(), platform::ControlState::Normal);
  pickerView_ = platform::makeView<platform::PickerView>();
  pickerView_->setFrame(Rect::make(0, kToolbarHeight, width, kWheelHeight));
  sheet->addSubview(cancel);
  sheet->addSubview(confirm);
  sheet->addSubview(pickerView_);
  pickerViewContentView_->addSubview(sheet);
  cancel->addTarget(this, platform::ControlEventTouchUpInside,
                    platform::weakBind(this, [](CarValuationController& form, platform::Control&) {
                      form.dismisPickerView();
                    }));
  confirm->addTarget(this, platform::ControlEventTouchUpInside,
                     platform::weakBind(this, [](CarValuationController& form, platform::Control&) {
                       form.surePickerView();
                     }));
  setView(root);
}

void CarValuationController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("二手车估价");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);

  const platform::EdgeInsets twoPoint{2, 2, 2, 2}, fivePoint{5, 5, 5, 5};
  // The caps are the margins left unstretched, so the borders of the button art keep their shape
  // at any button width.
  auto stretch = [](const char* name, platform::EdgeInsets caps) {
    return platform::Image::named(name).resizableImage(caps, platform::ImageResizingMode::Stretch);
  };
  boughtCarButton_->setBackgroundImage(stretch("boughtCarCheckButton", twoPoint), platform::ControlState::Normal);
  boughtCarButton_->setBackgroundImage(stretch("boughtCarCheckButton_pressed", fivePoint),
                                       platform::ControlState::Highlighted);
  historyButton_->setBackgroundImage(stretch("historyCarCheckButton", fivePoint), platform::ControlState::Normal);
  historyButton_->setBackgroundImage(stretch("historyCarCheckButton_pressed", fivePoint),
                                     platform::ControlState::Highlighted);
  attentionButton_->setBackgroundImage(stretch("attentionCarCheckButton", fivePoint), platform::ControlState::Normal);
  attentionButton_->setBackgroundImage(stretch("attentionCarCheckButton_pressed", fivePoint),
                                       platform::ControlState::Highlighted);
  boughtCarButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationController& form, platform::Control&) {
        form.checkFromBoughtCars();
      }));
  attentionButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationController& form, platform::Control&) {
        form.checkFromAttentionCars();
      }));
  historyButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](CarValuationController& form, platform::Control&) {
        form.checkFromHistoryCars();
      }));

  mainTableView_->setBackgroundView(nullptr);
  mainTableView_->setBackgroundColor(palette::pageGrey());
  mainTableView_->registerClass<CarValuationCell>(kCarValuationCellIdentifier);
  mainTableView_->registerClass<CarValuationCheckCell>(kCarValuationCheckCellIdentifier);
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setSeparatorInset({0, 12, 0, 12});
  mainTableView_->setLayoutMargins({0, 12, 0, 12});
  // The aliasing constructor makes pointers of the interface types that share this controller's
  // own reference count, so no second owner is created. shared_from_this requires that the form is
  // already held by a shared_ptr when its view loads.
  auto self = shared_from_this();
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  pickerView_->setDataSource(std::shared_ptr<platform::PickerViewDataSource>(self, this));
  pickerView_->setDelegate(std::shared_ptr<platform::PickerViewDelegate>(self, this));

  const auto& user = UserManager::sharedInstance().currentUser();
  // With nobody logged in the request is built without a dealer id. It is only prepared here;
  // viewDidAppear starts it.
  api_ = KDMGetCarCountAPI::forDealer(user ? user->vendorId : std::nullopt);
  api_->setSuccessBlock(platform::weakBind(
      this, [](CarValuationController& form, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        auto counts = std::dynamic_pointer_cast<KDMGetCarCountResponse>(reply);
        // A reply of another type or with a non-zero result leaves the button titles as they were.
        // The empty fail block does the same, so a failed count never disturbs the form.
        if (!counts || counts->result() != 0) return;
        form.boughtCarButton_->setTitle(
            platform::format("从拍到车辆查询（%@）", counts->boughtCarCount),
            platform::ControlState::Normal);
        form.attentionButton_->setTitle(
            platform::format("从关注车辆查询（%@）", counts->attentionCarCount),
            platform::ControlState::Normal);
      }));
  api_->setFailBlock([](const std::optional<platform::HttpError>&) {});

  clearUIDataSource();
  // The inset is the margin outside the first and last logo, and the rest of the width is shared
  // by three gaps. With width 375 and inset 32 the gap is (375 - 64 - 224) / 3 = 29, which puts
  // the logos at x = 32, 117, 202 and 287; the last ends at 343, again 32 from the edge.
  logoInset_ = platform::screenBounds().height() == 736 ? 56 : 32;
  const double width = platform::screenBounds().width();
  const double logoWidth = 56;
  const double gap = (width - 2 * logoInset_ - 4 * logoWidth) / 3;
  for (int i = 0; i < 4; ++i) {
    if (auto logo = footView_->viewWithTag(700 + i)) {
      logo->setFrame(Rect::make(logoInset_ + i * (logoWidth + gap), 200, logoWidth, 28));
    }
  }
  getCurrentYearAndMonth();
}

void CarValuationController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Runs on each appearance, so coming back from another page asks for the counts again.
  // viewDidDisappear cancels the request, and the same api_ object serves the next start.
  if (api_) api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void CarValuationController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (api_) api_->cancel();
}

// Puts the whole form back to unanswered. The models become empty objects rather than null,
// because other methods dereference trimModel_ and cityModel_ directly.
void CarValuationController::setDefaultValue() {
  carModel_ = std::make_shared<KDMCarValuationCarModel>();
  serialModel_ = std::make_shared<KDMCarValuationCarSerialModel>();
  trimModel_ = std::make_shared<KDMCarValuationCarSerialTrimModel>();
  cityModel_ = std::make_shared<CitySelectViewCityModel>();
  // One entry per form row: title, prompt, and isTips set to true, which marks the text as a
  // prompt and not a choice. testCanCheck relies on that flag for the date.
  baseDataArray_ = {{"选择车型", "请选择车型", true},
                    {"查询城市", "请选择城市", true},
                    {"上牌时间", "请选上牌时间", true},
                    {"表显里程", "请选择表显里程", true}};
  // "-1" stands for no band chosen, as -1 does for the year and month below; testCanCheck compares
  // with these same values.
  mileageType_ = "-1";
  selectMile_.reset();
  // The select pair follows the wheel while it turns, and the confirmed pair changes only on 确定.
  // Only the confirmed pair reaches the request and the record.
  selectYear_ = selectMonth_ = -1;
  confirmedYear_ = confirmedMonth_ = -1;
  // A reset forgets the city and the band too, so nothing stale passes the checks.
  cityName_.reset();
  selectedProvince_.reset();
  mileage_.reset();
}

void CarValuationController::clearUIDataSource() {
  setDefaultValue();
  mainTableView_->reloadData();
}

void CarValuationController::getCurrentYearAndMonth() {
  // Splits a stamp such as "202405" into 2024 and 5. The wheel counts its years back from this
  // year and cuts this year's months at this month, so both must be set before it is shown.
  const std::string stamp = today("yyyyMM");
  currentYear_ = static_cast<int>(platform::integerValue(stamp.substr(0, 4)));
  currentMonth_ = static_cast<int>(platform::integerValue(stamp.size() >= 6 ? stamp.substr(4, 2) : "1"));
}

// Checks the rows from top to bottom and returns the message for the first one missing, or nullopt
// when the form is complete. The trim needs a non-empty id as well as a name, so a row filled from
// an empty model is still refused.
std::optional<std::string> CarValuationController::testCanCheck() const {
  if (!trimModel_ || trimModel_->fld_trimid.value_or("").empty() || !trimModel_->fld_trim) return "请选择车型";
  if (cityName_.value_or("").empty()) return "请选择查询城市";
  if (baseDataArray_[kDateRow].isTips || confirmedYear_ < 0) return "请选择上牌时间";
  if (mileageType_ == "-1" || !mileage_) return "请选择表显历程";
  return std::nullopt;
}

// Copies the form into a history record. It dereferences the trim and city models, and
// checkPriceCars calls it only after testCanCheck has passed. Here mileageType stays the
// zero-based band, unlike the mileage sent with the request.
std::shared_ptr<CarValuationStoreModel> CarValuationController::getSavedCheckCarMessageForSelfFillMessag() const {
  auto record = std::make_shared<CarValuationStoreModel>();
  record->province = selectedProvince_;
  record->fld_trim = trimModel_->fld_trim;
  record->fld_trimid = trimModel_->fld_trimid;
  record->cityid = cityModel_->cityId;
  record->cityname = cityModel_->cityName;
  record->loginTime = platform::format("%zd-%zd-1", static_cast<long>(confirmedYear_), static_cast<long>(confirmedMonth_));
  record->checkDate = today("yyyy-M-d");
  record->mileage = mileage_;
  record->mileageType = mileageType_;
  return record;
}

void CarValuationController::checkPriceCars() {
  if (auto message = testCanCheck()) {
    TaviProgressHUD::showErrorWithStatus(*message);
    return;
  }
  auto result = std::make_shared<CarValuationResultController>();
  result->carModelMessageSrtring = platform::format("%@", trimModel_->fld_trim.value_or(""));
  // Joins the rows' visible texts, so a confirmed July 2019 reads "2019年7月上牌" followed by the band
  // and the city.
  result->carAddressAndLoginDateMessageString =
      platform::format("%@上牌 %@ %@", baseDataArray_[kDateRow].content, baseDataArray_[kMileageRow].content,
                       baseDataArray_[kCityRow].content);
  result->pushTypeFromController = CarValuationResultController::kPushFromForm;
  result->cartrimid = trimModel_->fld_trimid;
  // The day is fixed at 1 and the month is not padded: July 2019 becomes "2019-7-1". The record's
  // loginTime uses the same pattern.
  result->buycardate = platform::format("%zd-%zd-1", static_cast<long>(confirmedYear_), static_cast<long>(confirmedMonth_));
  // The request counts bands from 1 while the form counts rows from 0, so the third band, stored
  // as "2", is sent as "3".
  result->mileage = std::to_string(platform::integerValue(mileageType_) + 1);
  result->cityname = cityModel_->cityName;
  result->cityid = cityModel_->cityId;
  result->carStoreModel = getSavedCheckCarMessageForSelfFillMessag();
  // The result page sits directly on the form here, so one pop returns to it. Any clearing is done
  // first, and the form reappears already reset.
  result->checkPriceSuccessBlock =
      platform::weakBind(this, [](CarValuationController& form, bool clear) {
        if (clear) form.clearUIDataSource();
        form.popPage();
      });
  pushPage(result);
}

// Upper limits are inclusive: 3 gives band 1 and 3.1 gives band 2. Zero and negative values fall
// into band 0, and anything above 20 into band 5. The result indexes mileageBands(), so the limits
// and that list must be changed together.
int CarValuationController::getMilesTypeWithMiles(double miles) {
  if (miles <= 1) return 0;
  if (miles <= 3) return 1;
  if (miles <= 6) return 2;
  if (miles <= 10) return 3;
  if (miles <= 20) return 4;
  return 5;
}

// Does for a listed car what checkPriceCars does for the form: fills the page's texts, its request
// fields and the history record. It reads nothing the user entered, only currentYear_.
void CarValuationController::fillResultController(CarValuationResultController& result,
                                                  const ValuationListedCar& car) const {
  std::string modelLine = "无";
  if (car.auctionTitle) {
    // Keeps what follows the last "] ", so "[A] B 1.6" becomes "B 1.6". A title without that mark
    // is kept whole, and a car without a title shows 无.
    const auto parts = platform::split(*car.auctionTitle, "] ");
    modelLine = parts.empty() ? *car.auctionTitle : parts.back();
  }
  // A car without a mileage counts as 0 and lands in the lowest band.
  const int band = getMilesTypeWithMiles(platform::floatValue(car.kilometers.value_or("0")));
  const std::string bandText = CarValuationSelectMilesController::mileageBands()[band];
  const std::optional<long> year = registrationYear(car.year.value_or(""), currentYear_);
  // The record keeps the registration month, or that the car has none.
  auto record = std::make_shared<CarValuationStoreModel>();
  std::string registration;
  // Both branches set loginTime, and must do so before the record is asked for requestDate()
  // further down.
  if (!year) {
    registration = CarValuationStoreModel::kUnregistered;
    record->loginTime = CarValuationStoreModel::kUnregistered;
  } else {
    const long fullYear = *year;
    const long month = platform::integerValue(car.licenseMonth.value_or(""));
    registration = platform::format("%zd年%zd月上牌", fullYear, month);
    record->loginTime = platform::format("%zd-%zd-1", fullYear, month);
  }
  result.carModelMessageSrtring = platform::format("%@", modelLine);
  result.carAddressAndLoginDateMessageString =
      platform::format("%@ %@ %@", registration, bandText, car.cityName.value_or(""));
  result.cartrimid = car.carTypeId;
  result.buycardate = record->requestDate();
  // Same shift as in checkPriceCars: 5 falls in band 2, so the request gets "3" while the record's
  // mileageType stays "2".
  result.mileage = std::to_string(band + 1);
  result.cityname = car.cityName;
  result.cityid = car.cityId;
  record->province = car.province;
  record->fld_trim = car.carTypeName;
  record->fld_trimid = car.carTypeId;
  record->cityid = car.cityId;
  record->cityname = car.cityName;
  record->checkDate = today("yyyy-M-d");
  record->mileage = bandText;
  record->mileageType = std::to_string(band);
  result.carStoreModel = record;
}

void CarValuationController::checkPriceFromAttentionOrBoughtCars(const ValuationListedCar& car) {
  auto result = std::make_shared<CarValuationResultController>();
  result->pushTypeFromController = CarValuationResultController::kPushFromForm;
  fillResultController(*result, car);
  result->checkPriceSuccessBlock =
      platform::weakBind(this, [](CarValuationController& form, bool clear) {
        if (clear) form.clearUIDataSource();
        // The car list was pushed before this result, so a single pop could stop at the list;
        // going to the root passes over it.
        if (auto nav = form.navigationController()) nav->popToRootViewControllerAnimated(true);
      });
  pushPage(result);
}

// Does nothing until a maker has been installed, and pushes nothing if the maker returns null. The
// type is passed through to the maker: 0 from the followed-cars button, 2 from the bought-cars
// one.
void CarValuationController::openMyCars(int type) {
  if (!pickerMaker()) return;
  auto list = pickerMaker()(type, platform::weakBind(this, [](CarValuationController& form,
                                                              const ValuationListedCar& car) {
                              form.checkPriceFromAttentionOrBoughtCars(car);
                            }));
  if (list) pushPage(list);
}

void CarValuationController::checkFromAttentionCars() { openMyCars(0); }

void CarValuationController::checkFromBoughtCars() { openMyCars(2); }

void CarValuationController::checkFromHistoryCars() {
  auto history = std::make_shared<CarValuationHistoryController>();
  // Only clears the form and leaves navigation alone, unlike the result page's callback, which
  // also pops.
  history->isClearDataBlock =
      platform::weakBind(this, [](CarValuationController& form, bool clear) {
        if (clear) form.clearUIDataSource();
      });
  pushPage(history);
}

void CarValuationController::pushPage(const std::shared_ptr<platform::ViewController>& page) {
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void CarValuationController::popPage() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The table has one section, hence the 0. The caller must change baseDataArray_ first, since the
// reload reads the entry again through cellForRowAtIndexPath.
void CarValuationController::reloadRow(int row) {
  mainTableView_->reloadRowsAtIndexPaths({{0, row}}, platform::TableViewRowAnimation::None);
}

void CarValuationController::updataSelectCarModelMsg(std::shared_ptr<KDMCarValuationCarModel> brand,
                                                     std::shared_ptr<KDMCarValuationCarSerialModel> series,
                                                     std::shared_ptr<KDMCarValuationCarSerialTrimModel> trim) {
  // A null argument becomes an empty model, so the reads of trimModel_ below and elsewhere stay
  // valid. The row then shows blank text, and testCanCheck still refuses the form because the trim
  // id is empty.
  carModel_ = brand ? std::move(brand) : std::make_shared<KDMCarValuationCarModel>();
  serialModel_ = series ? std::move(series) : std::make_shared<KDMCarValuationCarSerialModel>();
  trimModel_ = trim ? std::move(trim) : std::make_shared<KDMCarValuationCarSerialTrimModel>();
  baseDataArray_[kTrimRow].content = platform::format("%@", trimModel_->fld_trim.value_or(""));
  baseDataArray_[kTrimRow].isTips = false;
  reloadRow(kTrimRow);
}

void CarValuationController::updataSelectCityAndProvince(const std::optional<std::string>& province,
                                                         std::shared_ptr<CitySelectViewCityModel> city) {
  selectedProvince_ = province;
  cityModel_ = city ? std::move(city) : std::make_shared<CitySelectViewCityModel>();
  // testCanCheck looks at this copy of the name, while the request and the record read cityModel_,
  // so the two must be set together.
  cityName_ = cityModel_->cityName;
  baseDataArray_[kCityRow].content = cityName_.value_or("");
  baseDataArray_[kCityRow].isTips = false;
  reloadRow(kCityRow);
}

void CarValuationController::updataSelectMilesWithRow(int row) {
  const auto& bands = CarValuationSelectMilesController::mileageBands();
  // A row outside the list is ignored and the previous choice stays.
  if (row < 0 || row >= static_cast<int>(bands.size())) return;
  // The row is kept as text twice: selectMile_ reopens the chooser at the same band, and
  // mileageType_ feeds the request and the record. Row 2 stores "2" in both and the third band's
  // text in mileage_.
  selectMile_ = std::to_string(row);
  mileageType_ = std::to_string(row);
  mileage_ = bands[row];
  baseDataArray_[kMileageRow].content = bands[row];
  baseDataArray_[kMileageRow].isTips = false;
  reloadRow(kMileageRow);
}

void CarValuationController::updataCarLoginDate() {
  // Rows run backwards in years and forwards in months: with 2024 as the current year, rows 5 and
  // 6 mean July 2019. The wheel itself is read here, not the values gathered by didSelectRow.
  selectYear_ = currentYear_ - pickerView_->selectedRowInComponent(0);
  selectMonth_ = pickerView_->selectedRowInComponent(1) + 1;
  confirmedYear_ = selectYear_;
  confirmedMonth_ = selectMonth_;
  baseDataArray_[kDateRow].content =
      platform::format("%zd年%zd月", static_cast<long>(confirmedYear_), static_cast<long>(confirmedMonth_));
  baseDataArray_[kDateRow].isTips = false;
  reloadRow(kDateRow);
}

void CarValuationController::setWheelTo(int year, int month) {
  // The year must be stored before the reload, because numberOfRowsInComponent sizes the month
  // column from selectYear_. Were it still the current year in March, the column would have three
  // rows and July could not be selected.
  selectYear_ = year;
  selectMonth_ = month;
  pickerView_->reloadAllComponents();
  // Inverse of the reading in updataCarLoginDate: with 2024 current, July 2019 selects rows 5 and
  // 6.
  pickerView_->selectRow(currentYear_ - year, 0);
  pickerView_->reloadComponent(1);
  pickerView_->selectRow(month - 1, 1);
}

void CarValuationController::showPickerView() {
  // The backdrop and the wheel lie over the whole window but are the form's: they leave with it.
  const Rect screen = platform::screenBounds();
  // The frames are set at each opening because these views live outside the form's own layout.
  grayContentView_->setFrame(screen);
  grayContentView_->setHidden(false);
  // If the backdrop cannot be placed, the wheel is not shown either. The backdrop goes first so
  // that the panel lies above it.
  if (!addViewOverWindow(grayContentView_)) return;
  pickerViewContentView_->setFrame(screen);
  // Closing leaves the alpha at 0, so without this a second opening would show only the backdrop.
  pickerViewContentView_->setAlpha(1);
  // Back closes the wheel as its 取消 does.
  addViewOverWindow(pickerViewContentView_,
                    platform::weakBind(this, [](CarValuationController& form) { form.dismisPickerView(); }));
  pushTransition(*pickerViewContentView_, "fromTop");
  // With no month picked yet the wheel opens at January of the current year, the one month this
  // year's column is sure to contain.
  if (selectYear_ == -1) {
    setWheelTo(currentYear_, 1);
  } else {
    setWheelTo(selectYear_, selectMonth_);
  }
}

void CarValuationController::surePickerView() {
  // Closing only hides the panel, so the wheel still holds its rows when updataCarLoginDate reads
  // them.
  dismissPickerViewWithUpdata(false);
  updataCarLoginDate();
}

void CarValuationController::dismisPickerView() {
  dismissPickerViewWithUpdata(false);
  // The wheel goes back to the month last confirmed, so what is sent is what row 2 shows.
  if (confirmedYear_ >= 0) {
    setWheelTo(confirmedYear_, confirmedMonth_);
  } else {
    // Nothing was confirmed, so the turned values are dropped and the next opening starts at
    // January of the current year again.
    selectYear_ = selectMonth_ = -1;
  }
}

void CarValuationController::dismissPickerViewWithUpdata(bool updata) {
  (void)updata;
  pushTransition(*pickerViewContentView_, "fromBottom");
  pickerViewContentView_->setAlpha(0);
  // The panel must stay in the window while it slides out, so removal waits for the length of the
  // animation. The weak binding keeps this pending call from holding on to a form that has been
  // closed.
  platform::after(
      kPanelSeconds, platform::mainQueue(),
      platform::weakBind(this, [](CarValuationController& form) { form.removeGrayView(); }));
}

void CarValuationController::removeGrayView() {
  pickerViewContentView_->removeFromSuperview();
  grayContentView_->setHidden(true);
  grayContentView_->removeFromSuperview();
}

int CarValuationController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return 5;
}

std::shared_ptr<platform::TableViewCell> CarValuationController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                       platform::IndexPath path) {
  if (path.row == kCheckRow) {
    auto cell = std::dynamic_pointer_cast<CarValuationCheckCell>(
        t.dequeueReusableCellWithIdentifier(kCarValuationCheckCellIdentifier, path));
    if (cell) {
      cell->checkButton->removeTarget(this);  // a reused row keeps one action
      cell->checkButton->addTarget(
          this, platform::ControlEventTouchUpInside,
          platform::weakBind(this, [](CarValuationController& form, platform::Control&) {
            form.checkPriceCars();
          }));
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<CarValuationCell>(
      t.dequeueReusableCellWithIdentifier(kCarValuationCellIdentifier, path));
  // The bounds test keeps a row without an entry from reading past baseDataArray_; such a cell is
  // returned unfilled.
  if (cell && path.row >= 0 && path.row < static_cast<int>(baseDataArray_.size())) {
    cell->fillCellMessageWithModel(baseDataArray_[path.row]);
  }
  return cell;
}

double CarValuationController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  return path.row == kCheckRow ? 70 : 50;
}

void CarValuationController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  switch (path.row) {
    case kTrimRow: {
      auto chooser = std::make_shared<CarValuationSelectCarModelController>();
      chooser->setCarModelBlock(platform::weakBind(
          this,
          [](CarValuationController& form, const std::shared_ptr<KDMCarValuationCarModel>& brand,
             const std::shared_ptr<KDMCarValuationCarSerialModel>& series,
             const std::shared_ptr<KDMCarValuationCarSerialTrimModel>& trim) {
            form.updataSelectCarModelMsg(brand, series, trim);
            form.popPage();
          }));
      pushPage(chooser);
      break;
    }
    case kCityRow: {
      auto source = std::make_shared<CarValuationSelectCityHandle>();
      auto picker = std::make_shared<CitySelectViewController>();
      picker->setModel(source);
      // The completion needs the source for the province, which is known only once a city is
      // picked. Holding it weakly keeps the callback from prolonging its life; if it is gone, the
      // province is left unset.
      std::weak_ptr<CarValuationSelectCityHandle> weakSource = source;
      picker->setCompleteSelectionWith(platform::weakBind(
          this, [weakSource](CarValuationController& form,
                             const std::shared_ptr<CitySelectViewCityModel>& city) {
            auto source = weakSource.lock();
            form.updataSelectCityAndProvince(source ? source->selectedProvince() : std::nullopt,
                                             city);
            form.popPage();
          }));
      pushPage(picker);
      break;
    }
    case kDateRow:
      showPickerView();
      break;
    case kMileageRow: {
      auto miles = std::make_shared<CarValuationSelectMilesController>();
      // With no band chosen yet the chooser is given row 0, although mileageType_ stays "-1" until
      // a row is really picked.
      miles->setSelectRow(static_cast<int>(platform::integerValue(selectMile_.value_or("0"))));
      miles->setRowBlock(platform::weakBind(this, [](CarValuationController& form, int row) {
        form.updataSelectMilesWithRow(row);
        form.popPage();
      }));
      pushPage(miles);
      break;
    }
    default:
      break;
  }
}

int CarValuationController::numberOfComponentsInPickerView(platform::PickerView& picker) {
  (void)picker;
  return 2;
}

int CarValuationController::numberOfRowsInComponent(platform::PickerView& picker, int component) {
  (void)picker;
  if (component == 0) return kYearRows;
  // In the current year, or before any year is set, only months up to the present one are offered:
  // in May the column has 5 rows, for an earlier year 12. This keeps future months off the wheel.
  return selectYear_ == currentYear_ || selectYear_ == -1 ? currentMonth_ : 12;
}

std::shared_ptr<platform::View> CarValuationController::viewForRow(platform::PickerView& p, int row, int component,
                                                                   std::shared_ptr<platform::View> reusing) {
  (void)p;
  // The cast gives null both when there is no view to reuse and when it is not a Label; either way
  // a new one is made. Text and style are then set afresh on each call.
  auto label = std::dynamic_pointer_cast<platform::Label>(reusing);
  if (!label) label = platform::makeView<platform::Label>(Rect::make(0, 0, 90, 60));
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::named("HelveticaNeue-Bold", 17));
  label->setTextColor(Color::black());
  label->setBackgroundColor(Color::clear());
  label->setText(component == 0 ? platform::format("%zd年", static_cast<long>(currentYear_ - row))
                                : platform::format("%zd月", static_cast<long>(row + 1)));
  return label;
}

double CarValuationController::widthForComponent(platform::PickerView& p, int component) {
  (void)p, (void)component;
  return 160;
}

double CarValuationController::rowHeightForComponent(platform::PickerView& p, int component) {
  (void)p, (void)component;
  return 60;
}

void CarValuationController::didSelectRow(platform::PickerView& p, int row, int component) {
  if (component == 0) {
    selectYear_ = currentYear_ - row;
    // Changing the year can change the number of months, so the column is reloaded after
    // selectYear_ is set. The month is then read back from the wheel, since the row selected
    // before may no longer exist, as when going from November of a past year to a current year
    // with five months.
    p.reloadComponent(1);
    selectMonth_ = p.selectedRowInComponent(1) + 1;
  } else {
    selectMonth_ = row + 1;
  }
}

}  // namespace app
