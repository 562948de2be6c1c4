// A tiny warning logger. Warnings go to stderr unless a sink is installed; tests install a
// LogCapture to read what was said. Callers must never put secrets (passwords, keys, stored
// values) into a message.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using LogSink = std::function<void(std::string_view line)>;

// Thread-safe; the sink runs on the caller's thread, one line at a time. Control characters (line
// breaks, escapes, C1 controls), bytes that are not UTF-8 and the backslash are written escaped
// (\n, \x1b, \\), so a text from outside can neither forge a line nor drive the terminal.
void logWarning(std::string_view message);

// `text` as logWarning writes it.
std::string escapeForLog(std::string_view text);

// Installs `sink` (an empty one restores stderr) and returns the previous sink.
LogSink setLogSink(LogSink sink);

// Collects every warning logged while it lives, then restores the previous sink.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;  // some line holds `text`

 private:
  struct Lines;
  std::shared_ptr<Lines> lines_;
  LogSink previous_;
};

}  // namespace platform
