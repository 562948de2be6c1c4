// The valuation form: the order of its checks, the month wheel, the rows it fills from its
// choosers, what it sends for a car entered by hand or picked from the dealer's lists, its reset
// and the car counts on its buttons.
#include <gtest/gtest.h>

#include "core/util/Function.h"
#include "lookups/CitySelectViewController.h"
#include "tests/valuation/ValuationFixture.h"
#include "valuation/CarValuationController.h"
#include "valuation/CarValuationHistoryCell.h"
#include "valuation/CarValuationHistoryController.h"
#include "valuation/CarValuationResultController.h"
#include "valuation/CarValuationSelectCityHandle.h"
#include "valuation/CarValuationSelectMilesController.h"

namespace app::test {
namespace {

// Only the id and the name are filled in. The id is what the tests later read back as the result
// page's cartrimid, and the name is what the form shows for the chosen car.
std::shared_ptr<KDMCarValuationCarSerialTrimModel> trim(const char* id, const char* name) {
  auto t = std::make_shared<KDMCarValuationCarSerialTrimModel>();
  t->fld_trimid = id;
  t->fld_trim = name;
  return t;
}

// The province is not part of this record: updataSelectCityAndProvince takes it as a separate
// text, so a test has to pass a pair that belongs together.
std::shared_ptr<CitySelectViewCityModel> city(const char* id, const char* name) {
  auto c = std::make_shared<CitySelectViewCityModel>();
  c->cityId = id;
  c->cityName = name;
  return c;
}

// The helpers drive the form through its own methods and through the table, so a test sees the
// same path a user takes. The navigation stack, the scripted transport and the test clock come
// from ValuationTest.
class FormTest : public ValuationTest {
 protected:
  // The picker maker is static and outlives a test, while the makers set here capture locals of
  // the test by reference. It is cleared before the base tears down, so that no later test can
  // call into variables that are gone.
  void TearDown() override {
    CarValuationController::setMyCarsPickerMaker(nullptr);
    ValuationTest::TearDown();
  }
  // The count reply is scripted before the form is shown, because the form asks for the counts
  // when it appears. One count is a number and the other a text, so both kinds go through the
  // reading of the reply.
  std::shared_ptr<CarValuationController> open() {
    http().replyTo("GetCarCount",
                   platform::ScriptedReply::withBody(R"({"code":"1","data":{"attention_cnt":12,"bought_cnt":"5"}})"));
    return show(std::make_shared<CarValuationController>());
  }
  // Picks year `year` and month `month` on the wheel and confirms.
  void chooseDate(CarValuationController& form, int year, int month) {
    // The wheel has to be open before its rows are turned. The ASSERTs below leave only this
    // helper when they fail, so the calling test still runs on to its own checks.
    form.showPickerView();
    auto& wheel = *form.pickerView();
    // Years run backwards from the current one, so the row is the distance: with 2026 as the
    // current year, 2012 is row 14. The column has 20 rows, which limits `year` to the last 20
    // years. The year is turned before the month because the month column is shorter in the
    // current year.
    ASSERT_TRUE(wheel.userSelectRow(form.currentYear() - year, 0));
    // Month rows count from zero, so March is row 2.
    ASSERT_TRUE(wheel.userSelectRow(month - 1, 1));
    form.surePickerView();
    advance(1);
  }
  // Opens 查询历史 from the form and then its one row: the row's line and the result page it opens.
  std::pair<std::string, std::shared_ptr<CarValuationResultController>> openTheOnlyHistoryRow(CarValuationController& form) {
    // The history must hold exactly one record at this point. The caller has to store it first,
    // either through a valuation or directly in the table.
    form.checkFromHistoryCars();
    advance(1);
    auto history = std::dynamic_pointer_cast<CarValuationHistoryController>(top());
    if (!history || history->requestDataArray().size() != 1) {
      // ASSERT macros return void and cannot be used in a function with a result, so the failure
      // is recorded by hand. The empty pair carries a null page, which stops the caller at its own
      // ASSERT_TRUE.
      ADD_FAILURE() << "no history of one row";
      return {};
    }
    // The line is copied out while the history page is still on top; the tap below replaces it
    // with the result page.
    auto row = std::dynamic_pointer_cast<CarValuationHistoryCell>(history->mainTableView()->cellForRowAtIndexPath({0, 0}));
    const std::string line = row ? row->carOtherMsgLable->text() : "<no row>";
    EXPECT_TRUE(history->mainTableView()->tapRowAtIndexPath({0, 0}));
    advance(1);
    // The page is null when the tap opened something other than a result page, so callers check it
    // before use.
    return {line, std::dynamic_pointer_cast<CarValuationResultController>(top())};
  }
  // Looks for the four messages in a fixed order and returns the first one on screen, or an empty
  // text when there is none. A message left over from an earlier check could therefore hide a
  // later one.
  std::string errorShown() {
    for (const char* text : {"请选择车型", "请选择查询城市", "请选择上牌时间", "请选择表显历程"}) {
      if (driver_->findByText(text)) return text;
    }
    return "";
  }
};

TEST_F(FormTest, ChecksFromTheBottomUpSoTheTopmostMissingRowIsNamed) {
  auto form = open();
  const std::string date = Function::getStringCurrentDateWithFormate("yyyy");
  struct Step {
    // The steps build on each other: each one fills one more row and leaves the earlier ones
    // filled, so their order in the table is part of the test.
    std::function<void()> fill;
    const char* message;
  } steps[] = {
      {[] {}, "请选择车型"},
      {[&] { form->updataSelectCarModelMsg(nullptr, nullptr, trim("100101", "速腾 2016款")); }, "请选择查询城市"},
      {[&] { form->updataSelectCityAndProvince("北京", city("110100", "北京")); }, "请选择上牌时间"},
      {[&] { chooseDate(*form, 2012, 3); }, "请选择表显历程"},
  };
  for (const auto& step : steps) {
    step.fill();
    // After the third step, for example, trim and city are set, so the check gets past both and
    // stops at the registration month.
    form->checkPriceCars();
    EXPECT_EQ(errorShown(), step.message);
    // A refused check must not push the result page.
    EXPECT_EQ(top(), form);
    advance(6);  // the message hides itself
  }
  // A band without a trim still names the trim first.
  auto other = std::make_shared<CarValuationController>();
  // A fresh form is needed, because the first one has its trim, city and month filled by now.
  nav_->pushViewController(other, false);
  advance(1);
  other->updataSelectMilesWithRow(1);
  // testCanCheck returns the message itself, so this case needs no search on the screen.
  EXPECT_EQ(other->testCanCheck(), "请选择车型");
}

TEST_F(FormTest, SendsTheConfirmedMonthAndTheBandNumber) {
  auto form = open();
  // The first two arguments may be null: the trim alone is enough for the check and for the
  // request.
  form->updataSelectCarModelMsg(nullptr, nullptr, trim("100101", "速腾 2016款"));
  form->updataSelectCityAndProvince("北京", city("110100", "北京"));
  chooseDate(*form, 2012, 3);
  form->updataSelectMilesWithRow(1);
  // Index 2 is the month row and index 3 the mileage row, the same numbers as the table rows the
  // other tests tap.
  EXPECT_EQ(form->baseDataArray()[2].content, "2012年3月");
  EXPECT_EQ(form->baseDataArray()[3].content, "1-3万公里");
  form->checkPriceCars();
  advance(1);
  auto result = std::dynamic_pointer_cast<CarValuationResultController>(top());
  ASSERT_TRUE(result);
  // The wheel gives only a year and a month, so the first day of the month is sent. The month has
  // no leading zero: March is "3", not "03".
  EXPECT_EQ(result->buycardate, "2012-3-1");
  // Row 1 of the bands is sent as "2", since the request counts bands from one. The record checked
  // below keeps "1", the row itself, so the two values must not be swapped for each other.
  EXPECT_EQ(result->mileage, "2");
  EXPECT_EQ(result->cartrimid, "100101");
  // The line is put together as registration, mileage and city, separated by single spaces.
  EXPECT_EQ(result->carAddressAndLoginDateMessageString, "2012年3月上牌 1-3万公里 北京");
  ASSERT_TRUE(result->carStoreModel);
  EXPECT_EQ(result->carStoreModel->loginTime, "2012-3-1");
  EXPECT_EQ(result->carStoreModel->mileageType, "1");
  EXPECT_EQ(result->carStoreModel->province, "北京");
}

TEST_F(FormTest, TheMonthColumnEndsAtThisMonthInThisYearOnly) {
  auto form = open();
  form->showPickerView();
  auto& wheel = *form->pickerView();
  EXPECT_EQ(form->selectYear(), form->currentYear());
  EXPECT_EQ(wheel.numberOfRowsInComponent(0), 20);
  // The wheel opens on the current year, where later months cannot be chosen: in May the column
  // has 5 rows.
  EXPECT_EQ(wheel.numberOfRowsInComponent(1), form->currentMonth());
  // Row 1 is last year, which is over, so the month column must grow to the full 12 rows as soon
  // as the year is turned.
  wheel.userSelectRow(1, 0);
  EXPECT_EQ(wheel.numberOfRowsInComponent(1), 12);
  EXPECT_EQ(wheel.titleForRow(0, 0), "");  // rows are views
  // The texts are read from the row's view, since titleForRow gives nothing for this wheel.
  auto label = std::dynamic_pointer_cast<platform::Label>(wheel.viewForRow(1, 0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), std::to_string(form->currentYear() - 1) + "年");
  EXPECT_EQ(label->frame().width(), 90);
}

TEST_F(FormTest, TheWheelTurnedByAFingerIsTheMonthConfirmed) {
  auto form = open();
  // Row 2 of the table is the registration month, and tapping it opens the wheel.
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath(platform::IndexPath::forRow(2, 0)));
  advance(1);
  auto& wheel = *form->pickerView();
  // The touches below are sent in window coordinates, and the conversion from the wheel makes
  // sense only once the wheel is in a window.
  ASSERT_TRUE(wheel.window());
  // A finger drawn up a column by `rows` rows (60 points each) from the middle of the wheel; the
  // two columns of 160 points stand side by side in the middle.
  auto turn = [&](int component, int rows) {
    // A column is 160 points wide, so its middle lies 80 points to the left or right of the
    // wheel's middle.
    const double x = wheel.bounds().midX() + (component == 0 ? -80 : 80);
    const platform::Point from = wheel.convertPointToView({x, wheel.bounds().midY()}, nullptr);
    window().touchDown(from);
    // The way is split into four moves, so that the wheel sees a drag and not a single jump. For 3
    // rows the finger travels 180 points in steps of 45; moving up makes y smaller and brings
    // later rows to the middle.
    for (int step = 1; step <= 4; ++step) window().touchMove({from.x, from.y - 60.0 * rows * step / 4});
    window().touchUp({from.x, from.y - 60.0 * rows});
  };
  // The year goes first: once a past year is chosen the month column has 12 rows, so March can be
  // reached even if the current month is January.
  turn(0, 3);
  turn(1, 1);
  // The second drag has to continue from the row where the first one left the column: 0, then 1,
  // then 2.
  turn(1, 1);
  EXPECT_EQ(wheel.selectedRowInComponent(0), 3);
  EXPECT_EQ(wheel.selectedRowInComponent(1), 2);
  ASSERT_TRUE(driver_->tapText("确定"));
  advance(1);
  // Year row 3 is three years back, and month row 2 is March.
  const int year = form->currentYear() - 3;
  EXPECT_EQ(form->baseDataArray()[2].content, std::to_string(year) + "年3月");
  EXPECT_EQ(form->selectYear(), year);
  EXPECT_EQ(form->selectMonth(), 3);
}

TEST_F(FormTest, CancellingTheWheelKeepsTheConfirmedMonth) {
  auto form = open();
  chooseDate(*form, 2012, 3);
  form->showPickerView();
  // These turns move the wheel to August 2010 (month row 7) without confirming, so the form now
  // holds a wheel position that differs from the confirmed month.
  form->pickerView()->userSelectRow(form->currentYear() - 2010, 0);
  form->pickerView()->userSelectRow(7, 1);
  form->dismisPickerView();
  advance(1);
  EXPECT_EQ(form->baseDataArray()[2].content, "2012年3月");
  // The confirmed year changes through surePickerView, while selectYear follows the wheel. Closing
  // without confirming must therefore put the wheel's values back as well.
  EXPECT_EQ(form->confirmedYear(), 2012);
  EXPECT_EQ(form->selectYear(), 2012);  // the wheel is back where the row says
  EXPECT_EQ(form->selectMonth(), 3);
  // The wheel must also be off the screen, not just reset.
  EXPECT_FALSE(form->pickerViewContentView()->window());
}

TEST_F(FormTest, AResetClearsEveryChoiceAndTheCitysName) {
  auto form = open();
  form->updataSelectCityAndProvince("广东", city("440300", "深圳"));
  form->updataSelectMilesWithRow(2);
  form->clearUIDataSource();
  EXPECT_FALSE(form->cityName());
  EXPECT_FALSE(form->selectedProvince());
  EXPECT_FALSE(form->mileage());
  // "-1" stands for no band chosen. "0" cannot do so, because row 0 is a real band, 1万公里以内.
  EXPECT_EQ(form->mileageType(), "-1");
  // Row 1 is the city: it shows its prompt again instead of 深圳.
  EXPECT_TRUE(form->baseDataArray()[1].isTips);
  // With the trim filled in, the check gets past its first test and reaches the city. The message
  // then proves that the chosen city itself is gone and not only its text in the row.
  form->updataSelectCarModelMsg(nullptr, nullptr, trim("1", "A"));
  EXPECT_EQ(form->testCanCheck(), "请选择查询城市");
}

TEST_F(FormTest, ListedCarsBecomeValuationsByTitleMileageAndRegistration) {
  auto form = open();
  // The pattern writes the month with two digits and the day without a leading zero, so 5 June
  // 2026 is "2026-06-5". The expected date has to use the same pattern as the request.
  const std::string today = Function::getStringCurrentDateWithFormate("yyyy-MM-d");
  // Integer division cuts off the last two digits: 2026 / 100 * 100 is 2000. The year "12" is then
  // expected as 2012, while "98" belongs to the century before, 2000 - 2 = 1998.
  const int century = form->currentYear() / 100 * 100;
  struct Case {
    const char* name;
    std::optional<std::string> title, kilometers, year, month;
    std::string model, line, date, mileage;
  } cases[] = {
      {"bracketed city", "[北京] 大众 速腾", "3", "12", "5", "大众 速腾", std::to_string(century + 12) + "年5月上牌 1-3万公里 北京",
       std::to_string(century + 12) + "-5-1", "2"},
      {"no bracket", "大众 速腾", "3.1", "98", "11", "大众 速腾", std::to_string(century - 2) + "年11月上牌 3-6万公里 北京",
       std::to_string(century - 2) + "-11-1", "3"},
      {"not registered", std::nullopt, std::nullopt, "未上牌", std::nullopt, "无", "未上牌 1万公里以内 北京", today, "1"},
  };
  // A mileage of exactly 3 still belongs to the band 1-3 and is sent as "2"; 3.1 falls into the
  // next band and is sent as "3". A missing mileage counts as the lowest band, "1", and a missing
  // title is shown as 无.
  for (const auto& c : cases) {
    ValuationListedCar car;
    car.auctionTitle = c.title;
    car.kilometers = c.kilometers;
    car.year = c.year;
    car.licenseMonth = c.month;
    car.cityName = "北京";
    car.cityId = "110100";
    car.carTypeId = "100101";
    car.carTypeName = "速腾 2016款";
    // The page is filled in place without being pushed, so each case checks the fields alone.
    CarValuationResultController result;
    form->fillResultController(result, car);
    EXPECT_EQ(result.carModelMessageSrtring, c.model) << c.name;
    EXPECT_EQ(result.carAddressAndLoginDateMessageString, c.line) << c.name;
    EXPECT_EQ(result.buycardate, c.date) << c.name;
    EXPECT_EQ(result.mileage, c.mileage) << c.name;
    // The record's trim name comes from carTypeName, not from the auction title, which is why it
    // is the same even in the case without a title.
    EXPECT_EQ(result.carStoreModel->fld_trim, "速腾 2016款") << c.name;
  }
  // The upper end of a band belongs to that band, so exactly 1 is still band 0. 20.01 is just past
  // the band 10-20, which is number 4, and lands in 5.
  EXPECT_EQ(CarValuationController::getMilesTypeWithMiles(1), 0);
  EXPECT_EQ(CarValuationController::getMilesTypeWithMiles(20.01), 5);
}

// The lists serve the year as two digits or as four: only two digits take the century rule; a
// year that is no number counts as missing.
TEST_F(FormTest, AListedCarsRegistrationYearOfTwoOrFourDigits) {
  auto form = open();
  const std::string today = Function::getStringCurrentDateWithFormate("yyyy-MM-d");
  const int century = form->currentYear() / 100 * 100;
  struct Case {
    std::optional<std::string> year;
    std::string registration, date;
  } cases[] = {
      {"98", std::to_string(century - 2) + "年11月上牌", std::to_string(century - 2) + "-11-1"},
      {"12", std::to_string(century + 12) + "年11月上牌", std::to_string(century + 12) + "-11-1"},
      {"2012", "2012年11月上牌", "2012-11-1"},
      {"1998", "1998年11月上牌", "1998-11-1"},
      {"", "未上牌", today},
      {"x", "未上牌", today},
      {std::nullopt, "未上牌", today},
  };
  // The month is "11" in each case, so only the year decides whether the car counts as registered:
  // a month without a usable year gives no date.
  for (const auto& c : cases) {
    const std::string name = c.year.value_or("(none)");
    ValuationListedCar car;
    car.auctionTitle = "[北京] 大众 速腾";
    car.year = c.year;
    car.licenseMonth = "11";
    car.cityName = "北京";
    CarValuationResultController result;
    form->fillResultController(result, car);
    // No mileage is set on these cars, so the lowest band is expected in each line.
    EXPECT_EQ(result.carAddressAndLoginDateMessageString, c.registration + " 1万公里以内 北京") << name;
    EXPECT_EQ(result.buycardate, c.date) << name;
    ASSERT_TRUE(result.carStoreModel) << name;
    // The record keeps the registration month, or that the car has none: today is only what the
    // request sends for it.
    EXPECT_EQ(result.carStoreModel->loginTime, c.registration == "未上牌" ? "未上牌" : c.date) << name;
  }
}

// An unregistered car valued from the dealer's bought cars stays unregistered in 查询历史: its row
// and the row opened again say 未上牌, and the price is asked again with today's date.
TEST_F(FormTest, AnUnregisteredCarStaysUnregisteredInTheHistory) {
  std::function<void(const ValuationListedCar&)> pick;
  // This maker takes the place of the dealer's list: it keeps the form's callback and hands back
  // an empty page to push. It has to be set before checkFromBoughtCars asks for the list.
  CarValuationController::setMyCarsPickerMaker([&](int, std::function<void(const ValuationListedCar&)> block) {
    pick = std::move(block);
    return std::make_shared<platform::ViewController>();
  });
  auto form = open();
  form->checkFromBoughtCars();
  advance(1);
  ASSERT_TRUE(pick);
  ValuationListedCar car;
  car.auctionTitle = "[北京] 别克 英朗 2015款 15N 自动精英型";
  car.year = "未上牌";
  car.licenseMonth = "";
  car.kilometers = "0.6";
  car.cityName = "北京";
  car.cityId = "110100";
  car.carTypeId = "100101";
  car.carTypeName = "别克 英朗 2015款 15N 自动精英型";
  // Calling the kept callback is what a tap in the list would do; the form answers by opening the
  // result page.
  pick(car);
  advance(1);
  const std::string today = Function::getStringCurrentDateWithFormate("yyyy-MM-d");
  auto fieldOf = [](const CarValuationResultController& page, const std::string& name) {
    for (const auto& [key, value] : page.priceRequestFields())
      if (key == name) return value;
    return std::string("<none>");
  };
  auto result = std::dynamic_pointer_cast<CarValuationResultController>(top());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->carAddressAndLoginDateMessageString, "未上牌 1万公里以内 北京");
  EXPECT_EQ(fieldOf(*result, "buycardate"), today);
  // The newest pending request is the price request of the page just opened, as the count request
  // was sent earlier.
  auto asked = http().pending();
  ASSERT_FALSE(asked.empty());
  asked.back()->postResponseHead({200, {}, ""});  // the head of the reply stores the record
  advance(1);

