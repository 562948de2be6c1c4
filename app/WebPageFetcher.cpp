#include "app/WebPageFetcher.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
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

// A numeric reference at `at` ("&#65;", "&#x41;", "&#X41;", leading zeros allowed) naming a
// character of the ASCII range other than NUL: that character and the reference's length.
std::optional<std::pair<char, std::size_t>> asciiReference(const std::string& text, std::size_t at) {
  std::size_t i = at + 2;
  if (text.compare(at, 2, "&#") != 0) return std::nullopt;
  const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  const std::size_t digitsStart = i;
  unsigned value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    // Past the ASCII range the value no longer matters; stop it growing.
    value = std::min(value * (hex ? 16u : 10u) + static_cast<unsigned>(digit), 0x10000u);
  }
  if (i == digitsStart || i >= text.size() || text[i] != ';') return std::nullopt;
  if (value == 0 || value > 0x7F) return std::nullopt;
  return std::pair{static_cast<char>(value), i + 1 - at};
}

// "&amp;" and friends, and numeric references in the ASCII range; anything else stays as written.
std::string decodeEntities(const std::string& text) {
  static const std::array<std::pair<std::string_view, std::string_view>, 5> named = {
      {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}}};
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
      if (const auto reference = asciiReference(text, i)) {
        out += reference->first;
        i += reference->second;
        continue;
      }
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
