// The subscription condition editor against scripted replies: the ticks marked from the condition,
// the picker's choices, confirm writing the ticks before it checks the brand, and the save's
// outcomes. Pictures go to home-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/session/User.h"
#include "core/session/UserManager.h"
#include "discovery/FilterCircleTableViewCell.h"
#include "discovery/LocationManager.h"
#include "discovery/YouLikeFilterViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;

// Opens the condition editor above a plain page and checks how a condition moves between the
// model's code lists, the ticks on screen and the JSON that is sent. open gives the editor the
// very model kept in model_, so picks and confirmed ticks are read back from there. Confirming
// writes the ticks to the model, then checks the brand, then sends the save unless the type is 1.
// Only a successful save raises refreshes_ and pops the editor. A test sets the scripted reply
// before it presses the button, since the request takes whatever reply is in force.
class YouLikeFilterTest : public PageTestBase {
 protected:
  YouLikeFilterTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-youlike-filter", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    UserManager::sharedInstance().setUser(user);
    std::filesystem::create_directories("home-pictures");
  }
  void open(std::shared_ptr<ChooseCarSelectionsModel> model, int64_t type = 0) {
    model_ = std::move(model);
    editor_ = std::make_shared<YouLikeFilterViewController>();
    editor_->setPostModel(model_);
    editor_->setType(type);
    editor_->setRefreshTableView([this] { ++refreshes_; });
    // The editor needs a page beneath it, or there would be nothing to pop back to after a save.
    auto under = std::make_shared<platform::ViewController>();
    nav_ = platform::NavigationController::make(under);
    present(nav_);
    nav_->pushViewController(editor_, false);
    runUntilIdle();
  }
  std::size_t saves() {
    std::size_t n = 0;
    // Every save request since the start of the test is counted, whatever its outcome.
    for (const auto& r : http().requests())
      if (r.absoluteUrl.find("AddSubscribeCondition.ashx") != std::string::npos) ++n;
    return n;
  }
  std::shared_ptr<ChooseCarSelectionsModel> model_;
  std::shared_ptr<YouLikeFilterViewController> editor_;
  std::shared_ptr<platform::NavigationController> nav_;
  int refreshes_ = 0;
};

TEST_F(YouLikeFilterTest, MarksTheConditionsOptionsInItsOrderStoppingAtAny) {
  auto model = std::make_shared<ChooseCarSelectionsModel>();
  model->brandAndSeriesString = "大众 帕萨特";
  model->priceArr = {"2", "5"};
  model->ageArr = {"0", "3"};       // "any" first: nothing ticked
  model->conditionArr = {"Z"};      // a code nobody knows ticks the first option
  model->auctionTypeArr = {"1", "0", "2"};
  open(model);
  EXPECT_EQ(editor_->brandLabel()->text(), "大众 帕萨特");
  const auto& statuses = editor_->selectionsStatusArr();
  // Codes count from 1 and ticks from 0, so codes 2 and 5 tick positions 1 and 4. The outer index
  // is the table section: 1 for prices, 2 for ages, 3 for conditions, 4 for auction types.
  EXPECT_EQ(statuses[1], (std::vector<std::string>{"0", "1", "0", "0", "1"}));
  EXPECT_EQ(statuses[2], (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(statuses[3], (std::vector<std::string>{"1", "0", "0", "0", "0"}));
  // Here code 1 is the second option. It is ticked, then the "0" ends the marking, so the code 2
  // after it is not reached.
  EXPECT_EQ(statuses[4], (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(editor_->tableView()->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 1))->size.height, 113);
  EXPECT_EQ(editor_->tableView()->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 4))->size.height, 64);
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/editor.png"));
}

