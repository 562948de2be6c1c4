// The whole app against the demo marketplace: a signed-in dealer opens the more tab, reads a help
// page, clears the cache on the settings page and signs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "account/MoreViewController.h"
#include "account/SetViewCell.h"
#include "account/SetViewController.h"
#include "account/VendorInfoManger.h"
#include "core/KDMWebViewController.h"
#include "core/BackButtonHandling.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "platform/ui/NavigationController.h"
#include "tests/demo/DemoCall.h"
#include "tests/support/LiveAppTest.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using platform::IndexPath;

// Takes one signed-in dealer through the running app against the demo marketplace: the figures of
// the personal centre, a help page, clearing the cache and signing out. It is a single test whose
// steps build on each other, so their order matters. SetUp adds the endpoints to the server that
// LiveAppTest provides, all working on one marketplace and one car catalogue. Replies and
// animations take time, so the steps wait with runMainUntil for the state they need, and a
// presented page is closed before the next row of the more tab is tapped.
class CentreEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // The core endpoints come first because they return the marketplace that the other two sets
    // are installed on.
    auto market = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installMyCarsEndpoints(server(), market, cars_);
    demo::installCentreEndpoints(server(), market, nullptr, cars_);
  }
  // Shared with the endpoints, so the test can work out its expected counts from the same cars the
  // server answers from.
  std::shared_ptr<demo::CarCatalogue> cars_;
  // Looks at the page presented last and expects it inside a navigation controller. It returns
  // null while there is none or another kind of page is on top, so it can be polled until the page
  // arrives.
  template <class Page>
  std::shared_ptr<Page> presentedPage() const {
    auto pages = driver_->presentedPages();
    if (pages.empty()) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back())) {
      return std::dynamic_pointer_cast<Page>(nav->topViewController());
    }
    return nullptr;
  }
  bool hudGone() { return runMainUntil([] { return !TaviProgressHUD::isVisible(); }, 8); }
  bool tapRow(const std::shared_ptr<platform::TableView>& table, int section, int row) {
    // The row is scrolled to and laid out before the tap, so rows further down the table can be
    // tapped as well.
    table->scrollToRowAtIndexPath(IndexPath::forRow(row, section), platform::TableViewScrollPosition::None, false);
    table->layoutIfNeeded();
    return table->tapRowAtIndexPath(IndexPath::forRow(row, section));
  }
  // Leaves the presented page by its back button.
  void closePresented(BackButtonHandling& page) {
    auto pages = driver_->presentedPages();
    ASSERT_FALSE(pages.empty());
    // Remembered before the button is pressed: the wait is for this very page to leave the list,
    // not for the list to become empty.
    auto shown = pages.back();
    runMainFor(0.6);  // a page still sliding in cannot be dismissed
    page.backButtonPressed();
    ASSERT_TRUE(runMainUntil([this, shown] {
      auto now = driver_->presentedPages();
      return std::find(now.begin(), now.end(), shown) == now.end();
    }));
  }
};

