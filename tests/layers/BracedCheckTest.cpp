// GoogleTest's EXPECT_ and ASSERT_ checks are each an if/else inside a `switch (0) case 0:
// default:` (its guard against an ambiguous else). Written as the whole body of an `if` without
// braces, GCC's -Wdangling-else (in -Wall, so an error here) sees through that guard and stops the
// build, while clang's same warning does not: a test tree built only with clang never shows the
// fault. This check finds it in every tree, with either compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace app::testing {
namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// `text` with comments, string and character literals blanked out (line breaks kept, so lines
// still count), so a check's name inside them is not taken for code.
std::string codeOnly(std::string_view text) {
  std::string code(text);
  std::size_t i = 0;
  auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < code.size(); ++k) {
      if (code[k] != '\n') code[k] = ' ';
    }
  };
  while (i < code.size()) {
    if (code.compare(i, 2, "//") == 0) {
      const std::size_t end = code.find('\n', i);
      blank(i, end);
      i = end == std::string::npos ? code.size() : end;
    } else if (code.compare(i, 2, "/*") == 0) {
      const std::size_t end = code.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? code.size() : end + 2;
      blank(i, stop);
      i = stop;
    } else if (code.compare(i, 2, "R\"") == 0 && (i == 0 || !isWordChar(code[i - 1]))) {
      const std::size_t open = code.find('(', i);
      if (open == std::string::npos) break;
      const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = code.find(close, open);
      const std::size_t stop = end == std::string::npos ? code.size() : end + close.size();
      blank(i, stop);
      i = stop;
    } else if (code[i] == '"' || (code[i] == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(code[i - 1]))))) {
      // A quote after a hex digit is a digit separator (1'000), not a character literal.
      const char quote = code[i];
      std::size_t k = i + 1;
      while (k < code.size() && code[k] != quote && code[k] != '\n') k += code[k] == '\\' ? 2 : 1;
      blank(i, k + 1);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return code;
}

// The 1-based lines of `text` where an `if` has a GoogleTest check as its whole, unbraced body,
// directly or as the body of unbraced loops.
std::vector<int> unbracedChecks(std::string_view text) {
  const std::string code = codeOnly(text);
  std::vector<int> lines;
  auto skipSpace = [&](std::size_t k) {
    while (k < code.size() && std::isspace(static_cast<unsigned char>(code[k]))) ++k;
    return k;
  };
  for (std::size_t at = code.find("if"); at != std::string::npos; at = code.find("if", at + 2)) {
    if ((at > 0 && isWordChar(code[at - 1])) || (at + 2 < code.size() && isWordChar(code[at + 2]))) continue;
    std::size_t k = skipSpace(at + 2);
    if (code.compare(k, 9, "constexpr") == 0) k = skipSpace(k + 9);
    if (k >= code.size() || code[k] != '(') continue;
    // The body's first word, past the parenthesised header at `k`.
    auto bodyAfter = [&](std::size_t open) {
      int depth = 0;
      for (k = open; k < code.size(); ++k) {
        if (code[k] == '(') ++depth;
        if (code[k] == ')' && --depth == 0) break;
      }
      k = skipSpace(k + 1);
      std::size_t end = k;
      while (end < code.size() && isWordChar(code[end])) ++end;
      return std::string_view(code.data() + k, end - k);
    };
    std::string_view body = bodyAfter(k);
    // A loop without braces is no guard either: GCC sees the check in its body as the if's.
    while (body == "for" || body == "while") {
      const std::size_t open = skipSpace(k + body.size());
      if (open >= code.size() || code[open] != '(') break;
      body = bodyAfter(open);
    }
    // EXPECT_CALL is a plain expression; every other check is an if/else.
    if ((body.starts_with("EXPECT_") || body.starts_with("ASSERT_")) && body != "EXPECT_CALL") {
      lines.push_back(1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n')));
    }
  }
  return lines;
}

TEST(BracedCheckTest, FindsACheckThatIsTheWholeBodyOfAnIf) {
  const struct Case {
    const char* code;
    std::vector<int> lines;
  } cases[] = {
      {"if (won) EXPECT_EQ(a, b);", {1}},
      {"x();\nif (f(g(1), 2))\n    ASSERT_TRUE(ok) << \"why\";", {2}},
      {"if (a) {\n} else if (b) EXPECT_NO_FATAL_FAILURE(step());", {2}},
      {"if constexpr (kOn) EXPECT_THAT(v, IsEmpty());", {1}},
      {"if (a)\n  for (int i : xs) EXPECT_EQ(i, 1);", {1}},
      {"if (a) while (b) for (;;) ASSERT_TRUE(b);", {1}},
      {"if (a) for (int i : xs) { EXPECT_EQ(i, 1); }", {}},
      {"if (a) { EXPECT_EQ(a, b); }", {}},
      {"if (a) {\n  ASSERT_TRUE(b);\n}", {}},
      {"if (!ok) GTEST_SKIP() << \"no display\";", {}},
      {"if (a) EXPECT_CALL(mock, run());", {}},
      {"for (auto x : xs) EXPECT_TRUE(x);", {}},
      {"// if (a) EXPECT_EQ(a, b);\nkept();", {}},
      {"/* if (a)\n EXPECT_EQ(a, b); */", {}},
      {"const char* s = \"if (a) EXPECT_EQ(a, b);\";", {}},
      {"const char c = '(';\nif (c) EXPECT_EQ(c, '(');", {2}},
      {"elif (a) EXPECT_EQ(a, b); notif (b) ASSERT_TRUE(b);", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(unbracedChecks(c.code), c.lines);
  }
}

TEST(BracedCheckTest, NoCheckOfTheTreeIsTheUnbracedBodyOfAnIf) {
  const char* source = std::getenv("KDM_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ctest sets KDM_SOURCE_DIR to the source tree";
  const std::filesystem::path root(source);
  ASSERT_TRUE(std::filesystem::is_directory(root / "tests")) << source;
  int files = 0;
  for (const char* top : {"tests", "bench"}) {
    std::error_code error;
    if (!std::filesystem::is_directory(root / top, error)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root / top, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      const auto extension = it->path().extension();
      if (!it->is_regular_file(error) || (extension != ".cpp" && extension != ".h")) continue;
      ++files;
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      for (const int line : unbracedChecks(text.str())) {
        ADD_FAILURE() << std::filesystem::relative(it->path(), root).generic_string() << ":" << line
                      << ": a check is the unbraced body of an if; GCC stops on it (-Wdangling-else): "
                         "put the check in braces";
      }
    }
  }
  EXPECT_GT(files, 0) << "no test source found under " << source;
}

}  // namespace
}  // namespace app::testing
