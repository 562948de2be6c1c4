#include "app/WebPageFetcher.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"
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

// The memory of one reading of a page, and its bounds. The parser takes its blocks from here and
// gives nothing back until the reading ends, when all of it goes at once: no walk down the tree
// (which a deeply nested page would make as deep as the stack), and nothing left behind when the
// reading stops half-way. The parser's work grows faster than its input on some nesting (each
// formatting element left open is copied into every paragraph after it), so a reading that passes
// its bounds is stopped where it is: from its allocation, the one place it comes back to us.
class ReadingArena {
 public:
  // A page of the largest size the fetcher takes, read whole, stays well inside both.
  static constexpr std::size_t kMaxBytes = 256u * 1024 * 1024;

  explicit ReadingArena(double maxCpuSeconds) : maxCpuSeconds_(maxCpuSeconds), start_(cpuSeconds()) {}
  ~ReadingArena() {
    for (void* chunk : chunks_) std::free(chunk);
  }
  ReadingArena(const ReadingArena&) = delete;
  ReadingArena& operator=(const ReadingArena&) = delete;

  // The parser's tree of `html`; none when the reading passed its bounds. The tree lives as long
  // as the arena.
  const GumboNode* parse(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ReadingArena::allocate;
    options.deallocator = [](void*, void*) {};
    options.userdata = this;
    options.max_errors = 0;  // the parse errors are not read
    return parseOrStop(options, html);
  }

 private:
  // A small page takes a small block; a large one takes blocks that grow with it.
  static constexpr std::size_t kFirstChunkBytes = 64 * 1024;
  static constexpr std::size_t kMaxChunkBytes = 8 * 1024 * 1024;
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  // The clock is read once per this many blocks: often enough that a stop comes soon after the
  // bound, rarely enough to cost nothing.
  static constexpr unsigned kBlocksPerClockReading = 256;

  static double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  // Kept apart with nothing to destroy in it, since the parser may leave it through the jump.
  const GumboNode* parseOrStop(const GumboOptions& options, const std::string& html) {
    if (setjmp(stop_) != 0) return nullptr;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    return output ? output->document : nullptr;
  }

  static void* allocate(void* userdata, std::size_t size) {
    auto& arena = *static_cast<ReadingArena*>(userdata);
    size = (std::max<std::size_t>(size, 1) + kAlign - 1) / kAlign * kAlign;
    arena.used_ += size;
    bool over = arena.used_ > kMaxBytes;
    if (!over && ++arena.blocks_ % kBlocksPerClockReading == 0) over = cpuSeconds() - arena.start_ > arena.maxCpuSeconds_;
    if (over) std::longjmp(arena.stop_, 1);
    if (size > arena.left_) {
      const std::size_t bytes = std::max(size, arena.chunkBytes_);
      arena.chunkBytes_ = std::min(arena.chunkBytes_ * 2, kMaxChunkBytes);
      void* chunk = std::malloc(bytes);
      if (chunk == nullptr) std::longjmp(arena.stop_, 1);
      arena.chunks_.push_back(chunk);
      arena.next_ = static_cast<char*>(chunk);
      arena.left_ = bytes;
    }
    void* block = arena.next_;
    arena.next_ += size;
    arena.left_ -= size;
    return block;
  }

  std::jmp_buf stop_{};
  std::vector<void*> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t chunkBytes_ = kFirstChunkBytes;
  std::size_t used_ = 0;
  unsigned blocks_ = 0;
  double maxCpuSeconds_;
  double start_;
};

std::atomic<double> gMaxReadingCpuSeconds{WebPageFetcher::kMaxReadingCpuSeconds};

