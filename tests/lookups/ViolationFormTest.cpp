// The violation query form: what a fresh form shows, the plate field's limit and end of editing,
// the rows by need flags, the checks in order, a picked city, and the followed-car road with the
// form cleared on return; a finger's road to 查询历史 while an entry is typed, past the keyboard and
// the entries' messages; the form filled in any order while the plate's lookup answers; the
// counted followed-car button of this form and the emission form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "lookups/CarPlateAreaPanelViewController.h"
#include "lookups/CitySelectViewController.h"
#include "lookups/EmissionHomeViewController.h"
#include "lookups/IllegalHomeViewController.h"
#include "lookups/SearchIllegalHistoryViewController.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "lookups/SearhIllegalHistoryCell.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/ListDriver.h"
#include "tests/lookups/LookupsFixture.h"

namespace app::test {
namespace {

using nlohmann::json;
using platform::ControlState;

const char kCityList[] =
    R"({"cityList":[{"proince_code":"11","proince_name":"北京","series":[{"city_code":"110100","city_name":"北京","classa":"0","engine":"1"}]},
                    {"proince_code":"44","proince_name":"广东","series":[{"city_code":"440300","city_name":"深圳","classa":"1","engine":"0"}]}]})";

// The plate lookup's answer for 京A12345: 北京, which needs the engine number only.
const json kBeijingCar = {{"Engine", "EA2110897"},  {"CarIdentityNumber", "LSVAU2180N2183456"},
                          {"CityName", "北京"},      {"CityCode", "110100"},
                          {"IsSupport", true},      {"IsNeedVin", false},
                          {"IsNeedEngine", true}};

class ViolationFormTest : public LookupsTest {
 protected:
  explicit ViolationFormTest(platform::ScreenMetrics screen = kLookupsScreen) : LookupsTest(screen) {}

  std::shared_ptr<IllegalHomeViewController> open() {
    reply("getcitys.ashx", kCityList);
    reply("MyAttention.ashx", R"({"result":"0","data":{"count":4}})");
    auto form = show(std::make_shared<IllegalHomeViewController>());
    runUntilIdle();
    return form;
  }

  // Types into the plate field and ends its editing.
  void typePlate(IllegalHomeViewController& form, const std::string& text) {
    auto& field = *form.plateNumberTextField();
    driver().clear(field);
    driver().type(field, text);
    field.resignFirstResponder();
    runUntilIdle();
  }

  std::string cityTitle(IllegalHomeViewController& form) {
    return form.cityButton()->titleForState(ControlState::Normal).value_or("");
  }
};

TEST_F(ViolationFormTest, AFreshFormShowsBeijingNoCityAndBothNumberRows) {
  auto form = open();
  EXPECT_EQ(form->areaButton()->titleForState(ControlState::Normal), "京");
  EXPECT_EQ(form->plateNumberTextField()->text(), "");
  EXPECT_EQ(cityTitle(*form), "请选择查询城市");
  EXPECT_EQ(form->cityButton()->titleColorForState(ControlState::Normal), platform::Color::rgb(183, 183, 183));
  EXPECT_FALSE(form->recognizeNumberView()->isHidden());
  EXPECT_FALSE(form->engineNumberView()->isHidden());
  EXPECT_EQ(form->engineNumberViewHeightConstrant(), 50);
  EXPECT_EQ(form->attentionButton()->titleForState(ControlState::Normal), "从关注车辆查询（4）");
  EXPECT_EQ(sent("getcitys.ashx"), 1u);
}

TEST_F(ViolationFormTest, ThePlateFieldTakesSixCharactersAndLooksUpOnlyAValidPlate) {
  auto form = open();
  auto& field = *form->plateNumberTextField();
  ASSERT_TRUE(driver().type(field, "A12345"));
  EXPECT_FALSE(field.insertText("6")) << "a seventh character";
  EXPECT_TRUE(field.deleteBackward()) << "a deletion at six";
  field.resignFirstResponder();
  runUntilIdle();

  struct Case {
    const char* typed;
    const char* stored;
    bool lookup;
  } cases[] = {{"a12345", "A12345", true}, {"123456", "123456", false}, {"", "", false}, {"ab1c2d", "AB1C2D", true}};
  for (const auto& c : cases) {
    const auto before = sent("GetEngineVin.ashx");
    TaviProgressHUD::dismiss();
    advance(1);
    typePlate(*form, c.typed);
    EXPECT_EQ(form->model()->carPlateNumber, c.stored) << c.typed;
    EXPECT_EQ(sent("GetEngineVin.ashx") - before, c.lookup ? 1u : 0u) << c.typed;
    if (!c.lookup) {
      EXPECT_EQ(hudText(), "请输入6位车牌号码, 首位为字母") << c.typed;
    }
  }
  EXPECT_EQ(LookupsTest::field("GetEngineVin.ashx", "licensenumber"), "京AB1C2D");
}