  // The history is opened from the form, so the result page and the list have to be popped first.
  nav_->popToRootViewControllerAnimated(false);
  advance(1);
  const auto [line, again] = openTheOnlyHistoryRow(*form);
  EXPECT_EQ(line, "未上牌   1万公里以内   北京");
  ASSERT_TRUE(again);
  // A page opened from the history puts the mileage before the registration, unlike the page
  // opened from the form, which starts with 未上牌.
  EXPECT_EQ(again->carAddressAndLoginDateMessageString, "1万公里以内 未上牌 北京");
  // The record holds 未上牌 and no date, so the date has to be worked out anew when the row is
  // opened.
  EXPECT_EQ(fieldOf(*again, "buycardate"), today);
}

// A record stored before unregistered cars were kept as such holds the day of its valuation: it
// still loads and opens, dated as it was stored.
TEST_F(FormTest, AnEarlierRecordOfAnUnregisteredCarStillLoadsAndOpens) {
  CarValuationStoreModel old;
  old.fld_trim = "别克 英朗";
  old.fld_trimid = "100101";
  old.cityname = "北京";
  old.cityid = "110100";
  old.loginTime = "2026-12-15";
  old.mileage = "1万公里以内";
  old.mileageType = "0";
  old.checkDate = "2026-12-15";
  // The record goes straight into the table, under an id written as year to second like the ids of
  // new records, before the history page reads it.
  ASSERT_TRUE(KDMKeyValueStoreManager::sharedInstance().putObject(old.dictionaryFromProperties(), "20261215120000",
                                                                  kCheckCarValuationTable));
  auto form = open();
  const auto [line, again] = openTheOnlyHistoryRow(*form);
  // The month is taken from the stored date, and the day is left out of the row.
  EXPECT_EQ(line, "2026年12月上牌   1万公里以内   北京");
  ASSERT_TRUE(again);
  // The stored date is sent as it is, not replaced by today's: this record has no sign that the
  // car was unregistered.
  EXPECT_EQ(again->buycardate, "2026-12-15");
}

