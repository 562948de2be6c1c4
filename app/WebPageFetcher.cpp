#include "app/WebPageFetcher.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// A tag as read: its name in lower case, whether it closes an element, its attributes (names in
// lower case, values as written) and where it ends (just past its '>').
struct Tag {
  std::string name;
  bool closing = false;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::size_t end = 0;

  std::optional<std::string> attribute(std::string_view wanted) const {
    for (const auto& [key, value] : attributes)
      if (key == wanted) return value;
    return std::nullopt;
  }
};

bool tagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads the tag whose '<' is at `at` as a browser does: a '>' inside a quoted value does not end
// it. None when the page ends first (a tag cut short).
std::optional<Tag> readTag(const std::string& html, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  const std::size_t n = html.size();
  if (i < n && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const std::size_t nameStart = i;
  while (i < n && !tagSpace(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = lower(std::string_view(html).substr(nameStart, i - nameStart));
  for (;;) {
    while (i < n && (tagSpace(html[i]) || html[i] == '/')) ++i;
    if (i >= n) return std::nullopt;
    if (html[i] == '>') break;
    const std::size_t keyStart = i++;  // a name may start with '='
    while (i < n && !tagSpace(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    std::string key = lower(std::string_view(html).substr(keyStart, i - keyStart));
    std::size_t j = i;
    while (j < n && tagSpace(html[j])) ++j;
    std::string value;
    if (j < n && html[j] == '=') {
      i = j + 1;
      while (i < n && tagSpace(html[i])) ++i;
      if (i >= n) return std::nullopt;
      if (html[i] == '"' || html[i] == '\'') {
        const std::size_t close = html.find(html[i], i + 1);
        if (close == std::string::npos) return std::nullopt;
        value = html.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < n && !tagSpace(html[i]) && html[i] != '>') ++i;
        value = html.substr(valueStart, i - valueStart);
      }
    }
    tag.attributes.emplace_back(std::move(key), std::move(value));
  }
  tag.end = i + 1;
  return tag;
}

// Whether a link's address runs a script, which the page cannot follow. `href` is the address as
// the page means it (its character references read): its scheme is judged as a browser reads it,
// with the spaces, tabs and line breaks in it dropped.
bool scriptLink(const std::string& href) {
  std::string scheme;
  for (char c : href) {
    if (c == ':') break;
    if (static_cast<unsigned char>(c) > ' ') scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme == "javascript" || scheme == "vbscript";
}

// Past this many links a page's links read as text: each shown link is a control of its own.
constexpr std::size_t kMaxLinks = 1000;

}  // namespace

platform::ScriptedPage WebPageFetcher::readablePage(const std::string& html) {
  // The page in pieces: runs of text between its links, and each link's text with its address.
  struct Piece {
    std::string raw;
    std::optional<std::string> href;
  };
  std::vector<Piece> pieces(1);
  std::size_t linksOpened = 0;
  auto endLink = [&] {
    if (pieces.back().href) pieces.emplace_back();
  };
  const std::string folded = lower(html);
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
      (inTitle ? title : pieces.back().raw) += c == '\n' ? ' ' : c;
      continue;
    }
    const auto tag = readTag(html, i);
    if (!tag) break;  // a tag cut short ends the page
    const std::string& name = tag->name;
    i = tag->end;
    if (!tag->closing && (name == "script" || name == "style")) {
      const std::size_t end = folded.find("</" + name, i);
      const std::size_t endClose = end == std::string::npos ? std::string::npos : folded.find('>', end);
      i = endClose == std::string::npos ? html.size() : endClose + 1;
      continue;
    }
    if (name == "title") {
      inTitle = !tag->closing;
      continue;
    }
    if (name == "a") {
      // A link ends at its close, or where another begins.
      endLink();
      if (tag->closing) continue;
      const auto href = tag->attribute("href");
      if (href && linksOpened < kMaxLinks) {
        // Judged after its references are read: "&#106;avascript:" is a script all the same.
        std::string address = decodeEntities(*href);
        if (!scriptLink(address)) {
          ++linksOpened;
          pieces.push_back({"", std::move(address)});
        }
      }
      continue;
    }
    if (endsLine(name)) pieces.back().raw += '\n';
  }
  platform::ScriptedPage page;
  page.title = foldLines(decodeEntities(title));
  std::replace(page.title.begin(), page.title.end(), '\n', ' ');
  // Each link on a line of its own, so that a finger finds it; one without words (a picture) shows
  // nothing to tap.
  std::size_t lines = 0;
  for (auto& piece : pieces) {
    std::string words = foldLines(decodeEntities(piece.raw));
    if (words.empty()) continue;
    if (piece.href) std::replace(words.begin(), words.end(), '\n', ' ');
    if (!page.text.empty()) page.text += '\n';
    page.text += words;
    if (piece.href) page.links.push_back({lines, std::move(*piece.href)});
    lines += static_cast<std::size_t>(std::count(words.begin(), words.end(), '\n')) + 1;
  }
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
