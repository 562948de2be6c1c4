#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/services/Telephone.h"

namespace app::test {
using namespace ::platform;
namespace {

class Telephone : public ::testing::Test {
 protected:
  void SetUp() override { environment().reset(); }
  // The environment outlives a test, so the refusing handler set below must not stay behind for
  // the next one.
  void TearDown() override { environment().reset(); }
};

TEST_F(Telephone, LinkKeepsOnlyDialableCharacters) {
  struct Case {
    std::string number;
    std::string link;
  };
  // Kept characters close up in their order, so digits from separate parts join: "转 6" adds its 6
  // to the number. Without an ASCII digit the link is empty.
  const std::vector<Case> cases = {
      {"4008001234", "tel://4008001234"},
      {"400-800-1234", "tel://400-800-1234"},
      {" (010) 6543 2100 ", "tel://01065432100"},  // brackets and spaces dropped
      {"+86 138 0013 8000", "tel://+8613800138000"},
      {"010-12345678,123#", "tel://010-12345678,123#"},
      {"*21*13800138000;", "tel://*21*13800138000;"},
      {"电话：010-8888 8888 转 6", "tel://010-888888886"},
      {"tel://12345", "tel://12345"},                   // a link given as number is not doubled
      {"12345\n@example.com/x?y=1", "tel://123451"},
      {"１２３", ""},                                     // full-width digits are not dialled
      {"", ""},
      {"  ", ""},
      {"--,;#*+", ""},                                   // punctuation alone dials nothing
      {"无", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(telephoneLink(c.number), c.link);
  }
}

TEST_F(Telephone, CallOpensTheLinkThroughTheEnvironmentOrNothing) {
  EXPECT_TRUE(callTelephone("400 800 1234"));
  EXPECT_FALSE(callTelephone("暂无"));
  EXPECT_FALSE(callTelephone(""));
  // Comparing the whole list also proves that the two texts without digits opened nothing.
  EXPECT_EQ(environment().openedURLs(), std::vector<std::string>{"tel://4008001234"});

  environment().setOpenURLHandler([](const std::string&) { return false; });
  EXPECT_FALSE(callTelephone("10086"));
  // A refused link is still recorded, so false above means refused, not skipped.
  EXPECT_EQ(environment().openedURLs().back(), "tel://10086");
}

}  // namespace
}  // namespace app::test
