// A loading overlay that takes the touches of the page beneath is shown for its page and goes
// when that page leaves with its request still out, however it leaves (back by Escape, a page
// opened over it from outside, a session expiry): nothing stays over the window, and a tap in the
// middle of the screen reaches a page through the hit test. One case for every page the code
// shows such an overlay for (the table is checked against the sources), on the simulated clock
// with the page's own request never answered (as slow as a reply can be).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/ChangePwdController.h"
#include "account/CustomerManagerListViewController.h"
#include "account/ForgetPwdController.h"
#include "account/KDMCustomerManagerModel.h"
#include "account/MyCenterViewController.h"
#include "account/NewRegisterViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "app/MainNavigator.h"
#include "auction/AuctionViewController.h"
#include "core/BaseViewController.h"
#include "core/PushLikePresentation.h"
#include "core/session/UserManager.h"
#include "discovery/ChooseLikeCarViewController.h"
#include "lookups/IllegalHomeViewController.h"
#include "lookups/SearchIllegalModel.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "money/PayMarginViewController.h"
#include "mycars/DeliveryScheduleSlideViewController.h"
#include "platform/shell/Shell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/app/SignedInShellTest.h"
#include "ui/TaviProgressHUD.h"
#include "valuation/CarValuationSelectCarModelController.h"

