// The city picker against a data source the test scripts, the one list builder, and the violation
// lookups' city list request.
#include <gtest/gtest.h>

#include "lookups/CitySelectLists.h"
#include "lookups/CitySelectViewController.h"
#include "lookups/KDMCityListAPI.h"
#include "tests/core/PagesFixture.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Drives the picker page with a data source that leaves a request open until the test answers it,
// so a test decides when the lists arrive and what they hold. The fixture presents the picker
// inside a navigation controller and keeps the city handed back by the completion block. An answer
// is written into the source first and announced second, because the page reads its rows from the
// source. The last two tests need no page: one checks how provinces and cities are keyed, the
// other the request's path, session and reply parsing.
class ScriptedCitySource : public CitySelectViewModelProtocol {
 public:
  void requestProvincesAndCitiesWithCompletion(std::function<void()> completion) override {
    ++requests;
    pending = std::move(completion);
  }
  void finish(CitySelectLists lists) {
    lists.applyTo(*this);
    // The exchange empties pending before the call, so a completion that asks again keeps its new
    // callback, and a second finish without a new request calls nothing.
    if (auto done = std::exchange(pending, nullptr)) done();
  }
  int requests = 0;
  std::function<void()> pending;
};

// Builds a province in the form the reply parser yields. An empty city list gives a province with
// an empty series, which is how 台湾 is made below.
std::shared_ptr<KDMIllegalProvince> province(const char* name, std::vector<std::pair<const char*, const char*>> cities) {
  auto p = std::make_shared<KDMIllegalProvince>();
  p->proince_name = name;
  for (auto [code, cityName] : cities) {
    auto c = std::make_shared<KDMIllegalCity>();
    c->city_code = code;
    c->city_name = cityName;
    p->series.push_back(c);
  }
  return p;
}

class CityPickerTest : public PagesTest {
 protected:
  // Makes a new source on each call and gives it the hint text before the picker gets its model.
  // The picker is presented without animation, and by the end of the one second it has sent its
  // first request, which stays pending until finish.
  std::shared_ptr<CitySelectViewController> open(std::optional<std::string> tips = std::nullopt) {
    source_ = std::make_shared<ScriptedCitySource>();
    source_->setTipsTitle(std::move(tips));
    auto picker = std::make_shared<CitySelectViewController>();
    picker->setModel(source_);
    picker->setCompleteSelectionWith([this](const std::shared_ptr<CitySelectViewCityModel>& city) { picked_ = city; });
    auto nav = platform::NavigationController::make(picker);
    root_->presentViewController(nav, false);
    advance(1);
    return picker;
  }
  std::shared_ptr<ScriptedCitySource> source_;
  std::shared_ptr<CitySelectViewCityModel> picked_;
};

TEST_F(CityPickerTest, TheHintBarShowsOnlyForATextOfSomeLength) {
  struct Case {
    std::optional<std::string> tips;
    double height;
  } cases[] = {{std::nullopt, 0}, {"", 0}, {"请选择车辆所在城市", 47}};
  for (const auto& c : cases) {
    auto picker = open(c.tips);
    EXPECT_EQ(picker->tipsHeightConstraint(), c.height) << c.tips.value_or("(none)");
    // Close this round's picker before the next one is presented from the same root page.
    root_->dismissViewControllerAnimated(false, nullptr);
    advance(1);
  }
}

TEST_F(CityPickerTest, AProvinceThenACityIsPickedAndTheCityListSlidesInAndOut) {
  auto picker = open();
  ASSERT_EQ(source_->requests, 1);
  source_->finish(CitySelectLists::build(std::vector{province("广东", {{"440100", "广州"}, {"440300", "深圳"}}),
                                                     province("台湾", {})}));
  // 319.5 is where the dividing line rests while the city list is out of view; the end of this
  // test expects the same value again.
  EXPECT_EQ(picker->lineLeftConstraint(), 320 - 0.5);
  EXPECT_EQ(picker->cityTableView()->numberOfRowsInSection(0), 0);  // no province chosen yet

  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  EXPECT_EQ(source_->selectedProvince(), "广东");
  EXPECT_EQ(picker->lineLeftConstraint(), CitySelectViewController::kCityListShownOffset);
  ASSERT_EQ(picker->cityTableView()->numberOfRowsInSection(0), 2);
  // Row 1 is the second city, so both the name and the code must come from the tapped row and not
  // from the first entry.
  ASSERT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 1}));
  ASSERT_TRUE(picked_);
  EXPECT_EQ(picked_->cityName, "深圳");
  EXPECT_EQ(picked_->cityId, "440300");

  // A province without cities slides in an empty list; the end of a drag slides it out.
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 1}));
  EXPECT_EQ(picker->cityTableView()->numberOfRowsInSection(0), 0);
  picker->scrollViewDidEndDragging(*picker->provinceTableView(), false);
  advance(1);
  EXPECT_EQ(picker->lineLeftConstraint(), 320 - 0.5);
}

