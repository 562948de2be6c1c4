// The valuation against the demo marketplace: the real scheduler, curl and the streamed price
// list; a dealer signs in, opens the form from home, chooses trim, city, month and band, values
// the car, goes back and re-opens the valuation from the history. Each page and both panels are
// drawn to PNG files in the build folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/BackButtonHandling.h"
#include "core/PushLikePresentation.h"
#include "app/AppDelegate.h"
#include "core/Application.h"
#include "core/net/ServerAuthority.h"
#include "app/MainNavigator.h"
#include "core/PageClassRegistry.h"
#include "app/SplashViewController.h"
#include "core/VersionService.h"
#include "core/session/UserManager.h"
#include "core/store/KeyValueStoreManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/ValuationEndpoints.h"
#include "discovery/LocationManager.h"
#include "lookups/CarPlateAreaPanelViewController.h"
#include "lookups/CitySelectViewController.h"
#include "money/LoginGetCoupon.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/support/LiveAppTest.h"
#include "ui/TaviProgressHUD.h"
#include "valuation/AsynCheckPriceHandle.h"
#include "valuation/CarValuationController.h"
#include "valuation/CarValuationHistoryController.h"
#include "valuation/CarValuationResultCell.h"
#include "valuation/CarValuationResultController.h"
#include "valuation/CarValuationSelectCarModelController.h"
#include "valuation/CarValuationSelectMilesController.h"
#include "valuation/CarValuationWaitingCell.h"

namespace app::test {
namespace {

// The catalogue is shared between the fixture and the installed endpoints, so a count worked out
// from cars_ in a case is the one the demo server answers with.
class ValuationEndToEndTest : public LiveAppTest {
 protected:
  // The order matters: the base set-up comes first because server() is used right after it, and
  // the core endpoints come before the valuation ones, which take the market they return. The
  // catalogue needs the server's base address, so it is made in between.
  void SetUp() override {
    LiveAppTest::SetUp();
    auto market = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installValuationEndpoints(server(), market, cars_);
    pictures_ = std::filesystem::current_path() / "valuation-pictures";
    // A folder left by an earlier run is no error here.
    std::filesystem::create_directories(pictures_);
  }


  // Draws the whole window, so a panel lying over the page is in the picture too. A failed drawing
  // marks the case as failed but lets the walk go on, with the renderer's text in the message.
  void picture(const std::string& name) {
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), (pictures_ / (name + ".png")).string(), 2, &error))
        << error;
  }

  // Taps a row, scrolling it on screen first.
  bool tapRow(platform::TableView& table, platform::IndexPath path) {
    // The scroll is not animated, so the row is already in place when it is tapped.
    table.scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::Top, false);
    return table.tapRowAtIndexPath(path);
  }

  // Counts the records in the store itself, not on a page, so the number can be checked while the
  // result page is still waiting for prices.
  std::size_t storedValuations() {
    return KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kCheckCarValuationTable, false)->size();
  }

  std::filesystem::path pictures_;
  platform::ServiceStandIns services_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