namespace app::test {
namespace {

using PagePtr = std::shared_ptr<platform::ViewController>;

class CoveringPage : public BaseViewController {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle("消息");
  }
};

class OverlayGoesWithItsPageTest;

// A page the code shows a masking loading for: the source file of the show, and how the case gets
// that page's request out (and its overlay up); the page it left in front.
struct Loading {
  const char* source;
  std::function<PagePtr(OverlayGoesWithItsPageTest&)> start;
  bool root = false;  // the window's root page: back does not take it away
};

struct Leaving {
  const char* name;
  std::function<void(OverlayGoesWithItsPageTest&)> leave;
};

void PrintTo(const Loading& loading, std::ostream* out) { *out << loading.source; }
void PrintTo(const Leaving& leaving, std::ostream* out) { *out << leaving.name; }

class OverlayGoesWithItsPageTest : public SignedInShellTest,
                                   public ::testing::WithParamInterface<std::tuple<Loading, Leaving>> {
 public:
  using AppTestBase::advance;

  void SetUp() override {
    SignedInShellTest::SetUp();
    TaviProgressHUD::applyLaunchStyle();
    showHomeWithACityChosen();
    home_ = driver_->visiblePage();
    ASSERT_TRUE(home_);
  }
  void TearDown() override {
    // The requests left out end at last (a page they hold lets go).
    for (const auto& operation : http().pending()) {
      http().answer(operation, platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
    }
    advance(10);
    shell_.reset();
    SignedInShellTest::TearDown();
  }

  // Opens `page` over home as home opens its pages (in a stack of its own, sliding in).
  template <class Page>
  std::shared_ptr<Page> openOverHome(std::shared_ptr<Page> page) {
    presentAsPushAndPopAnimation(*home_, platform::NavigationController::make(page));
    advance(1);
    EXPECT_EQ(driver_->visiblePage(), page);
    return page;
  }
  // Types into the field as a dealer does, then leaves it.
  void fill(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    driver_->clear(*field);
    EXPECT_TRUE(driver_->type(*field, text)) << text;
    field->resignFirstResponder();
  }
  std::shared_ptr<AuctionViewController> openCarPage(int type) {
    auto car = std::make_shared<AuctionViewController>();
    car->setAuctionId("5004");
    car->setControllerType(type);
    return openOverHome(car);
  }

  // Whether a tap in the middle of the screen reaches a page (nothing over the window takes it).
  bool tapReachesAPage() {
    const auto bounds = window_->bounds();
    auto hit = window_->hitTest({bounds.midX(), bounds.midY()});
    while (hit && hit->superview() && hit->superview() != window_) hit = hit->superview();
    return hit && window_->isPageView(*hit);
  }
  bool overlayShows() {
    auto overlay = TaviProgressHUD::sharedView()->currentOverlayView();
    return overlay && platform::TestDriver::isVisible(*overlay) && TaviProgressHUD::isVisible();
  }

  // The cases' tables (members, to drive the fixture's own parts).
  static std::vector<Loading> loadings();
  static std::vector<Leaving> leavings();

  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<platform::Shell> shell_ = std::make_unique<platform::Shell>(window_, in_, out_);
  PagePtr home_;
};

const nlohmann::json kCities = {{"result", "0"},
                                {"data", {{"CityList", {{{"CityName", "北京"}, {"CityId", "110100"}},
                                                        {{"CityName", "上海"}, {"CityId", "310100"}}}}}}};

std::vector<Loading> OverlayGoesWithItsPageTest::loadings() {
  using T = OverlayGoesWithItsPageTest;
  return {
      {"account/NewRegisterViewController.cpp",
       [](T& t) -> PagePtr {
         t.reply("RegistService.ashx", kCities.dump());
         auto page = t.openOverHome(std::make_shared<NewRegisterViewController>());
         t.fill(page->nameTextField(), "张三");
         t.fill(page->phoneTextField(), "13912345678");
         t.fill(page->verifyCodeTextField(), "123456");
         t.fill(page->passwordTextField(), "12345a");
         page->clickSelectCityButton();
         t.advance(1);
         page->didSelectRowAtIndexPath(*page->cityTable(), {0, 1});
         t.advance(1);
         page->clickAgreebutton();
         t.http().clearRules();
         page->clickConfirmButton();
         return page;
       }},
      {"account/ForgetPwdController.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openOverHome(std::make_shared<ForgetPwdController>());
         t.fill(page->phoneTextField(), "demo");
         t.fill(page->verifyCodeTextField(), "123456");
         t.fill(page->passwordTextField(), "654321");
         t.fill(page->passwordTextField2(), "654321");
         page->confirmButtonAction();
         return page;
       }},
      {"account/ChangePwdController.cpp",
       [](T& t) -> PagePtr {
         UserManager::sharedInstance().currentUser()->password = "kdm123";
         auto page = t.openOverHome(std::make_shared<ChangePwdController>());
         t.fill(page->oldPwdField(), "kdm123");
         t.fill(page->currentPwdField(), "654321");
         t.fill(page->currentPwdField2(), "654321");
         page->confirmButtonAction();
         return page;
       }},
      {"login/LoginViewController.cpp",
       [](T& t) -> PagePtr {
         MainNavigator::sharedInstance().showLogin();
         t.advance(2);
         auto page = t.driver_->visiblePage();
         auto fields = t.driver_->findAll<platform::TextField>();
         EXPECT_EQ(fields.size(), 2u);
         if (fields.size() != 2) return page;
         auto name = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
         auto password = fields[0]->isSecureTextEntry() ? fields[0] : fields[1];
         t.driver_->clear(*name);
         EXPECT_TRUE(t.driver_->type(*name, "demo"));
         EXPECT_TRUE(t.driver_->type(*password, "kdm123"));
         EXPECT_TRUE(t.driver_->tapText("登录"));
         return page;
       },
       true},
      {"account/AccountRootPages.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openOverHome(std::make_shared<RegisterSuccessViewController>());
         page->clickAuctionHallButton();
         return page;
       }},
      {"money/PayMarginViewController.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openOverHome(std::make_shared<PayMarginViewController>(std::vector<std::string>{"500", "1000"}));
         EXPECT_TRUE(t.driver_->tap(*page->moneyButtons()[0]));
         EXPECT_TRUE(t.driver_->tap(*page->confirmButton()));
         return page;
       }},
      {"lookups/IllegalHomeViewController.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openOverHome(std::make_shared<IllegalHomeViewController>());
         auto& field = *page->plateNumberTextField();
         t.driver_->clear(field);
         t.driver_->type(field, "A12345");
         field.resignFirstResponder();
         t.advance(0.5);  // the plate's lookup runs
         EXPECT_TRUE(t.driver_->tap(*page->searchButton()));
         return page;
       }},
      {"lookups/SearchIllegalResultViewController.cpp",
       [](T& t) -> PagePtr {
         auto page = std::make_shared<SearchIllegalResultViewController>();
         auto model = std::make_shared<SearchIllegalModel>();
         model->carPlateArea = "京";
         model->carPlateNumber = "A12345";
         model->city = "北京";
         page->setModel(model);
         return t.openOverHome(page);
       }},
      {"valuation/CarValuationSelectCarHandle.cpp",
       [](T& t) -> PagePtr { return t.openOverHome(std::make_shared<CarValuationSelectCarModelController>()); }},
      {"mycars/BoughtCarsViewController.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openOverHome(std::make_shared<DeliveryScheduleSlideViewController>());
         page->barButtonClicked(1);
         return page;
       }},
      {"auction/AuctionViewController.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openCarPage(0);
         // The dealer has no deposit to bid with: the page says so, and he goes on.
         EXPECT_TRUE(t.driver_->tapText("取消"));
         return page;
       }},
      {"mycars/MyBidCarController.cpp", [](T& t) -> PagePtr { return t.openCarPage(1); }},
      {"mycars/MyBoughtCarController.cpp", [](T& t) -> PagePtr { return t.openCarPage(2); }},
      {"mycars/MySoldCarController.cpp", [](T& t) -> PagePtr { return t.openCarPage(3); }},
      {"discovery/ChooseLikeCarViewController.cpp",
       [](T& t) -> PagePtr {
         // A list that shows cars, so its reload does not put its own unmasked wheel over it.
         const nlohmann::json car = {{"id", "41001"}, {"auctionTitle", "本田雅阁 2013款 2.4L"}, {"auctionStatus", "1"}};
         t.reply("GetFavouriteAuctionList.ashx",
                 nlohmann::json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", {car}}}}}.dump());
         auto page = t.openOverHome(std::make_shared<ChooseLikeCarViewController>());
         t.advance(1);
         t.http().clearRules();
         page->sortBarClicked(ChooseLikeCarViewController::kStartingSoonest);
         return page;
       }},
      {"account/CustomerManagerListViewController.cpp",
       [](T& t) -> PagePtr {
         auto page = t.openOverHome(std::make_shared<CustomerManagerListViewController>());
         auto manager = std::make_shared<KDMCustomerManagerModel>();
         manager->masterName = "王经理";
         page->evaluateCustomerManagerAppraise(manager, "1", std::nullopt);
         return page;
       }},
      {"account/MyCenterViewController.cpp",
       [](T& t) -> PagePtr { return t.openOverHome(std::make_shared<MyCenterViewController>()); }},
  };
}

