/*
 * Checks the version page against scripted update answers: what its rows say, how tall its update
 * area is and what ends up in the user defaults. The fixture makes the page the window's root,
 * runs the pending work, then reads the page's labels. The defaults are shared by the tests and
 * the page, so what is stored before opening serves both as old data for the page and as proof of
 * what it wrote. The answer has to be scripted before the page is opened.
 */
#include <gtest/gtest.h>

#include "core/VersionMessageController.h"
#include "core/VersionService.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "tests/core/ShellFixture.h"

namespace app::test {
namespace {

using platform::IndexPath;

class VersionPageTest : public ShellTest {
 protected:
  std::shared_ptr<VersionMessageController> openPage() {
    auto page = std::make_shared<VersionMessageController>();
    window_->setRootViewController(platform::NavigationController::make(page));
    run();
    page->mainTableView()->layoutIfNeeded();
    return page;
  }
  // The cell only decides whether a row counts; the texts come from the page's own labels, the
  // current ones for row 0 and the latest ones for a later row. A row without a cell is left out,
  // so it shows up as a length mismatch.
  static std::vector<std::pair<std::string, std::string>> rows(VersionMessageController& page) {
    auto table = page.mainTableView();
    std::vector<std::pair<std::string, std::string>> out;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
      auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
      if (!cell) continue;
      auto label = row == 0 ? page.currentVersionLable() : page.latestVersionLable();
      auto notes = row == 0 ? page.currentVersionMessageLable() : page.latestVersionMessageLable();
      out.emplace_back(label->text(), notes->text());
    }
    return out;
  }
};

TEST_F(VersionPageTest, RowsAndUpdateAreaFollowTheAnswer) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::optional<std::string> body;  // none: the update host cannot be reached
    Rows rows;
    double updateArea;
    std::string storedFlag;
  } cases[] = {
      {"newer release", R"({"version":"2.2","updateInfo":"新功能","preVersionInfo":"旧版说明","size":"12M"})",
       Rows{{"您的当前版本是2.1", "更新内容：\n旧版说明"}, {"最新版本是2.2", "更新内容：\n新功能"}}, 109, "1"},
      {"same release", R"({"version":"2.1","updateInfo":"修复问题","preVersionInfo":"x"})",
       Rows{{"您当前已是最新版本2.1", "更新内容：\n修复问题"}}, 0, "0"},
      // Nothing answers: one row from what an earlier answer stored, the layout's update area.
      {"no network", std::nullopt, Rows{{"您当前已是最新版本2.1", "更新内容：\n存下的说明"}}, 109, "stored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& defaults = platform::UserDefaults::standard();
    // Both values are written again for each case, because an earlier case may have replaced them.
    // The text "stored" is neither "1" nor "0", so finding it afterwards shows that the flag was
    // left alone.
    defaults.setString("存下的说明", kVersionUpdateInfoKey);
    defaults.setString("stored", kVersionHaveNewVersionKey);
    client_->clearRules();
    if (c.body) {
      reply("ZoredUveze3/update.json", *c.body);
    } else {
      client_->replyTo("update.json", platform::ScriptedReply::failure(platform::HttpError::Kind::Other));
    }
    auto page = openPage();
    EXPECT_EQ(page->title(), "版本信息");
    EXPECT_EQ(rows(*page), c.rows);
    EXPECT_EQ(page->updataViewHeight(), c.updateArea);
    EXPECT_EQ(defaults.stringForKey(kVersionHaveNewVersionKey), c.storedFlag);
    if (c.rows.size() == 2) {
      EXPECT_EQ(defaults.stringForKey(kVersionVersionKey), "2.2");
      EXPECT_EQ(defaults.stringForKey(kVersionSizeKey), "12M");
      // The answer has no lastVersion, and it is stored as an empty text.
      EXPECT_EQ(defaults.stringForKey(kVersionLastVersionKey), "");
      // The second row is measured with its own notes.
      EXPECT_GT(page->heightForRowAtIndexPath(*page->mainTableView(), IndexPath::forRow(1, 0)), 40);
    }
  }
}

TEST_F(VersionPageTest, UpdateButtonOpensTheInstallLink) {
  reply("ZoredUveze3/update.json", R"({"version":"3.0","updateInfo":"大更新"})");
  auto page = openPage();
  // 3.0 is above the installed 2.1, so the area holding the button must be open before a tap makes
  // sense.
  ASSERT_EQ(page->updataViewHeight(), 109);
  page->mainTableView()->layoutIfNeeded();
  ASSERT_TRUE(driver_->tap(*page->updataVersionButton()));
  EXPECT_EQ(platform::environment().openedURLs(), std::vector<std::string>{VersionService::installLink()});
}

}  // namespace
}  // namespace app::test