bool endsLine(GumboTag tag) {
  static constexpr std::array<GumboTag, 15> blocks = {
      GUMBO_TAG_BR, GUMBO_TAG_P,  GUMBO_TAG_DIV, GUMBO_TAG_LI, GUMBO_TAG_TR,    GUMBO_TAG_H1,     GUMBO_TAG_H2, GUMBO_TAG_H3,
      GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6,  GUMBO_TAG_UL, GUMBO_TAG_OL, GUMBO_TAG_TABLE, GUMBO_TAG_SECTION};
  return std::find(blocks.begin(), blocks.end(), tag) != blocks.end();
}

// What a page holds that is never shown: its scripts and styles, and what only a script or a frame
// would show.
bool unseen(GumboTag tag) {
  return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_IFRAME ||
         tag == GUMBO_TAG_NOEMBED || tag == GUMBO_TAG_NOFRAMES;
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

// A text of the page as it reads: a line break in it is a space like any other, and so is a
// no-break space.
void appendText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      out += ' ';
    } else if (text.compare(i, 2, "\xC2\xA0") == 0) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
}

// Whether a link's address runs a script, which the page cannot follow. `href` is the address as
// the parser read it, every character reference read. A browser drops the blanks and controls
// around an address and the tabs and line breaks inside it before it reads the scheme; anything
// but a letter of the scheme is dropped here, blanks, controls and characters outside ASCII
// (a NUL among them) alike, so that what a browser might read as a script never passes.
bool scriptLink(const std::string& href) {
  std::string scheme;
  for (char c : href) {
    if (c == ':') break;
    const auto byte = static_cast<unsigned char>(c);
    if (byte > ' ' && byte < 0x7F) scheme += static_cast<char>(std::tolower(byte));
  }
  return scheme == "javascript" || scheme == "vbscript";
}

const char* hrefOf(const GumboElement& element) {
  // An <a> of the page or of a drawing in it (whose link the parser names "href" too).
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
    if (std::string_view(attribute->name) == "href") return attribute->value;
  }
  return nullptr;
}

std::string textOf(const GumboElement& element) {
  std::string text;
  for (unsigned i = 0; i < element.children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
    if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) appendText(text, child->v.text.text);
  }
  return text;
}

// Past this many links a page's links read as text: each shown link is a control of its own.
constexpr std::size_t kMaxLinks = 1000;

struct Gate {
  std::mutex mutex;
  WebPageFetcher::ReadingGate gate;
};
Gate& readingGate() {
  static Gate gate;
  return gate;
}

}  // namespace