TEST_F(FormTest, ThePickingButtonsOpenTheListAndAPickedCarIsValued) {
  // -1 is not a type the form asks for, so a maker that was never called shows up in the check
  // below.
  int askedType = -1;
  std::function<void(const ValuationListedCar&)> pick;
  CarValuationController::setMyCarsPickerMaker([&](int type, std::function<void(const ValuationListedCar&)> block) {
    askedType = type;
    pick = std::move(block);
    return std::make_shared<platform::ViewController>();
  });
  auto form = open();
  ASSERT_TRUE(driver_->tap(*form->attentionButton()));
  advance(1);
  // The button for followed cars asks for type 0, and the one for bought cars, further down, for
  // type 2.
  EXPECT_EQ(askedType, 0);
  auto list = top();
  ValuationListedCar car;
  car.auctionTitle = "[上海] 丰田 卡罗拉";
  car.year = "15";
  car.licenseMonth = "6";
  // The list page is still on top at this point. The result page is pushed over it, so going back
  // leads to the list again.
  pick(car);
  advance(1);
  auto result = std::dynamic_pointer_cast<CarValuationResultController>(top());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->carModelMessageSrtring, "丰田 卡罗拉");
  EXPECT_EQ(nav_->viewControllers().size(), 3u);  // form, list, result
  // The maker runs within this call, so the type can be checked without advancing the clock.
  form->checkFromBoughtCars();
  EXPECT_EQ(askedType, 2);
}

