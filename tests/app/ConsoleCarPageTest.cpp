// The console's `car ID` after sign-in: it says what became of the car page it opened, once the
// page has its car or has closed again (an ended auction), and shows the screen then.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/ConsoleCarPage.h"
#include "app/MainNavigator.h"
#include "core/session/UserManager.h"
#include "tests/app/SignedInShellTest.h"

namespace app::test {
namespace {

class ConsoleCarPageTest : public SignedInShellTest {
 protected:
  // Runs `car ARGS` and lets the app run for `seconds`; the answer, when there was one.
  std::optional<std::string> car(const std::string& args, double seconds = 3) {
    std::optional<std::string> answer;
    ConsoleCarPage::open(args, [&](const std::string& text) { answer = text; }, [] { return std::string("[screen]"); });
    advance(seconds);
    return answer;
  }
};

TEST_F(ConsoleCarPageTest, SaysWhetherThePageOpenedOrClosedAgain) {
  EXPECT_EQ(car("31001"), "sign in first\n");
  MainNavigator::sharedInstance().showHome();
  runUntilIdle();
  EXPECT_EQ(car("31001 31002"), "usage: car ID\n");
  struct Case {
    const char* name;
    const char* reply;
    const char* answer;
  } cases[] = {
      {"an ended auction", R"({"result":"1","message":"当前拍品已结束"})",
       "the car page of 31007 closed again, showing \"当前拍品已结束\"\n[screen]"},
      {"a live car", R"({"result":"0","data":{"publishID":"31007","title":"日产 轩逸"}})",
       "opened the car page of 31007\n[screen]"},
  };
  for (const auto& c : cases) {
    http().replyTo("GetAuctionDetail", platform::ScriptedReply::withBody(c.reply));
    EXPECT_EQ(car("31007"), std::optional<std::string>(c.answer)) << c.name;
  }
  // Twice in a row: the second page opens like the first (it is over the tab bar, and goes with home).
  const auto again = car("31007");
  EXPECT_EQ(again, std::optional<std::string>("opened the car page of 31007\n[screen]"));
}

}  // namespace
}  // namespace app::test
