/*
 * Runs the web page controller against scripted pages with fixed load times, covering share links,
 * progress, titles, history, load errors and the lottery notice. Tests open an address from the
 * root page, move the clock past the slide and the load, then tap links or buttons and inspect the
 * controller. Share requests go to a handler that only records them, along with the refresh
 * callback a test can call later. Page scripts and the handler are global, so setup installs them
 * and teardown removes them.
 */
#include <gtest/gtest.h>

#include "core/KDMWebViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "tests/core/PagesFixture.h"

namespace app::test {
namespace {

using platform::Json;
using platform::ScriptedPage;
using platform::WebView;

constexpr char kHelp[] = "https://m.example.com/help";
constexpr char kNext[] = "https://m.example.com/next";

class WebPageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    WebView::scriptPage(kHelp, ScriptedPage{"帮助中心", std::nullopt, 0.2, {}});
    WebView::scriptPage(kNext, ScriptedPage{"下一页", std::nullopt, 0.2, {}});
    setShareToWeiXinHandler([this](int type, const Json& content, std::function<void()> refresh) {
      shares.push_back({type, content});
      refreshShare = std::move(refresh);
    });
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, so it must be gone before the fixture is.
    setShareToWeiXinHandler({});
    refreshShare = {};
    PagesTest::TearDown();
    WebView::resetScriptedPages();
  }
  // Opens `url` from the root page and lets the slide and the load finish.
  std::shared_ptr<KDMWebViewController> open(const std::string& url, std::optional<Json> params = std::nullopt) {
    openURL(*root_, url, params);
    advance(1);
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(root_->presentedViewController());
    return nav ? std::dynamic_pointer_cast<KDMWebViewController>(nav->topViewController()) : nullptr;
  }

  std::vector<std::pair<int, Json>> shares;
  std::function<void()> refreshShare;
};

// The argument is a JSON string literal with its outer quotes, whose content is itself JSON. It is
// percent-encoded to fit behind the mark.
std::string shareLink(const std::string& quotedJson) {
  return std::string("objc://shareToWeiXin#") + platform::percentEncode(quotedJson);
}