std::vector<Leaving> OverlayGoesWithItsPageTest::leavings() {
  using T = OverlayGoesWithItsPageTest;
  return {
      {"Escape", [](T& t) { t.shell_->pressBack(); }},
      {"a page opened from outside over it",
       [](T&) {
         MainNavigator::sharedInstance().presentViewController(
             platform::NavigationController::make(std::make_shared<CoveringPage>()));
       }},
      {"the session expired", [](T&) { MainNavigator::sharedInstance().showLogin(); }},
  };
}

TEST_P(OverlayGoesWithItsPageTest, NothingStaysOverTheWindowWhenThePageLeaves) {
  const auto& [loading, leaving] = GetParam();
  if (loading.root && std::string(leaving.name) == "Escape") GTEST_SKIP() << "back does not take the root page away";
  auto page = loading.start(*this);
  ASSERT_TRUE(page);
  advance(0.5);
  ASSERT_TRUE(overlayShows()) << "the page's loading does not show";
  ASSERT_NE(TaviProgressHUD::sharedView()->maskType(), TaviProgressHUD::MaskType::None);
  ASSERT_FALSE(tapReachesAPage()) << "the loading lets touches through";
  ASSERT_EQ(driver_->visiblePage(), page);
  ASSERT_FALSE(http().pending().empty()) << "the page's request is not out";

  leaving.leave(*this);
  advance(2);
  EXPECT_NE(driver_->visiblePage(), page) << out_.str();
  EXPECT_FALSE(overlayShows()) << "the loading stays over the window";
  EXPECT_TRUE(tapReachesAPage()) << "something over the window takes the tap";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Loading, Leaving>>& info) {
  std::string name = std::string(std::get<0>(info.param).source) + "_" + std::get<1>(info.param).name;
  for (auto& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, OverlayGoesWithItsPageTest,
                         ::testing::Combine(::testing::ValuesIn(OverlayGoesWithItsPageTest::loadings()),
                                            ::testing::ValuesIn(OverlayGoesWithItsPageTest::leavings())), caseName);

// The table above has a case for every source that shows a loading for a page, and no other.
TEST(OverlayGoesWithItsPageSourcesTest, TheTableHoldsEveryPagesLoading) {
  const char* root = std::getenv("KDM_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "ctest sets KDM_SOURCE_DIR to the source tree";
  // A loading show that names its page: one with a mask type and a page, or whose last argument is
  // no mask type (the page). Only a show that masks nothing may name none (the compiler sees to it).
  const std::regex loadingShow(R"(TaviProgressHUD::(?:show|showWithStatus|showWithMaskType|showProgress)\(([^;]*)\);)");
  const auto namesAPage = [](const std::string& arguments) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(arguments);
    while (std::getline(in, part, ',')) parts.push_back(part);
    const bool lastIsAMask = !parts.empty() && std::regex_search(parts.back(), std::regex("[Mm]ask"));
    return parts.size() >= 3 || !lastIsAMask;
  };
  std::set<std::string> found;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator(); ++it) {
    const auto relative = std::filesystem::relative(it->path(), root).generic_string();
    const auto name = it->path().filename().string();
    // The overlay's own file, the tests, the build trees and the other layers show none for a page.
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.' || relative == "tests" ||
                               relative == "ui" || relative == "platform" || relative == "demo")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || it->path().extension() != ".cpp") continue;
    const auto& entry = *it;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto m = std::sregex_iterator(text.begin(), text.end(), loadingShow); m != std::sregex_iterator(); ++m) {
      if (namesAPage((*m)[1].str())) found.insert(relative);
    }
  }
  std::set<std::string> listed;
  for (const auto& l : OverlayGoesWithItsPageTest::loadings()) listed.insert(l.source);
  EXPECT_EQ(found, listed);
}

}  // namespace
}  // namespace app::test