TEST_F(YouLikeFilterTest, ThePickersChoicesSetTheBrandAndSeries) {
  open(std::make_shared<ChooseCarSelectionsModel>());
  editor_->didPick(YouLikeFilterViewController::PickedBrand{"116", "大众"},
                   YouLikeFilterViewController::PickedSeries{"6032", "帕萨特"});
  EXPECT_EQ(editor_->brandLabel()->text(), "大众 帕萨特");
  EXPECT_EQ(model_->brandArr, (std::vector<std::string>{"116"}));
  EXPECT_EQ(model_->seriesArr, (std::vector<std::string>{"6032"}));
  // A brand without a series puts the series back to "0", so the 6032 of the earlier pick cannot
  // stay behind under the new choice.
  editor_->didPick(YouLikeFilterViewController::PickedBrand{"116", "大众"}, std::nullopt);
  EXPECT_EQ(editor_->brandLabel()->text(), "大众");
  EXPECT_EQ(model_->seriesArr, (std::vector<std::string>{"0"}));
  editor_->didPick(std::nullopt, std::nullopt);
  EXPECT_EQ(editor_->brandLabel()->text(), "");
  EXPECT_EQ(model_->brandArr, (std::vector<std::string>{"0"}));
  // A picker installed by the app opens from the brand row and answers through the editor.
  std::shared_ptr<platform::ViewController> picker = std::make_shared<platform::ViewController>();
  // Holds the callback the editor passes to the picker maker, so the test can answer later, as a
  // picker would when the user chooses.
  YouLikeFilterViewController::PickerChoice answer;
  YouLikeFilterViewController::setBrandPickerMaker([&](YouLikeFilterViewController::PickerChoice choice) {
    answer = std::move(choice);
    return picker;
  });
  editor_->didSelectRowAtIndexPath(*editor_->tableView(), platform::IndexPath::forRow(0, 0));
  runUntilIdle();
  EXPECT_EQ(nav_->topViewController(), picker);
  answer(YouLikeFilterViewController::PickedBrand{"103", "宝马"}, std::nullopt);
  EXPECT_EQ(model_->brandArr, (std::vector<std::string>{"103"}));
}

TEST_F(YouLikeFilterTest, ConfirmWritesTheTicksBeforeItAsksForABrand) {
  auto model = std::make_shared<ChooseCarSelectionsModel>();
  model->priceArr = {"3"};
  open(model);
  // Ticks at positions 0 and 3 become codes 1 and 4, and they replace the condition's old code 3
  // instead of joining it.
  editor_->storageSelections(1, {"1", "0", "0", "1", "0"});
  editor_->storageSelections(2, {"0", "0", "0", "0"});
  editor_->buttonClicked();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("请选择品牌"));
  EXPECT_EQ(model_->priceArr, (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(model_->ageArr, (std::vector<std::string>{"0"})) << "nothing ticked is any";
  // The model has changed although nothing was sent: the missing brand stops the request, not the
  // writing of the ticks.
  EXPECT_EQ(saves(), 0u);
}

TEST_F(YouLikeFilterTest, SavingAndItsOutcomes) {
  auto model = std::make_shared<ChooseCarSelectionsModel>();
  model->brandArr = {"116"};
  open(model);
  // The reply carries a message of its own, but the page shows its fixed text for a refused save.
  reply("AddSubscribeCondition.ashx", json{{"result", "99"}, {"message", "no"}}.dump());
  editor_->buttonClicked();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("保存失败，请稍后再试！"));
  EXPECT_EQ(nav_->topViewController(), editor_) << "the editor stays";
  const auto sent = http().lastRequest("AddSubscribeCondition.ashx");
  ASSERT_TRUE(sent);
  std::string req;
  for (const auto& [k, v] : sent->request.fields)
    if (k == "req") req = v;
  // Comparing parsed JSON makes the order of the keys irrelevant. Lists left untouched go out as a
  // single "0", and the paging keys hold their first-page values.
  EXPECT_EQ(json::parse(req),
            (json{{"attentionSearch", "0"}, {"brandSearch", {"116"}}, {"serialSearch", {"0"}}, {"channelID", "0"},
                  {"citySearch", {"0"}}, {"conditionSearch", {"0"}}, {"moneySearch", {"0"}}, {"yearSearch", {"0"}},
                  {"orderNum", {"0"}}, {"partnerSearch", "0"}, {"onLineSearch", {"0"}}, {"pageSize", 20},
                  {"lastPublishID", "0"}, {"currentPublishID", "0"}, {"currentPage", 1}}));

  http().replyTo("AddSubscribeCondition.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  editor_->buttonClicked();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("网络不给力呀"));
  // Neither the refusal nor the lost connection may tell the list to refresh.
  EXPECT_EQ(refreshes_, 0);

  reply("AddSubscribeCondition.ashx", json{{"result", "0"}}.dump());
  editor_->buttonClicked();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("添加成功！"));
  // The refresh and the pop are checked after a second, once the editor has had time to leave.
  advance(1);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_NE(nav_->topViewController(), editor_) << "popped after the save";
}

TEST_F(YouLikeFilterTest, TypeOneOnlyChecks) {
  auto model = std::make_shared<ChooseCarSelectionsModel>();
  // With a brand set, the brand check passes, so the type is the only thing left that can hold the
  // save back.
  model->brandArr = {"116"};
  open(model, 1);
  editor_->buttonClicked();
  runUntilIdle();
  EXPECT_EQ(saves(), 0u);
  EXPECT_EQ(nav_->topViewController(), editor_);
}

}  // namespace
}  // namespace app::test
