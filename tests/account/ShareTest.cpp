// Sharing to the messaging app: when a share goes out at all, the thumbnail it carries, and the
// report to the share back end after the messaging app's answer.
#include <gtest/gtest.h>

#include "account/RecommendToFriendController.h"
#include "account/ScanAndSharePages.h"
#include "account/WXShareInstance.h"
#include "core/KDMWebViewController.h"
#include "money/LotteryViewController.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/Text.h"
#include "tests/account/AccountFixture.h"
#include "tests/support/TestPictures.h"

namespace app::test {
namespace {

using platform::MessagingResponse;

// Follows a share from shareType() through the scripted messaging SDK to the messaging app's
// answer and the report to the back end. WXShareInstance is a shared instance that keeps the kind
// and order of the running share between calls, so the order of calls matters: an answer is
// reported only when a share went out before it, and a rewarded share sets the kind back to -1.
// Some tests share directly, others through a lottery or web page. The last two only lay out the
// recommend page.
class ShareTest : public AccountTest {
 protected:
  // Sharing is possible by default; the first test takes away one condition at a time.
  void SetUp() override {
    AccountTest::SetUp();
    sdk().setInstalled(true);
    sdk().setApiSupported(true);
  }
  platform::ScriptedMessagingShareSdk& sdk() { return *services().shareSdk; }
  WXShareInstance& share() { return WXShareInstance::sharedInstance(); }
  // Plays the messaging app's answer, where 0 means shared. The run() lets the report go out and
  // its reply be handled, so callers can check the outcome straight away.
  void answer(int errCode, MessagingResponse::Kind kind = MessagingResponse::Kind::SendMessage) {
    share().onResponse(MessagingResponse{kind, errCode});
    run();
  }
  static nlohmann::json content(const std::string& icon = "") {
    return {{"title", "抽中大奖"}, {"content", "200元"}, {"icon", icon}, {"link", "http://s/1"}, {"orderId", "OD1001"}};
  }
};

TEST_F(ShareTest, AShareGoesOutOnlyThroughAnInstalledUpToDateMessagingApp) {
  // The refused cases come first: kind -1 and an empty order then show that a refused share leaves
  // nothing behind. The last case sends the message examined after the loop.
  struct Case {
    bool installed, supported;
    std::string overlay;
    std::size_t sent;
  } cases[] = {
      {false, true, kShareNotInstalledText, 0},
      {true, false, kShareTooOldText, 0},
      {true, true, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overlay);
    sdk().setInstalled(c.installed);
    sdk().setApiSupported(c.supported);
    const auto before = sdk().sentMessages().size();
    share().shareType(1, content());
    run();
    EXPECT_EQ(hudText(), c.overlay);
    // Clears the overlay for the next case and leaves time for a late message, which the count
    // below would catch.
    advance(5);
    EXPECT_EQ(sdk().sentMessages().size() - before, c.sent);
    if (c.sent == 0) {
      EXPECT_EQ(share().currentShareType(), -1);
      EXPECT_EQ(share().order(), "");
    }
  }
  const auto message = sdk().sentMessages().back();
  EXPECT_EQ(message.title, "抽中大奖");
  EXPECT_EQ(message.description, "200元");
  EXPECT_EQ(message.link, "http://s/1");
  EXPECT_TRUE(message.thumbnail.empty());
  // The order is kept after sending because the later report needs it.
  EXPECT_EQ(share().order(), "OD1001");
}

TEST_F(ShareTest, TheThumbnailLoadsInTheBackgroundAndIsLeftOutWhenItIsNoPicture) {
  const std::string png = solidPng(40, 40);
  replyText("icon-good.png", png);
  replyText("icon-bad.png", "<html>not found</html>");
  replyFailure("icon-gone.png");
  // Zero bytes means that the message still goes out, just without a picture. This covers a
  // successful reply that holds HTML, a failed request and an icon that is no address.
  struct Case {
    const char* icon;
    std::size_t bytes;
  } cases[] = {
      {"http://127.0.0.1:8100/Images/icon-good.png", png.size()},
      {"http://127.0.0.1:8100/Images/icon-bad.png", 0},
      {"http://127.0.0.1:8100/Images/icon-gone.png", 0},
      {"not an address", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    const auto before = sdk().sentMessages().size();
    share().shareType(1, content(c.icon));
    run();
    ASSERT_EQ(sdk().sentMessages().size() - before, 1u);
    EXPECT_EQ(sdk().sentMessages().back().thumbnail.size(), c.bytes);
  }
  const auto first = sdk().sentMessages().front().thumbnail;
  // The first message came from the good icon; its thumbnail must be the downloaded bytes
  // unchanged, not a re-encoded picture.
  EXPECT_EQ(std::string(first.begin(), first.end()), png);
  // A picture that takes its time keeps nobody waiting: the call returns at once, the message
  // goes out when the picture is in, and the wait is bounded.
  const auto before = sdk().sentMessages().size();
  // This address has no reply rule, so its request stays open until the test answers it by hand.
  share().shareType(1, content("http://127.0.0.1:8100/Images/icon-slow.png"));
  run();
  EXPECT_EQ(sdk().sentMessages().size(), before);
  auto pending = client_->pending();
  ASSERT_EQ(pending.size(), 1u);
  // The bound on the wait is the timeout of the picture request itself.
  EXPECT_EQ(lastRequestTo("icon-slow.png")->request.timeout, WXShareInstance::kThumbnailTimeout);
  // Stands in for the timeout running out; the message must then follow without a thumbnail.
  client_->answer(pending.front(), platform::ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
  run();
  ASSERT_EQ(sdk().sentMessages().size(), before + 1);
  EXPECT_TRUE(sdk().sentMessages().back().thumbnail.empty());
}

TEST_F(ShareTest, AnAnswerIsReportedOnceAndOnlyForAShareThatWentOut) {
  // Before any share: nothing is running, nothing is reported.
  answer(0);
  EXPECT_EQ(requestsTo("ShareBackUrl.ashx"), 0u);

  reply("ShareBackUrl.ashx", nlohmann::json{{"result", 0}});
  // Counts the callback, which may run only after a rewarded share.
  int refreshed = 0;
  share().shareType(0, content(), [&refreshed] { ++refreshed; });
  run();
  // A failed answer shows its text and sends no report, but the share stays open, so the
  // successful answer further down still counts for it.
  answer(-2);
  EXPECT_EQ(hudText(), kShareFailedText);
  EXPECT_EQ(requestsTo("ShareBackUrl.ashx"), 0u);
  EXPECT_EQ(share().currentShareType(), 0);  // a failed share keeps its kind
  // Code 0 alone is not enough: an answer of another kind is ignored.
  answer(0, MessagingResponse::Kind::Other);
  EXPECT_EQ(requestsTo("ShareBackUrl.ashx"), 0u);

  answer(0);
  // The first success was reported and closed the share, so this repeat finds none running and
  // sends nothing.
  answer(0);
  EXPECT_EQ(requestsTo("ShareBackUrl.ashx"), 1u);
  EXPECT_EQ(field(*lastRequestTo("ShareBackUrl.ashx"), "orderId"), "OD1001");
  EXPECT_EQ(field(*lastRequestTo("ShareBackUrl.ashx"), "sessionid"), kAccountSession);
  EXPECT_EQ(hudText(), kShareRewardedText);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(share().currentShareType(), -1);

  // All three failures read the same to the dealer, and none runs the callback: the counter stays
  // at the 1 from the rewarded share above.
  struct Case {
    const char* name;
    platform::ScriptedReply reply;
  } refusals[] = {
      {"refused", platform::ScriptedReply::withBody(R"({"result":6,"message":"已分享过"})")},
      {"unreachable", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect)},
      {"no JSON", platform::ScriptedReply::withBody("<html></html>")},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    // Drops the earlier success rule, so this case's reply is the one given.
    client_->clearRules();
    client_->replyTo("ShareBackUrl.ashx", c.reply);
    share().shareType(1, content(), [&refreshed] { ++refreshed; });
    run();
    answer(0);
    EXPECT_EQ(hudText(), kShareReportFailedText);
    EXPECT_EQ(refreshed, 1);
  }
}

TEST_F(ShareTest, TheLotteryPagesShareWithoutContentReportsAnEmptyOrder) {
  // Both tests that share from a page install the handlers first; the others call WXShareInstance
  // directly.
  installShareHandlers();
  reply("ShareBackUrl.ashx", nlohmann::json{{"result", 0}});
  auto lottery = std::make_shared<LotteryViewController>();
  lottery->setUrlString(LotteryViewController::lotteryAddress());
  lottery->shareToWeiXin();
  run();
  ASSERT_EQ(sdk().sentMessages().size(), 1u);
  EXPECT_EQ(share().currentShareType(), 1);
  const auto message = sdk().sentMessages().back();
  // Without content the fields stay empty, but the message is sent all the same.
  EXPECT_EQ(message.title, "");
  EXPECT_EQ(message.link, "");
  EXPECT_TRUE(message.thumbnail.empty());
  answer(0);
  // The report still goes out, with orderId present and empty.
  EXPECT_EQ(field(*lastRequestTo("ShareBackUrl.ashx"), "orderId"), "");
}

TEST_F(ShareTest, AWebPageSharesThroughItsLinkAndReloadsAfterTheReward) {
  installShareHandlers();
  reply("ShareBackUrl.ashx", nlohmann::json{{"result", 0}});
  platform::WebView::scriptPage("http://127.0.0.1:8100/m/Banner/1.html", {"活动", std::nullopt, 1.0, {}});
  auto web = std::make_shared<KDMWebViewController>();
  web->openURL("http://127.0.0.1:8100/m/Banner/1.html");
  show(web);
  advance(2);
  // The first load must be over, or the check for a reload at the end would prove nothing.
  ASSERT_FALSE(web->webView()->isLoading());
  // Valid JSON without any fields is dropped just like text that is no JSON. The last case lacks
  // content, icon and link and is still sent.
  struct Case {
    std::string json;
    std::size_t sent;
  } cases[] = {{"{}", 0}, {"not json", 0}, {R"({"title":"好车","orderId":"OD1002"})", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto before = sdk().sentMessages().size();
    web->shareToWeiXin(c.json);
    run();
    EXPECT_EQ(sdk().sentMessages().size() - before, c.sent);
  }
  EXPECT_EQ(share().currentShareType(), 1);
  answer(0);
  EXPECT_EQ(hudText(), kShareRewardedText);
  EXPECT_TRUE(web->webView()->isLoading());  // the page loads itself again
  advance(2);
  // Scripted pages are static and would outlive this test.
  platform::WebView::resetScriptedPages();
}

TEST_F(ShareTest, TheRecommendPageIsTheSameForEveryone) {
  auto page = std::make_shared<RecommendToFriendController>();
  show(page);
  page->mainTableView()->layoutIfNeeded();
  EXPECT_EQ(page->title(), "推荐给好友");
  EXPECT_EQ(page->mainTableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(page->qrMessageLable()->text(), kRecommendQRMessage);
  // The message wraps at the 375-point screen width less 28, that is 347 points.
  EXPECT_EQ(page->qrMessageLable()->preferredMaxLayoutWidth(), 375 - 28);
  EXPECT_TRUE(driver_->findByText(kRecommendQRMessage));
  EXPECT_TRUE(picture("recommend"));
}

// The download link wraps under the message on every screen width, whole and without running
// into the message.
TEST_F(ShareTest, TheRecommendPagesLinkFitsUnderItsMessageOnEveryScreen) {
  for (const double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    // The width has to be set before the page is created, since its labels are laid out for the
    // current screen.
    platform::environment().setScreen({width, 568, 2});
    auto page = std::make_shared<RecommendToFriendController>();
    // Asking for the view builds it without showing the page.
    ASSERT_TRUE(page->view());
    auto link = page->appUrlMessageLable();
    // Measures the height the text needs at the label's actual width; a smaller frame would cut
    // the wrapped link.
    EXPECT_GE(link->frame().height(), link->sizeThatFits({link->frame().width(), 0}).height);
    EXPECT_GE(link->frame().y(), page->qrMessageLable()->frame().maxY());
  }
}

}  // namespace
}  // namespace app::test
