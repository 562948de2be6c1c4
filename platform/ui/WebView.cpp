#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Environment.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {

std::map<std::string, ScriptedPage>& scriptedPages() {
  static std::map<std::string, ScriptedPage> pages;
  return pages;
}

bool isTelephoneLink(const std::string& url) {
  std::string scheme = url.substr(0, 4);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "tel:";
}

WebPageFetcher& pageFetcher() {
  static WebPageFetcher fetcher;
  return fetcher;
}

constexpr double kTextMargin = 12;

}  // namespace

WebView::WebView(Rect frame)
    : View(frame), scrollView_(makeView<ScrollView>(Rect{{0, 0}, frame.size})), textLabel_(makeView<Label>()) {
  scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  textLabel_->setNumberOfLines(0);
  textLabel_->setFont(Font::system(15));
  textLabel_->setTextColor(Color::gray(0.2));
}

WebView::~WebView() { *alive_ = false; }

void WebView::scriptPage(const std::string& url, ScriptedPage page) { scriptedPages()[url] = std::move(page); }

void WebView::resetScriptedPages() { scriptedPages().clear(); }

void WebView::setPageFetcher(WebPageFetcher fetcher) { pageFetcher() = std::move(fetcher); }

void WebView::layoutSubviews() {
  // The scroll view joins here: a constructor cannot add subviews that know their superview.
  if (scrollView_->superview().get() != this && !weak_from_this().expired()) insertSubviewAtIndex(scrollView_, 0);
  if (textLabel_->superview() != scrollView_) scrollView_->addSubview(textLabel_);
  scrollView_->setFrame(Rect{{0, 0}, bounds().size});
  const double width = std::max(0.0, bounds().size.width - 2 * kTextMargin);
  const Size text = textLabel_->text().empty() ? Size{0, 0} : textLabel_->sizeThatFits({width, 1e9});
  textLabel_->setFrame({kTextMargin, kTextMargin, width, text.height});
  scrollView_->setContentSize({bounds().size.width, text.height > 0 ? text.height + 2 * kTextMargin : 0});
}

void WebView::loadRequest(const URLRequest& request) {
  navigate(request.url, WebViewNavigationType::Other, HistoryMove::Push);
}

void WebView::reload() {
  if (historyIndex_ < 0) return;
  navigate(history_[static_cast<std::size_t>(historyIndex_)], WebViewNavigationType::Reload, HistoryMove::Stay);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  navigate(history_[static_cast<std::size_t>(historyIndex_ - 1)], WebViewNavigationType::BackForward, HistoryMove::Back);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  navigate(history_[static_cast<std::size_t>(historyIndex_ + 1)], WebViewNavigationType::BackForward,
           HistoryMove::Forward);
}

bool WebView::tapLink(const std::string& url) {
  if (!shown_) return false;  // no page, no links
  return navigate(url, WebViewNavigationType::LinkClicked, HistoryMove::Push);
}

void WebView::stopLoading() {
  if (!loading_) return;
  ++generation_;
  loading_ = false;
  if (historyIndex_ >= 0) request_ = URLRequest{history_[static_cast<std::size_t>(historyIndex_)]};
  if (auto d = delegate()) d->didFailLoadWithError(*this, {kWebErrorCancelled, "cancelled"});
}

bool WebView::navigate(const std::string& url, WebViewNavigationType type, HistoryMove move) {
  const URLRequest request{url};
  if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, request, type)) return false;
  if (isTelephoneLink(url)) {
    // A telephone link is not loaded: the system offers the call, and the page shown stays (the
    // link is kept as the last request asked for).
    request_ = request;
    environment().openURL(url);
    return true;
  }
  const std::uint64_t generation = ++generation_;  // a new load replaces one in progress
  loading_ = true;
  request_ = request;
  mainQueue().async([this, alive = alive_, generation, url, move] {
    if (!*alive || generation != generation_) return;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    if (!*alive || generation != generation_) return;
    auto it = scriptedPages().find(url);
    if (it == scriptedPages().end() && url != "about:blank" && pageFetcher()) {
      // A fetched page may answer after the view is gone or another load began: both drop it.
      auto fetcher = pageFetcher();
      fetcher(url, [this, alive, generation, url, move](ScriptedPage page) {
        if (*alive) finish(generation, url, move, std::move(page));
      });
      return;
    }
    const Seconds loadTime = it == scriptedPages().end() ? 0 : it->second.loadTime;
    mainQueue().after(loadTime, [this, alive, generation, url, move] {
      if (!*alive) return;
      std::optional<ScriptedPage> page;
      if (auto found = scriptedPages().find(url); found != scriptedPages().end()) page = found->second;
      if (!page && url == "about:blank") page = ScriptedPage{};
      finish(generation, url, move, std::move(page));
    });
  });
  return true;
}

void WebView::finish(std::uint64_t generation, const std::string& url, HistoryMove move,
                     std::optional<ScriptedPage> page) {
  if (generation != generation_) return;
  loading_ = false;
  const std::optional<WebError> failure =
      !page ? std::optional<WebError>(WebError{kWebErrorCannotFindHost, "no page for " + url}) : page->failure;
  if (failure) {
    if (historyIndex_ >= 0) request_ = URLRequest{history_[static_cast<std::size_t>(historyIndex_)]};
    if (auto d = delegate()) d->didFailLoadWithError(*this, *failure);
    return;
  }
  switch (move) {
    case HistoryMove::Push:
      history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
      history_.push_back(url);
      ++historyIndex_;
      break;
    case HistoryMove::Back: --historyIndex_; break;
    case HistoryMove::Forward: ++historyIndex_; break;
    case HistoryMove::Stay: break;
  }
  shown_ = page;
  textLabel_->setText(page->text);
  setNeedsLayout();
  layoutIfNeeded();
  scrollView_->setContentOffset({0, 0});
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  if (!shown_) return {};
  if (script == "document.title") return shown_->title;
  auto it = shown_->scriptAnswers.find(script);
  return it == shown_->scriptAnswers.end() ? std::string() : it->second;
}

}  // namespace platform
