// The car-source preferences list: the five sample rows built afresh on every appearance, their
// texts, a delete, and the two ways into the editor.
#include <gtest/gtest.h>

#include <filesystem>

#include "discovery/LikeCarsSettingListViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/YouLikeFilterViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

class PreferencesListTest : public PageTestBase {
 protected:
  PreferencesListTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-preferences", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    std::filesystem::create_directories("home-pictures");
    page_ = std::make_shared<LikeCarsSettingListViewController>();
    nav_ = platform::NavigationController::make(page_);
    present(nav_);
    runUntilIdle();
  }
  std::shared_ptr<PreferanceListTableViewCell> row(int i) {
    return std::dynamic_pointer_cast<PreferanceListTableViewCell>(
        page_->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(i, 0)));
  }
  // A finger drawn leftwards across row `i`, then a tap on the delete button it uncovers.
  void swipeAndDelete(int i) {
    auto cell = row(i);
    ASSERT_TRUE(cell);
    const platform::Rect b = cell->bounds();
    const platform::Point from = cell->convertPointToView({b.midX() + 80, b.midY()}, nullptr);
    window().touchDown(from);
    for (int step = 1; step <= 4; ++step) window().touchMove({from.x - 40.0 * step, from.y});
    window().touchUp({from.x - 160, from.y});
    auto button = cell->deleteConfirmationButton();
    ASSERT_TRUE(button) << "the row did not uncover a delete button";
    EXPECT_EQ(button->currentTitle(), "删除");
    EXPECT_TRUE(driver().tap(*button));
    runUntilIdle();
  }
  std::shared_ptr<LikeCarsSettingListViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(PreferencesListTest, FiveSampleRowsComeBackOnEveryAppearance) {
  ASSERT_EQ(page_->dataArr().size(), 5u);
  EXPECT_EQ(page_->title(), "车源偏好");
  EXPECT_EQ(row(4)->brandLabel()->text(), "奥迪 A6L");
  EXPECT_EQ(row(0)->contentsLabel()->text(), "0-3万，3-5万，A级，需看车");
  EXPECT_EQ(page_->reminderLabel()->attributedText()->attributesAt(0).paragraph->lineSpacing, 7);
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/preferences.png"));
  // Rows are swiped aside and deleted, from the list shown only.
  swipeAndDelete(0);
  swipeAndDelete(3);
  EXPECT_EQ(page_->dataArr().size(), 3u);
  EXPECT_EQ(page_->tableView()->numberOfRowsInSection(0), 3);
  page_->commitDeleteRow(7);  // a row that is no longer there changes nothing
  EXPECT_EQ(page_->dataArr().size(), 3u);
  // A row opens its condition in the editor that only checks; coming back shows five rows again.
  page_->didSelectRowAtIndexPath(*page_->tableView(), platform::IndexPath::forRow(1, 0));
  advance(1);
  auto editor = std::dynamic_pointer_cast<YouLikeFilterViewController>(nav_->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->type(), 1);
  EXPECT_EQ(editor->postModel(), page_->dataArr()[1]);
  nav_->popViewControllerAnimated(false);
  advance(1);
  EXPECT_EQ(page_->dataArr().size(), 5u);
}

TEST_F(PreferencesListTest, AddOpensTheSavingEditorOnANewCondition) {
  page_->helpButtonClicked();
  advance(1);
  auto editor = std::dynamic_pointer_cast<YouLikeFilterViewController>(nav_->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->type(), 0);
  ASSERT_TRUE(editor->postModel());
  EXPECT_EQ(editor->postModel()->brandArr, (std::vector<std::string>{"0"}));
}

TEST(PreferencesTextTest, NothingChosenReadsNoOtherFilter) {
  ChooseCarSelectionsModel any;
  EXPECT_EQ(LikeCarsSettingListViewController::filterString(any), "未设置其他筛选条件");
  ChooseCarSelectionsModel some;
  some.ageArr = {"4"};
  some.auctionTypeArr = {"2", "1"};
  EXPECT_EQ(LikeCarsSettingListViewController::filterString(some), "10年以上(约国2,国1)，现场车辆，在线车辆");
}

}  // namespace
}  // namespace app::test