TEST_F(ViolationFormTest, ALookedUpCityNeedingOnlyTheEngineNumberHidesTheIdentificationRow) {
  auto form = open();
  reply("GetEngineVin.ashx", ok({{"Engine", ""},
                                 {"CarIdentityNumber", ""},
                                 {"CityName", "北京"},
                                 {"CityCode", "110100"},
                                 {"IsSupport", false},
                                 {"IsNeedVin", false},
                                 {"IsNeedEngine", true}}));
  typePlate(*form, "A12345");
  EXPECT_TRUE(form->recognizeNumberView()->isHidden());
  EXPECT_FALSE(form->engineNumberView()->isHidden());
  EXPECT_EQ(form->engineNumberViewHeightConstrant(), 50);
  EXPECT_EQ(cityTitle(*form), "北京（暂不支持）");

  // Picking the same city in the picker marks it supported.
  ASSERT_TRUE(driver().tap(*form->cityButton()));
  advance(1);
  auto picker = std::dynamic_pointer_cast<CitySelectViewController>(top());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  ASSERT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  EXPECT_EQ(top(), form);
  EXPECT_EQ(cityTitle(*form), "北京");
  EXPECT_TRUE(form->model()->isCitySupported);
}

TEST_F(ViolationFormTest, TheChecksRunInOrderAndTheFirstFailureIsTheOnlyText) {
  auto form = open();
  struct Case {
    const char* name;
    std::optional<std::string> plate, city, vin, engine, retVin;
    const char* tips;  // none: the results page opens
  } cases[] = {
      {"empty plate and no city", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       "请输入6位车牌号码, 首位为字母"},
      {"no city", "A12345", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "请选择查询城市"},
      {"深圳 needs the identification number", "A12345", "深圳", std::nullopt, "E1", std::nullopt, "请输入正确的车架号"},
      {"the lookup's number stands for an emptied field", "A12345", "深圳", std::nullopt, std::nullopt, "LV123", nullptr},
      {"北京 needs the engine number", "A12345", "北京", std::nullopt, std::nullopt, std::nullopt, "请输入正确的发动机号"},
      {"all there", "A12345", "北京", std::nullopt, "EA2110897", std::nullopt, nullptr},
  };
  reply("trafficviolation.ashx", ok({{"city", "北京"}, {"count", 0}}));
  for (const auto& c : cases) {
    auto& model = *form->model();
    model.carPlateNumber = c.plate;
    model.city = c.city;
    model.cityCode = c.city ? std::optional<std::string>("440300") : std::nullopt;
    model.carRecognizeNumber = c.vin;
    model.engineNumber = c.engine;
    model.retCarRecognizeNumber = c.retVin;
    TaviProgressHUD::dismiss();
    advance(1);
    form->searchButtonClicked();
    advance(1);
    if (c.tips) {
      EXPECT_EQ(hudText(), c.tips) << c.name;
      EXPECT_EQ(top(), form) << c.name;
    } else {
      auto result = std::dynamic_pointer_cast<SearchIllegalResultViewController>(top());
      ASSERT_TRUE(result) << c.name;
      EXPECT_EQ(result->model(), form->model()) << "the form's own model";
      nav_->popToRootViewControllerAnimated(false);
      advance(1);
    }
  }
}

TEST_F(ViolationFormTest, AFollowedCarIsQueriedAtOnceAndTheFormIsEmptyOnReturn) {
  std::shared_ptr<platform::ViewController> list;
  LookupFollowedCarPicker::Pick pick;
  bool violationForm = false;
  LookupFollowedCarPicker::setMaker([&](bool violation, LookupFollowedCarPicker::Pick block) {
    violationForm = violation;
    pick = std::move(block);
    return list = std::make_shared<platform::ViewController>();
  });
  auto form = open();
  reply("trafficviolation.ashx", ok({{"city", "北京"}, {"count", 0}, {"isAttention", "1"}}));
  form->clickAttentionButton();
  advance(1);
  ASSERT_EQ(top(), list);
  EXPECT_TRUE(violationForm);
  ASSERT_TRUE(pick);
  pick({"沪", "B67890", "CDZ005821", "LFV2A21K6D4012345", "上海", "2401", "10011", "帕萨特"});
  runUntilIdle();
  advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<SearchIllegalResultViewController>(top()));
  EXPECT_EQ(sent("GetEngineVin.ashx"), 0u) << "no plate lookup";
  EXPECT_EQ(req("trafficviolation.ashx")["hphm"], "沪B67890");
  EXPECT_EQ(req("trafficviolation.ashx")["city"], "2401");
  EXPECT_EQ(nav_->viewControllers().size(), 3u) << "the list stays under the results";

  nav_->popViewControllerAnimated(false);
  nav_->popViewControllerAnimated(false);
  advance(1);
  EXPECT_EQ(top(), form);
  EXPECT_EQ(form->model()->carPlateArea, "京");
  EXPECT_FALSE(form->model()->carPlateNumber);
  EXPECT_FALSE(form->model()->city);
  EXPECT_EQ(cityTitle(*form), "请选择查询城市");
  LookupFollowedCarPicker::setMaker(nullptr);
}

TEST_F(ViolationFormTest, TheProvinceButtonOpensThePanelAndTheHelpSheetComesAndGoes) {
  auto form = open();
  ASSERT_TRUE(driver().tap(*form->areaButton()));
  advance(1);
  auto panel = CarPlateAreaPanelViewController::shownPanel();
  ASSERT_TRUE(panel);
  panel->areaButtonClicked(*panel->areaButtons()[1]);  // 沪
  advance(1);
  EXPECT_EQ(form->areaButton()->titleForState(ControlState::Normal), "沪");

  form->askButtonClicked();
  EXPECT_EQ(form->helpTipsView()->superview(), form->view());
  form->closeHelpTipsButtonClicked();
  EXPECT_FALSE(form->helpTipsView()->superview());
}

