// The emission lookup: the disclaimer and its flag across sign-out, the home's searches, the
// result page with its history record, a city's standard with its offices, and the cities of a
// level with their cache, their guard and their row layout.
#include <gtest/gtest.h>

#include "core/store/KeyValueStoreManager.h"
#include "lookups/CitySelectViewController.h"
#include "lookups/EmissionCitySelectViewModel.h"
#include "lookups/EmissionForAllAreaViewController.h"
#include "lookups/EmissionForAreaViewController.h"
#include "lookups/EmissionHomeViewController.h"
#include "lookups/EmissionLookupEntry.h"
#include "lookups/EmissionResultCityCell.h"
#include "lookups/EmissionResultViewController.h"
#include "lookups/HomeEmissionTipsAlertView.h"
#include "lookups/LookupPages.h"
#include "core/PageClassRegistry.h"
#include "lookups/VehicleEmissionStoreModel.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "tests/lookups/LookupsFixture.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using nlohmann::json;

// Runs the emission lookup's pages against scripted replies and a clock the tests move, and checks
// what is sent, shown and stored. A typical test sets a reply for a path, shows a page, lets the
// queue run dry and then reads the request, the page and the record table. Replies are matched by
// path, so a test that needs a different answer from the same path clears the old rules first.
// Records outlive the page that wrote them, which lets a test search twice and compare. This
// two-model answer is shared by most of the searches.
const json kModels = json::array({{{"Brand", "大众"}, {"Name", "SVW7167LSD 帕萨特 1.8TSI"}, {"EmissionStander", "国五"}, {"ProductDate", "2014-06"}},
                                  {{"Brand", "大众"}, {"Name", "FV7146FADBG 速腾 1.4T"}, {"EmissionStander", "国五"}, {"ProductDate", "2015-03"}}});

class EmissionLookupTest : public LookupsTest {
 protected:
  std::shared_ptr<HomeEmissionTipsAlertView> shownAlert() { return driver().find<HomeEmissionTipsAlertView>(); }

  // Opens a result page for a typed text or a trim and returns it once the reply has been handled.
  // Earlier rules are cleared, so a second call in the same test is answered by its own body. Only
  // a search by trim gets a car name.
  std::shared_ptr<EmissionResultViewController> result(std::optional<std::string> model, std::optional<std::string> trim,
                                                       const std::string& body) {
    http().clearRules();
    reply("EmissionQueryForV3.ashx", body);
    auto page = std::make_shared<EmissionResultViewController>();
    page->setCarModel(std::move(model));
    page->setCarTypeId(trim);
    page->setCarName(trim ? std::optional<std::string>("帕萨特 2016款") : std::nullopt);
    show(page);
    runUntilIdle();
    return page;
  }

  std::vector<KDMKeyValueItem> stored() {
    // A missing result is turned into an empty list, so the tests can count rows without a
    // separate check.
    return KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kVehicleEmissionTable, true).value_or(
        std::vector<KDMKeyValueItem>{});
  }
};

// Follows the read flag through its whole life: cancelling leaves it unset, confirming sets it and
// opens the lookup, a later opening skips the disclaimer, and signing out clears it again.
TEST_F(EmissionLookupTest, TheDisclaimerShowsUntilAcceptedAndAgainAfterSignOut) {
  auto home = std::make_shared<platform::ViewController>();
  show(home);
  auto& user = UserManager::sharedInstance();
  ASSERT_FALSE(user.hasReadEmissionTips());

  EmissionLookupEntry::open(*home);
  advance(1);
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->contentLabel->text(), HomeEmissionTipsAlertView::kContentText);
  // Cancelling must not count as reading: the flag stays false, so the next opening shows the
  // disclaimer once more.
  alert->clickCancelButton();
  advance(1);
  EXPECT_FALSE(shownAlert());
  EXPECT_EQ(driver().visiblePage(), home);
  EXPECT_FALSE(user.hasReadEmissionTips());

  EmissionLookupEntry::open(*home);
  advance(1);
  ASSERT_TRUE(shownAlert());
  shownAlert()->clickConfirmButton();
  advance(1);
  auto lookup = std::dynamic_pointer_cast<EmissionHomeViewController>(driver().visiblePage());
  ASSERT_TRUE(lookup);
  EXPECT_TRUE(user.hasReadEmissionTips());
  lookup->backButtonPressed();
  advance(1);
  ASSERT_EQ(driver().visiblePage(), home);

  EmissionLookupEntry::open(*home);
  advance(1);
  EXPECT_FALSE(shownAlert()) << "accepted: the lookup opens at once";
  ASSERT_TRUE(std::dynamic_pointer_cast<EmissionHomeViewController>(driver().visiblePage()));

  // The flag is read only after the queue is idle, when the sign-out has run to its end.
  user.logoutCurrentSellerWithCompletion(nullptr);
  runUntilIdle();
  EXPECT_FALSE(user.hasReadEmissionTips());
}

