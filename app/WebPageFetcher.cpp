#include "app/WebPageFetcher.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/net/HttpClient.h"

namespace app {

namespace {

// Pages above this are refused rather than held: a help page is a few kilobytes.
constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;
constexpr double kPageTimeout = 20;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool endsLine(const std::string& tag) {
  static const std::array<std::string_view, 15> blocks = {"br", "p", "div", "li", "tr", "h1", "h2", "h3",
                                                          "h4", "h5", "h6", "ul", "ol", "table", "section"};
  return std::find(blocks.begin(), blocks.end(), tag) != blocks.end();
}

// "&amp;" and friends, and numeric references in the ASCII range; anything else stays as written.
std::string decodeEntities(const std::string& text) {
  static const std::array<std::pair<std::string_view, std::string_view>, 6> named = {
      {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      bool replaced = false;
      for (const auto& [entity, value] : named) {
        if (text.compare(i, entity.size(), entity) == 0) {
          out += value;
          i += entity.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += text[i++];
  }
  return out;
}

// Folds runs of spaces and tabs, trims each line and drops empty lines.
std::string foldLines(const std::string& text) {
  std::string out, line;
  bool space = false;
  auto endLine = [&] {
    if (!line.empty()) {
      if (!out.empty()) out += '\n';
      out += line;
    }
    line.clear();
    space = false;
  };
  for (char c : text) {
    if (c == '\n') {
      endLine();
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
      space = !line.empty();
    } else {
      if (space) line += ' ';
      space = false;
      line += c;
    }
  }
  endLine();
  return out;
}

}  // namespace

platform::ScriptedPage WebPageFetcher::readablePage(const std::string& html) {
  platform::ScriptedPage page;
  const std::string folded = lower(html);
  std::string text;
  std::string title;
  bool inTitle = false;
  std::size_t i = 0;
  while (i < html.size()) {
    if (html.compare(i, 4, "<!--") == 0) {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    if (html[i] != '<') {
      const char c = html[i++];
      (inTitle ? title : text) += c == '\n' ? ' ' : c;
      continue;
    }
    const std::size_t close = html.find('>', i);
    if (close == std::string::npos) break;  // a tag cut short ends the page
    std::string_view tag(folded.data() + i + 1, close - i - 1);
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const std::size_t nameEnd = tag.find_first_of(" \t\r\n/");
    const std::string name(tag.substr(0, nameEnd));
    i = close + 1;
    if (!closing && (name == "script" || name == "style")) {
      const std::size_t end = folded.find("</" + name, i);
      const std::size_t endClose = end == std::string::npos ? std::string::npos : folded.find('>', end);
      i = endClose == std::string::npos ? html.size() : endClose + 1;
      continue;
    }
    if (name == "title") {
      inTitle = !closing;
      continue;
    }
    if (endsLine(name)) text += '\n';
  }
  page.title = foldLines(decodeEntities(title));
  std::replace(page.title.begin(), page.title.end(), '\n', ' ');
  page.text = foldLines(decodeEntities(text));
  return page;
}

void WebPageFetcher::install() {
  platform::WebView::setPageFetcher([](const std::string& url, std::function<void(platform::ScriptedPage)> done) {
    platform::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = kPageTimeout;
    request.maxReplyBytes = kMaxPageBytes;
    auto shared = std::make_shared<std::function<void(platform::ScriptedPage)>>(std::move(done));
    platform::HttpCallbacks callbacks;
    callbacks.completion = [shared](const platform::HttpResponse& response) {
      const std::string type = lower(response.header("Content-Type"));
      if (!type.empty() && type.find("html") == std::string::npos && type.find("text/") == std::string::npos) {
        platform::ScriptedPage page;
        page.failure = platform::WebError{-1, "not a page: " + type};
        return (*shared)(std::move(page));
      }
      (*shared)(readablePage(response.body));
    };
    callbacks.error = [shared](const platform::HttpError& error) {
      platform::ScriptedPage page;
      page.failure = platform::WebError{platform::kWebErrorCannotFindHost, error.text};
      (*shared)(std::move(page));
    };
    platform::httpClient().start(std::move(request), std::move(callbacks));
  });
}

}  // namespace app
