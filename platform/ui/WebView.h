// The web view stand-in: no HTML rendering, the loading life cycle and the page's text. Pages are
// scripted by URL (title, text, failure, load time, answers to scripts); a URL that nothing
// scripted goes to the page fetcher the app installs (the running app fetches it over HTTP), and
// without one it fails to load, so no page ever seems to load that a test or the demo did not
// provide ("about:blank" loads empty). The shown page's text is laid out in the scroll view, each
// of its links on a line of its own in link style; a tap on a link follows it (tapLink), its address
// resolved against the shown page's own.
//
// A load asks the delegate shouldStart (with the navigation type), then reports didStart on the
// main queue and didFinish or didFail after the page's load time. The history (back and forward)
// moves only when a load finishes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace platform {

class Label;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct URLRequest {
  std::string url;
};

struct WebError {
  int code = 0;
  std::string description;
};

inline constexpr int kWebErrorCancelled = -999;
inline constexpr int kWebErrorCannotFindHost = -1003;

// A link of a page: the line of the page's text that shows it (counted from 0) and the address it
// goes to as the page wrote it, relative or absolute.
struct WebLink {
  std::size_t line = 0;
  std::string url;
  friend bool operator==(const WebLink&, const WebLink&) = default;
};

struct ScriptedPage {
  std::string title;
  std::optional<WebError> failure;  // the load fails with this
  Seconds loadTime = 0;
  std::map<std::string, std::string> scriptAnswers;  // script text -> its result
  std::string text;  // the page's readable text, shown in lines
  std::vector<WebLink> links;  // in the order of their lines
};

// Fetches a page nothing scripted and hands it (or its failure, in `failure`) to `done` on the main
// queue, once.
using WebPageFetcher = std::function<void(const std::string& url, std::function<void(ScriptedPage)> done)>;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoadWithRequest(WebView& w, const URLRequest& request, WebViewNavigationType type) {
    (void)w, (void)request, (void)type;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& w) { (void)w; }
  virtual void webViewDidFinishLoad(WebView& w) { (void)w; }
  virtual void didFailLoadWithError(WebView& w, const WebError& error) { (void)w, (void)error; }
};

class WebView : public View {
 public:
  explicit WebView(Rect frame = {});
  ~WebView() override;
  std::string className() const override { return "WebView"; }

  // The pages every web view loads, by exact URL.
  static void scriptPage(const std::string& url, ScriptedPage page);
  static void resetScriptedPages();
  // Where pages nothing scripted come from; empty (the default) makes them fail.
  static void setPageFetcher(WebPageFetcher fetcher);

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }

  void loadRequest(const URLRequest& request);
  void reload();
  // Stops a load in progress; the delegate hears didFail with kWebErrorCancelled.
  void stopLoading();
  void goBack();
  void goForward();
  bool canGoBack() const { return historyIndex_ > 0; }
  bool canGoForward() const { return historyIndex_ + 1 < static_cast<int>(history_.size()); }
  bool isLoading() const { return loading_; }
  // The request being loaded, else the one shown (none before the first load).
  std::optional<URLRequest> request() const { return request_; }

  // "document.title" gives the shown page's title; other scripts give what the page scripted for
  // them, or "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

  // A person taps a link in the shown page to `url`. Returns whether the load started.
  bool tapLink(const std::string& url);
  // `href` as the page at `base` means it: an absolute address as it is, a relative one (a path,
  // a query, a fragment, "//host...") resolved against `base`. None when `base` is no address with
  // a host that a relative one could resolve against.
  static std::optional<std::string> resolveLinkURL(const std::string& base, const std::string& href);

  void layoutSubviews() override;

 private:
  enum class HistoryMove { Push, Back, Forward, Stay };
  bool navigate(const std::string& url, WebViewNavigationType type, HistoryMove move);
  void finish(std::uint64_t generation, const std::string& url, HistoryMove move, std::optional<ScriptedPage> page);
  // Lays the shown page out as labels: each run of text lines one, each link one that answers a tap.
  void showPage(const ScriptedPage& page, const std::string& url);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::shared_ptr<ScrollView> scrollView_;
  // The shown page's pieces, in order: runs of text and links (which take taps).
  std::vector<std::shared_ptr<Label>> pieces_;
  std::vector<std::string> history_;
  int historyIndex_ = -1;
  std::optional<URLRequest> request_;
  std::optional<ScriptedPage> shown_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
