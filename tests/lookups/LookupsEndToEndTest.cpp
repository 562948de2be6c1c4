// Both lookups against the demo marketplace, with the real scheduler and curl: a dealer signs in,
// opens the violation form by its class name as home does, picks 京 on the plate panel, types a
// seeded plate, searches, sees the violations, re-opens the query from the history and queries a
// followed car; then accepts the emission disclaimer, searches a model, opens a city's standard
// through the picker and a level's cities, and the history. Every page is drawn to a PNG in the
// build folder ("lookups-pictures").
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/MainNavigator.h"
#include "core/BackButtonHandling.h"
#include "core/PageClassRegistry.h"
#include "core/session/UserManager.h"
#include "core/store/KeyValueStoreManager.h"
#include "demo/Server.h"
#include "lookups/CarPlateAreaPanelViewController.h"
#include "lookups/CitySelectViewController.h"
#include "lookups/EmissionForAllAreaViewController.h"
#include "lookups/EmissionForAreaViewController.h"
#include "lookups/EmissionHistoryViewController.h"
#include "lookups/EmissionHomeViewController.h"
#include "lookups/EmissionResultViewController.h"
#include "lookups/HomeEmissionTipsAlertView.h"
#include "lookups/IllegalHomeViewController.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/SearchIllegalHistoryViewController.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "mycars/MyCarViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/demo/DemoCall.h"
#include "tests/support/LiveAppTest.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

class LookupsEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    ASSERT_TRUE(demo::applySeed(server(), "default"));
    pictures_ = std::filesystem::current_path() / "lookups-pictures";
    std::filesystem::create_directories(pictures_);
  }

  void picture(const std::string& name) {
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), (pictures_ / (name + ".png")).string(), 2, &error))
        << error;
  }

  void typePlate(IllegalHomeViewController& form, const std::string& plate) {
    auto& field = *form.plateNumberTextField();
    driver_->clear(field);
    ASSERT_TRUE(driver_->type(field, plate));
    field.resignFirstResponder();
  }

  std::filesystem::path pictures_;
};

