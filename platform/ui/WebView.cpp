/*
 * Loads pages by URL and lays their text out as labels in a scroll view, keeping a back and
 * forward history. Every kind of load goes through navigate, which asks the delegate, then queues
 * the work on the main queue; the page comes from a table shared by all web views or from an
 * installed fetcher, and finish applies the result. Each load takes a new generation number, and a
 * callback whose number is no longer current is dropped. History and the shown page change only in
 * finish, on success, so a failed or stopped load leaves the old page up.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/foundation/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {

std::map<std::string, ScriptedPage>& scriptedPages() {
  static std::map<std::string, ScriptedPage> pages;
  return pages;
}

// The first four characters are compared in lower case, so "TEL:5" counts; a shorter string gives
// a shorter prefix and simply fails to match.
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
constexpr double kPieceGap = 6;  // between a link and what is above or below it
constexpr double kUnderline = 1;

bool isSchemeChar(char c, bool first) {
  // The character functions are undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  const auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || (!first && (std::isdigit(u) || c == '+' || c == '-' || c == '.'));
}

// Whether `url` starts with a scheme ("http:", "tel:", "objc:"): an address of its own.
bool hasScheme(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    // A colon in first place is no scheme. Any "/" before the colon ends the scan with false, so
    // "a/b:c" stays a relative path.
    if (url[i] == ':') return i > 0;
    if (!isSchemeChar(url[i], i == 0)) return false;
  }
  return false;
}

// A path with its "." and ".." segments applied; `path` starts with "/".
std::string removeDotSegments(std::string_view path) {
  // Segments are kept as a stack: "/a/b/../c" pushes a and b, pops b and pushes c, giving "/a/c".
  // A ".." with nothing left to pop is ignored, so a path cannot climb above the root.
  std::vector<std::string_view> kept;
  std::size_t at = 1;
  for (;;) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, end - at);
    const bool last = end == path.size();
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      // A final "." or ".." names a folder, so an empty segment is added to keep the closing
      // slash: "/a/b/.." becomes "/a/".
      if (last) kept.emplace_back();
    } else if (segment == ".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(segment);
    }
    if (last) break;
    at = end + 1;
  }
  std::string out;
  for (const auto& segment : kept) (out += '/') += segment;
  return out.empty() ? "/" : out;
}

}  // namespace

WebView::WebView(Rect frame) : View(frame), scrollView_(makeView<ScrollView>(Rect{{0, 0}, frame.size})) {
  scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

std::optional<std::string> WebView::resolveLinkURL(const std::string& base, const std::string& written) {
  // As a browser reads an address: tabs and line breaks in it dropped, spaces at its ends trimmed.
  std::string href;
  for (char c : written)
    if (c != '\t' && c != '\n' && c != '\r') href += c;
  const std::size_t first = href.find_first_not_of(" \f");
  href = first == std::string::npos ? "" : href.substr(first, href.find_last_not_of(" \f") + 1 - first);
  // An absolute address returns before the base is looked at, so it works even when the base is
  // one like "about:blank".
  if (hasScheme(href)) return href;

  const std::size_t schemeEnd = base.find("://");
  // The colon is included in the piece tested because hasScheme looks for it.
  if (schemeEnd == std::string::npos || !hasScheme(std::string_view(base).substr(0, schemeEnd + 1))) return std::nullopt;
  const std::string scheme = base.substr(0, schemeEnd);
  if (href.starts_with("//")) return scheme + ":" + href;
  const std::size_t authorityEnd = std::min(base.find_first_of("/?#", schemeEnd + 3), base.size());
  const std::string origin = base.substr(0, authorityEnd);
  const std::string_view rest = std::string_view(base).substr(authorityEnd);
  const std::string_view basePath = rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
  const std::string_view baseQuery =
      rest.substr(basePath.size(), std::min(rest.find('#'), rest.size()) - basePath.size());

  const std::size_t pathEnd = std::min(href.find_first_of("?#"), href.size());
  const std::string_view path = std::string_view(href).substr(0, pathEnd);
  const std::string_view tail = std::string_view(href).substr(pathEnd);  // its query and fragment
  if (path.empty()) {
    // A query alone replaces the page's; a fragment alone (or nothing) keeps it.
    return origin + std::string(basePath) + std::string(tail.starts_with("?") ? tail : std::string(baseQuery) + std::string(tail));
  }
  if (path.front() == '/') return origin + removeDotSegments(path) + std::string(tail);
  // A relative path goes beside the page's: in its folder (the root when the page has no path).
  const std::size_t slash = basePath.rfind('/');
  // The folder keeps its closing slash: from "/a/b" the folder is "/a/", and a link "c" becomes
  // "/a/c".
  const std::string folder = slash == std::string_view::npos ? "/" : std::string(basePath.substr(0, slash + 1));
  return origin + removeDotSegments(folder + std::string(path)) + std::string(tail);
}

// Queued blocks, fetch callbacks and tap handlers share this flag and test it before they touch
// the view, since they can outlive it.
WebView::~WebView() { *alive_ = false; }

// A page scripted again for the same URL replaces the earlier one.
void WebView::scriptPage(const std::string& url, ScriptedPage page) { scriptedPages()[url] = std::move(page); }

void WebView::resetScriptedPages() { scriptedPages().clear(); }

void WebView::setPageFetcher(WebPageFetcher fetcher) { pageFetcher() = std::move(fetcher); }

void WebView::layoutSubviews() {
  // The scroll view joins here: a constructor cannot add subviews that know their superview.
  if (scrollView_->superview().get() != this && !weak_from_this().expired()) insertSubviewAtIndex(scrollView_, 0);
  scrollView_->setFrame(Rect{{0, 0}, bounds().size});
  const double width = std::max(0.0, bounds().size.width - 2 * kTextMargin);
  double y = kTextMargin;
  bool linkAbove = false;
  for (const auto& piece : pieces_) {
    if (piece->superview() != scrollView_) scrollView_->addSubview(piece);
    // showPage turns touches on for link labels, and this flag is what tells a link from a run of
    // text here.
    const bool link = piece->isUserInteractionEnabled();
    // The gap comes before a link and after one, but only once between two neighbouring links, and
    // not above the first piece.
    if (piece != pieces_.front() && (link || linkAbove)) y += kPieceGap;
    linkAbove = link;
    const Size size = piece->sizeThatFits({width, 1e9});
    // A link takes touches on its words only; a run of text is as wide as the page.
    piece->setFrame({kTextMargin, y, link ? std::min(size.width, width) : width, size.height});
    if (link) {
      // Underlined line by line, under each line's words.
      const auto lines = piece->layoutInWidth(width).lines;
      // The label's subviews are its underlines, one per line by index. A new layout reuses them,
      // hides those beyond the last line and adds what is missing, so no other subviews may be put
      // in a link label.
      auto underlines = piece->subviews();
      double bottom = 0;
      for (std::size_t i = 0; i < underlines.size(); ++i) {
        bottom += i < lines.size() ? lines[i].height : 0;
        underlines[i]->setHidden(i >= lines.size());
        if (i < lines.size()) underlines[i]->setFrame({0, bottom - 2 * kUnderline, lines[i].width, kUnderline});
      }
      for (std::size_t i = underlines.size(); i < lines.size(); ++i) {
        bottom += lines[i].height;
        auto underline = makeView<View>(Rect::make(0, bottom - 2 * kUnderline, lines[i].width, kUnderline));
        underline->setBackgroundColor(piece->textColor());
        underline->setUserInteractionEnabled(false);
        piece->addSubview(underline);
      }
    }
    y += size.height;
  }
  scrollView_->setContentSize({bounds().size.width, pieces_.empty() ? 0 : y + kTextMargin});
}

void WebView::showPage(const ScriptedPage& page, const std::string& url) {
  for (const auto& piece : pieces_) piece->removeFromSuperview();
  pieces_.clear();
  auto makePiece = [this](std::string text, const Color& color) {
    auto label = makeView<Label>();
    label->setNumberOfLines(0);
    label->setFont(Font::system(15));
    label->setTextColor(color);
    label->setText(std::move(text));
    pieces_.push_back(label);
    return label;
  };
  // The text in runs of lines between the links, each run one label; a link whose address cannot
  // be followed reads as text. A run grows in place: a page of many lines costs its length, once.
  std::optional<std::string> run;
  auto endRun = [&] {
    if (run) makePiece(std::move(*run), Color::gray(0.2));
    // Moving the string out leaves the optional engaged, so it must be reset for the next line to
    // start a new run.
    run.reset();
  };
  const std::string_view text = page.text;
  auto link = page.links.begin();
  std::size_t line = 0;
  // The test allows at to equal the size, so text ending in a line break yields a last empty line:
  // "a\n" gives "a" and "".
  for (std::size_t at = 0; !text.empty() && at <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view words = text.substr(at, end - at);
    at = end + 1;
    std::optional<std::string> target;
    // Links and lines are walked together once, which relies on the links being in line order.
    // When several links name one line, the first that resolves wins.
    for (; link != page.links.end() && link->line <= line; ++link)
      if (link->line == line && !target) target = resolveLinkURL(url, link->url);
    // A link on an empty line has no words to tap, so the line joins the text run.
    if (!target || words.empty()) {
      if (run) {
        *run += '\n';
        *run += words;
      } else {
        run.emplace(words);
      }
      continue;
    }
    endRun();
    auto label = makePiece(std::string(words), Color::rgb(0, 102, 204));
    label->setUserInteractionEnabled(true);
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(this, [this, alive = alive_, address = *target](GestureRecognizer&) {
      if (*alive) tapLink(address);
    });
    label->addGestureRecognizer(tap);
  }
  endRun();
}

void WebView::loadRequest(const URLRequest& request) {
  navigate(request.url, WebViewNavigationType::Other, HistoryMove::Push);
}

void WebView::reload() {
  // The index is -1 until a first load has finished, so there is nothing to reload before that.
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
  // Raising the generation makes the pending callbacks of the stopped load stale; nothing is
  // removed from the queue.
  ++generation_;
  loading_ = false;
  if (historyIndex_ >= 0) request_ = URLRequest{history_[static_cast<std::size_t>(historyIndex_)]};
  if (auto d = delegate()) d->didFailLoadWithError(*this, {kWebErrorCancelled, "cancelled"});
}

bool WebView::navigate(const std::string& url, WebViewNavigationType type, HistoryMove move) {
  const URLRequest request{url};
  // The delegate is asked before any state changes, so a refusal leaves a load in progress
  // running.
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
  // The block copies the URL because the argument may refer to an entry of history_, which can
  // change before the block runs.
  mainQueue().async([this, alive = alive_, generation, url, move] {
    if (!*alive || generation != generation_) return;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    // The delegate may have destroyed the view, stopped the load or begun another during the call
    // above, so both checks are repeated.
    if (!*alive || generation != generation_) return;
    // The table is asked first, so a scripted page wins over the fetcher.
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
      // The page is looked up again instead of keeping the iterator, as the table may change
      // during the wait. A page removed meanwhile fails as not found.
      if (auto found = scriptedPages().find(url); found != scriptedPages().end()) page = found->second;
      if (!page && url == "about:blank") page = ScriptedPage{};
      finish(generation, url, move, std::move(page));
    });
  });
  // True means the load was accepted; its outcome reaches the delegate later.
  return true;
}

void WebView::finish(std::uint64_t generation, const std::string& url, HistoryMove move,
                     std::optional<ScriptedPage> page) {
  if (generation != generation_) return;
  loading_ = false;
  // No page at all becomes a "cannot find host" error; a page that carries a failure fails with
  // its own.
  const std::optional<WebError> failure =
      !page ? std::optional<WebError>(WebError{kWebErrorCannotFindHost, "no page for " + url}) : page->failure;
  if (failure) {
    if (historyIndex_ >= 0) request_ = URLRequest{history_[static_cast<std::size_t>(historyIndex_)]};
    if (auto d = delegate()) d->didFailLoadWithError(*this, *failure);
    return;
  }
  switch (move) {
    case HistoryMove::Push:
      // A new page cuts off the forward entries: with a, b, c and index 0, loading d leaves a, d
      // and index 1. From index -1 the list is emptied first.
      history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
      history_.push_back(url);
      ++historyIndex_;
      break;
    case HistoryMove::Back: --historyIndex_; break;
    case HistoryMove::Forward: ++historyIndex_; break;
    case HistoryMove::Stay: break;
  }
  shown_ = std::move(page);
  showPage(*shown_, url);
  setNeedsLayout();
  // Layout runs at once so that the scroll view has the new page's content size before it returns
  // to the top.
  layoutIfNeeded();
  scrollView_->setContentOffset({0, 0});
  // The delegate hears last, when history, text and scroll position already belong to the new
  // page.
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  if (!shown_) return {};
  // The title is answered before the table of scripted answers, which matches the script's exact
  // text.
  if (script == "document.title") return shown_->title;
  auto it = shown_->scriptAnswers.find(script);
  return it == shown_->scriptAnswers.end() ? std::string() : it->second;
}

}  // namespace platform