TEST_F(FormTest, TheCountsArriveOnEveryAppearance) {
  auto form = open();
  advance(1);
  // The two counts go to different buttons: bought_cnt, 5, belongs here, and attention_cnt, 12, to
  // the other one.
  EXPECT_EQ(form->boughtCarButton()->titleForState(platform::ControlState::Normal), "从拍到车辆查询（5）");
  EXPECT_EQ(form->attentionButton()->titleForState(platform::ControlState::Normal), "从关注车辆查询（12）");
  auto sent = http().lastRequest("GetCarCount");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->absoluteUrl, "http://api.test/increment/GetCarCount.ashx");
  // The number is taken after the first appearance has sent its request. Going to the history and
  // back must then add exactly one, which also shows that the history page sends nothing.
  const auto before = http().requestCount();
  form->checkFromHistoryCars();
  advance(1);
  nav_->popViewControllerAnimated(false);
  advance(1);
  EXPECT_EQ(http().requestCount(), before + 1);
}

TEST_F(FormTest, TheChoosersFillTheirRowsAndClose) {
  // The city code comes as a number here, and the form must still end up with the text "440300".
  // The reply is scripted before the chooser opens and asks for it.
  http().replyTo("get_area_list", platform::ScriptedReply::withBody(
                                      R"({"cityList":[{"proince_name":"广东","series":[{"city_code":440300,"city_name":"深圳"}]}]})"));
  auto form = open();
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 1}));
  advance(1);
  auto picker = std::dynamic_pointer_cast<CitySelectViewController>(top());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  // The city table has rows only after a province was tapped. Choosing a city closes the chooser
  // and returns to the form.
  ASSERT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  EXPECT_EQ(top(), form);
  EXPECT_EQ(form->cityName(), "深圳");
  EXPECT_EQ(form->selectedProvince(), "广东");
  EXPECT_EQ(form->cityModel()->cityId, "440300");

  // A band is set first so that the form has one to hand over; otherwise the check for -1 below
  // would prove nothing.
  form->updataSelectMilesWithRow(3);
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 3}));
  advance(1);
  auto miles = std::dynamic_pointer_cast<CarValuationSelectMilesController>(top());
  ASSERT_TRUE(miles);
  EXPECT_EQ(miles->selectRow(), -1);  // whatever the form handed over, none is marked
  ASSERT_TRUE(miles->mainTableView()->tapRowAtIndexPath({0, 4}));
  advance(1);
  EXPECT_EQ(top(), form);
  // Row 4 was tapped, so both the text and the number replace those of band 3.
  EXPECT_EQ(form->mileage(), "10-20万公里");
  EXPECT_EQ(form->mileageType(), "4");
}