TEST_F(LookupsEndToEndTest, AViolationQueryByPlateFromTheHistoryAndOfAFollowedCar) {
  launchAndSignIn();
  // Home's violation button opens the form by its class name.
  ASSERT_TRUE(driver_->tapText("违章查询"));
  auto form = waitForTop<IllegalHomeViewController>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(runMainUntil([&] {
    return form->attentionButton()->titleForState(platform::ControlState::Normal).value_or("").find("（") !=
           std::string::npos;
  }));
  picture("violation-form");

  // 京 on the plate panel.
  ASSERT_TRUE(driver_->tap(*form->areaButton()));
  runMainFor(0.6);
  auto panel = CarPlateAreaPanelViewController::shownPanel();
  ASSERT_TRUE(panel);
  picture("violation-plate-panel");
  ASSERT_TRUE(driver_->tap(*panel->areaButtons()[0]));
  runMainFor(0.6);
  EXPECT_FALSE(CarPlateAreaPanelViewController::shownPanel());

  // A seeded plate: the lookup fills in 北京 and the engine number it needs.
  typePlate(*form, "a12345");
  ASSERT_TRUE(runMainUntil([&] { return form->model()->city == "北京"; }));
  EXPECT_EQ(form->plateNumberTextField()->text(), "A12345");
  EXPECT_EQ(form->engineNumberTextField()->text(), "EA2110897");
  EXPECT_TRUE(form->recognizeNumberView()->isHidden());
  runMainFor(2.5);  // the overlay of nothing: let it be
  picture("violation-form-filled");

  ASSERT_TRUE(driver_->tap(*form->searchButton()));
  auto result = waitForTop<SearchIllegalResultViewController>();
  ASSERT_TRUE(result);
  ASSERT_TRUE(runMainUntil([&] { return result->model()->cityRecords.has_value(); }));
  runMainFor(0.6);
  EXPECT_EQ(result->carPlateLabel()->text(), "京A·12345");
  EXPECT_EQ(result->tableView()->numberOfRowsInSection(1), 3);
  EXPECT_EQ(result->recordCountLabel()->text(), "您有2条未处理的违章记录");
  picture("violation-results");

  // The history re-opens the query.
  backButtonPressed(*result);
  ASSERT_TRUE(waitForTop<IllegalHomeViewController>());
  ASSERT_TRUE(driver_->tap(*form->historyButton()));
  auto history = waitForTop<SearchIllegalHistoryViewController>();
  ASSERT_TRUE(history);
  ASSERT_TRUE(runMainUntil([&] { return history->historyRecords().size() == 1; }));
  picture("violation-history");
  history->clickEditButton();
  runMainFor(0.6);
  picture("violation-history-editing");
  history->clickEditButton();
  runMainFor(0.6);
  ASSERT_TRUE(history->tableView()->tapRowAtIndexPath({0, 0}));
  auto again = waitForTop<SearchIllegalResultViewController>();
  ASSERT_TRUE(again);
  ASSERT_TRUE(runMainUntil([&] { return again->model()->cityRecords.has_value(); }));
  EXPECT_EQ(again->model()->engineNumber, "EA2110897");
  again->searchAnotherButtonClicked();
  ASSERT_TRUE(waitForTop<IllegalHomeViewController>());

  // A clean plate of 深圳 gets the congratulation.
  ASSERT_TRUE(driver_->tap(*form->areaButton()));
  runMainFor(0.6);
  ASSERT_TRUE(driver_->tap(*CarPlateAreaPanelViewController::shownPanel()->areaButtons()[4]));  // 粤
  runMainFor(0.6);
  typePlate(*form, "B88888");
  ASSERT_TRUE(runMainUntil([&] { return form->model()->city == "深圳"; }));
  runMainFor(2.5);
  ASSERT_TRUE(driver_->tap(*form->searchButton()));
  auto clean = waitForTop<SearchIllegalResultViewController>();
  ASSERT_TRUE(clean);
  ASSERT_TRUE(runMainUntil([&] { return !clean->congratulationLabel()->isHidden(); }));
  runMainFor(0.6);
  picture("violation-congratulation");
  backButtonPressed(*clean);
  ASSERT_TRUE(waitForTop<IllegalHomeViewController>());

  // A followed car: the list in its violation form, then the car's results over it.
  ASSERT_TRUE(driver_->tap(*form->attentionButton()));
  auto list = waitForTop<MyCarViewController>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty(); }));
  runMainFor(0.6);
  EXPECT_EQ(server().lastRequest("/MyBookmarked/MyAttention.ashx")->field("action"), "violation");
  picture("violation-followed-list");
  std::size_t beijing = 0;
  for (std::size_t i = 0; i < list->dataArr().size(); ++i) {
    auto car = std::dynamic_pointer_cast<CarListPostItem>(list->dataArr()[i]);
    if (car && car->city == "北京") {
      beijing = i;
      break;
    }
  }
  list->openRow(beijing);
  auto followed = waitForTop<SearchIllegalResultViewController>();
  ASSERT_TRUE(followed);
  ASSERT_TRUE(runMainUntil([&] { return followed->model()->cityRecords.has_value(); }));
  EXPECT_EQ(followed->model()->isAttention, "1");
  runMainFor(0.6);
  picture("violation-results-followed");
  backButtonPressed(*followed);
  ASSERT_TRUE(waitForTop<MyCarViewController>());
  backButtonPressed(*list);
  ASSERT_TRUE(waitForTop<IllegalHomeViewController>());
  EXPECT_FALSE(form->model()->carPlateNumber) << "cleared on return from a followed car";
  EXPECT_EQ(KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kIllegalVehicleTable, false)->size(), 3u);
}