TEST_F(EmissionLookupTest, TheDisclaimerOpenedByClassNameStepsAsideForThePageBeneath) {
  // The class name used below is looked up among the registered pages, so registration has to come
  // first.
  registerLookupPages();
  auto below = std::make_shared<platform::ViewController>();
  show(below);
  // Pushed, as the console opens pages by class name.
  nav_->pushViewController(makePageOfClass("HomeEmissionTipsAlertView"), false);
  advance(1);
  // The pushed page has left the stack again while its alert is still on screen. Confirming
  // therefore opens the lookup over the page beneath, with no empty page in between.
  EXPECT_EQ(top(), below);
  ASSERT_TRUE(shownAlert());
  shownAlert()->clickConfirmButton();
  advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<EmissionHomeViewController>(driver().visiblePage()));
  EXPECT_TRUE(UserManager::sharedInstance().hasReadEmissionTips());
}

TEST_F(EmissionLookupTest, TheHomeSearchesTheTextAsTypedAndSearchAgainEmptiesIt) {
  reply("GetCarCount.ashx", R"({"code":"1","data":{"attention_cnt":"12"}})");
  auto home = show(std::make_shared<EmissionHomeViewController>());
  runUntilIdle();
  // The count arrives as text and is put between full-width brackets in the button's title.
  EXPECT_EQ(home->attentionCarButton()->titleForState(platform::ControlState::Normal), "从关注车辆查询（12）");
  EXPECT_EQ(home->carModelTextField()->font().size, 15) << "a 568-point screen";

  // With nothing typed, the tap shows a message and pushes no page.
  home->clickSearchButton();
  EXPECT_EQ(hudText(), "请输入品牌型号！");
  EXPECT_EQ(top(), home);

  reply("EmissionQueryForV3.ashx", ok({{"Data", kModels}}));
  home->carModelTextField()->setText("  ");
  home->clickSearchButton();
  runUntilIdle();
  auto page = std::dynamic_pointer_cast<EmissionResultViewController>(top());
  ASSERT_TRUE(page) << "spaces are text";
  // The two spaces are sent untrimmed. A search by text still carries CarTrimID, as empty text.
  EXPECT_EQ(req("EmissionQueryForV3.ashx"),
            (json{{"Code", "  "}, {"CarTrimID", ""}, {"DealerId", "2001"}, {"DealerUserId", "10086"}}));
  // Searching again goes back to the same home page and clears its field, so the old text is not
  // sent by mistake.
  page->clickSearchButton();
  advance(1);
  EXPECT_EQ(top(), home);
  EXPECT_EQ(home->carModelTextField()->text(), "");
}

TEST_F(EmissionLookupTest, AFollowedCarIsQueriedByItsTrimOverTheList) {
  std::shared_ptr<platform::ViewController> list;
  LookupFollowedCarPicker::Pick pick;
  // The test stands in for the list of followed cars: the maker keeps the pick block and returns a
  // plain page, and calling the block later acts as the user's choice. The flag is false because
  // this is not the violation lookup's list.
  LookupFollowedCarPicker::setMaker([&](bool violation, LookupFollowedCarPicker::Pick block) {
    EXPECT_FALSE(violation);
    pick = std::move(block);
    return list = std::make_shared<platform::ViewController>();
  });
  auto home = show(std::make_shared<EmissionHomeViewController>());
  reply("EmissionQueryForV3.ashx", ok({{"Data", kModels}}));
  home->clickAttentionCarButton();
  advance(1);
  ASSERT_EQ(top(), list);
  pick({"京", "N12345", "", "", "北京", "201", "10011", "帕萨特 2016款 1.6L 手动舒适型"});
  runUntilIdle();
  auto page = std::dynamic_pointer_cast<EmissionResultViewController>(top());
  ASSERT_TRUE(page);
  // A followed car is looked up by its trim alone: Code goes out empty and CarTrimID is 10011.
  EXPECT_EQ(req("EmissionQueryForV3.ashx")["Code"], "");
  EXPECT_EQ(req("EmissionQueryForV3.ashx")["CarTrimID"], "10011");
  // Home, list and result: the result is pushed over the list, so going back returns to the list.
  EXPECT_EQ(nav_->viewControllers().size(), 3u);
  // The maker outlives the test and refers to its local variables, so it must be removed before
  // they go out of scope.
  LookupFollowedCarPicker::setMaker(nullptr);
}

