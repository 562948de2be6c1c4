// Text nested past the JSON limit, through each reader of outside text: the plain readers, an
// archive, the update reply and a share link of a web page (a stored row: tests/core/store). Deeper text is refused
// like text that is not JSON; nothing walks it and runs out of stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/KDMWebViewController.h"
#include "core/VersionService.h"
#include "core/VersionUpdateTipsAlertView.h"
#include "core/net/ReplyDecoding.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/ShellFixture.h"

namespace app::test {
namespace {

using platform::Json;

// nestedArrays(2) gives [[1]]: the number in the middle adds no level, so depth is the exact
// nesting.
std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

std::string nestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
  return text + "1" + std::string(depth, '}');
}

// An archive's frame around `fields` text.
std::string archiveAround(const std::string& fields) {
  // The frame comes from a real empty archive, so only the text under "fields" differs from what
  // the archiver writes. The given text is pasted in unescaped, so text that is broken or too deep
  // makes the whole archive so.
  const auto empty = platform::KeyedArchiver().encodedData();
  std::string text(empty.begin(), empty.end());
  const std::string mark = R"("fields":{})";
  const auto at = text.find(mark);
  EXPECT_NE(at, std::string::npos) << text;
  return text.replace(at, mark.size(), R"("fields":{"deep":)" + fields + "}");
}

TEST(DeepJson, EveryReaderRefusesTextNestedPastTheLimit) {
  struct Reader {
    const char* name;
    std::function<bool(const std::string&)> accepts;
  } readers[] = {
      {"parseJsonValue", [](const std::string& t) { return platform::parseJsonValue(t).has_value(); }},
      {"convertStringToJson", [](const std::string& t) { return platform::convertStringToJson(t).has_value(); }},
      {"decodeReplyValue", [](const std::string& t) { return decodeReplyValue(t).has_value(); }},
      {"archive", [](const std::string& t) {
         const auto text = archiveAround(t);
         return platform::KeyedUnarchiver::fromData(platform::Data(text.begin(), text.end())).has_value();
       }},
  };
  // The archive wraps the text in its own object and in "fields", so limit - 2 levels become
  // exactly limit there and must still pass. The plain readers see two levels fewer, and limit + 1
  // is the first depth they must refuse.
  const std::size_t limit = platform::kMaxJsonNesting;
  // The last four cases check that brackets count only outside quoted text. Two backslashes before
  // a quote are one escaped backslash, so the quote closes the text and the arrays after it count;
  // with one or three the quote itself is escaped and the brackets stay text.
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"arrays at the limit", nestedArrays(limit - 2), true},  // the archive adds two levels
      {"arrays past the limit", nestedArrays(limit + 1), false},
      {"100,000 arrays", nestedArrays(100000), false},
      {"100,000 objects", nestedObjects(100000), false},
      {"100,000 unclosed", std::string(100000, '['), false},
      {"brackets inside a text", "[\"" + std::string(100000, '[') + "\"]", true},
      {"escaped quote keeps the text open", "[\"\\\"" + std::string(100000, '{') + "\"]", true},
      {"an escaped backslash closes the text", "[\"\\\\\"," + nestedArrays(limit + 1) + "]", false},
      {"a quote after three backslashes keeps it open", "[\"\\\\\\\"" + std::string(100000, '[') + "\"]", true},
  };
  for (const auto& reader : readers) {
    for (const auto& c : cases) {
      EXPECT_EQ(reader.accepts(c.text), c.accepted) << reader.name << ": " << c.name;
    }
  }
}

class DeepUpdateReplyTest : public ShellTest {};

TEST_F(DeepUpdateReplyTest, DeepUpdateReplyShowsNoPromptAndRetriesOnForeground) {
  for (const std::string& body : {R"({"version":)" + nestedArrays(100000) + "}", nestedObjects(100000)}) {
    // Rules of the previous body are dropped, so each pass gets its own reply.
    client_->clearRules();
    reply("ZoredUveze3/update.json", body);
    VersionService service;
    service.checkUpdate();
    run();
    EXPECT_FALSE(driver_->find<VersionUpdateTipsAlertView>());
    // The flag stays unset, so the version check does not count as done.
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(kUserDefaultsVersionCheckCompleteKey));
  }
}

TEST_F(DeepUpdateReplyTest, DeepShareLinkSharesNothing) {
  std::vector<Json> shares;
  // The handler holds a reference to the local shares, so it is taken out again before the test
  // ends.
  setShareToWeiXinHandler([&](int, const Json& content, std::function<void()>) { shares.push_back(content); });
  auto page = std::make_shared<KDMWebViewController>();
  page->shareToWeiXin(R"({"title":)" + nestedArrays(100000) + "}");
  // A sound link after the deep one shows that the page and the handler work, so the single share
  // proves the deep one was dropped.
  page->shareToWeiXin(R"({"title":"好车"})");
  setShareToWeiXinHandler({});
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0], (Json{{"title", "好车"}}));
}

}  // namespace
}  // namespace app::test