TEST_F(CityPickerTest, AnEmptyAnswerShowsTheRetryStateWhoseTapAsksAgain) {
  auto picker = open();
  // Empty lists count as a failed answer: the table shows the retry view, whose tap goes back to
  // the same source.
  source_->finish({});
  auto& table = *picker->provinceTableView();
  auto retry = table.viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  EXPECT_TRUE(driver_->findByText("网络不给力"));
  ASSERT_TRUE(driver_->tap(*retry));
  EXPECT_EQ(source_->requests, 2);
  source_->finish(CitySelectLists::build(std::vector{province("北京", {{"110100", "北京"}})}));
  EXPECT_FALSE(table.viewWithTag(kNoInfoButtonTag));
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
}

TEST_F(CityPickerTest, AnAnswerArrivingAfterThePickerClosedChangesNothing) {
  // Only a weak pointer is kept. The shared pointer returned by open dies with this statement, so
  // after the dismissal the picker lives on only if something else, such as the stored completion,
  // owns it.
  std::weak_ptr<CitySelectViewController> watch = open();
  root_->dismissViewControllerAnimated(false, nullptr);
  advance(1);
  ASSERT_TRUE(watch.expired()) << "the pending request keeps the closed picker alive";
  source_->finish({});  // an empty answer would show the retry state and a message on a live page
  EXPECT_FALSE(driver_->findByText("网络不给力"));
}

TEST_F(CityPickerTest, ACityTapWithoutABlockLeavesThePageOpen) {
  auto picker = open();
  // Removes the block that open installed. The tap must still be accepted, since calling an empty
  // std::function would throw.
  picker->setCompleteSelectionWith(nullptr);
  source_->finish(CitySelectLists::build(std::vector{province("北京", {{"110100", "北京"}})}));
  ASSERT_TRUE(picker->provinceTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  EXPECT_TRUE(picker->cityTableView()->tapRowAtIndexPath({0, 0}));
  EXPECT_EQ(driver_->visiblePage(), picker);
}

TEST(CitySelectListsTest, KeepsReplyOrderAndKeysCitiesByProvinceName) {
  auto nameless = province("", {{"1", "无名"}});
  // The helper always sets a name, so it is reset here to get a missing name instead of an empty
  // one.
  nameless->proince_name.reset();
  const auto lists = CitySelectLists::build(std::vector{province("江苏", {{"320100", "南京"}}), nameless,
                                                        province("浙江", {{"330100", "杭州"}}),
                                                        province("江苏", {{"320500", "苏州"}, {"320200", "无锡"}})});
  // A province without a name cannot key its cities and is left out; a repeated name is listed
  // twice and shows the later province's cities.
  EXPECT_EQ(lists.provinceArray, (std::vector<std::string>{"江苏", "浙江", "江苏"}));
  // 江苏 comes first with one city and later with two. A size of 2 instead of 3 shows that the later
  // cities replace the earlier ones and are not added to them.
  ASSERT_EQ(lists.cityArrayDict.at("江苏").size(), 2u);
  EXPECT_EQ(lists.cityArrayDict.at("江苏")[0]->cityName, "苏州");
  EXPECT_EQ(lists.cityArrayDict.at("浙江")[0]->cityId, "330100");
}

TEST(CityListAPITest, SendsTheSessionAndReadsProvincesWithNeedFlags) {
  // Without a session the parameter is still sent, as empty text.
  EXPECT_EQ(*KDMCityListAPI(std::nullopt).params().at("sessionid").text(), "");
  EXPECT_EQ(KDMCityListAPI("s1").classApiPath(), "queryservices/getcitys.ashx");
  struct Case {
    const char* name;
    platform::Json reply;
    std::size_t provinces;
  } cases[] = {
      {"list", {{"cityList", {{{"proince_code", 11}, {"proince_name", "北京"},
                               {"series", {{{"city_code", 110100}, {"city_name", "北京"}, {"classa", "1"}, {"engine", 0}}}}},
                              "not a province"}}},
       1},
      {"missing", platform::Json::object(), 0},
      {"not an array", {{"cityList", {{"proince_name", "北京"}}}}, 0},
  };
  // Numbers in the reply are read as text: 11 becomes "11" and the engine flag 0 becomes "0". The
  // plain string beside the province is skipped, so the first case counts 1.
  for (const auto& c : cases) {
    KDMCityListResponse response;
    response.initWithDictionary(c.reply);
    ASSERT_EQ(response.provinceAndCityList().size(), c.provinces) << c.name;
    if (c.provinces == 0) continue;
    const auto& city = response.provinceAndCityList()[0]->series.at(0);
    EXPECT_EQ(response.provinceAndCityList()[0]->proince_code, "11");
    EXPECT_EQ(city->city_code, "110100");
    EXPECT_EQ(city->classa, "1");
    EXPECT_EQ(city->engine, "0");
  }
}

}  // namespace
}  // namespace app::test