TEST_F(EmissionLookupTest, ARecordIsKeptPerTrimOrTextWithItsFirstTimeAndTheLatestModels) {
  VehicleEmissionStoreModel byTrim, byText;
  byTrim.carTypeId = "10011";
  // With both values set, the trim alone makes the id; the text counts only when there is no trim.
  byTrim.carModel = "ignored";
  byText.carModel = "帕萨特";
  EXPECT_EQ(byTrim.storeId(), platform::MD5Hash("emission_carTypeId_10011"));
  EXPECT_EQ(byText.storeId(), platform::MD5Hash("emission_carmodel_帕萨特"));

  // The same text is searched twice, 500 seconds apart, first with one model and then with two.
  // Both searches give the same id, so one row remains: it keeps the first time, 1700000000, and
  // holds the two models of the second answer.
  platform::environment().setNow(1'700'000'000);
  result("帕萨特", std::nullopt, ok({{"Data", json::array({kModels[0]})}}));
  platform::environment().setNow(1'700'000'500);
  auto page = result("帕萨特", std::nullopt, ok({{"Data", kModels}}));
  EXPECT_EQ(page->headerTipsViewHeightConstraint(), 47);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
  auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].itemObject["createDate"], "1700000000.000000");
  EXPECT_EQ(rows[0].itemObject["emissionRecords"].size(), 2u);
  // The record uses its own keys: Name is stored as carModelName, EmissionStander as
  // emissionStandard, Brand as carBrand and ProductDate as factoryDate.
  EXPECT_EQ(rows[0].itemObject["emissionRecords"][1],
            (json{{"carModelName", "FV7146FADBG 速腾 1.4T"}, {"emissionStandard", "国五"}, {"carBrand", "大众"},
                  {"factoryDate", "2015-03"}}));

  // A search by trim has a different id from the search by text, so it adds a second row although
  // the models are the same.
  result("", "10011", ok({{"Data", kModels}}));
  EXPECT_EQ(stored().size(), 2u);
}

TEST_F(EmissionLookupTest, NoModelsShowTheirTextAndAFailureRetriesOnATap) {
  // Three answers that mean no models: an empty list, a reply with result 3, and a list whose
  // entries are not objects. They show the no-data text without the tips bar and leave no record.
  const std::string empties[] = {ok({{"Data", json::array()}}), R"({"result":"3","message":"请求参数错误"})",
                                 ok({{"Data", json::array({"x", 1})}})};
  for (const auto& body : empties) {
    auto page = result("某车", std::nullopt, body);
    EXPECT_TRUE(driver().findByText("暂无相关排放标准数据")) << body;
    EXPECT_EQ(page->headerTipsViewHeightConstraint(), 0) << body;
  }
  EXPECT_TRUE(stored().empty());

  // A success without its list (or with a list of another type) is a failure like a lost reply.
  const platform::ScriptedReply failures[] = {
      platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect),
      platform::ScriptedReply::withBody(ok({{"Data", {{"Brand", "大众"}}}})),
      platform::ScriptedReply::withBody(R"({"result":"0","message":""})")};
  // The page is built here and not through result(), because a lost connection has no body to
  // pass.
  for (const auto& failure : failures) {
    http().clearRules();
    http().replyTo("EmissionQueryForV3.ashx", failure);
    auto page = std::make_shared<EmissionResultViewController>();
    page->setCarModel("帕萨特");
    show(page);
    runUntilIdle();
    ASSERT_TRUE(driver().findByText(noInfoContentOfType(12).message)) << failure.body;
    EXPECT_FALSE(driver().findByText("暂无相关排放标准数据")) << failure.body;
    auto retry = page->tableView()->viewWithTag(kNoInfoButtonTag);
    ASSERT_TRUE(retry);
    // The good answer must be in place before the tap, since the retry sends its request at once.
    http().clearRules();
    reply("EmissionQueryForV3.ashx", ok({{"Data", kModels}}));
    ASSERT_TRUE(driver().tap(*retry));
    runUntilIdle();
    EXPECT_FALSE(driver().findByText(noInfoContentOfType(12).message));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
  }
  // Three rounds end in a good answer for the same text, which makes one id and so one row.
  EXPECT_EQ(stored().size(), 1u) << "only the answer is recorded";
}

