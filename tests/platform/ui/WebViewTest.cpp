/*
 * Loads pages into a WebView and checks the delegate's log, the page left showing, the history and
 * the labels made from a page's text. A load is asked for by a call, then settle() or advance()
 * lets it proceed, and the Browser delegate writes down each callback in order. Page contents come
 * from scripted pages or from an installed fetcher; both are set on the class, not on one view, so
 * the fixture clears them after each test. Link resolution is a static function and is tested
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/WebView.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// Logs every delegate call; refuses links to `blocked`.
struct Browser : WebViewDelegate {
  // Compared with the whole address of the request, so for a relative link it must hold the
  // resolved address and not the text the page wrote.
  std::string blocked;
  std::vector<std::string> log;
  bool shouldStartLoadWithRequest(WebView&, const URLRequest& r, WebViewNavigationType type) override {
    // A load started by loadRequest has none of the three named types and is logged as "other".
    const char* kind = type == WebViewNavigationType::LinkClicked ? "link"
                       : type == WebViewNavigationType::BackForward ? "back/forward"
                       : type == WebViewNavigationType::Reload    ? "reload"
                                                                  : "other";
    // Logged before the answer is given, so a refused request leaves a trace too.
    log.push_back(std::string("should ") + kind + " " + r.url);
    return r.url != blocked;
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(WebView& w) override {
    // The title is asked for inside the callback, so the entry proves which page was in place when
    // the finish was reported.
    log.push_back("finish " + w.stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void didFailLoadWithError(WebView&, const WebError& e) override { log.push_back("fail " + std::to_string(e.code)); }
};

class WebViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The fields are the title, an error that makes the load fail, the load time in seconds, and
    // the answers to scripts. This page needs half a second, so tests can act while it is loading.
    WebView::scriptPage("http://m.example.com/lottery", {"幸运大抽奖", std::nullopt, 0.5, {}});
    // The answer to "1+1" is looked up in this table; the test that asks for it expects the text
    // given here.
    WebView::scriptPage("http://m.example.com/rules", {"规则", std::nullopt, 0, {{"1+1", "2"}}});
    WebView::scriptPage("http://m.example.com/down", {"", WebError{-1001, "timed out"}, 0, {}});
    web->setDelegate(browser);
  }
  void TearDown() override {
    // Scripted pages and the fetcher belong to the class and would otherwise still be there for
    // the next test.
    WebView::resetScriptedPages();
    WebView::setPageFetcher(nullptr);
    UiTest::TearDown();
  }
  // Declared before web and therefore destroyed after it, so the delegate is still alive while the
  // view goes.
  std::shared_ptr<Browser> browser = std::make_shared<Browser>();
  // Made when the fixture is constructed, before SetUp() scripts the pages; no load begins until a
  // test asks for one.
  std::shared_ptr<WebView> web = makeView<WebView>(Rect::make(0, 0, 320, 480));
};

TEST_F(WebViewTest, ScriptedLoadStartsThenFinishesAfterItsLoadTime) {
  web->loadRequest({"http://m.example.com/lottery"});
  EXPECT_TRUE(web->isLoading());
  // request() names the new address as soon as the load is asked for, before the page has come.
  EXPECT_EQ(web->request()->url, "http://m.example.com/lottery");
  settle();
  // settle() carries the load through the delegate's question and the start, but not through the
  // page's half second.
  EXPECT_EQ(browser->log, (std::vector<std::string>{"should other http://m.example.com/lottery", "start"}));
  // No page is in place yet, so the title is empty until the load finishes.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
  advance(0.5);
  EXPECT_EQ(browser->log.back(), "finish 幸运大抽奖");
  EXPECT_FALSE(web->isLoading());
  // The first page shown has nothing before it to go back to.
  EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, FailuresKeepThePageShown) {
  struct Case {
    const char* url;
    int code;
  } cases[] = {{"http://m.example.com/down", -1001}, {"http://unscripted.example.com/", kWebErrorCannotFindHost}};
  // This page is put in place first, as the one that each failure must leave showing.
  web->loadRequest({"http://m.example.com/rules"});
  settle();
  for (const auto& c : cases) {
    web->loadRequest({c.url});
    settle();
    EXPECT_EQ(browser->log.back(), "fail " + std::to_string(c.code)) << c.url;
    // During a load request() names the new address; after a failure it names the shown page's
    // address again.
    EXPECT_EQ(web->request()->url, "http://m.example.com/rules") << c.url;
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "规则") << c.url;
    EXPECT_FALSE(web->canGoBack()) << c.url;
  }
}

TEST_F(WebViewTest, ALinkTapRefusedByTheDelegateLoadsNothing) {
  web->loadRequest({"http://m.example.com/rules"});
  settle();
  browser->blocked = "tel://10086";
  browser->log.clear();
  EXPECT_FALSE(web->tapLink("tel://10086"));
  settle();
  // The question is the only entry: a refused tap gives neither a start nor a failure.
  EXPECT_EQ(browser->log, (std::vector<std::string>{"should link tel://10086"}));
  EXPECT_EQ(web->request()->url, "http://m.example.com/rules");
  EXPECT_FALSE(web->isLoading());
}

// A telephone link, loaded or tapped, goes to the system (which offers the call) and loads
// nothing: the page shown stays, with no start, failure or history.
TEST_F(WebViewTest, TelephoneLinksGoToTheSystemAndLoadNothing) {
  struct Case {
    const char* url;
    bool tapped;
  };
  web->loadRequest({"http://m.example.com/rules"});
  settle();
  // The upper case address shows that the scheme is recognised whatever its case, while the system
  // still receives it as written.
  for (const Case& c : {Case{"tel:400-810-0000", false}, Case{"tel://10086", true}, Case{"TEL:10086", true}}) {
    SCOPED_TRACE(c.url);
    browser->log.clear();
    // The list of opened addresses keeps growing over the cases, so each case compares only what
    // was added after this count.
    const std::size_t opened = environment().openedURLs().size();
    // loadRequest's own result is not used: the comma expression yields true, so one expectation
    // serves both branches.
    EXPECT_TRUE(c.tapped ? web->tapLink(c.url) : (web->loadRequest({c.url}), true));
    settle();
    const auto urls = environment().openedURLs();
    EXPECT_EQ(std::vector<std::string>(urls.begin() + static_cast<std::ptrdiff_t>(opened), urls.end()),
              std::vector<std::string>{c.url});
    // The single entry is the question put to the delegate, which a telephone link gets like any
    // other.
    EXPECT_EQ(browser->log.size(), 1u) << "only asked: " << browser->log.back();
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->canGoBack());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "规则");
  }
  // One the delegate refuses never reaches the system.
  const std::size_t opened = environment().openedURLs().size();
  browser->blocked = "tel://10086";
  EXPECT_FALSE(web->tapLink("tel://10086"));
  // The refusal comes before the hand-over to the system, so the count stays as it was.
  EXPECT_EQ(environment().openedURLs().size(), opened);
}

TEST_F(WebViewTest, LinkTapsBuildHistoryThatGoBackWalks) {
  web->loadRequest({"http://m.example.com/rules"});
  settle();
  ASSERT_TRUE(web->tapLink("http://m.example.com/lottery"));
  // The lottery page takes half a second, so settling alone would not finish it.
  advance(1);
  EXPECT_TRUE(web->canGoBack());
  browser->log.clear();
  web->goBack();
  settle();
  // Going back is a load of its own: the delegate is asked with the back/forward type, and start
  // and finish follow.
  EXPECT_EQ(browser->log,
            (std::vector<std::string>{"should back/forward http://m.example.com/rules", "start", "finish 规则"}));
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1+1"), "2");
  web->reload();
  settle();
  EXPECT_EQ(browser->log.back(), "finish 规则");
  // Reloading stays at the same place in the history and keeps the lottery page ahead of it.
  EXPECT_TRUE(web->canGoForward());
}

TEST_F(WebViewTest, ANewLoadOrStopReplacesTheOneInProgress) {
  web->loadRequest({"http://m.example.com/lottery"});
  settle();
  web->loadRequest({"http://m.example.com/rules"});
  advance(1);
  // The full second covers the lottery's half second, so a finish from the replaced load would
  // have been logged by now.
  EXPECT_EQ(std::count(browser->log.begin(), browser->log.end(), "finish 幸运大抽奖"), 0);
  EXPECT_EQ(browser->log.back(), "finish 规则");
  web->loadRequest({"http://m.example.com/lottery"});
  // The stop comes before the load has settled, and it is still reported, as a failure with the
  // cancelled code.
  web->stopLoading();
  advance(1);
  EXPECT_EQ(browser->log.back(), "fail " + std::to_string(kWebErrorCancelled));
  EXPECT_EQ(web->request()->url, "http://m.example.com/rules");
}

// Pages nothing scripted come from the installed fetcher; its answer finishes only the load that
// asked for it, and the page's text is laid out in the view.
TEST_F(WebViewTest, UnscriptedPagesComeFromTheFetcherAndShowTheirText) {
  // Keeps each address asked for together with its callback, so the test decides when and in which
  // order the answers arrive.
  std::vector<std::pair<std::string, std::function<void(ScriptedPage)>>> asked;
  WebView::setPageFetcher([&asked](const std::string& url, std::function<void(ScriptedPage)> done) {
    asked.emplace_back(url, std::move(done));
  });
  auto textShown = [this] {
    for (const auto& v : web->scrollView()->subviews()) {
      if (auto label = std::dynamic_pointer_cast<Label>(v)) return label->text();
    }
    // Differs from any page text used here, so a view without a label is not mistaken for one
    // showing text.
    return std::string("(no label)");
  };

  web->loadRequest({"http://m.example.com/rules"});  // scripted pages never reach the fetcher
  settle();
  web->loadRequest({"http://h.example.com/old"});
  settle();
  web->loadRequest({"http://h.example.com/help"});
  settle();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].first, "http://h.example.com/help");
  // The fifth field is the page's text. The current load is answered first and the replaced one
  // after it, so a late answer that was let through would overwrite the help page.
  asked[1].second({"帮助", std::nullopt, 0, {}, "第一行\n第二行"});
  asked[0].second({"旧页", std::nullopt, 0, {}, "旧的"});  // a load already replaced
  EXPECT_EQ(browser->log.back(), "finish 帮助");
  EXPECT_EQ(std::count(browser->log.begin(), browser->log.end(), "finish 旧页"), 0);
  EXPECT_EQ(textShown(), "第一行\n第二行");
  EXPECT_GT(web->scrollView()->contentSize().height, 0);

  web->loadRequest({"http://h.example.com/gone"});
  settle();
  ASSERT_EQ(asked.size(), 3u);
  asked[2].second({"", WebError{kWebErrorCannotFindHost, "refused"}, 0, {}, ""});
  EXPECT_EQ(browser->log.back(), "fail " + std::to_string(kWebErrorCannotFindHost));
  // A failed fetch leaves the help page's text laid out.
  EXPECT_EQ(textShown(), "第一行\n第二行");

  web->loadRequest({"http://h.example.com/late"});
  settle();
  web.reset();  // the page closed before its page came
  // The callback outlives the view that asked, so calling it must not reach into the destroyed
  // view.
  asked[3].second({"迟到", std::nullopt, 0, {}, "x"});
  // The fetcher holds a reference to asked, which is destroyed when this body ends, before
  // TearDown() runs; it has to be removed here.
  WebView::setPageFetcher(nullptr);
}

// An address a page wrote, as a tap on it follows it from the page at kBase.
TEST(WebViewLinkAddressTest, ResolvesAgainstThePagesOwnAddress) {
  // Has a port, two directories, a query and a fragment, so each row shows which parts a link
  // keeps. "../Rules.aspx#r" drops the directory "a", "?..." replaces the query alone, and an
  // empty link keeps the query but loses the fragment.
  constexpr char kBase[] = "http://m.example.com:8100/LuckDraw/a/Lottery.aspx?orderid=7#top";
  struct Case {
    const char* href;
    // Optional, to match the result of resolveLinkURL, which is empty when a link has no meaning
    // on its page.
    std::optional<std::string> resolved;
  } cases[] = {
      {"http://other.example.com/x", "http://other.example.com/x"},
      {"HTTPS://other.example.com", "HTTPS://other.example.com"},
      {"tel:400-810-0000", "tel:400-810-0000"},
      {"objc://shareToWeiXin#%22%7B%7D%22", "objc://shareToWeiXin#%22%7B%7D%22"},
      {"//cdn.example.com/p?q=1", "http://cdn.example.com/p?q=1"},
      {"/Order/Dispute.aspx?orderid=7", "http://m.example.com:8100/Order/Dispute.aspx?orderid=7"},
      {"/a/./b/../c", "http://m.example.com:8100/a/c"},
      {"Rules.aspx", "http://m.example.com:8100/LuckDraw/a/Rules.aspx"},
      {"../Rules.aspx#r", "http://m.example.com:8100/LuckDraw/Rules.aspx#r"},
      {"../../../../x", "http://m.example.com:8100/x"},
      {"./", "http://m.example.com:8100/LuckDraw/a/"},
      {"..", "http://m.example.com:8100/LuckDraw/"},
      {"?orderid=7&draw=1", "http://m.example.com:8100/LuckDraw/a/Lottery.aspx?orderid=7&draw=1"},
      {"#rules", "http://m.example.com:8100/LuckDraw/a/Lottery.aspx?orderid=7#rules"},
      {"", "http://m.example.com:8100/LuckDraw/a/Lottery.aspx?orderid=7"},
      {"  \tRules\n.aspx ", "http://m.example.com:8100/LuckDraw/a/Rules.aspx"},
      {"a:b/c", "a:b/c"},           // a scheme of its own
      {"1a:b", "http://m.example.com:8100/LuckDraw/a/1a:b"},  // no scheme starts with a digit
  };
  for (const auto& c : cases) EXPECT_EQ(WebView::resolveLinkURL(kBase, c.href), c.resolved) << c.href;
  // A page at an address without a host has nothing a relative link could mean.
  EXPECT_EQ(WebView::resolveLinkURL("about:blank", "x.html"), std::nullopt);
  // A link with its own scheme needs nothing from the page, so the hostless base does not matter.
  EXPECT_EQ(WebView::resolveLinkURL("about:blank", "http://a.example.com/"), "http://a.example.com/");
  // A base without a path still needs a slash between the host and the name.
  EXPECT_EQ(WebView::resolveLinkURL("http://h.example.com", "x"), "http://h.example.com/x");
  EXPECT_EQ(WebView::resolveLinkURL("http://h.example.com?q", "?r"), "http://h.example.com?r");
}

// A shown page lays out its text in runs and each link as a label of its own that answers a tap
// (in link colour, underlined under its words); a finger's tap on one asks the delegate as a
// clicked link, with the address resolved against the page's own, and loads it in the same view.
TEST_F(WebViewTest, APagesLinksAreControlsThatATapFollows) {
  auto window = Window::make();
  // The view has to be in a window for the test driver to tap its labels.
  window->addSubview(web);
  constexpr char kPage[] = "http://m.example.com/LuckDraw/Lottery.aspx?orderid=7";
  ScriptedPage lottery{"幸运大抽奖", std::nullopt, 0, {}, "订单7\n抽奖\n活动规则\n说明\n第二行\n回到顶部\n看不懂"};
  lottery.links = {{1, "?orderid=7&draw=1"}, {2, "/Rules.aspx"}, {5, "#top"}, {6, "javascript-free:x"}};
  WebView::scriptPage(kPage, lottery);
  WebView::scriptPage("http://m.example.com/LuckDraw/Lottery.aspx?orderid=7&draw=1", {"幸运大抽奖", std::nullopt, 0, {}, "恭喜"});
  web->loadRequest({kPage});
  settle();

  std::vector<std::string> pieces, links;
  // Filled in page order: 0 is "抽奖", 1 "活动规则", 2 "回到顶部" and 3 "看不懂". The tests below tap by these
  // indexes.
  std::vector<std::shared_ptr<Label>> linkLabels;
  for (const auto& v : web->scrollView()->subviews()) {
    auto label = std::dynamic_pointer_cast<Label>(v);
    if (!label) continue;
    // A label counts as a link only when it both accepts touches and has a recognizer to answer
    // them.
    const bool tappable = label->isUserInteractionEnabled() && !label->gestureRecognizers().empty();
    pieces.push_back((tappable ? "link " : "text ") + label->text());
    if (!tappable) continue;
    linkLabels.push_back(label);
    EXPECT_NE(label->textColor(), Color::gray(0.2)) << label->text();
    // Asserted rather than expected, because the next line indexes the first subview.
    ASSERT_EQ(label->subviews().size(), 1u) << label->text() << ": one underline for its one line";
    EXPECT_GT(label->subviews()[0]->frame().width(), 0);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"text 订单7", "link 抽奖", "link 活动规则", "text 说明\n第二行",
                                              "link 回到顶部", "link 看不懂"}));
  // Below one another, without overlapping.
  for (std::size_t i = 1; i < linkLabels.size(); ++i)
    EXPECT_GE(linkLabels[i]->frame().minY(), linkLabels[i - 1]->frame().maxY());

  TestDriver driver(window);
  // The page wrote "/Rules.aspx"; the refusal has to name the address it resolves to.
  browser->blocked = "http://m.example.com/Rules.aspx";
  browser->log.clear();
  EXPECT_TRUE(driver.tap(*linkLabels[1]));
  // A link to a place in the same page is put to the delegate but starts no load, so the log shows
  // no start after it.
  EXPECT_TRUE(driver.tap(*linkLabels[2]));
  EXPECT_TRUE(driver.tap(*linkLabels[3]));  // a scheme of its own: loads as written, and fails
  settle();
  EXPECT_EQ(browser->log,
            (std::vector<std::string>{"should link http://m.example.com/Rules.aspx",
                                      "should link http://m.example.com/LuckDraw/Lottery.aspx?orderid=7#top",
                                      "should link javascript-free:x", "start", "fail " + std::to_string(kWebErrorCannotFindHost)}));
  browser->log.clear();
  // Tapped last because it replaces the page and with it the labels. The taps before it were
  // refused, stayed on the page or failed, so this label is still in place.
  ASSERT_TRUE(driver.tap(*linkLabels[0]));
  settle();
  EXPECT_EQ(browser->log, (std::vector<std::string>{"should link http://m.example.com/LuckDraw/Lottery.aspx?orderid=7&draw=1",
                                                    "start", "finish 幸运大抽奖"}));
  EXPECT_TRUE(web->canGoBack());
  // The new page's pieces replace the old ones.
  std::vector<std::string> shown;
  for (const auto& v : web->scrollView()->subviews())
    if (auto label = std::dynamic_pointer_cast<Label>(v)) shown.push_back(label->text());
  EXPECT_EQ(shown, std::vector<std::string>{"恭喜"});
}

// A link a page cannot follow (from a page without a host) and one on an empty or missing line
// reads as text; two links on one line make one control.
TEST_F(WebViewTest, LinksThatCannotBeFollowedReadAsText) {
  ScriptedPage blank{"", std::nullopt, 0, {}, "相对\n\n两个\n绝对"};
  blank.links = {{0, "x.html"}, {1, "y.html"}, {2, "http://a.example.com/1"}, {2, "http://a.example.com/2"},
                 {3, "http://a.example.com/3"}, {9, "http://a.example.com/9"}};
  // The address has no host, so "x.html" cannot be resolved while the absolute links still can.
  WebView::scriptPage("data-page", blank);
  web->loadRequest({"data-page"});
  settle();
  std::vector<std::string> pieces;
  for (const auto& v : web->scrollView()->subviews())
    if (auto label = std::dynamic_pointer_cast<Label>(v))
      pieces.push_back((label->gestureRecognizers().empty() ? "text " : "link ") + label->text());
  EXPECT_EQ(pieces, (std::vector<std::string>{"text 相对\n", "link 两个", "link 绝对"}));
}

}  // namespace
}  // namespace app::test
