// The settings page: the two switches kept across a restart, the cache size shown at once from the
// last measure then corrected, and the cache cleared.
#include <gtest/gtest.h>

#include <fstream>

#include "account/SetViewCell.h"
#include "account/SetViewController.h"
#include "core/SettingManager.h"
#include "core/util/ScopedAppContext.h"
#include "tests/account/AccountFixture.h"
#include "tests/support/UserDefaultsTestApi.h"
#include "ui/KDMAlertView.h"

namespace app::test {
namespace {

using platform::IndexPath;

class SettingsPageTest : public AccountTest {
 protected:
  std::shared_ptr<SetViewController> open() {
    page_ = std::make_shared<SetViewController>();
    show(page_);
    page_->mainTableView()->layoutIfNeeded();
    return page_;
  }
  std::shared_ptr<SetViewCell> cell(int row) {
    page_->mainTableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<SetViewCell>(page_->mainTableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
  }
  static std::filesystem::path caches() { return platform::environment().cachesDirectory(); }
  static void writeCacheFile(const std::string& name, std::size_t bytes) {
    std::filesystem::create_directories(caches() / "img");
    std::ofstream(caches() / "img" / name, std::ios::binary) << std::string(bytes, 'x');
  }
  std::shared_ptr<SetViewController> page_;
};

TEST_F(SettingsPageTest, SwitchesAreStoredAtOnceAndKeptAcrossARestart) {
  open();
  EXPECT_EQ(page_->title(), "设置");
  // A fresh installation: sound on, vibration off.
  EXPECT_TRUE(cell(0)->setSwitch()->isOn());
  EXPECT_FALSE(cell(1)->setSwitch()->isOn());
  EXPECT_TRUE(cell(2)->setSwitch()->isHidden());
  EXPECT_TRUE(driver_->tap(*cell(0)->setSwitch()));
  EXPECT_TRUE(driver_->tap(*cell(1)->setSwitch()));
  // A reload hands the cells out again; a switch must still toggle once per tap.
  page_->mainTableView()->reloadData();
  EXPECT_TRUE(driver_->tap(*cell(1)->setSwitch()));
  EXPECT_TRUE(driver_->tap(*cell(1)->setSwitch()));
  EXPECT_FALSE(SettingManager::sharedInstance().isAbleSound());
  EXPECT_TRUE(SettingManager::sharedInstance().isAbleShake());
  // A tap on a switch row itself does nothing.
  page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(0, 0));
  run();
  EXPECT_FALSE(TaviProgressHUD::isVisible());
  {
    ScopedAppContext restarted;
    EXPECT_FALSE(SettingManager::sharedInstance().isAbleSound());
    EXPECT_TRUE(SettingManager::sharedInstance().isAbleShake());
  }
}

// A full or read-only data folder: the switch goes back to what is saved and the dealer is told,
// so the page never shows a setting the next start will not have.
TEST_F(SettingsPageTest, ASwitchTheDeviceCannotSaveGoesBackAndSaysSo) {
  struct Case {
    const char* name;
    int row;
    bool (SettingManager::*stored)() const;
  };
  const Case cases[] = {{"sound", 0, &SettingManager::isAbleSound}, {"vibration", 1, &SettingManager::isAbleShake}};
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool saved = (SettingManager::sharedInstance().*c.stored)();
    UserDefaultsTestApi::setFailWrites(platform::UserDefaults::standard(), true);
    EXPECT_TRUE(driver_->tap(*cell(c.row)->setSwitch()));
    run();
    EXPECT_EQ(cell(c.row)->setSwitch()->isOn(), saved) << "the switch shows what is saved";
    EXPECT_EQ((SettingManager::sharedInstance().*c.stored)(), saved) << "the app acts on what is saved";
    auto alerts = driver_->findAll<KDMAlertView>();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(driver_->findByText("设置未能保存到本机，请检查存储空间后重试"));
    auto understood = driver_->findByText("知道了");
    ASSERT_TRUE(understood);
    EXPECT_TRUE(driver_->tap(*understood));
    run();
    UserDefaultsTestApi::setFailWrites(platform::UserDefaults::standard(), false);
    {
      ScopedAppContext restarted;
      EXPECT_EQ((SettingManager::sharedInstance().*c.stored)(), saved) << "the next start has what was shown";
    }

    // Once the folder takes writes again, the same tap is saved.
    EXPECT_TRUE(driver_->tap(*cell(c.row)->setSwitch()));
    run();
    EXPECT_EQ(cell(c.row)->setSwitch()->isOn(), !saved);
    EXPECT_EQ((SettingManager::sharedInstance().*c.stored)(), !saved);
    EXPECT_TRUE(driver_->findAll<KDMAlertView>().empty());
  }
}

TEST_F(SettingsPageTest, TheStoredSizeShowsFirstThenTheMeasuredOne) {
  writeCacheFile("a", 3 << 20);
  SettingManager::sharedInstance().setMemorySize("9.99MB");
  page_ = std::make_shared<SetViewController>();
  window_->setRootViewController(platform::NavigationController::make(page_));
  page_->view();
  page_->mainTableView()->layoutIfNeeded();
  EXPECT_EQ(cell(2)->otherMessageLabel()->text(), "9.99MB");
  run();
  EXPECT_EQ(cell(2)->otherMessageLabel()->text(), "3.00MB");
  EXPECT_FALSE(cell(2)->otherMessageLabel()->isHidden());
  EXPECT_EQ(SettingManager::sharedInstance().memorySize(), "3.00MB");
}

TEST_F(SettingsPageTest, ClearingEmptiesTheCachesAndShowsTheNewSize) {
  writeCacheFile("a", 1 << 20);
  writeCacheFile("b", 1 << 19);
  open();
  EXPECT_EQ(cell(2)->otherMessageLabel()->text(), "1.50MB");
  page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(2, 0));
  EXPECT_EQ(hudText(), "正在清除缓存");
  run();
  EXPECT_EQ(hudText(), "清除缓存成功");
  EXPECT_EQ(cell(2)->otherMessageLabel()->text(), "0.00MB");
  EXPECT_FALSE(std::filesystem::exists(caches() / "img" / "a"));
  EXPECT_FALSE(cell(2)->isSelected());
}

TEST_F(SettingsPageTest, AMissingCachesFolderShowsNoSize) {
  std::filesystem::remove_all(caches());
  open();
  run();
  EXPECT_EQ(cell(2)->otherMessageLabel()->text(), "");
  // Clearing a missing folder neither fails nor crashes.
  page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(2, 0));
  run();
  EXPECT_EQ(hudText(), "清除缓存成功");
}

TEST_F(SettingsPageTest, Picture) {
  writeCacheFile("a", 5 << 20);
  open();
  run();
  EXPECT_TRUE(picture("settings"));
}

}  // namespace
}  // namespace app::test