TEST_F(EmissionLookupTest, ACityPageSendsTheBareCodeAndCallsOnlyDialableNumbers) {
  struct Label {
    std::optional<std::string> province, city;
    const char* text;
  } labels[] = {{"北京", "北京", "北京"}, {"广东", "深圳", "广东 深圳"}};
  // When province and city have the same name it is shown once; otherwise the two are joined with
  // a space.
  for (const auto& l : labels) EXPECT_EQ(EmissionForAreaViewController::areaText(l.province, l.city), l.text);

  reply("QueryEmissionByCity.ashx",
        ok({{"EmissionStander", "国五"},
            {"OfficeList", json::array({{{"Name", "北京市车管所"}, {"Phone", "010 6789 1234 转 8001"}, {"Address", "丰台"}},
                                        {{"Name", "花乡分所"}, {"Phone", "暂无"}}})}}));
  auto page = std::make_shared<EmissionForAreaViewController>();
  page->setProvince("北京");
  page->setCityName("北京");
  page->setCityId("110100");
  show(page);
  runUntilIdle();
  // The request's value is the city code itself, not a JSON object around it.
  EXPECT_EQ(field("QueryEmissionByCity.ashx", "req"), "110100");
  EXPECT_EQ(page->emissionStandardLabel()->text(), "国五");
  EXPECT_EQ(page->areaLabel()->text(), "北京");
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(1), 2);
  auto first = std::dynamic_pointer_cast<VehicleOfficeCell>(page->tableView()->cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->phone(), "联系电话：010 6789 1234 转 8001");
  // Calling keeps only the digits: 010, 6789, 1234 and 8001 become 010678912348001, and the spaces
  // and 转 are dropped. The second office's 暂无 has no digits, so its button opens nothing and the
  // count stays at one.
  first->clickCallButton();
  auto second = std::dynamic_pointer_cast<VehicleOfficeCell>(page->tableView()->cellForRowAtIndexPath({1, 1}));
  ASSERT_TRUE(second);
  second->clickCallButton();
  ASSERT_EQ(platform::environment().openedURLs().size(), 1u) << "nothing dialable, nothing opened";
  EXPECT_EQ(platform::environment().openedURLs()[0], "tel://0106789123" "48001");

  // A city without offices shows the head row alone, without the section header.
  http().clearRules();
  reply("QueryEmissionByCity.ashx", ok({{"EmissionStander", "国四"}, {"OfficeList", json::array()}}));
  auto bare = std::make_shared<EmissionForAreaViewController>();
  bare->setCityId("510700");
  show(bare);
  runUntilIdle();
  EXPECT_EQ(bare->tableView()->numberOfRowsInSection(1), 0);
  EXPECT_EQ(bare->heightForHeaderInSection(*bare->tableView(), 1), 0);
}