// A new plate is asked with its own city and numbers however late its lookup answers: after
// 京A12345, 沪 on the panel and B67890 are queried as 上海's car, a tap on 查询 waiting for the
// lookup; an unknown plate after a known one is refused for want of a city, never asked with the
// known one's; and a late answer for a plate the form no longer holds is not taken.
TEST_F(LookupsEndToEndTest, ANewPlateIsAskedWithItsOwnCityAndNumbersWhenItsLookupIsSlow) {
  launchAndSignIn();
  ASSERT_TRUE(driver_->tapText("违章查询"));
  auto form = waitForTop<IllegalHomeViewController>();
  ASSERT_TRUE(form);
  typePlate(*form, "A12345");
  ASSERT_TRUE(runMainUntil([&] { return form->model()->city == "北京"; }));
  ASSERT_TRUE(driver_->tap(*form->searchButton()));
  auto first = waitForTop<SearchIllegalResultViewController>();
  ASSERT_TRUE(first);
  ASSERT_TRUE(runMainUntil([&] { return first->model()->cityRecords.has_value(); }));
  backButtonPressed(*first);
  ASSERT_TRUE(waitForTop<IllegalHomeViewController>());

  server().setFault("/queryservices/GetEngineVin.ashx", demo::Fault::slow(1.5));
  // The province of that index on the panel, once the panel is up.
  const auto pickArea = [&](int index) {
    ASSERT_TRUE(driver_->tap(*form->areaButton()));
    std::shared_ptr<CarPlateAreaPanelViewController> panel;
    ASSERT_TRUE(runMainUntil([&] {
      panel = CarPlateAreaPanelViewController::shownPanel();
      return panel && panel->cancelButton() && panel->cancelButton()->alpha() == 1;
    }));
    ASSERT_TRUE(driver_->tap(*panel->areaButtons()[index]));
    ASSERT_TRUE(runMainUntil([] { return !CarPlateAreaPanelViewController::shownPanel(); }));
  };
  ASSERT_NO_FATAL_FAILURE(pickArea(1));  // 沪
  EXPECT_FALSE(form->model()->city) << "北京 went with 京";
  EXPECT_FALSE(form->model()->engineNumber);
  EXPECT_EQ(form->cityButton()->titleForState(platform::ControlState::Normal), "请选择查询城市");
  ASSERT_TRUE(runMainUntil([&] {
    auto lookup = server().lastRequest("/queryservices/GetEngineVin.ashx");
    return lookup && lookup->field("licensenumber") == "沪A12345";
  })) << "a province change looks the number up again";

  typePlate(*form, "B67890");
  ASSERT_TRUE(driver_->tap(*form->searchButton()));
  EXPECT_EQ(TaviProgressHUD::sharedView()->stringLabel()->text(), "加载中...");
  driver_->tap(*form->searchButton());  // a second tap while it waits (the overlay may take it)
  auto second = waitForTop<SearchIllegalResultViewController>();
  ASSERT_TRUE(second);
  ASSERT_TRUE(runMainUntil([&] { return second->model()->cityRecords.has_value(); }));
  EXPECT_EQ(second->recordCountLabel()->text(), "您有2条未处理的违章记录");
  auto sentQuery = nlohmann::json::parse(server().lastRequest("/queryservices/trafficviolation.ashx")->field("req"));
  EXPECT_EQ(sentQuery["hphm"], "沪B67890");
  EXPECT_EQ(sentQuery["city"], "310100");
  EXPECT_EQ(sentQuery["engineno"], "CDZ005821");
  const auto queries = [&] {
    std::size_t n = 0;
    for (const auto& r : server().requests()) n += r.path == "/queryservices/trafficviolation.ashx";
    return n;
  };
  EXPECT_EQ(queries(), 2u) << "one query for each 查询 that did not wait";
  EXPECT_EQ(driver_->navigationStack().size(), 2u) << "one results page";
  std::optional<IllegalVehicleStoreModel> row;
  const auto history = KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kIllegalVehicleTable, false);
  ASSERT_TRUE(history);
  for (const auto& item : *history) {
    IllegalVehicleStoreModel each;
    each.reflectDataFromJsonObject(item.itemObject);
    if (each.plateNumber == "B67890") row = each;
  }
  ASSERT_TRUE(row);
  EXPECT_EQ(row->region, "沪");
  EXPECT_EQ(row->city, "上海");
  EXPECT_EQ(row->cityCode, "310100");

  // Back, 京A12345 looked up, then 京Z99999, a plate the marketplace does not know.
  backButtonPressed(*second);
  ASSERT_TRUE(waitForTop<IllegalHomeViewController>());
  ASSERT_NO_FATAL_FAILURE(pickArea(0));  // 京
  typePlate(*form, "A12345");
  ASSERT_TRUE(runMainUntil([&] { return form->model()->city == "北京"; }));
  typePlate(*form, "Z99999");
  ASSERT_TRUE(driver_->tap(*form->searchButton()));
  ASSERT_TRUE(runMainUntil([&] { return TaviProgressHUD::sharedView()->stringLabel()->text() == "请选择查询城市"; }));
  EXPECT_EQ(driver_->visiblePage(), form);
  EXPECT_EQ(server().lastRequest("/queryservices/GetEngineVin.ashx")->field("licensenumber"), "京Z99999");
  EXPECT_EQ(queries(), 2u) << "nothing asked for 京Z99999";

  // A late answer for 京A12345 once the plate is 京A1234 fills nothing in.
  typePlate(*form, "A12345");
  typePlate(*form, "A1234");
  ASSERT_TRUE(runMainUntil([&] { return !form->model()->engineVinApi(); }));
  EXPECT_FALSE(form->model()->city);
  EXPECT_EQ(form->engineNumberTextField()->text(), "");
}

