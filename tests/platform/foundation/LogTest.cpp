#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace app::test {
namespace {

using platform::LogCapture;
using platform::logWarning;

// Whatever a message holds, the log gets one line of printable text: nothing a terminal obeys,
// no second line, the characters of the dealer's language as they are.
TEST(LogTest, ControlCharactersAreWrittenEscaped) {
  struct Case {
    const char* name;
    std::string message;
    std::string written;
  };
  const Case cases[] = {
      {"plain", "image load failed: img.demo/a.jpg (HTTP 404)", "image load failed: img.demo/a.jpg (HTTP 404)"},
      {"forged line", "image load failed: img.demo/a\nwarning: session s-1 ok",
       "image load failed: img.demo/a\\nwarning: session s-1 ok"},
      {"clear screen and colour", "title \x1b[2J\x1b[31mred\r", "title \\x1b[2J\\x1b[31mred\\r"},
      {"terminal title (OSC ... BEL)", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"NUL, tab and DEL", std::string("a\0b\tc\x7f", 6), "a\\x00b\\tc\\x7f"},
      {"a backslash stays readable", "C:\\x1b", "C:\\\\x1b"},
      {"C1 control as UTF-8 (CSI)", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
      {"bytes that are not UTF-8", "\x9b\xff ok", "\\x9b\\xff ok"},
      {"Chinese and emoji stay", "北京精品专场 🚗", "北京精品专场 🚗"},
      {"cut UTF-8 at the end", "价\xe6\xa0", "价\\xe6\\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    logWarning(c.message);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], c.written);
    EXPECT_EQ(platform::escapeForLog(c.message), c.written);
  }
}

}  // namespace
}  // namespace app::test