// What the plate lookup filled belongs to its plate: another number or province empties the city,
// its code and support flag and both numbers, and a valid number is looked up again, also after a
// province change; the same plate ended again is neither looked up nor emptied; a late answer for
// a plate the form no longer holds is not taken.
TEST_F(ViolationFormTest, AChangedPlateEmptiesWhatItsLookupFilledAndALateAnswerIsNotTaken) {
  struct Case {
    const char* name;
    int area;              // index on the panel; 0 is 京, which the form starts with
    const char* number;    // none: the number stays
    const char* lookedUp;  // none: no lookup
  } cases[] = {{"another number", 0, "B67890", "京B67890"},
               {"another province", 1, nullptr, "沪A12345"},
               {"an invalid number", 0, "A1234", nullptr},
               {"the same plate again: not looked up, nothing emptied", 0, "A12345", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open();
    http().clearRules();
    reply("GetEngineVin.ashx", ok(kBeijingCar));
    typePlate(*form, "A12345");
    ASSERT_EQ(form->model()->city, "北京");
    http().clearRules();
    // The new lookup fails: what shows is what the change left.
    http().replyTo("GetEngineVin.ashx", platform::ScriptedReply::withBody("busy", 500));
    const auto before = sent("GetEngineVin.ashx");
    if (c.area != 0) {
      ASSERT_TRUE(driver().tap(*form->areaButton()));
      advance(1);
      ASSERT_TRUE(driver().tap(*CarPlateAreaPanelViewController::shownPanel()->areaButtons()[c.area]));
      advance(1);
    }
    if (c.number) typePlate(*form, c.number);
    EXPECT_EQ(sent("GetEngineVin.ashx") - before, c.lookedUp ? 1u : 0u);
    if (c.lookedUp) {
      EXPECT_EQ(LookupsTest::field("GetEngineVin.ashx", "licensenumber"), c.lookedUp);
    }
    const bool same = c.area == 0 && std::string(c.number) == "A12345";
    const auto& model = *form->model();
    EXPECT_EQ(model.city.has_value(), same);
    EXPECT_EQ(model.cityCode.has_value(), same);
    EXPECT_EQ(model.isCitySupported, same);
    EXPECT_EQ(model.engineNumber.has_value(), same);
    EXPECT_EQ(model.carRecognizeNumber.has_value(), same);
    EXPECT_EQ(model.retCity.has_value(), same);
    EXPECT_EQ(model.retEngineNumber.has_value(), same);
    EXPECT_EQ(model.retIsCityNeedEngineNumber, same);
    EXPECT_EQ(cityTitle(*form), same ? "北京" : "请选择查询城市");
    EXPECT_EQ(form->engineNumberTextField()->text(), same ? "EA2110897" : "");
  }

  auto form = open();
  http().clearRules();
  http().replyTo("GetEngineVin.ashx", platform::ScriptedReply::withBody(ok(kBeijingCar)).after(2));
  typePlate(*form, "A12345");
  typePlate(*form, "A1234");
  advance(3);
  EXPECT_FALSE(form->model()->engineVinApi());
  EXPECT_FALSE(form->model()->city) << "京A12345's answer reached 京A1234";
  EXPECT_EQ(cityTitle(*form), "请选择查询城市");
}

// 查询 while the plate is being looked up waits for the lookup, whatever it ends in, then checks
// what it left; taps meanwhile add nothing.
TEST_F(ViolationFormTest, ASearchDuringTheLookupWaitsForItThenChecks) {
  struct Case {
    const char* name;
    platform::ScriptedReply lookup;
    const char* tips;  // none: the results page opens
  } cases[] = {{"an answer", platform::ScriptedReply::withBody(ok(kBeijingCar)), nullptr},
               {"a failure", platform::ScriptedReply::withBody("busy", 500), "请选择查询城市"},
               {"no connection", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect), "请选择查询城市"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open();
    http().clearRules();
    http().replyTo("GetEngineVin.ashx", platform::ScriptedReply(c.lookup).after(2));
    reply("trafficviolation.ashx", ok({{"city", "北京"}, {"count", 0}}));
    reply("MyAttention.ashx", R"({"result":"0","data":{"count":4}})");
    const auto queriesBefore = sent("trafficviolation.ashx");
    typePlate(*form, "A12345");
    advance(0.5);  // the keyboard goes; the lookup still runs
    ASSERT_TRUE(driver().tap(*form->searchButton()));
    EXPECT_EQ(hudText(), "加载中...");
    EXPECT_EQ(top(), form);
    ASSERT_TRUE(driver().tap(*form->searchButton()));
    ASSERT_TRUE(driver().tap(*form->searchButton()));
    advance(3);
    EXPECT_EQ(sent("trafficviolation.ashx") - queriesBefore, c.tips ? 0u : 1u);
    if (c.tips) {
      EXPECT_EQ(hudText(), c.tips);
      EXPECT_EQ(top(), form);
      continue;
    }
    ASSERT_TRUE(std::dynamic_pointer_cast<SearchIllegalResultViewController>(top()));
    EXPECT_EQ(nav_->viewControllers().size(), 2u);
    EXPECT_EQ(req("trafficviolation.ashx")["city"], "110100");
    EXPECT_EQ(req("trafficviolation.ashx")["engineno"], "EA2110897");
  }
}

// A plate being typed survives a visit to the query history, however a finger gets to 查询历史:
// on a 375 x 667 screen the button shows above the keyboard and is tapped while the plate is being
// edited; on 320 x 568 the keyboard lies over every button of the form, so the finger first puts
// it away (the keyboard's return key, or a drag of the form) and taps 查询历史 at once. The message
// of an incomplete plate, which ending the editing shows, takes none of those taps: not the one on
// 查询历史 nor the next one on the history page's back button.
enum class KeyboardAway { NotAway, ReturnKey, DragTheForm };
const char* const kAwayNames[] = {"tapped while editing", "after the return key", "after a drag of the form"};

struct HistoryReach {
  platform::ScreenMetrics screen;
  std::vector<KeyboardAway> ways;
};
void PrintTo(const HistoryReach& reach, std::ostream* out) { *out << reach.screen.width << " x " << reach.screen.height; }

// The form as the app shows it (a message blocks the page unless told), touched only by a finger.
class FingerOnFormTest : public ViolationFormTest {
 protected:
  explicit FingerOnFormTest(platform::ScreenMetrics screen = kLookupsScreen) : ViolationFormTest(screen) {}
  void SetUp() override {
    ViolationFormTest::SetUp();
    TaviProgressHUD::applyLaunchStyle();
  }

  // The keyboard's return key, pressed through the window.
  void pressReturnKey() {
    const auto keys = window().keyboardLayout().keys();
    auto key = std::find_if(keys.begin(), keys.end(),
                            [](const auto& k) { return k.kind == platform::KeyboardLayout::KeyKind::Return; });
    ASSERT_NE(key, keys.end()) << "no keyboard";
    tap({key->frame.midX(), key->frame.midY()});
  }
};

class PlateAndHistoryTest : public FingerOnFormTest, public ::testing::WithParamInterface<HistoryReach> {
 protected:
  PlateAndHistoryTest() : FingerOnFormTest(GetParam().screen) {}
};

TEST_P(PlateAndHistoryTest, APlateBeingTypedSurvivesAVisitToTheHistory) {
  for (const char* typed : {"A123", "a12345"}) {
    for (const KeyboardAway away : GetParam().ways) {
      SCOPED_TRACE(std::string(typed) + ", " + kAwayNames[static_cast<int>(away)]);
      auto form = open();
      reply("GetEngineVin.ashx", ok(kBeijingCar));
      auto& field = *form->plateNumberTextField();
      ASSERT_TRUE(driver().tap(field));
      ASSERT_TRUE(driver().type(field, typed));
      ASSERT_GT(window().visibleKeyboardHeight(), 0);
      if (away == KeyboardAway::ReturnKey) pressReturnKey();
      if (away == KeyboardAway::DragTheForm) {
        ASSERT_TRUE(platform::ListDriver::drag(*form->tableView(), 0, -20));
      }
      EXPECT_EQ(field.isFirstResponder(), away == KeyboardAway::NotAway);
      ASSERT_TRUE(driver().tap(*form->historyButton())) << "the tap went to what stands in front";
      runUntilIdle();
      advance(1);
      auto nav = form->navigationController();
      ASSERT_TRUE(nav);
      auto history = std::dynamic_pointer_cast<SearchIllegalHistoryViewController>(nav->topViewController());
      ASSERT_TRUE(history);
      auto back = history->navigationItem().leftBarButtonItem()->customView();
      ASSERT_TRUE(driver().tap(*back)) << "the history page takes the tap at once";
      runUntilIdle();
      advance(1);
      EXPECT_EQ(nav->topViewController(), form);
      EXPECT_EQ(form->plateNumberTextField()->text(), platform::asciiUpper(typed));
      EXPECT_EQ(form->model()->carPlateNumber, platform::asciiUpper(typed));
      TaviProgressHUD::dismiss();
      advance(3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlateAndHistoryTest,
    ::testing::Values(HistoryReach{{320, 568, 2}, {KeyboardAway::ReturnKey, KeyboardAway::DragTheForm}},
                      HistoryReach{{375, 667, 2},
                                   {KeyboardAway::NotAway, KeyboardAway::ReturnKey, KeyboardAway::DragTheForm}}),
    [](const ::testing::TestParamInfo<HistoryReach>& info) {
      return std::to_string(static_cast<int>(info.param.screen.width)) + "x" +
             std::to_string(static_cast<int>(info.param.screen.height));
    });

// Each entry's message, shown as its editing ends with the keyboard's return key, leaves the form
// touchable: the finger's next tap, on 查询历史, opens the history at once.
TEST_F(FingerOnFormTest, AnEntrysMessageLeavesTheFormTouchable) {
  struct Case {
    const char* name;
    const std::shared_ptr<platform::TextField>& (IllegalHomeViewController::*field)() const;
    const char* typed;
    const char* message;
  } cases[] = {{"an incomplete plate", &IllegalHomeViewController::plateNumberTextField, "A1", "请输入6位车牌号码, 首位为字母"},
               {"no identification number", &IllegalHomeViewController::recognizeNumberTextField, "", "请输入正确的车架号"},
               {"no engine number", &IllegalHomeViewController::engineNumberTextField, "", "请输入正确的发动机号"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open();
    auto field = ((*form).*c.field)();
    ASSERT_TRUE(driver().tap(*field));
    ASSERT_TRUE(driver().type(*field, c.typed));
    pressReturnKey();
    EXPECT_EQ(hudText(), c.message);
    EXPECT_TRUE(driver().tap(*form->historyButton()));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SearchIllegalHistoryViewController>(top()));
    TaviProgressHUD::dismiss();
    advance(3);
  }
}

// The half-width "from a followed car" button of this form and of the emission form: once the
// count is in its title, all of the title lies on the button (white text past the button's edge is
// lost on the page's light grey), on the narrow screens and the wide ones.
class FollowedCarsButtonTest : public LookupsTest {
 protected:
  std::shared_ptr<platform::Button> emissionButton(const std::string& count) {
    reply("GetCarCount.ashx", R"({"code":"1","data":{"attention_cnt":")" + count + R"("}})");
    auto page = show(std::make_shared<EmissionHomeViewController>());
    runUntilIdle();
    return page->attentionCarButton();
  }
  std::shared_ptr<platform::Button> violationButton(const std::string& count) {
    reply("getcitys.ashx", kCityList);
    reply("MyAttention.ashx", R"({"result":"0","data":{"count":)" + count + "}}");
    auto page = show(std::make_shared<IllegalHomeViewController>());
    runUntilIdle();
    return page->attentionButton();
  }
};

TEST_F(FollowedCarsButtonTest, TheWholeCountedTitleLiesOnTheButton) {
  struct Case {
    double width, height;
    bool violation;
    const char* count;
    bool keepsItsSize;  // the page's own type size fits
  };
  const Case cases[] = {{320, 480, false, "12", false}, {320, 480, true, "12", false},  {320, 568, true, "1234", false},
                        {375, 667, false, "12", true},  {375, 667, true, "12", true},   {414, 736, false, "1234", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + " points wide, " + (c.violation ? "violation" : "emission") +
                 " form, count " + c.count);
    platform::environment().setScreen({c.width, c.height, 2});
    auto button = c.violation ? violationButton(c.count) : emissionButton(c.count);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(platform::ControlState::Normal), std::string("从关注车辆查询（") + c.count + "）");
    button->layoutIfNeeded();
    const auto title = button->titleLabel();
    const auto shown = title->layoutInWidth(title->bounds().width());
    EXPECT_FALSE(shown.truncated);
    ASSERT_EQ(shown.lines.size(), 1u);
    EXPECT_EQ(shown.lines[0].text, button->titleForState(platform::ControlState::Normal));
    EXPECT_GE(title->frame().minX(), 0) << "the title starts left of the button";
    EXPECT_LE(title->frame().maxX(), button->bounds().width()) << "the title ends right of the button";
    EXPECT_EQ(title->font().size == (c.violation ? 16 : 15), c.keepsItsSize) << title->font().size;
    EXPECT_GE(title->font().size, 11) << "too small to read";
  }
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// The form as a finger fills it, in whatever order: the plate typed and a number's field tapped at
// once (no return key), that number typed while the plate's lookup is still out or after its
// answer, the plate tapped again, then 查询. The row and its fields stay on the screen, the field
// tapped has the focus, what the dealer typed stays in its field and is what 查询 sends; the
// lookup fills only the city and the number he left empty, and runs once for the plate.
TEST_F(FingerOnFormTest, TheFormKeepsWhatIsTypedWhateverOrderTheFingerTakes) {
  struct Case {
    const char* name;
    bool vin;            // the 车架号 field is tapped after the plate, else the engine number's
    double lookupDelay;  // seconds the plate's lookup takes
  } cases[] = {{"车架号 typed, the answer landing while it is typed", true, 2},
               {"车架号 typed, the answer already in", true, 0},
               {"engine number typed, the answer landing while it is typed", false, 2},
               {"engine number typed, the answer already in", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open();
    http().clearRules();
    reply("trafficviolation.ashx", ok({{"city", "北京"}, {"count", 0}}));
    reply("MyAttention.ashx", R"({"result":"0","data":{"count":4}})");
    http().replyTo("GetEngineVin.ashx", platform::ScriptedReply::withBody(ok(kBeijingCar)).after(c.lookupDelay));
    const auto lookupsBefore = sent("GetEngineVin.ashx");
    auto rowShown = [&] {
      auto cell = form->tableView()->cellForRowAtIndexPath({0, 0});
      return cell && cell->superview() == form->tableView() && platform::TestDriver::isVisible(*form->plateNumberTextField());
    };
    auto& plate = *form->plateNumberTextField();
    auto& number = c.vin ? *form->recognizeNumberTextField() : *form->engineNumberTextField();
    const std::string typed = c.vin ? "MYVIN0001" : "ENG999";

    ASSERT_TRUE(driver().tap(plate));
    ASSERT_TRUE(driver().type(plate, "A12345"));
    ASSERT_TRUE(driver().tap(number)) << "the number's field, tapped as the plate's editing ends";
    EXPECT_TRUE(rowShown()) << "the row went as the plate's editing ended";
    EXPECT_TRUE(number.isFirstResponder());
    if (c.lookupDelay == 0) runUntilIdle();
    driver().clear(number);  // what the answer filled in, replaced as the console's type does
    ASSERT_TRUE(driver().type(number, typed));
    advance(c.lookupDelay + 1);
    EXPECT_TRUE(rowShown()) << "the row went as the lookup's answer landed";
    EXPECT_TRUE(platform::TestDriver::isVisible(number)) << "the field being typed went";
    EXPECT_TRUE(number.isFirstResponder());
    EXPECT_EQ(number.text(), typed);
    EXPECT_EQ(plate.text(), "A12345");
    EXPECT_EQ(cityTitle(*form), "北京") << "the city the dealer left empty";

    ASSERT_TRUE(driver().tap(plate)) << "the plate again";
    EXPECT_TRUE(rowShown());
    EXPECT_TRUE(plate.isFirstResponder());
    EXPECT_EQ(number.text(), typed);
    pressReturnKey();  // the keyboard lies over 查询 on this screen
    ASSERT_TRUE(driver().tap(*form->searchButton()));
    advance(3);
    EXPECT_EQ(sent("GetEngineVin.ashx") - lookupsBefore, 1u) << "one lookup for one plate";
    ASSERT_TRUE(std::dynamic_pointer_cast<SearchIllegalResultViewController>(top()));
    const auto query = req("trafficviolation.ashx");
    EXPECT_EQ(query["hphm"], "京A12345");
    EXPECT_EQ(query["city"], "110100");
    EXPECT_EQ(query["engineno"], c.vin ? "EA2110897" : "ENG999") << "the engine number the form shows";
    if (c.vin) {
      EXPECT_EQ(query["classno"], "MYVIN0001");
    }
    TaviProgressHUD::dismiss();
    advance(3);
  }
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// Who fills each entry of the form, in every order a finger takes. The province is picked (or
// left at 京), then the query city (picked), the 车架号 and the 发动机号 are each given before the
// plate, after it while its lookup is still out (its answer held back: slow), after its answer,
// or not at all (left to the lookup); then the plate's number or its province changes (or changes
// and comes back). What the dealer gave stays on the screen, through the change and the new
// plate's answer, and is what 查询 sends; what the lookup filled goes with its plate, and the new
// plate's lookup fills only what the dealer left empty. Where the new plate's city needs one of
// the numbers not, the number its lookup filled there stays in its entry, its row hidden, and goes
// out as the empty text: 查询 sends what the form shows. The numbers are typed with the blanks and the small letters a
// keyboard leaves, and the engine number is the very one the first plate's lookup answers.
enum class Given { No, BeforePlate, WhileLookupOut, AfterAnswer };
enum class Change { Number, Province, ProvinceAndBack };
enum class Speed { Fast, Slow };
const char* const kGivenNames[] = {"left to the lookup", "before the plate", "while its lookup is out", "after its answer"};
const char* const kChangeNames[] = {"NumberChanged", "ProvinceChanged", "ProvinceChangedAndBack"};
enum class Row { None, Vin, Engine };  // the number's row the new plate's city hides
const char* const kHiddenNames[] = {"", "ToACityHidingTheVin", "ToACityHidingTheEngineNumber"};

struct OrderRun {
  Speed speed;
  Change change;
  Row hidden = Row::None;
};
std::string nameOf(const OrderRun& run) {
  return std::string(run.speed == Speed::Slow ? "Slow" : "Fast") + kChangeNames[static_cast<int>(run.change)] +
         kHiddenNames[static_cast<int>(run.hidden)];
}
void PrintTo(const OrderRun& run, std::ostream* out) { *out << nameOf(run); }

// Every city of these orders needs both numbers, so both rows stay for a finger to type in at any
// moment: the first plate's lookup answers 北京, the second's 上海, and the city picked is 苏州.
const char kBothNumbersCityList[] =
    R"({"cityList":[{"proince_code":"11","proince_name":"北京","series":[{"city_code":"110100","city_name":"北京","classa":"1","engine":"1"}]},
                    {"proince_code":"32","proince_name":"江苏","series":[{"city_code":"320500","city_name":"苏州","classa":"1","engine":"1"}]}]})";
json bothNumbers(json car) {
  car["IsNeedVin"] = true;
  car["IsNeedEngine"] = true;
  return car;
}
const json kShanghaiCar = {{"Engine", "CDZ005821"},  {"CarIdentityNumber", "LFV2A21K6D4012345"},
                           {"CityName", "上海"},      {"CityCode", "310100"},
                           {"IsSupport", true},      {"IsNeedVin", true},
                           {"IsNeedEngine", true}};

class FormOrdersTest : public FingerOnFormTest, public ::testing::WithParamInterface<OrderRun> {
 protected:
  // A finger on `v`; the keyboard put away first (its return key) where it covers `v`.
  void touch(const platform::View& v) {
    const platform::Rect r = v.convertRectToView(v.bounds(), nullptr);
    if (window().visibleKeyboardHeight() > 0 && window().keyboardFrame().contains({r.midX(), r.midY()})) pressReturnKey();
    ASSERT_TRUE(driver().tap(v)) << "the tap landed on what stands in front";
    advance(1);
  }
  void keyboardAway() {
    if (window().visibleKeyboardHeight() > 0) pressReturnKey();
    advance(1);
  }
  void typeInto(platform::TextField& f, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(touch(f));
    ASSERT_TRUE(f.isFirstResponder());
    driver().clear(f);
    ASSERT_TRUE(driver().type(f, text));
  }
  void pickProvince(int index) {
    ASSERT_NO_FATAL_FAILURE(touch(*form_->areaButton()));
    auto panel = CarPlateAreaPanelViewController::shownPanel();
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(touch(*panel->areaButtons()[index]));
    advance(1);
  }
  std::shared_ptr<IllegalHomeViewController> openForm() {
    reply("getcitys.ashx", kBothNumbersCityList);
    reply("MyAttention.ashx", R"({"result":"0","data":{"count":4}})");
    auto form = show(std::make_shared<IllegalHomeViewController>());
    runUntilIdle();
    return form;
  }
  void pickSuzhou() {
    ASSERT_NO_FATAL_FAILURE(touch(*form_->cityButton()));
    ASSERT_TRUE(std::dynamic_pointer_cast<CitySelectViewController>(top()));
    // A row's name is no control: the touch lands on its row.
    driver().tapText("江苏");
    advance(1);
    driver().tapText("苏州");
    advance(1);
    ASSERT_EQ(top(), form_) << "苏州 was not picked";
  }
  // Answers the plate's lookup held back so far with `car`.
  void answerLookup(const std::string& plate, const json& car) {
    std::shared_ptr<platform::HttpOperation> lookup;
    for (const auto& p : http().pending()) {
      if (p->absoluteUrl().find("GetEngineVin.ashx") != std::string::npos) lookup = p;
    }
    ASSERT_TRUE(lookup) << "no lookup out for " << plate;
    std::string asked;
    for (const auto& [k, v] : lookup->request().fields) {
      if (k == "licensenumber") asked = v;
    }
    EXPECT_EQ(asked, plate);
    ASSERT_TRUE(http().answer(lookup, platform::ScriptedReply::withBody(ok(car))));
    advance(1);
  }

  // Taps the history row of `plate` as a finger does.
  bool tapHistoryRow(SearchIllegalHistoryViewController& history, const std::string& plate) {
    auto& table = *history.tableView();
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
      table.scrollToRowAtIndexPath({0, row}, platform::TableViewScrollPosition::Middle, false);
      window().layoutIfNeeded();
      auto cell = std::dynamic_pointer_cast<SearhIllegalHistoryCell>(table.cellForRowAtIndexPath({0, row}));
      if (cell && cell->carPlate() == plate) return driver().tap(*cell);
    }
    return false;
  }

  std::shared_ptr<IllegalHomeViewController> form_;
};

TEST_P(FormOrdersTest, WhatTheDealerGaveStaysAndOnlyTheLookupsGoesWithItsPlate) {
  const auto [speed, change, hidden] = GetParam();
  std::vector<Given> ways = {Given::No, Given::BeforePlate, Given::AfterAnswer};
  if (speed == Speed::Slow) ways.push_back(Given::WhileLookupOut);
  const char* const vinTyped = " lsvab12345c678901";
  const char* const engineTyped = "ea2110897 ";
  int run = 0;
  for (const Given city : ways) {
    for (const Given vin : ways) {
      for (const Given engine : ways) {
        ++run;
        const bool provinceFirst = run % 2 == 0;  // 粤 picked before the plate, else 京 left
        const bool reversed = run % 3 == 0;       // entries of one moment given last first
        SCOPED_TRACE(std::string("city ") + kGivenNames[static_cast<int>(city)] + ", 车架号 " +
                     kGivenNames[static_cast<int>(vin)] + ", 发动机号 " + kGivenNames[static_cast<int>(engine)] +
                     (provinceFirst ? ", 粤 picked first" : "") + (reversed ? ", reversed" : ""));
        form_ = openForm();
        http().clearRules();  // each lookup is held back until the case answers it
        reply("trafficviolation.ashx", ok({{"city", "上海"}, {"count", 0}}));
        reply("MyAttention.ashx", R"({"result":"0","data":{"count":4}})");
        auto& plate = *form_->plateNumberTextField();
        auto& vinField = *form_->recognizeNumberTextField();
        auto& engineField = *form_->engineNumberTextField();
        auto giveAt = [&](Given moment) {
          std::vector<std::function<void()>> moves;
          if (city == moment) moves.emplace_back([&] { pickSuzhou(); });
          if (vin == moment) moves.emplace_back([&] { typeInto(vinField, vinTyped); });
          if (engine == moment) moves.emplace_back([&] { typeInto(engineField, engineTyped); });
          if (reversed) std::reverse(moves.begin(), moves.end());
          for (auto& move : moves) move();
        };
        const std::string area = provinceFirst ? "粤" : "京";
        if (provinceFirst) {
          ASSERT_NO_FATAL_FAILURE(pickProvince(4));
        }
        ASSERT_NO_FATAL_FAILURE(giveAt(Given::BeforePlate));
        ASSERT_NO_FATAL_FAILURE(typeInto(plate, "a12345"));
        if (speed == Speed::Slow) {
          ASSERT_NO_FATAL_FAILURE(giveAt(Given::WhileLookupOut));  // the first tap ends the plate
        }
        if (plate.isFirstResponder()) keyboardAway();
        ASSERT_NO_FATAL_FAILURE(answerLookup(area + "A12345", bothNumbers(kBeijingCar)));
        ASSERT_NO_FATAL_FAILURE(giveAt(Given::AfterAnswer));
        keyboardAway();

        // What shows: the dealer's where he gave, the lookup's elsewhere.
        const auto& model = *form_->model();
        auto expectShown = [&](const char* vinLeft, const char* engineLeft, const char* cityLeft, const char* when) {
          SCOPED_TRACE(when);
          if (vin != Given::No) {
            EXPECT_TRUE(platform::TestDriver::isVisible(vinField)) << "the 车架号 typed went from the screen";
            EXPECT_EQ(vinField.text(), "LSVAB12345C678901");
          } else {
            EXPECT_EQ(model.carRecognizeNumber.value_or(""), vinLeft);
          }
          if (engine != Given::No) {
            EXPECT_TRUE(platform::TestDriver::isVisible(engineField)) << "the 发动机号 typed went from the screen";
            EXPECT_EQ(engineField.text(), "EA2110897");
          } else {
            EXPECT_EQ(model.engineNumber.value_or(""), engineLeft);
          }
          EXPECT_EQ(cityTitle(*form_), city != Given::No ? "苏州" : cityLeft);
        };
        ASSERT_NO_FATAL_FAILURE(expectShown("LSVAU2180N2183456", "EA2110897", "北京", "the first plate's answer in"));

        std::string changed;
        if (change == Change::Number) {
          ASSERT_NO_FATAL_FAILURE(typeInto(plate, "B67890"));
          keyboardAway();
          changed = area + "B67890";
        } else if (change == Change::Province) {
          ASSERT_NO_FATAL_FAILURE(pickProvince(1));  // 沪
          changed = "沪A12345";
        } else {
          ASSERT_NO_FATAL_FAILURE(pickProvince(1));
          ASSERT_NO_FATAL_FAILURE(pickProvince(provinceFirst ? 4 : 0));
          changed = area + "A12345";
        }
        if (speed == Speed::Slow) {
          ASSERT_NO_FATAL_FAILURE(expectShown("", "", "请选择查询城市", "the new plate's lookup out"));
        }
        json newCar = kShanghaiCar;
        newCar["IsNeedVin"] = hidden != Row::Vin;
        newCar["IsNeedEngine"] = hidden != Row::Engine;
        ASSERT_NO_FATAL_FAILURE(answerLookup(changed, newCar));
        ASSERT_NO_FATAL_FAILURE(expectShown("LFV2A21K6D4012345", "CDZ005821", "上海", "the new plate's answer in"));
        // A number's row shows while the city needs it (上海, or 苏州 picked) or the dealer typed it.
        const bool vinShown = hidden != Row::Vin || city != Given::No || vin != Given::No;
        const bool engineShown = hidden != Row::Engine || city != Given::No || engine != Given::No;
        EXPECT_EQ(platform::TestDriver::isVisible(vinField), vinShown);
        EXPECT_EQ(platform::TestDriver::isVisible(engineField), engineShown);

        const auto queries = sent("trafficviolation.ashx");
        ASSERT_NO_FATAL_FAILURE(touch(*form_->searchButton()));
        advance(2);
        ASSERT_EQ(sent("trafficviolation.ashx"), queries + 1) << hudText();
        const auto query = req("trafficviolation.ashx");
        EXPECT_EQ(query["hphm"], changed);
        EXPECT_EQ(query["city"], city != Given::No ? "320500" : "310100");
        EXPECT_EQ(query["classno"], std::string(vin != Given::No ? "LSVAB12345C678901" : vinShown ? "LFV2A21K6D4012345" : ""));
        EXPECT_EQ(query["engineno"], std::string(engine != Given::No ? "EA2110897" : engineShown ? "CDZ005821" : ""));
        EXPECT_EQ(http().pending().size(), 0u) << "a lookup left out";
        TaviProgressHUD::dismiss();
        advance(3);

        // The history row of the query asks again with exactly what the query sent.
        auto history = std::make_shared<SearchIllegalHistoryViewController>();
        nav_->pushViewController(history, false);
        advance(1);
        ASSERT_TRUE(tapHistoryRow(*history, changed)) << "no history row of " << changed;
        advance(2);
        ASSERT_EQ(sent("trafficviolation.ashx"), queries + 2) << "the history row asked nothing";
        EXPECT_EQ(req("trafficviolation.ashx"), query) << "the history row asked with other numbers";
        TaviProgressHUD::dismiss();
        advance(3);
        if (HasFatalFailure()) return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, FormOrdersTest,
                         ::testing::Values(OrderRun{Speed::Fast, Change::Number}, OrderRun{Speed::Fast, Change::Province},
                                           OrderRun{Speed::Slow, Change::Number}, OrderRun{Speed::Slow, Change::Province},
                                           OrderRun{Speed::Fast, Change::ProvinceAndBack, Row::Vin},
                                           OrderRun{Speed::Slow, Change::ProvinceAndBack, Row::Engine}),
                         [](const ::testing::TestParamInfo<OrderRun>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace app::test