// One long walk in which each step builds on the state the step before left in the form. ASSERT
// guards what later lines dereference or depend on; EXPECT checks values the walk can go on
// without.
TEST_F(ValuationEndToEndTest, ValuesACarAndReopensItFromTheHistory) {
  launchAndSignIn();
  // Home opens the form by class name as the root of a new stack.
  ASSERT_TRUE(hasPageClass("CarValuationController"));
  auto home = MainNavigator::sharedInstance().topViewController();
  ASSERT_TRUE(home);
  auto formPage = makePageOfClass("CarValuationController");
  // The form pointer taken below is kept for the whole walk: the choosers return to this same
  // page, and their choices are read from it.
  presentAsPushAndPopAnimation(*home, platform::NavigationController::make(formPage));
  auto form = waitForTop<CarValuationController>();
  ASSERT_TRUE(form);
  // The count is the size of the list the button opens.
  const std::string bought = std::to_string(demo::boughtCarRows(*cars_, demo::kDemoDealerUserId).size());
  // Rules out an empty demo list, so the title awaited below has to carry a real count.
  ASSERT_NE(bought, "0");
  ASSERT_TRUE(runMainUntil([&] {
    return form->boughtCarButton()->titleForState(platform::ControlState::Normal) == "从拍到车辆查询（" + bought + "）";
  }));
  picture("valuation-form");

  // Trim: brand 大众, series 速腾, its first trim.
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 0}));
  // Brands, series and trims are three lists on this one page. Each tap starts the load of the
  // next list, so every step waits for its array to fill before it taps again.
  auto chooser = waitForTop<CarValuationSelectCarModelController>();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runMainUntil([&] { return !chooser->carModelDataArray().empty(); }));
  std::optional<platform::IndexPath> vw;
  // Brands are grouped in sections, so the match is kept as a section and row pair. The outer loop
  // stops once vw is set; the inner one runs to the end of its section.
  for (std::size_t s = 0; s < chooser->carModelDataArray().size() && !vw; ++s) {
    const auto& rows = chooser->carModelDataArray()[s]->content;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r]->modelname == "大众") vw = platform::IndexPath{static_cast<int>(s), static_cast<int>(r)};
    }
  }
  ASSERT_TRUE(vw);
  picture("car-choice-brands");
  ASSERT_TRUE(tapRow(*chooser->mainTableView(), *vw));
  ASSERT_TRUE(runMainUntil([&] { return !chooser->carSerialDataArray().empty(); }));
  // The data is there before the list has settled on screen; the pause lets it do so before it is
  // drawn and tapped.
  runMainFor(0.6);
  picture("car-choice-series");
  ASSERT_TRUE(chooser->carModelSerialTableView()->tapRowAtIndexPath({0, 0}));
  ASSERT_TRUE(runMainUntil([&] { return !chooser->carSerialtrimDataArray().empty(); }));
  runMainFor(0.6);
  picture("car-choice-trims");
  ASSERT_TRUE(chooser->carSerialTrimTableView()->tapRowAtIndexPath({0, 0}));
  ASSERT_TRUE(waitForTop<CarValuationController>());
  EXPECT_EQ(form->trimModel()->fld_trim, "速腾 2016款 1.6L 手动舒适型");

  // City: 北京, the province whose one city bears its name.
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 1}));
  auto picker = waitForTop<CitySelectViewController>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(runMainUntil([&] { return picker->provinceTableView()->numberOfRowsInSection(0) > 0; }));
  // Another province is opened first, so the later tap on row 0 must replace its cities. If the
  // old list stayed, the city name checked below would not be 北京.
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 2}));  // 广东
  runMainFor(0.4);
  picture("city-picker");
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 0}));  // 北京
  runMainFor(0.4);
  ASSERT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 0}));
  ASSERT_TRUE(waitForTop<CarValuationController>());
  EXPECT_EQ(form->cityName(), "北京");

  // Month: March of the year before last, on the wheel.
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 2}));
  runMainFor(0.4);
  // Rows count from 0. In the first column row 2 is two years back, so 2024 gives 2022; in the
  // second column row 2 is March.
  ASSERT_TRUE(form->pickerView()->userSelectRow(2, 0));
  ASSERT_TRUE(form->pickerView()->userSelectRow(2, 1));
  picture("date-panel");
  // The panel is confirmed by calling the form's method directly; only then is the month read from
  // the form's row.
  form->surePickerView();
  runMainFor(0.5);
  const int year = form->currentYear() - 2;
  EXPECT_EQ(form->baseDataArray()[2].content, std::to_string(year) + "年3月");

  // Band: 1-3万公里.
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 3}));
  auto miles = waitForTop<CarValuationSelectMilesController>();
  ASSERT_TRUE(miles);
  picture("mileage");
  // Row 1 is the band 1-3, which the request further down sends as its middle value, 2.
  ASSERT_TRUE(miles->mainTableView()->tapRowAtIndexPath({0, 1}));
  ASSERT_TRUE(waitForTop<CarValuationController>());
  picture("valuation-form-filled");

  // Value: the record is stored when the head arrives, the rows fill in one reload at the end.
  ASSERT_TRUE(driver_->tapText("开始估价"));
  auto result = waitForTop<CarValuationResultController>(2);
  ASSERT_TRUE(result);
  // The record in the store shows that the head has come. The checks up to the picture hold only
  // between that moment and the end of the list, so nothing slow belongs among them.
  ASSERT_TRUE(runMainUntil([&] { return storedValuations() == 1; }, 5));
  EXPECT_TRUE(result->priceDataArray() && result->priceDataArray()->empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<CarValuationWaitingCell>(result->mainTableView()->cellForRowAtIndexPath({1, 1})));
  picture("result-waiting");
  ASSERT_TRUE(runMainUntil([&] { return result->priceDataArray() && !result->priceDataArray()->empty(); }, 10));
  ASSERT_EQ(result->priceDataArray()->size(), 3u);
  // Price i of the array sits in row i + 1 of section 1, so the three prices are rows 1 to 3. A
  // "-" would mean the row was left without a price.
  for (int row = 1; row <= 3; ++row) {
    auto cell = std::dynamic_pointer_cast<CarValuationResultCell>(result->mainTableView()->cellForRowAtIndexPath({1, row}));
    ASSERT_TRUE(cell) << row;
    EXPECT_NE(cell->retailPriceLable->text(), "-") << row;
  }
  EXPECT_EQ((*result->priceDataArray())[0]->name, "车300");
  auto sent = server().lastRequest("/increment/GetPriceListAsync.ashx");
  ASSERT_TRUE(sent);
  // The date goes out with day 1 and no leading zeros, for example 2022-3-1.
  EXPECT_EQ(sent->field("buycardate"), std::to_string(year) + "-3-1");
  EXPECT_EQ(sent->field("mileage"), "2");
  EXPECT_EQ(sent->field("cityname"), "北京");
  runMainFor(0.5);
  picture("result");

  // Back to the form, then the history, then the stored valuation again.
  backButtonPressed(*result);
  ASSERT_TRUE(waitForTop<CarValuationController>());
  ASSERT_TRUE(driver_->tap(*form->historyButton()));
  auto history = waitForTop<CarValuationHistoryController>();
  ASSERT_TRUE(history);
  ASSERT_TRUE(runMainUntil([&] { return history->requestDataArray().size() == 1; }));
  picture("history");
  ASSERT_TRUE(history->mainTableView()->tapRowAtIndexPath({0, 0}));
  auto again = waitForTop<CarValuationResultController>();
  ASSERT_TRUE(again);
  ASSERT_TRUE(runMainUntil([&] { return again->priceDataArray() && !again->priceDataArray()->empty(); }, 10));
  // Re-opening from the history asks for prices again but must not add a second record.
  EXPECT_EQ(storedValuations(), 1u);
  EXPECT_EQ(server().lastRequest("/increment/GetPriceListAsync.ashx")->field("mileage"), "2");

  // The plate province panel over the same window.
  auto panel = std::make_shared<CarPlateAreaPanelViewController>();
  panel->showView();
  runMainFor(0.6);
  picture("plate-panel");
  panel->cancelButtonClicked();
  runMainFor(0.5);
}

