#include "app/WebPageFetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/Server.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

TEST(WebPageFetcherTest, ReadsTheTitleAndTheWordsAPersonWouldRead) {
  struct Case {
    const char* name;
    const char* html;
    const char* title;
    const char* text;
  } cases[] = {
      {"blocks and breaks end lines",
       "<html><head><title> 代金券使用帮助 </title></head><body><h1>常见问题</h1><p>一、如何领取？<br>登录即可</p>"
       "<ul><li>第一条</li><li>第二条</li></ul></body></html>",
       "代金券使用帮助", "常见问题\n一、如何领取？\n登录即可\n第一条\n第二条"},
      {"scripts, styles and comments are not text",
       "<style>p{color:red}</style><p>看得见</p><script>var a = '<p>看不见</p>';</script><!-- 注释 <p>x</p> -->",
       "", "看得见"},
      {"entities and folded spaces", "<P>A &amp; B&nbsp;&lt;c&gt;\n   &quot;d&quot;   &#39;e&#39; &unknown;</P>", "",
       "A & B <c> \"d\" 'e' &unknown;"},
      {"numeric references in the ASCII range",
       "<title>Q&#38;A</title><p>&#65;&#x42;&#X43;&#0068;&#039; &#60;b&#62; a&#10;b&#9;c</p>", "Q&A", "ABCD' <b> a\nb c"},
      {"other numeric references stay as written",
       "<p>&#8220;引&#8221; &#128; &#0; &#x; &#; &#65 &#x7g; &#99999999999999999999;</p>", "",
       "&#8220;引&#8221; &#128; &#0; &#x; &#; &#65 &#x7g; &#99999999999999999999;"},
      {"a tag cut short ends the page", "<p>前</p><div class=\"x", "", "前"},
      {"a comment never closed ends the page", "<p>前</p><!-- ...", "", "前"},
      {"plain text", "just words\nacross lines", "", "just words across lines"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    const platform::ScriptedPage page = WebPageFetcher::readablePage(c.html);
    EXPECT_EQ(page.title, c.title) << c.name;
    EXPECT_EQ(page.text, c.text) << c.name;
    EXPECT_FALSE(page.failure) << c.name;
  }
}

// A page's links, each its words on a line of their own with its address as written: the one
// rule however the page writes its tags.
TEST(WebPageFetcherTest, KeepsEachLinkWithItsWordsOnALineOfTheirOwn) {
  using Links = std::vector<platform::WebLink>;
  struct Case {
    const char* name;
    const char* html;
    const char* text;
    Links links;
  } cases[] = {
      {"a link inside a sentence",
       "<p>请先阅读<a href=\"/Rules.aspx\">活动规则</a>，再抽奖。</p><p><a href='?orderid=7&amp;draw=1'>抽奖</a></p>",
       "请先阅读\n活动规则\n，再抽奖。\n抽奖", Links{{1, "/Rules.aspx"}, {3, "?orderid=7&draw=1"}}},
      {"attributes in any order, quoted or not, names in any case",
       "<A class=x TARGET=_blank HREF=one.html>一</A><a\n data-x = \"a>b\"\n href = 'two.html' >二</a ><a title='x' href=three.html/>三</a>",
       "一\n二\n三", Links{{0, "one.html"}, {1, "two.html"}, {2, "three.html/"}}},
      {"tags and entities inside the words",
       "<a href=\"x\"><span>领取</span> <b>代金券</b>&nbsp;&amp;&#33;<img src=\"p.png\"></a>", "领取 代金券 &!",
       Links{{0, "x"}}},
      {"lines inside a link fold into one", "<a href=\"x\"><div>第一</div><p>第二</p></a>后面", "第一 第二\n后面",
       Links{{0, "x"}}},
      {"no href, a script or no words: no link",
       "<a name=\"top\">顶部</a><a href=\" JavaScript:void(0)\">无效</a><a href=\"p\"><img src=\"p.png\"></a>"
       "<a href=\"vbscript:x\">旧</a>尾",
       "顶部无效\n旧尾", Links{}},
      {"a script is read as the address means it: its references read, tabs and line breaks dropped",
       "<a href=\"&#106;avascript:alert(4)\">一</a><a href=\"jav&#x61;script:alert(4)\">二</a>"
       "<a href=\"vb&#115;cript:msgbox(4)\">三</a><a href=\"java&#x09;script:alert(4)\">四</a>"
       "<a href=\"&#32;javascript:alert(4)\">五</a><a href=\"java&#10;scr&#13;ipt:alert(4)\">六</a>"
       "<a href=\"&#106;ava.html\">真</a>",
       "一二三四五六\n真", Links{{1, "java.html"}}},
      {"an empty href links to the page itself", "<a href>本页</a><a href=\"\">也是</a>", "本页\n也是", Links{{0, ""}, {1, ""}}},
      {"a link opened inside another ends it", "<a href=\"1\">一<a href=\"2\">二</a>三</a>四", "一\n二\n三四",
       Links{{0, "1"}, {1, "2"}}},
      {"a link never closed runs to the end", "<p>前</p><a href=\"1\">一<p>二", "前\n一 二", Links{{1, "1"}}},
      {"a link cut short ends the page", "<p>前</p><a href=\"1", "前", Links{}},
      {"a multi-line run before a link counts its lines", "<p>一</p><p>二</p><p>三</p><a href=\"x\">四</a>",
       "一\n二\n三\n四", Links{{3, "x"}}},
      {"scripts and comments hold no links",
       "<script>document.write('<a href=\"x\">脚本</a>')</script><!-- <a href=\"y\">注释</a> --><a href=\"z\">真</a>", "真",
       Links{{0, "z"}}},
  };
  for (const auto& c : cases) {
    const platform::ScriptedPage page = WebPageFetcher::readablePage(c.html);
    EXPECT_EQ(page.text, c.text) << c.name;
    EXPECT_EQ(page.links, c.links) << c.name;
  }
}

// A page of many links keeps its first thousand as links (each a control of the page) and reads
// the rest as text, losing no words.
TEST(WebPageFetcherTest, AHugePageKeepsItsFirstThousandLinks) {
  std::string html = "<title>很多</title>";
  for (int i = 0; i < 3000; ++i) html += "<li><a href=\"/p" + std::to_string(i) + "\">第" + std::to_string(i) + "条</a></li>";
  const platform::ScriptedPage page = WebPageFetcher::readablePage(html);
  ASSERT_EQ(page.links.size(), 1000u);
  EXPECT_EQ(page.links.back(), (platform::WebLink{999, "/p999"}));
  EXPECT_EQ(std::count(page.text.begin(), page.text.end(), '\n'), 2999);
  EXPECT_NE(page.text.find("第2999条"), std::string::npos);
}

class WebPageFetchTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    server().route("GET", "/m/HtmlPage/help.html", [](const demo::Request&) {
      demo::Response page = demo::Response::text("<title>帮助</title><p>第一段</p><p>第二段</p>");
      page.contentType = "text/html; charset=utf-8";
      return page;
    });
    server().route("GET", "/m/HtmlPage/links.html", [](const demo::Request&) {
      demo::Response page = demo::Response::text(
          "<title>目录</title><p>请看<a href=\"help.html\">帮助</a></p><p><a href='/m/picture.png'>图片</a></p>");
      page.contentType = "text/html; charset=utf-8";
      return page;
    });
    server().route("GET", "/m/picture.png", [](const demo::Request&) {
      demo::Response picture = demo::Response::text("\x89PNG");
      picture.contentType = "image/png";
      return picture;
    });
    WebPageFetcher::install();
  }
  void TearDown() override { platform::WebView::setPageFetcher(nullptr); }

  struct Watcher : platform::WebViewDelegate {
    std::optional<std::string> outcome;
    void webViewDidFinishLoad(platform::WebView& w) override {
      outcome = "finish " + w.stringByEvaluatingJavaScriptFromString("document.title");
    }
    void didFailLoadWithError(platform::WebView&, const platform::WebError&) override { outcome = "fail"; }
  };

  // Loads `path` in a web view and waits for its end: the title shown, or the failure.
  std::string load(const std::string& path) {
    web_ = platform::makeView<platform::WebView>(platform::Rect::make(0, 0, 320, 480));
    web_->setDelegate(watcher_);
    web_->loadRequest({url(path)});
    return outcome();
  }
  std::string outcome() {
    if (!runMainUntil([&] { return watcher_->outcome.has_value(); })) return "no answer";
    return *std::exchange(watcher_->outcome, std::nullopt);
  }

  std::shared_ptr<Watcher> watcher_ = std::make_shared<Watcher>();
  std::shared_ptr<platform::WebView> web_;
};