platform::ScriptedPage WebPageFetcher::readablePage(const std::string& html) {
  platform::ScriptedPage page;
  ReadingArena arena(gMaxReadingCpuSeconds.load());
  const GumboNode* document = arena.parse(html);
  if (document == nullptr) {
    page.failure = platform::WebError{-1, "page too complex to read"};
    return page;
  }
  // The page in pieces: runs of text between its links, and each link's text with its address.
  struct Piece {
    std::string raw;
    std::optional<std::string> href;
  };
  std::vector<Piece> pieces(1);
  std::size_t linksOpened = 0;
  std::optional<std::string> title;
  // The tree walked in document order without recursion (a page may nest as deep as it likes): each
  // element entered, its children one by one, then left.
  struct Visit {
    const GumboNode* node;
    unsigned next = 0;
    bool link = false;
  };
  std::vector<Visit> path;
  auto enter = [&](const GumboNode* node) {
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        appendText(pieces.back().raw, node->v.text.text);
        return;
      case GUMBO_NODE_DOCUMENT:
        path.push_back({node});
        return;
      case GUMBO_NODE_ELEMENT:
        break;
      default:  // comments, and a template's content
        return;
    }
    const GumboElement& element = node->v.element;
    const bool html = element.tag_namespace == GUMBO_NAMESPACE_HTML;
    if (html && element.tag == GUMBO_TAG_TITLE) {
      if (!title) title = textOf(element);
      return;
    }
    if (html && unseen(element.tag)) return;
    if (html && endsLine(element.tag)) pieces.back().raw += '\n';
    Visit visit{node};
    if (element.tag == GUMBO_TAG_A && element.tag_namespace != GUMBO_NAMESPACE_MATHML) {
      const char* href = hrefOf(element);
      if (href && linksOpened < kMaxLinks && !scriptLink(href)) {
        // A link ends where another begins, and so its words are its own.
        ++linksOpened;
        pieces.push_back({"", std::string(href)});
        visit.link = true;
      }
    }
    path.push_back(visit);
  };
  auto leave = [&](const Visit& visit) {
    if (visit.node->type != GUMBO_NODE_ELEMENT) return;
    const GumboElement& element = visit.node->v.element;
    if (visit.link) pieces.emplace_back();
    if (element.tag_namespace == GUMBO_NAMESPACE_HTML && endsLine(element.tag)) pieces.back().raw += '\n';
  };
  enter(document);
  while (!path.empty()) {
    Visit& visit = path.back();
    const GumboVector& children =
        visit.node->type == GUMBO_NODE_DOCUMENT ? visit.node->v.document.children : visit.node->v.element.children;
    if (visit.next < children.length) {
      enter(static_cast<const GumboNode*>(children.data[visit.next++]));
      continue;
    }
    const Visit done = visit;
    path.pop_back();
    leave(done);
  }
  page.title = foldLines(title.value_or(""));
  std::replace(page.title.begin(), page.title.end(), '\n', ' ');
  // Each link on a line of its own, so that a finger finds it; one without words (a picture) shows
  // nothing to tap.
  std::size_t lines = 0;
  for (auto& piece : pieces) {
    std::string words = foldLines(piece.raw);
    if (words.empty()) continue;
    if (piece.href) std::replace(words.begin(), words.end(), '\n', ' ');
    if (!page.text.empty()) page.text += '\n';
    page.text += words;
    if (piece.href) page.links.push_back({lines, std::move(*piece.href)});
    lines += static_cast<std::size_t>(std::count(words.begin(), words.end(), '\n')) + 1;
  }
  return page;
}

void WebPageFetcher::setReadingGate(ReadingGate gate) {
  std::lock_guard lock(readingGate().mutex);
  readingGate().gate = std::move(gate);
}

void WebPageFetcher::setMaxReadingCpuSeconds(double seconds) {
  gMaxReadingCpuSeconds = seconds > 0 ? seconds : kMaxReadingCpuSeconds;
}

void WebPageFetcher::install() {
  // Pages are read one at a time: a hostile page holds one worker for the reader's bounds at most,
  // never the pool the app's countdowns and replies run on.
  auto reader = platform::makeSerialQueue("web-page-reader");
  platform::WebView::setPageFetcher([reader](const std::string& url, std::function<void(platform::ScriptedPage)> done) {
    platform::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = kPageTimeout;
    request.maxReplyBytes = kMaxPageBytes;
    auto shared = std::make_shared<std::function<void(platform::ScriptedPage)>>(std::move(done));
    platform::HttpCallbacks callbacks;
    callbacks.completion = [shared, reader](const platform::HttpResponse& response) {
      const std::string type = lower(response.header("Content-Type"));
      if (!type.empty() && type.find("html") == std::string::npos && type.find("text/") == std::string::npos) {
        platform::ScriptedPage page;
        page.failure = platform::WebError{-1, "not a page: " + type};
        return (*shared)(std::move(page));
      }
      // Reading a large page takes a while (a hostile one up to the reader's bounds): the main
      // thread only hands it over, and takes the page back when it is read.
      auto read = [shared, main = platform::scheduler().mainQueue(), html = response.body] {
        main->async([shared, page = readablePage(html)]() mutable { (*shared)(std::move(page)); });
      };
      reader->async([read = std::move(read)] {
        ReadingGate gate;
        {
          std::lock_guard lock(readingGate().mutex);
          gate = readingGate().gate;
        }
        if (gate) {
          gate(read);
        } else {
          read();
        }
      });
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