// Drives the request handle alone, without signing in or opening a page. The fault is set once and
// stays for both requests: first with a wrong token, then with a right one.
TEST_F(ValuationEndToEndTest, AReplyCutAfterTwoMessagesLeavesPlaceholders) {
  server().setFault("/increment/GetPriceListAsync.ashx", demo::Fault::of(demo::Fault::Kind::CutShort));
  delegate_ = app_->delegate();
  // No launch happens in this case, so the engines are created by hand before the first request.
  delegate_->createEngines();
  std::vector<std::string> events;
  std::string body;
  auto& handle = AsynCheckPriceHandle::sharedInstance();
  // The blocks write to locals of this case, while the handle is a singleton that outlives it.
  // They are therefore taken off again at the end.
  handle.setStoreBlock([&](int) { events.push_back("store"); });
  handle.setRequestBlock([&](const std::string& reply) {
    events.push_back("reply");
    body = reply;
  });
  handle.setRequestParmas(AsynCheckPriceHandle::Fields{
      {"token", "wrong"}, {"cartrimid", "100101"}, {"buycardate", "2014-5-1"}, {"mileage", "2"}});
  handle.startRequest();
  // Waits for both blocks to have run; their order, store before reply, is checked next.
  ASSERT_TRUE(runMainUntil([&] { return events.size() == 2; }, 10));
  EXPECT_EQ(events, (std::vector<std::string>{"store", "reply"}));
  EXPECT_EQ(AsynCheckPriceHandle::readPriceReply(body).size(), 6u);  // a refused token: no prices

  // Without this the wait below would be met at once by the two events of the first request.
  events.clear();
  // The token is the lower-case MD5 of a fixed prefix followed by trim, date and mileage, in that
  // order and without separators. The three values must equal the fields sent below, or the token
  // is a wrong one.
  const std::string token = platform::md5Lower(std::string("dorvantel_#!QWZKP%S") + "100101" + "2014-5-1" + "2");
  handle.setRequestParmas(AsynCheckPriceHandle::Fields{
      {"token", token}, {"cartrimid", "100101"}, {"buycardate", "2014-5-1"}, {"mileage", "2"}});
  handle.startRequest();
  ASSERT_TRUE(runMainUntil([&] { return events.size() == 2; }, 10));
  EXPECT_EQ(body, AsynCheckPriceHandle::kFailureBody);  // cut after two messages: a failed exchange
  handle.setStoreBlock(nullptr);
  handle.setRequestBlock(nullptr);
  handle.setRequestParmas(std::nullopt);
}

}  // namespace
}  // namespace app::test