TEST_F(WebPageFetchTest, APageOfTheMarketplaceLoadsAndAnythingElseFails) {
  EXPECT_EQ(load("/m/HtmlPage/help.html"), "finish 帮助");
  EXPECT_EQ(load("/m/HtmlPage/missing.html"), "fail");  // 404
  EXPECT_EQ(load("/m/picture.png"), "fail");            // not a page
}

// A fetched page's links are its controls, one each; a finger's tap on one fetches the address it
// names beside the page's own.
TEST_F(WebPageFetchTest, AFetchedPagesLinksAreControlsThatATapFollows) {
  ASSERT_EQ(load("/m/HtmlPage/links.html"), "finish 目录");
  auto window = platform::Window::make();
  window->addSubview(web_);
  std::vector<std::shared_ptr<platform::Label>> links;
  for (const auto& v : web_->scrollView()->subviews())
    if (auto label = std::dynamic_pointer_cast<platform::Label>(v); label && !label->gestureRecognizers().empty())
      links.push_back(label);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->text(), "帮助");
  EXPECT_EQ(links[1]->text(), "图片");
  platform::TestDriver driver(window);
  ASSERT_TRUE(driver.tap(*links[0]));
  EXPECT_EQ(outcome(), "finish 帮助");
  EXPECT_EQ(web_->request()->url, url("/m/HtmlPage/help.html"));
  EXPECT_TRUE(web_->canGoBack());
}

}  // namespace
}  // namespace app::test