TEST_F(CentreEndToEndTest, ADealerReadsHelpClearsTheCacheAndSignsOut) {
  // A fatal failure inside a helper ends only that helper; this macro ends the test as well.
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // The demo dealer's figures for the personal centre.
  std::shared_ptr<KDMVendorInfoModel> figures;
  VendorInfoManger::sharedInstance().setGetVendorInfoMangerWithSessionId(
      UserManager::sharedInstance().currentUser()->sessionId,
      [&](const std::shared_ptr<KDMVendorInfoModel>& m) { figures = m; }, nullptr);
  ASSERT_TRUE(runMainUntil([&] { return figures != nullptr; }));
  EXPECT_EQ(figures->fund, "20000");
  EXPECT_EQ(figures->levelName, "金牌车商");
  // The car counts are what the dealer's four lists hold.
  const auto listCount = [](const auto& rows) { return std::to_string(rows.size()); };
  // The order is followed, bid on, bought, sold. The first three lists go by the dealer's user id,
  // the sold one by the vendor id.
  EXPECT_EQ(figures->carCountArray,
            (std::vector<std::string>{listCount(demo::followedCarRows(*cars_, demo::kDemoDealerUserId, "")),
                                      listCount(demo::bidCarRows(*cars_, demo::kDemoDealerUserId, "")),
                                      listCount(demo::boughtCarRows(*cars_, demo::kDemoDealerUserId)),
                                      listCount(demo::soldCarRows(*cars_, demo::kDemoDealerVendorId))}));
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  tabs->setSelectedIndex(2);
  std::shared_ptr<MoreViewController> more;
  // The page is looked up afresh on each try, and its view must have loaded, since the steps below
  // tap rows of its table.
  ASSERT_TRUE(runMainUntil([&] {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    more = nav ? std::dynamic_pointer_cast<MoreViewController>(nav->topViewController()) : nullptr;
    return more && more->isViewLoaded();
  }));
  ASSERT_TRUE(hudGone());

  ASSERT_TRUE(tapRow(more->mainTableView(), 1, 0));
  std::shared_ptr<KDMWebViewController> help;
  ASSERT_TRUE(runMainUntil([&] { return (help = presentedPage<KDMWebViewController>()) != nullptr; }));
  EXPECT_EQ(help->title(), "常见问题");
  // The page the web view was given is one the demo marketplace serves.
  const std::string path = "/m/HtmlPage/CommonProblems.html";
  ASSERT_TRUE(help->url().ends_with(path)) << help->url();
  const auto page = call(server().port(), http::verb::get, path);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("如何参加竞拍"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(closePresented(*help));

  const auto caches = platform::environment().cachesDirectory();
  std::filesystem::create_directories(caches / "pictures");
  // 2 << 20 is 2,097,152 bytes, or 2 MB, so the size shown must reach at least 2.0. The unnamed
  // stream closes at the end of this statement, so the file is complete before the settings page
  // opens.
  std::ofstream(caches / "pictures" / "car.jpg", std::ios::binary) << std::string(2 << 20, 'x');
  ASSERT_TRUE(tapRow(more->mainTableView(), 2, 0));
  std::shared_ptr<SetViewController> settings;
  ASSERT_TRUE(runMainUntil([&] { return (settings = presentedPage<SetViewController>()) != nullptr; }));
  auto sizeText = [&] {
    settings->mainTableView()->layoutIfNeeded();
    // forRow takes the row first, tapRow the section first: this is the same row that tapRow(...,
    // 0, 2) taps below.
    auto cell = std::dynamic_pointer_cast<SetViewCell>(settings->mainTableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
    return cell ? cell->otherMessageLabel()->text() : std::string();
  };
  // The app caches pictures of its own beside the file put there.
  auto megabytes = [&] { return std::atof(sizeText().c_str()); };
  ASSERT_TRUE(runMainUntil([&] { return megabytes() >= 2.0; })) << sizeText();
  ASSERT_TRUE(tapRow(settings->mainTableView(), 0, 2));
  // A missing cell would also count as less than 2.0, so the text must end in "MB" to show that a
  // size is really displayed.
  ASSERT_TRUE(runMainUntil([&] { return megabytes() < 2.0 && sizeText().ends_with("MB"); })) << sizeText();
  EXPECT_FALSE(std::filesystem::exists(caches / "pictures" / "car.jpg"));
  ASSERT_TRUE(hudGone());
  ASSERT_NO_FATAL_FAILURE(closePresented(*settings));

  ASSERT_TRUE(tapRow(more->mainTableView(), 3, 0));
  ASSERT_TRUE(runMainUntil([&] { return more->signOutAlert() != nullptr; }));
  more->signOutAlert()->dismissWithClickedButtonIndex(0);
  // Signing out is complete when the login page is the current one; only then is the user expected
  // to be gone.
  ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeLogin; }));
  EXPECT_EQ(UserManager::sharedInstance().currentUser(), nullptr);
}

}  // namespace
}  // namespace app::test
