// The lottery pieces nothing in the app reaches: the lottery page opened at the share host's
// lottery address with its strip, its close and its share through the app's handler; and the
// share content looked up by link.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/PushLikePresentation.h"
#include "money/GetInfoByALinkManager.h"
#include "money/LotteryViewController.h"
#include "tests/money/MoneyFixture.h"

namespace app::test {
namespace {

// Exercises the lottery page and the link lookup on the fixture's scripted client and virtual
// clock. One test opens the page modally, takes it out of the presented navigation stack, then
// checks its request, strip, share handler and closing. The other runs a table of links, each with
// its own scripted reply, and checks which of the two blocks fires and what was sent.
class LotteryPageTest : public MoneyTest {};

TEST_F(LotteryPageTest, OpensAtTheLotteryAddressUnderAnOrangeStripAndSharesThroughTheApp) {
  auto root = std::make_shared<platform::ViewController>();
  show(root);
  // The address passed here must have no effect: the request checked below still ends in the
  // lottery path.
  openLottoerWithUrlString(*root, "http://elsewhere/ignored");
  advance(1);
  auto presented = driver_->presentedPages();
  ASSERT_FALSE(presented.empty());
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(presented.back());
  ASSERT_TRUE(nav);
  auto page = std::dynamic_pointer_cast<LotteryViewController>(nav->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->webView()->request());
  EXPECT_TRUE(page->webView()->request()->url.ends_with("/share/LuckDraw/MobileLottery.aspx"))
      << page->webView()->request()->url;
  ASSERT_TRUE(page->orangeStrip());
  EXPECT_DOUBLE_EQ(page->orangeStrip()->frame().size.height, LotteryViewController::kStripHeight);
  EXPECT_EQ(page->orangeStrip()->superview().get(), nav->navigationBar().get());
  EXPECT_TRUE(useKDMPresentAnimation(*page));

  page->shareToWeiXin();  // no handler yet: nothing happens
  std::optional<std::string> shared;
  LotteryViewController::setShareHandler([&](const std::string& url) { shared = url; });
  page->shareToWeiXin();
  EXPECT_EQ(shared, page->urlString());

  page->closeLotteryWebview();
  advance(1);
  EXPECT_TRUE(driver_->presentedPages().empty());
}

TEST_F(LotteryPageTest, TheLookupByLinkSendsTheQuerysPairAndTheSession) {
  struct Case {
    const char* name;
    const char* link;
    std::optional<std::string> body;  // none: no request is sent, or the transport fails
    bool content;
  } cases[] = {
      {"no query", "http://127.0.0.1:8100/share/LuckDraw/Share.ashx", std::nullopt, false},
      {"a JSON object", "http://127.0.0.1:8100/share/LuckDraw/Share.ashx?orderId=OD1001",
       R"({"result":1,"title":"t"})", true},
      {"not JSON", "http://127.0.0.1:8100/share/LuckDraw/Share.ashx?orderId=OD1001", "<html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is scripted before the manager exists, so it is ready whenever the request goes
    // out. The case without a query scripts none.
    if (c.body) replyText("Share.ashx", *c.body);
    std::optional<platform::Json> content;
    std::optional<std::string> text;
    {
      // The local handle is gone before run() delivers anything, so the outcome must reach the
      // blocks without the caller keeping the manager. The blocks are also set after initWithUrl
      // returns, and even the link without a query must still report its failure to them.
      auto manager = GetInfoByALinkManager::initWithUrl(c.link);
      manager->setSuccess([&](const platform::Json& reply) { content = reply; });
      manager->setFailBlock([&](const std::string& failure) { text = failure; });
    }
    run();
    EXPECT_EQ(content.has_value(), c.content);
    // Exactly one outcome is expected per case: content with no text, or the failure text with no
    // content. The "<html>" body arrives with status 200 and still counts as a failure.
    EXPECT_EQ(text, c.content ? std::nullopt : std::optional<std::string>(GetInfoByALinkManager::kLinkFailedText));
    if (c.body) {
      auto request = client_->lastRequest("Share.ashx");
      ASSERT_TRUE(request);
      EXPECT_EQ(field(*request, "orderId"), "OD1001");
      EXPECT_EQ(field(*request, "sessionId"), kSessionId);
      EXPECT_EQ(request->absoluteUrl.find('?'), std::string::npos) << "the query travels in the body";
    }
  }
}

}  // namespace
}  // namespace app::test