TEST_F(EmissionLookupTest, EachLevelIsAskedOnceAndKeptWhileItsRequestGuardsAgainstASecond) {
  // The answer is held back for one second, so a click made right after the page opens meets a
  // request that is still running.
  http().replyTo("QueryCityByEmission.ashx",
                 platform::ScriptedReply::withBody(ok({{"Data", json::array({{{"ProvinceName", "北京"},
                                                                              {"Citys", json::array({{{"key", "1"}, {"value", "北京"}}})}},
                                                                             {{"ProvinceName", "广东"},
                                                                              {"Citys", json::array({{{"key", "2"}, {"value", "广州"}},
                                                                                                     {{"key", "3"}, {"value", "深圳"}}})}}})}}))
                     .after(1));
  auto page = show(std::make_shared<EmissionForAllAreaViewController>());
  // The page asks for level 5 by itself when it opens, before any button is clicked.
  EXPECT_EQ(sent("QueryCityByEmission.ashx"), 1u);
  EXPECT_EQ(field("QueryCityByEmission.ashx", "req"), "5");
  page->emission5ButtonClicked();
  EXPECT_EQ(sent("QueryCityByEmission.ashx"), 1u) << "level 5 still running";
  // Two seconds outlast the one-second delay, so each level is answered before the next one is
  // asked.
  advance(2);
  for (auto click : {&EmissionForAllAreaViewController::emission4ButtonClicked,
                     &EmissionForAllAreaViewController::emission3ButtonClicked,
                     &EmissionForAllAreaViewController::emission2ButtonClicked}) {
    (page.get()->*click)();
    advance(2);
  }
  // One request for each of the levels 5, 4, 3 and 2. The clicks that follow are served from the
  // answers already kept.
  EXPECT_EQ(sent("QueryCityByEmission.ashx"), 4u);
  page->emission5ButtonClicked();
  page->emission4ButtonClicked();
  page->emission2ButtonClicked();
  advance(2);
  EXPECT_EQ(sent("QueryCityByEmission.ashx"), 4u) << "all answered: nothing asked again";
  EXPECT_EQ(page->selectedEmissionLevel(), 2);
  // This is -120, or one and a half quarters of the 320-point width. The 3.0 matters: -3 / 8 in
  // whole numbers would be 0.
  EXPECT_EQ(page->selectedTagViewAlignYConstraint(), -3.0 / 8 * 320);
  EXPECT_TRUE(page->levelButton(2)->isSelected());
  EXPECT_FALSE(page->levelButton(5)->isSelected());

  // 北京's only city bears its name: the province shows alone on a 44-point row.
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 2);
  // No city array is given for such a province, so the row has no city lines and falls back to the
  // fixed height.
  EXPECT_FALSE(page->cityArrayForProvince("北京", 2));
  EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView(), {0, 0}), 44);
  auto beijing = std::dynamic_pointer_cast<EmissionResultCityCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(beijing);
  EXPECT_TRUE(beijing->sepLine->isHidden());
  EXPECT_FALSE(beijing->isLastCell);
  auto guangdong = std::dynamic_pointer_cast<EmissionResultCityCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(guangdong);
  EXPECT_TRUE(guangdong->isLastCell);
  // The last row's bottom line starts at the very edge of the cell.
  EXPECT_EQ(guangdong->bottomLineLeadingConstraint, 0);
}

TEST_F(EmissionLookupTest, SevenCitiesMakeThreeLinesOfThreeAQuarterOfTheScreenWide) {
  const std::vector<std::string> seven = {"广州", "深圳", "佛山", "东莞", "珠海", "中山", "惠州"};
  const double h = 16 * 1.2;
  // With h at 19.2 this is 105.6: three lines of text, 12 points above and below them, and two
  // gaps of 12 between them. Seven cities at three to a line need that third line.
  EXPECT_DOUBLE_EQ(EmissionResultCityCell::cellHeightForCities(seven), 24 + 3 * h + 24);
  EXPECT_DOUBLE_EQ(EmissionResultCityCell::cellHeightForCities({"广州"}), 24 + h);
  // Without cities the height is a fixed 44. It is no lower limit for the others, as a single line
  // gives 43.2.
  EXPECT_EQ(EmissionResultCityCell::cellHeightForCities({}), 44);
  EmissionResultCityCell cell;
  cell.setProvince("广东", seven);
  ASSERT_EQ(cell.cityLabels.size(), 7u);
  // The first 80 points of the row stay free of city labels; the three columns start at 80, 160
  // and 240.
  EXPECT_EQ(cell.cityLabels[0]->frame().x(), 80);
  EXPECT_EQ(cell.cityLabels[2]->frame().x(), 240);
  EXPECT_EQ(cell.cityLabels[3]->frame().x(), 80);
  // The fourth city wraps to the second line, at 12 + 19.2 + 12 = 43.2. The seventh starts the
  // third line, at 74.4.
  EXPECT_EQ(cell.cityLabels[3]->frame().y(), 12 + h + 12);
  EXPECT_EQ(cell.cityLabels[6]->frame().y(), 12 + 2 * (h + 12));
  EXPECT_EQ(cell.cityLabels[6]->frame().width(), 80);
}

