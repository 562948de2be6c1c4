/*
 * Tests the include rules at two levels: single paths and lines handed straight to the checker,
 * and whole folder trees read from disk. The table tests need no files, because the checker works
 * from a relative path and a text. The tree tests run the same rules over the real sources, whose
 * root comes from the environment, and over a small tree planted in the temporary directory.
 * Violations are compared as their described text, so a wrong file, line, path or reason all show
 * up as a difference.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layers/IncludeCheck.h"

namespace app::testing {
namespace {

// Turns violations into "file:line: includes ..." strings, which compare with == and print
// readably when a test fails.
std::vector<std::string> described(const std::vector<IncludeCheck::Violation>& violations) {
  std::vector<std::string> lines;
  for (const auto& v : violations) lines.push_back(IncludeCheck::describe(v));
  return lines;
}

TEST(IncludeCheckTest, EveryIncludeOfTheTreeFollowsTheTable) {
  const char* source = std::getenv("KDM_SOURCE_DIR");
  // Has to stop the test here, since building a path from a null pointer is undefined.
  ASSERT_NE(source, nullptr) << "ctest sets KDM_SOURCE_DIR to the source tree";
  // checkTree skips top folders that do not exist, so a wrong root would yield no violations and
  // pass. Asking for "core" first rules that out.
  ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(source) / "core")) << source;
  const auto violations = IncludeCheck::checkTree(source);
  for (const auto& line : described(violations)) ADD_FAILURE() << line;
}

// Pairs of an including file and an included path, none of which has to exist. A file in an
// unlisted subfolder is judged by the nearest listed one: "core/login/LoginViewController.cpp"
// counts as "core", so it may use neither ui nor login.
TEST(IncludeCheckTest, DirectionsOfTheTable) {
  struct Case {
    const char* file;
    const char* include;
    bool allowed;
  } cases[] = {
      {"platform/ui/View.cpp", "platform/foundation/Json.h", true},
      {"platform/foundation/Json.cpp", "platform/ui/View.h", false},
      {"platform/net/HttpClient.cpp", "core/net/NetworkAPIEngine.h", false},
      {"platform/shell/Shell.cpp", "platform/render/Render.h", true},
      {"ui/KDMAlertView.cpp", "core/BaseViewController.h", false},
      {"core/util/Decimal.cpp", "core/net/ModelBase.h", false},
      {"core/net/ModelBase.cpp", "core/util/Function.h", true},
      {"core/BaseViewController.cpp", "core/session/UserManager.h", false},
      {"login/LoginViewController.cpp", "core/BaseViewController.h", true},
      {"login/LoginViewController.cpp", "ui/TaviProgressHUD.h", true},
      {"core/login/LoginViewController.cpp", "ui/TaviProgressHUD.h", false},  // no folder of core uses ui
      {"core/login/LoginViewController.cpp", "login/LoginViewController.h", false},
      {"core/session/UserManager.cpp", "ui/TaviProgressHUD.h", false},
      {"core/BaseViewController.cpp", "ui/KDMAlertView.h", false},
      {"ui/TaviProgressHUD.cpp", "login/LoginViewController.h", false},
      {"account/NewRegisterViewController.cpp", "login/LoginViewController.h", true},
      {"cardetail/CarDetailPage.cpp", "login/LoginViewController.h", false},
      {"core/MainPage.cpp", "discovery/LocationManager.h", false},
      {"core/MainPage.cpp", "app/AppDelegate.h", false},
      {"core/MainPage.cpp", "platform/render/Render.h", false},
      {"auction/AuctionViewController.cpp", "cardetail/CarDetailModel.h", true},
      {"auction/AuctionViewController.cpp", "auction/channel/KDMSocketConnection.h", true},
      {"auction/channel/KDMSocketConnection.cpp", "auction/AuctionViewController.h", false},
      {"cardetail/CarDetailModel.cpp", "auction/AuctionViewController.h", false},
      {"auction/AuctionViewController.cpp", "discovery/LocationManager.h", false},
      {"auction/AuctionViewController.cpp", "money/TopUpPage.h", false},
      {"auction/AuctionViewController.cpp", "discovery/requests/FollowAPI.h", false},
      {"auction/AuctionViewController.cpp", "core/net/KDMPayAttentionAPI.h", true},
      {"discovery/cars/CarListPage.cpp", "auction/AuctionViewController.h", true},
      {"valuation/ValuePage.cpp", "lookups/LookupCities.h", true},
      {"lookups/LookupPage.cpp", "valuation/ValuePage.h", false},
      {"money/Coupons.cpp", "account/APNsShare.h", false},
      {"account/MorePage.cpp", "money/Deposit.h", true},
      {"discovery/HomeViewController.cpp", "app/MainNavigator.h", false},
      {"demo/Server.cpp", "app/AppDelegate.h", false},
      {"app/AppDelegate.cpp", "account/APNsShare.h", true},
      {"app/AppDelegate.cpp", "tests/support/LiveServerTestBase.h", false},
      {"tests/app/AppShellTest.cpp", "app/AppDelegate.h", true},
      {"bench/app/launch.cpp", "app/AppDelegate.h", true},
      {"core/net/NetworkAPIEngine.cpp", "KdmConfig.h", true},  // the generated config is no folder
      {"core/net/NetworkAPIEngine.cpp", "curl/curl.h", true},
  };
  for (const auto& c : cases) {
    // Each pair is tried in three spellings, with '%' replaced by the path. Angle brackets are
    // held to the same rules as quotes, and spaces around '#' or a trailing comment must not hide
    // an include.
    for (const char* form : {"#include \"%\"", "#include <%>", "  #  include \"%\"  // why"}) {
      std::string line = form;
      line.replace(line.find('%'), 1, c.include);
      const auto violations = IncludeCheck::checkFile(c.file, line + "\n");
      EXPECT_EQ(violations.empty(), c.allowed) << c.file << " <- " << line;
    }
  }
}

// A folder matches only when a '/' follows it in the path. So "corel/Thing.h" is not in "core",
// and a bare "core" belongs to no folder. "auction/channel/deep/Frame.h" matches both "auction"
// and "auction/channel", and the longer one wins.
TEST(IncludeCheckTest, FolderIsTheLongestPrefixOfTheTable) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"core/net/ModelBase.h", "core/net"},
      {"core/RootNavigation.h", "core"},
      {"auction/channel/deep/Frame.h", "auction/channel"},
      {"auction/AuctionHall.h", "auction"},
      {"corel/Thing.h", ""},
      {"core", ""},
      {"tests/support/X.h", "tests"},
      {"scripts/x.cpp", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(IncludeCheck::folderOf(c.path), c.folder) << c.path;
}

// A planted tree: the check names each bad include with its file and line, and only those.
TEST(IncludeCheckTest, PlantedBadIncludesAreNamedWithFileAndLine) {
  // The process id keeps test processes running at the same time out of each other's tree. The
  // removal below clears what an earlier run with the same id may have left.
  const auto root = std::filesystem::temp_directory_path() / ("kdm-include-check-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // the check reads it.
  auto plant = [&](const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << text;
  };
  plant("core/Page.cpp",
        "#include \"core/Page.h\"\n"
        "\n"
        "// #include \"app/AppDelegate.h\" is not an include\n"
        "#include \"discovery/LocationManager.h\"\n");
  plant("core/Page.h", "#pragma once\n#include \"platform/ui/View.h\"\n");
  plant("platform/ui/View.cpp", "#include <string>\n#include \"core/util/Function.h\"\n");
  plant("discovery/Home.cpp", "#include \"core/Page.h\"\n#include \"app/MainNavigator.h\"\n");
  // These last three bad includes must go unreported: "tests" and "build" are not top folders of
  // the table, so they are never walked, and a .txt file is not a source file.
  plant("tests/core/PageTest.cpp", "#include \"app/AppDelegate.h\"\n");
  plant("core/notes.txt", "#include \"app/AppDelegate.h\"\n");
  plant("build/core/Generated.cpp", "#include \"app/AppDelegate.h\"\n");

  const auto lines = described(IncludeCheck::checkTree(root));
  std::filesystem::remove_all(root);
  // The order matters: checkTree sorts the files by path, so core comes before discovery and
  // platform.
  const std::vector<std::string> expected{
      "core/Page.cpp:4: includes \"discovery/LocationManager.h\": core may not use discovery",
      "discovery/Home.cpp:2: includes \"app/MainNavigator.h\": discovery may not use app",
      "platform/ui/View.cpp:2: includes \"core/util/Function.h\": platform/ui may not use core/util",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace app::testing