TEST_F(FormTest, AChooserOutlivingTheFormAnswersIntoNothing) {
  auto form = open();
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 3}));
  advance(1);
  auto miles = std::dynamic_pointer_cast<CarValuationSelectMilesController>(top());
  ASSERT_TRUE(miles);
  // A weak reference watches the form without keeping it alive, so it can tell when the last owner
  // has let go.
  std::weak_ptr<CarValuationController> watch = form;
  root_->dismissViewControllerAnimated(false);
  advance(1);
  // The fixture's navigation controller and the test's own pointer both have to be dropped; only
  // `miles` is still held, and through it whatever the chooser's answer captures.
  nav_.reset();
  form.reset();
  ASSERT_TRUE(watch.expired()) << "the chooser's answer keeps the closed form alive";
  ASSERT_TRUE(miles->mainTableView()->tapRowAtIndexPath({0, 4}));  // reaches a form that is gone
  advance(1);
}

TEST_F(FormTest, TheCitySourceKeepsOnlyTheLatestLoad) {
  auto source = std::make_shared<CarValuationSelectCityHandle>();
  int completions = 0;
  source->requestProvincesAndCitiesWithCompletion([&] { ++completions; });
  // The first request is kept before the second load starts, so that its cancelling can be checked
  // afterwards.
  auto first = http().pending().back();
  source->requestProvincesAndCitiesWithCompletion([&] { ++completions; });
  // A new load cancels the one still running. Its completion is dropped with it, which is why the
  // count further down is 1 and not 2.
  EXPECT_TRUE(first->isCancelled());
  EXPECT_EQ(*source->api()->params().at("sessionid").text(), "session-1");
  // 台湾 comes without a "series". It must stay in the list, in the order of the reply, with an
  // empty list of cities.
  http().answer(http().pending().back(),
                platform::ScriptedReply::withBody(R"({"cityList":[{"proince_name":"台湾"},{"proince_name":"北京","series":[{"city_code":"110100","city_name":"北京"}]}]})"));
  advance(0.1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(source->provinceArray(), (std::vector<std::string>{"台湾", "北京"}));
  // at() throws for an unknown key, so the province needs an entry even though it has no cities.
  EXPECT_TRUE(source->cityArrayDict().at("台湾").empty());
}

}  // namespace
}  // namespace app::test
