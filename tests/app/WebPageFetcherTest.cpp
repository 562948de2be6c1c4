#include "app/WebPageFetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/KDMWebViewController.h"
#include "demo/Server.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/LiveAppTest.h"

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
      {"numeric references, a line break among them only a space",
       "<title>Q&#38;A</title><p>&#65;&#x42;&#X43;&#0068;&#039; &#60;b&#62; a&#10;b&#9;c</p>", "Q&A", "ABCD' <b> a b c"},
      // What a browser shows: the whole named table, the references it reads without their
      // semicolon, the old code page's characters for 128-159, U+FFFD for none.
      {"every reference a browser reads",
       "<title>&ldquo;帮助&rdquo;&hellip;</title><p>&#8220;引&#8221; &#128; &#0; &#x; &#; &#65 &#x4e2d;&#25991; &copy 2024 "
       "&notit; &yen;&times;&frac12; &Tab;&NewLine;x &colon; &#99999999999999999999; &#xD800;</p>",
       "“帮助”…", "“引” € \xEF\xBF\xBD &#x; &#; A 中文 © 2024 ¬it; ¥×½ x : \xEF\xBF\xBD \xEF\xBF\xBD"},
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
      {"an address is read as a browser reads it before it is followed",
       "<a href=\"&#106;ava.html\">一</a><a href='?a=1&copy=2&amp;b=3&lt'>二</a><a href=javascript&colon>三</a>"
       "<a href=\"&#x6A;&#X61;vascript.html\">四</a>",
       "一\n二\n三\n四", Links{{0, "java.html"}, {1, "?a=1&copy=2&b=3<"}, {2, "javascript&colon"}, {3, "javascript.html"}}},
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