TEST_F(LookupsEndToEndTest, TheEmissionLookupAfterItsDisclaimer) {
  launchAndSignIn();
  auto home = MainNavigator::sharedInstance().topViewController();
  ASSERT_TRUE(home);
  ASSERT_FALSE(UserManager::sharedInstance().hasReadEmissionTips());
  // Home's emission button opens the disclaimer by its class name.
  ASSERT_TRUE(driver_->tapText("排放标准"));
  std::shared_ptr<HomeEmissionTipsAlertView> alert;
  ASSERT_TRUE(runMainUntil([&] { return (alert = driver_->find<HomeEmissionTipsAlertView>()) != nullptr; }));
  runMainFor(0.6);
  picture("emission-disclaimer");
  // Cancel leaves the flag; the next tap shows the disclaimer again.
  ASSERT_TRUE(driver_->tap(*alert->cancelButton()));
  runMainFor(0.6);
  EXPECT_FALSE(UserManager::sharedInstance().hasReadEmissionTips());
  EXPECT_EQ(driver_->visiblePage(), home);
  ASSERT_TRUE(driver_->tapText("排放标准"));
  ASSERT_TRUE(runMainUntil([&] { return (alert = driver_->find<HomeEmissionTipsAlertView>()) != nullptr; }));
  runMainFor(0.6);
  ASSERT_TRUE(driver_->tap(*alert->confirmButton()));
  auto emission = waitForTop<EmissionHomeViewController>();
  ASSERT_TRUE(emission);
  EXPECT_TRUE(UserManager::sharedInstance().hasReadEmissionTips());
  // The count is the size of the followed list it opens, as the marketplace answers it.
  const auto user = UserManager::sharedInstance().currentUser();
  ASSERT_TRUE(user && user->sessionId && user->vendorId);
  const auto followed = nlohmann::json::parse(
      call(server().port(), http::verb::post, "/MyBookmarked/MyAttention.ashx",
           formEncode({{"sessionId", *user->sessionId},
                       {"action", "filterCount"},
                       {"req", nlohmann::json{{"vendorId", *user->vendorId}}.dump()}}))
          .body,
      nullptr, false);
  const int count = followed.is_object() ? followed.value("data", nlohmann::json::object()).value("count", 0) : 0;
  ASSERT_GT(count, 0) << followed.dump();
  ASSERT_TRUE(runMainUntil([&] {
    return emission->attentionCarButton()->titleForState(platform::ControlState::Normal) ==
           "从关注车辆查询（" + std::to_string(count) + "）";
  }));
  picture("emission-home");
  emission->clickAskButton();
  runMainFor(0.6);
  picture("emission-tips");
  emission->clickCloseTipsButton();
  runMainFor(0.6);

  // A model by its text.
  ASSERT_TRUE(driver_->type(*emission->carModelTextField(), "帕萨特"));
  ASSERT_TRUE(driver_->tap(*emission->searchButton()));
  auto result = waitForTop<EmissionResultViewController>();
  ASSERT_TRUE(result);
  ASSERT_TRUE(runMainUntil([&] { return !result->emissionRecords().empty(); }));
  runMainFor(0.3);
  picture("emission-result");
  backButtonPressed(*result);
  ASSERT_TRUE(waitForTop<EmissionHomeViewController>());

  // A city's standard through the picker: 广东, 深圳.
  ASSERT_TRUE(driver_->tap(*emission->singleAreaButton()));
  auto picker = waitForTop<CitySelectViewController>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(runMainUntil([&] { return picker->provinceTableView()->numberOfRowsInSection(0) > 2; }));
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 2}));
  runMainFor(0.5);
  picture("emission-city-picker");
  ASSERT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 1}));
  auto city = waitForTop<EmissionForAreaViewController>();
  ASSERT_TRUE(city);
  ASSERT_TRUE(runMainUntil([&] { return city->vehicleOffices().size() == 2; }));
  runMainFor(0.3);
  EXPECT_EQ(city->areaLabel()->text(), "广东 深圳");
  EXPECT_EQ(server().lastRequest("/QueryServices/QueryEmissionByCity.ashx")->field("req"), "440300");
  picture("emission-city");
  backButtonPressed(*city);
  ASSERT_TRUE(waitForTop<CitySelectViewController>());
  backButtonPressed(*picker);
  ASSERT_TRUE(waitForTop<EmissionHomeViewController>());

  // The cities of a level.
  ASSERT_TRUE(driver_->tap(*emission->allAreaButton()));
  auto levels = waitForTop<EmissionForAllAreaViewController>();
  ASSERT_TRUE(levels);
  ASSERT_TRUE(runMainUntil([&] { return levels->tableView()->numberOfRowsInSection(0) > 0; }));
  runMainFor(0.3);
  picture("emission-levels-5");
  levels->emission3ButtonClicked();
  ASSERT_TRUE(runMainUntil([&] { return levels->provinceArrayForEmissionLevel(3) != nullptr; }));
  runMainFor(0.5);
  picture("emission-levels-3");
  backButtonPressed(*levels);
  ASSERT_TRUE(waitForTop<EmissionHomeViewController>());

  // The history holds the model.
  ASSERT_TRUE(driver_->tap(*emission->historyButton()));
  auto history = waitForTop<EmissionHistoryViewController>();
  ASSERT_TRUE(history);
  ASSERT_TRUE(runMainUntil([&] { return history->historyRecords().size() == 1; }));
  picture("emission-history");
  backButtonPressed(*history);
  ASSERT_TRUE(waitForTop<EmissionHomeViewController>());

  // A followed car by its trim.
  ASSERT_TRUE(driver_->tap(*emission->attentionCarButton()));
  auto list = waitForTop<MyCarViewController>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty(); }));
  list->openRow(0);
  auto byTrim = waitForTop<EmissionResultViewController>();
  ASSERT_TRUE(byTrim);
  ASSERT_TRUE(runMainUntil([&] { return !byTrim->emissionRecords().empty(); }));
  runMainFor(0.3);
  picture("emission-result-followed");
  EXPECT_FALSE(byTrim->carTypeId().value_or("").empty());
}

}  // namespace
}  // namespace app::test