TEST_F(EmissionLookupTest, AFailedLevelShowsTheRetryViewWhicheverLevelIsShown) {
  http().replyTo("QueryCityByEmission.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  auto page = show(std::make_shared<EmissionForAllAreaViewController>());
  runUntilIdle();
  // The failure of level 5, asked when the page opened, shows both a passing message and the retry
  // view.
  EXPECT_EQ(hudText(), "网络不给力");
  auto retry = driver().findByText(noInfoContentOfType(12).message);
  ASSERT_TRUE(retry);
  http().clearRules();
  reply("QueryCityByEmission.ashx", ok({{"Data", json::array({{{"ProvinceName", "河北"}, {"Citys", json::array()}}})}}));
  // Another level is chosen and answered instead of tapping retry. Level 5 still has no answer,
  // yet the retry view goes.
  page->emission3ButtonClicked();
  runUntilIdle();
  EXPECT_FALSE(driver().findByText(noInfoContentOfType(12).message)) << "any level's answer removes it";
}

TEST_F(EmissionLookupTest, TheCityPickerOnTheEmissionAreasOpensTheCitysPage) {
  reply("QueryAreas.ashx", ok({{"cityList", json::array({{{"proince_code", "44"}, {"proince_name", "广东"},
                                                          {"series", json::array({{{"city_code", "440300"}, {"city_name", "深圳"}}})}}})}}));
  // Set before the picker is used, because the city's page sends its request as soon as it has
  // been opened.
  reply("QueryEmissionByCity.ashx", ok({{"EmissionStander", "国五"}}));
  auto home = show(std::make_shared<EmissionHomeViewController>());
  home->clickSingleAreaButton();
  runUntilIdle();
  advance(1);
  auto picker = std::dynamic_pointer_cast<CitySelectViewController>(top());
  ASSERT_TRUE(picker);
  // This lookup gives the picker no hint text, so the hint bar stays closed.
  EXPECT_EQ(picker->tipsHeightConstraint(), 0);
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  ASSERT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 0}));
  runUntilIdle();
  advance(1);
  auto area = std::dynamic_pointer_cast<EmissionForAreaViewController>(top());
  ASSERT_TRUE(area);
  // The page gets the names of both the tapped province and the tapped city; they differ, so both
  // are shown.
  EXPECT_EQ(area->areaLabel()->text(), "广东 深圳");
  EXPECT_EQ(nav_->viewControllers().size(), 3u) << "the picker stays beneath";
}

// The marker under the level buttons sits under the button of the level chosen.
TEST_F(EmissionLookupTest, TheLevelMarkerSitsUnderTheChosenButton) {
  // The answer lists no provinces; where the marker stands depends on the clicked button and not
  // on the data.
  reply("QueryCityByEmission.ashx", ok(json::array()));
  auto page = show(std::make_shared<EmissionForAllAreaViewController>());
  struct Case {
    void (EmissionForAllAreaViewController::*click)();
    int64_t level;
    const char* caption;
  } cases[] = {
      {&EmissionForAllAreaViewController::emission5ButtonClicked, 5, "国五"},
      {&EmissionForAllAreaViewController::emission4ButtonClicked, 4, "国四"},
      {&EmissionForAllAreaViewController::emission3ButtonClicked, 3, "国三"},
      {&EmissionForAllAreaViewController::emission2ButtonClicked, 2, "国二"},
  };
  for (const auto& c : cases) {
    (page.get()->*c.click)();
    // Frames are read after a second has passed, when the marker has reached its new place.
    advance(1);
    auto button = page->levelButton(c.level);
    ASSERT_TRUE(button) << c.caption;
    EXPECT_EQ(button->titleForState(platform::ControlState::Normal), c.caption);
    const platform::Rect marker = page->selectedTagView()->frame();
    const platform::Rect under = button->frame();
    // Centres are compared, so marker and button may differ in width. The comparison holds only
    // while both frames are measured in the same parent's coordinates.
    EXPECT_DOUBLE_EQ(marker.origin.x + marker.size.width / 2, under.origin.x + under.size.width / 2) << c.caption;
  }
}

}  // namespace
}  // namespace app::test
