#include "app/WebPageFetcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "demo/Server.h"
#include "platform/ui/WebView.h"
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

class WebPageFetchTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    server().route("GET", "/m/HtmlPage/help.html", [](const demo::Request&) {
      demo::Response page = demo::Response::text("<title>帮助</title><p>第一段</p><p>第二段</p>");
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

  // Loads `path` in a web view and waits for its end: the title shown, or the failure.
  std::string load(const std::string& path) {
    struct Watcher : platform::WebViewDelegate {
      std::optional<std::string> outcome;
      void webViewDidFinishLoad(platform::WebView& w) override {
        outcome = "finish " + w.stringByEvaluatingJavaScriptFromString("document.title");
      }
      void didFailLoadWithError(platform::WebView&, const platform::WebError&) override { outcome = "fail"; }
    };
    auto watcher = std::make_shared<Watcher>();
    web_ = platform::makeView<platform::WebView>(platform::Rect::make(0, 0, 320, 480));
    web_->setDelegate(watcher);
    web_->loadRequest({url(path)});
    if (!runMainUntil([&] { return watcher->outcome.has_value(); })) return "no answer";
    return *watcher->outcome;
  }

  std::shared_ptr<platform::WebView> web_;
};

TEST_F(WebPageFetchTest, APageOfTheMarketplaceLoadsAndAnythingElseFails) {
  EXPECT_EQ(load("/m/HtmlPage/help.html"), "finish 帮助");
  EXPECT_EQ(load("/m/HtmlPage/missing.html"), "fail");  // 404
  EXPECT_EQ(load("/m/picture.png"), "fail");            // not a page
}

}  // namespace
}  // namespace app::test