TEST_F(WebPageTest, ShareLinksAskForAShareInsteadOfLoading) {
  struct Case {
    const char* name;
    std::string link;
    bool loads;
    std::optional<Json> shared;
  } cases[] = {
      {"quoted object with escaped quotes", shareLink(R"("{\"title\":\"好车\",\"link\":\"http://s.example.com/1\"}")"),
       false, Json{{"title", "好车"}, {"link", "http://s.example.com/1"}}},
      {"quoted array", shareLink(R"("[1,2]")"), false, std::nullopt},
      {"quoted text that is not JSON", shareLink(R"("not json")"), false, std::nullopt},
      {"nothing after the mark", "objc://shareToWeiXin#", true, std::nullopt},
      {"only the quotes", shareLink(R"("")"), true, std::nullopt},
      {"broken escape", "objc://shareToWeiXin#%ZZ", true, std::nullopt},
      {"another scheme", std::string(kNext) + "#part", true, std::nullopt},
  };
  auto page = open(kHelp);
  ASSERT_NE(page, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shares.clear();
    // The return value says whether the link is loaded as an ordinary one. Quoted content that is
    // not a usable object is swallowed without a share; links with empty or undecodable content
    // load like any other.
    EXPECT_EQ(page->webView()->tapLink(c.link), c.loads);
    ASSERT_EQ(shares.size(), c.shared ? 1u : 0u);
    if (c.shared) {
      EXPECT_EQ(shares[0].first, 1);
      EXPECT_EQ(shares[0].second, *c.shared);
    }
    // Lets a load started by this link finish before the next one is tapped.
    advance(1);
  }
}

// A page's links are what a finger taps: a share link among them asks for the share and stays, a
// relative one loads in the same page, whose title follows the new document.
TEST_F(WebPageTest, APagesLinksAnswerAFingersTap) {
  ScriptedPage help{"帮助中心", std::nullopt, 0.2, {}, "分享给朋友\n下一页"};
  // Each link is tied to a line of the text, counted from 0. The second is relative and resolves
  // against the help page's address to the next page.
  help.links = {{0, shareLink(R"("{\"title\":\"好车\"}")")}, {1, "next"}};
  WebView::scriptPage(kHelp, help);
  auto page = open(kHelp);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(driver_->tapText("分享给朋友"));
  advance(1);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].second, (Json{{"title", "好车"}}));
  EXPECT_EQ(page->webView()->request()->url, kHelp);
  // A share link leaves no entry in the history.
  EXPECT_FALSE(page->webView()->canGoBack());
  ASSERT_TRUE(driver_->tapText("下一页"));
  advance(1);
  EXPECT_EQ(page->webView()->request()->url, kNext);
  EXPECT_EQ(page->title(), "下一页");
  EXPECT_TRUE(page->webView()->canGoBack());
}

TEST_F(WebPageTest, ReportedShareReloadsThePageAddress) {
  auto page = open(kHelp);
  page->webView()->tapLink(kNext);
  advance(1);
  page->webView()->tapLink(shareLink(R"("{\"title\":\"t\"}")"));
  ASSERT_TRUE(refreshShare);
  // The page has moved on to the next address by now, yet the refresh returns to the one it was
  // opened with.
  refreshShare();
  advance(1);
  EXPECT_EQ(page->webView()->request()->url, kHelp);
}

TEST_F(WebPageTest, FakeProgressCreepsOnOneTimerAndFillsAtTheEnd) {
  // A load of 3 seconds leaves time to watch each stage of the bar.
  WebView::scriptPage(kHelp, ScriptedPage{"帮助中心", std::nullopt, 3.0, {}});
  openURL(*root_, kHelp);
  // Starts the load without advancing the clock, so the bar is caught at zero.
  sched_->runUntilIdle();
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(root_->presentedViewController());
  auto page = std::dynamic_pointer_cast<KDMWebViewController>(nav->topViewController());
  auto bar = page->progressView();
  ASSERT_NE(page->progressTimer(), nullptr);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->progress(), 0);
  advance(0.5);  // 25 ticks of 0.02
  // A tick takes 0.02 seconds, so 25 ticks of 0.02 give 0.5; the tolerance allows for one tick
  // more or less.
  EXPECT_NEAR(bar->progress(), 0.5, 0.021);
  // 35 ticks in all: 30 bring the bar from 0.5 to 0.8, and the other 5 add only 0.0001 each.
  advance(0.7);  // 30 ticks of 0.01, then the creep
  EXPECT_GE(bar->progress(), 0.8);
  EXPECT_LT(bar->progress(), 0.82);
  const double creeping = bar->progress();
  advance(1.0);
  EXPECT_NEAR(bar->progress(), creeping + 50 * 0.0001, 0.0002);

  // A second load starting meanwhile keeps the one timer.
  auto timer = page->progressTimer();
  page->webView()->loadRequest({kNext});
  sched_->runUntilIdle();
  EXPECT_EQ(page->progressTimer(), timer);
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), 1u);

  // Only 2.4 seconds have passed, so the first load could not have finished by itself. The bar
  // stays visible when full, then hides and returns to zero for the next load.
  advance(0.2);  // the second load finishes
  EXPECT_EQ(page->progressTimer(), nullptr);
  EXPECT_EQ(bar->progress(), 1);
  EXPECT_FALSE(bar->isHidden());
  advance(0.5);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->progress(), 0);
}