// An address that runs a script is no link, however the page writes it: every way a browser reads
// the references, blanks and case of an address, in every way a page writes a link.
TEST(WebPageFetcherTest, AnAddressThatRunsAScriptIsNoLinkHoweverItIsWritten) {
  using namespace std::string_literals;
  const std::string scripts[] = {
      // Numeric references, with and without their semicolon, in decimal and hexadecimal.
      "&#106;avascript:alert(1)", "&#106avascript:alert(1)", "&#74avascript:alert(1)", "&#0000106;avascript:alert(1)",
      "&#0000106avascript:alert(1)", "&#X6A;avascript:alert(1)", "&#x6a;avascript:alert(1)", "jav&#x61;script:alert(1)",
      "javascript&#58alert(1)", "javascript&#58;alert(1)", "javascript&#x3A;alert(1)", "vb&#115;cript:msgbox(1)",
      // Named references of the whole table.
      "javascript&colon;alert(1)", "vbscript&colon;msgbox(1)", "java&Tab;script:alert(1)", "java&NewLine;script:alert(1)",
      // Tabs, line breaks and NUL inside the scheme, written or encoded.
      "java&#9script:alert(1)", "java&#x09;script:alert(1)", "java&#10;scr&#13;ipt:alert(1)", "java&#xA;script:alert(1)",
      "java\tscript:alert(1)", "java\nscript:alert(1)", "java\r\nscript:alert(1)", "java&#0;script:alert(1)",
      "java\0script:alert(1)"s,
      // Upper case and leading blanks or controls.
      "JAVASCRIPT:alert(1)", "JaVaScRiPt&colon;alert(1)", "&#74;&#65;VASCRIPT:alert(1)", "VBScript:msgbox(1)",
      " JavaScript:void(0)", "\tjavascript:alert(1)", "&#32;javascript:alert(1)", "&#32;&#9;&#10;javascript:alert(1)",
      "&#1;javascript:alert(1)", "&Tab;&NewLine;javascript:alert(1)", "&#x20;vbscript:msgbox(1)",
  };
  for (const std::string& href : scripts) {
    const bool unquotable = href.find_first_of(" \t\r\n'\"=<>`"s) != std::string::npos;
    std::vector<std::pair<std::string, std::string>> pages = {
        {"double-quoted", "<p><a href=\"" + href + "\">脚本</a><a href=\"ok.html\">好</a></p>"},
        {"single-quoted", "<p><a href='" + href + "'>脚本</a><a href='ok.html'>好</a></p>"},
        {"nested in a link", "<p><a href=\"x.html\">外<a href=\"" + href + "\">脚本</a></a><a href=\"ok.html\">好</a></p>"},
        {"never closed", "<p><a href=\"ok.html\">好</a><a title=t href=\"" + href + "\">脚本"},
    };
    if (!unquotable) pages.push_back({"unquoted", "<p><a href=" + href + ">脚本</a><a href=ok.html>好</a></p>"});
    for (const auto& [how, html] : pages) {
      const platform::ScriptedPage page = WebPageFetcher::readablePage(html);
      const std::string name = how + ": " + href;
      EXPECT_NE(page.text.find("脚本"), std::string::npos) << name;
      for (const auto& link : page.links) EXPECT_TRUE(link.url == "ok.html" || link.url == "x.html") << name << " -> " << link.url;
      EXPECT_TRUE(std::any_of(page.links.begin(), page.links.end(), [](const auto& l) { return l.url == "ok.html"; }))
          << name;
    }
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

// The processor time the calling thread has taken, the clock the reader's bound is kept on.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A page whose reading would run on and on (each formatting element left open is copied into
// every paragraph after it) fails as a page that cannot be read, instead of holding the app: by
// its memory bound or by its bound of processor time, 4 s unless a test lowers it (a bound of 0
// puts the 4 s back), whichever comes first. A lowered bound stops it well before the 4 s. Measured
// on the thread's own clock, as the bound is, so a busy machine changes nothing.
TEST(WebPageFetcherTest, APageThatWouldTakeForeverToReadFails) {
  std::string html = "<p>";
  for (int i = 0; i < 4000; ++i) html += "<b id=" + std::to_string(i) + ">";
  for (int i = 0; i < 2000; ++i) html += "</p><p>x";
  struct Case {
    double bound;  // what the test sets
    double atLeast, below;  // the processor time the failed reading took
  } cases[] = {
      {0, 0, 1e9},                                          // the default
      {0.05, 0.05, WebPageFetcher::kMaxReadingCpuSeconds},  // lowered, as a test lowers it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bound set " << c.bound);
    WebPageFetcher::setMaxReadingCpuSeconds(c.bound);
    const double before = threadCpuSeconds();
    const platform::ScriptedPage page = WebPageFetcher::readablePage(html);
    const double spent = threadCpuSeconds() - before;
    EXPECT_TRUE(page.failure);
    EXPECT_TRUE(page.text.empty());
    EXPECT_TRUE(page.links.empty());
    EXPECT_GE(spent, c.atLeast);
    EXPECT_LT(spent, c.below);
  }
  WebPageFetcher::setMaxReadingCpuSeconds(0);
}

// The fetcher as the program's set-up installs it (LiveAppTest), fetching from the case's marketplace.
class WebPageFetchTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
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
    // A page the reader gives up on (each formatting element left open is copied into every
    // paragraph after it).
    server().route("GET", "/m/HtmlPage/endless.html", [](const demo::Request&) {
      std::string html = "<p>";
      for (int i = 0; i < 4000; ++i) html += "<b id=" + std::to_string(i) + ">";
      for (int i = 0; i < 2000; ++i) html += "</p><p>x";
      demo::Response page = demo::Response::text(html);
      page.contentType = "text/html; charset=utf-8";
      return page;
    });
    server().route("GET", "/m/picture.png", [](const demo::Request&) {
      demo::Response picture = demo::Response::text("\x89PNG");
      picture.contentType = "image/png";
      return picture;
    });
  }
  void TearDown() override {
    WebPageFetcher::setMaxReadingCpuSeconds(0);
    WebPageFetcher::setReadingGate(nullptr);
    LiveAppTest::TearDown();
  }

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
  // A page the reader refuses, with its bound of processor time lowered so that the refusal comes
  // long before the wait's bound of real time however busy the machine is (the 4 s default has a
  // test of its own above).
  WebPageFetcher::setMaxReadingCpuSeconds(0.05);
  EXPECT_EQ(load("/m/HtmlPage/endless.html"), "fail");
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

// The marketplace's own pages (its agreements and help, its banners' and notices' pages) show
// their title, their lines and their links as they always have.
TEST_F(WebPageFetchTest, TheMarketplacesPagesShowAsTheyAre) {
  ASSERT_TRUE(demo::applySeed(server(), "default"));
  struct Case {
    const char* path;
    const char* shown;  // "title" then each piece of the page, a link's marked "->"
  } cases[] = {
      {"/m/HtmlPage/Protocol.html",
       "用户协议\n二手车拍卖平台用户协议\n一、经销商注册并通过审核后，方可参加平台竞拍。"
       "\n二、竞拍须缴纳保证金；出价即视为同意以该价格购买车辆，成交后须按时付清车款。"
       "\n三、成交车辆的交付、过户及争议处理，按平台公布的规则执行。"
       "\n四、经销商应妥善保管账号和密码，因账号泄露造成的损失由经销商自行承担。"},
      {"/m/HtmlPage/CommonProblems.html",
       "常见问题\n如何参加竞拍？\n缴纳保证金并获得竞拍资格后，即可在拍卖页对在拍车辆出价。"
       "\n成交后如何提车？\n付清车款后，客户经理会与您约定交付时间和地点。\n忘记密码怎么办？"
       "\n在登录页点击“忘记密码”，通过手机验证码重新设置。"},
      {"/m/HtmlPage/Condition.html",
       "车况等级\nA级\n车况优秀，无事故，外观内饰轻微使用痕迹。\nB级\n车况良好，有少量钣金喷漆修复。"
       "\nC级\n车况一般，有较多修复或更换部件。\nD级\n有结构性损伤或水泡、火烧记录。"},
      {"/m/HtmlPage/About.html",
       "关于我们\n二手车拍卖平台，为经销商提供在线竞拍、检测报告、交付和售后服务。"
       "\n客服电话：400-810-0000（每天9:00-18:00）"},
      {"/m/HtmlPage/CommonProblemsMargin.html",
       "常见问题\n保证金有什么用？\n保证金用于参与竞价，可用保证金不足2000元时无法出价。\n如何充值？"
       "\n在保证金页点击充值，选择金额后通过银联在线支付。"},
      {"/m/HtmlPage/CommonProblemsVoucher.html",
       "代金券使用帮助\n代金券怎么用？\n竞得车辆后付款时自动抵扣服务费，每车限用一张。\n如何获得代金券？"
       "\n参加登录有礼、扫码领券等活动即可获得。"},
      {"/m/HtmlPage/DisputeRules.html",
       "争议处理细则\n争议处理细则\n一、买家须在收到通知后5个小时内到场地支付余款并办理手续，逾期视为违约。"
       "\n二、交付时车况与检测报告不符的，买家可在交付后3日内申请仲裁。"
       "\n三、仲裁期间车辆暂停交付，平台在7个工作日内给出仲裁结果。"},
      {"/m/Banner/1.html",
       "活动\n新春特惠 交易服务费五折\n活动期间成交的车辆，交易服务费五折，活动截止12月31日。"},
      {"/m/Banner/2.html",
       "活动\n小圈子拍卖 同行互信\n邀请信任的同行加入您的小圈子，圈内车辆优先竞拍。"},
      {"/m/Banner/3.html",
       "活动\n检测报告全新升级\n检测报告全新升级，车况一目了然。"},
      {"/m/Notice/9009.html",
       "通知\n新春特惠：交易服务费五折，活动截止12月31日\n2026-12-10 10:00"},
      {"/m/Notice/9005.html",
       "通知\n检测报告全新升级，车况一目了然\n2026-12-06 09:00"},
      {"/m/Notice/9002.html",
       "通知\n小圈子拍卖上线，同行互信更安心\n2026-12-03 08:30"},
  };
  for (const auto& c : cases) {
    const std::string outcome = load(c.path);
    std::string shown = outcome.rfind("finish ", 0) == 0 ? outcome.substr(7) : outcome;
    for (const auto& v : web_->scrollView()->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(v))
        shown += (label->gestureRecognizers().empty() ? "\n" : "\n-> ") + label->text();
    EXPECT_EQ(shown, c.shown) << c.path;
  }
}

// A page is read away from the thread that answers taps: while its reading is held, back is
// answered and the page goes; the reading that ends afterwards changes nothing.
TEST_F(WebPageFetchTest, BackIsAnsweredWhileThePageIsRead) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> reached = false, onMainThread = false, ended = false;
    void release() {
      {
        std::lock_guard lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
  };
  auto gate = std::make_shared<Gate>();
  // Whatever happens below, no reading stays held past the case.
  struct Release {
    std::shared_ptr<Gate> gate;
    ~Release() { gate->release(); }
  } releaseAtEnd{gate};
  WebPageFetcher::setReadingGate([gate, main = scheduler_->mainQueue()](const std::function<void()>& read) {
    gate->onMainThread = platform::isMainThread();
    gate->reached = true;
    if (!gate->onMainThread) {
      // Held until the case opens it (bounded, so that a failing case still ends).
      std::unique_lock lock(gate->mutex);
      gate->opened.wait_for(lock, std::chrono::seconds(60), [&] { return gate->open; });
    }
    read();
    // Runs after whatever the reading handed to the main queue.
    main->async([gate] { gate->ended = true; });
  });

  auto window = platform::Window::make();
  auto root = std::make_shared<platform::ViewController>();
  auto nav = platform::NavigationController::make<platform::NavigationController>(root);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto page = std::make_shared<KDMWebViewController>();
  page->openURL(url("/m/HtmlPage/help.html"));
  nav->pushViewController(page, false);
  ASSERT_TRUE(runMainUntil([&] { return gate->reached.load(); })) << "the page was never read";
  EXPECT_FALSE(gate->onMainThread) << "the page is read on the thread that answers taps";
  std::weak_ptr<KDMWebViewController> gone = page;
  std::weak_ptr<platform::WebView> web = page->webView();
  auto back = page->navigationItem().leftBarButtonItem()->customView();
  page.reset();

  platform::TestDriver driver(window);
  ASSERT_TRUE(driver.tap(*back));
  EXPECT_TRUE(runMainUntil([&] { return driver.visiblePage() == root && gone.expired(); }))
      << "back was not answered while the page was read";
  EXPECT_FALSE(gate->ended) << "the reading was not held";

  gate->release();
  ASSERT_TRUE(runMainUntil([&] { return gate->ended.load(); }));
  EXPECT_EQ(driver.visiblePage(), root);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  if (auto left = web.lock()) {
    EXPECT_EQ(left->stringByEvaluatingJavaScriptFromString("document.title"), "") << "the page gone was shown";
  }
}

}  // namespace
}  // namespace app::test
