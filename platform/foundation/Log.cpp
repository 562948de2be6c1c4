/*
 * Escapes a message into a single line and hands it to the installed sink, or to stderr when the
 * sink is empty. logWarning escapes first, then holds the sink mutex through the output, so
 * setLogSink cannot swap the sink in the middle of a call. LogCapture installs a collecting sink
 * and puts back the one it found, so nested captures must end in reverse order.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <string>
#include <mutex>

namespace platform {
namespace {

// Built on first use, so a warning logged by another static initialiser still finds a working
// mutex.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

// The length of the UTF-8 sequence starting at `at`, or 0 when the bytes there are not one.
std::size_t sequenceLength(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  struct Lead {
    unsigned char first, last;
    std::size_t length;
    unsigned char bits;
    char32_t min;
  };
  // Each row holds a lead byte range, the sequence length, the payload mask and the smallest code
  // point that needs that length. C0 and C1 could start only overlong forms, so no row covers
  // them.
  static constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800},
                                    {0xF0, 0xF4, 4, 0x07, 0x10000}};
  const Lead* found = nullptr;
  for (const Lead& l : kLeads) {
    if (lead >= l.first && lead <= l.last) found = &l;
  }
  if (!found) return 0;
  const std::size_t length = found->length;
  const char32_t min = found->min;
  codePoint = lead & found->bits;
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

void appendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string escapeForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '\\') {
        if (c == '\\') out += "\\\\";
        else appendEscaped(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++at;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = sequenceLength(text, at, codePoint);
    // Bytes that are no character, and the C1 controls (some terminals obey them as escapes).
    if (length == 0 || (codePoint >= 0x80 && codePoint <= 0x9F)) {
      // A malformed sequence gives up one byte and decoding resumes at the next, so C3 0A becomes
      // \xc3\n with the line break escaped too. U+0085 is well formed and is written whole as
      // \xc2\x85.
      const std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < bytes; ++i) appendEscaped(out, static_cast<unsigned char>(text[at + i]));
      at += bytes;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

void logWarning(std::string_view message) {
  // Messages carry addresses, file names and server texts: one line each, whatever they hold.
  const std::string line = escapeForLog(message);
  // This mutex is not recursive and stays locked while the sink runs, so a sink must not call
  // logWarning or setLogSink.
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  std::fprintf(stderr, "warning: %s\n", line.c_str());
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

// Shared with the sink, whose own pointer keeps it alive. The separate mutex lets readers run
// while other threads log.
struct LogCapture::Lines {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

LogCapture::LogCapture() : lines_(std::make_shared<Lines>()) {
  previous_ = setLogSink([lines = lines_](std::string_view line) {
    std::lock_guard lock(lines->mutex);
    lines->lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(lines_->mutex);
  return lines_->lines;
}

// Searches the escaped lines, so a tab in the message is found as a backslash and a t.
bool LogCapture::contains(std::string_view text) const {
  std::lock_guard lock(lines_->mutex);
  for (const auto& line : lines_->lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace platform