TEST_F(WebPageTest, TitleFollowsTheDocumentUnlessFixed) {
  auto page = open(kHelp);
  EXPECT_TRUE(page->isAutoDisplayTitle());
  EXPECT_EQ(page->title(), "帮助中心");
  EXPECT_EQ(page->navigationItem().rightBarButtonItem(), nullptr);
  page->webView()->tapLink(kNext);
  advance(1);
  EXPECT_EQ(page->title(), "下一页");
  // The root page presents each opened page, so the first one has to leave before another is
  // opened.
  root_->dismissViewControllerAnimated(false);
  advance(1);

  // A title passed in switches off following the document, and the close button appears only when
  // asked for.
  auto fixed = open(kHelp, Json{{kKDMWebViewParamsTitleKey, "常见问题"}, {kKDMWebViewParamsShouldShowCloseButtonKey, 1}});
  EXPECT_FALSE(fixed->isAutoDisplayTitle());
  EXPECT_EQ(fixed->title(), "常见问题");
  fixed->webView()->tapLink(kNext);
  advance(1);
  EXPECT_EQ(fixed->title(), "常见问题");
  EXPECT_NE(fixed->navigationItem().rightBarButtonItem(), nullptr);
}

TEST_F(WebPageTest, BackGoesThroughTheHistoryAndCloseLeavesAtOnce) {
  auto page = open(kHelp, Json{{kKDMWebViewParamsShouldShowCloseButtonKey, 1}});
  auto back = page->navigationItem().leftBarButtonItem()->customView();
  page->webView()->tapLink(kNext);
  advance(1);
  ASSERT_TRUE(driver_->tap(*back));
  advance(1);
  EXPECT_EQ(page->webView()->request()->url, kHelp);
  EXPECT_NE(root_->presentedViewController(), nullptr);
  // With no history left, the same button closes the page instead of going back.
  ASSERT_TRUE(driver_->tap(*back));
  advance(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);

  page = open(kHelp, Json{{kKDMWebViewParamsShouldShowCloseButtonKey, 1}});
  page->webView()->tapLink(kNext);
  advance(1);
  // Makes sure there is history to go back to, so that leaving at once is due to the close button.
  ASSERT_TRUE(page->webView()->canGoBack());
  ASSERT_TRUE(driver_->tapText("关闭"));
  advance(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(WebPageTest, FailedLoadShowsTheErrorViewAndATapRetries) {
  WebView::scriptPage(kHelp, ScriptedPage{"", platform::WebError{platform::kWebErrorCannotFindHost, "no host"}, 0.1, {}});
  auto page = open(kHelp);
  EXPECT_FALSE(page->networkErrorView()->isHidden());
  EXPECT_TRUE(page->webView()->isHidden());
  EXPECT_TRUE(page->progressView()->isHidden());

  // The script is replaced before the tap, so the retry meets a page that loads.
  WebView::scriptPage(kHelp, ScriptedPage{"帮助中心", std::nullopt, 0.1, {}});
  ASSERT_TRUE(driver_->tap(*page->networkErrorView()));
  advance(1);
  EXPECT_TRUE(page->networkErrorView()->isHidden());
  EXPECT_FALSE(page->webView()->isHidden());
  EXPECT_EQ(page->title(), "帮助中心");
}

TEST_F(WebPageTest, LotteryPagePostsEachTimeItGoesOffScreen) {
  int posts = 0;
  auto sub = platform::NotificationCenter::defaultCenter().addObserver(
      kLeaveLotteryPageNotification, nullptr, [&](const platform::Notification&) { ++posts; });
  auto page = open(kHelp, Json{{kKDMWebViewParamsTitleKey, "幸运大抽奖"}});
  auto nav = page->navigationController();
  // Covering the page counts as leaving it and posts once; coming back posts nothing, and closing
  // posts again. The title decides whether a page posts at all, as the second page below shows.
  nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  EXPECT_EQ(posts, 1);
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(posts, 1);
  page->clickCloseButton();
  advance(1);
  EXPECT_EQ(posts, 2);

  page = open(kHelp, Json{{kKDMWebViewParamsTitleKey, "活动"}});
  page->clickCloseButton();
  advance(1);
  EXPECT_EQ(posts, 2);
}

}  // namespace
}  // namespace app::test
