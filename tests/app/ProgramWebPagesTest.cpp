// The client's program as a dealer runs it, against the demo marketplace's program: the web pages
// the app fetches from the marketplace open and show, reached by tapping the console's handles as
// a person taps. Both programs run in a private network namespace of their own (lo up), since the
// client's hosts and ports are built in; each run has its own data folder, and the marketplace is
// ended by its process id when the client has gone, however the case ends.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "demo/CoreEndpoints.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

// What the console prints when it waits for the next command, after each screen.
constexpr const char* kPrompt = "----------------\n> ";

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `condition` holds within `seconds`, asked again every few milliseconds.
bool comesWithin(double seconds, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The handle ("b3") of the first line of `screen` that has a handle and shows `text`; empty when
// none does.
std::string handleShowing(const std::string& screen, const std::string& text) {
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(text);
    if (at == std::string::npos) continue;
    const auto open = line.rfind('[', at);
    const auto close = open == std::string::npos ? std::string::npos : line.find(']', open);
    if (close == std::string::npos) continue;
    return line.substr(open + 1, close - open - 1);
  }
  return {};
}

// The demo marketplace and the client's console, started in a network namespace of their own.
class Programs {
 public:
  Programs() : folder_(fs::temp_directory_path() / ("kdm-program-pages-" + std::to_string(getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    std::ofstream script(folder_ / "run.sh");
    // The client's run is bounded, so a client that never ends cannot hold the case for ever.
    script << "ip link set lo up || exit 97\n"
              "'" DEMO_MARKET "' --port 8100 --channel-port 8001 --seed default > '" << (folder_ / "market.log").string()
           << "' 2>&1 &\n"
              "market=$!\n"
              "i=0\n"
              "until grep -q '^demo-market listening on ' '" << (folder_ / "market.log").string()
           << "'; do\n"
              "  kill -0 $market 2>/dev/null || exit 98\n"
              "  i=$((i+1)); [ $i -lt 1200 ] || { kill $market; exit 98; }\n"
              "  sleep 0.1\n"
              "done\n"
              "env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 10 900 '" KDM_DEALER "' --console --data-dir '"
           << (folder_ / "data").string()
           << "'\n"
              "status=$?\n"
              "kill $market\n"
              "wait $market\n"
              "exit $status\n";
  }
  ~Programs() {
    stop();
    fs::remove_all(folder_);
  }

  // Whether the machine can make a network namespace of its own.
  static bool namespacesWork() { return std::system("unshare -rn true > /dev/null 2>&1") == 0; }

  // Starts both and waits for the console's first screen; false when it never comes.
  bool start() {
    in_ = popen(("unshare -rn sh '" + (folder_ / "run.sh").string() + "' > '" + screenFile().string() + "' 2>&1").c_str(), "w");
    return in_ && comesWithin(120, [&] { return output().find(kPrompt) != std::string::npos; });
  }

  // Gives the console `line` and returns what it printed up to its next prompt (empty when it
  // printed none in time).
  std::string perform(const std::string& line) {
    const std::size_t from = output().size();
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
    std::string printed;
    comesWithin(120, [&] {
      const std::string text = output();
      const auto end = text.find(kPrompt, from);
      if (end == std::string::npos) return false;
      printed = text.substr(from, end - from);
      return true;
    });
    return printed;
  }

  // Lets the app run a second at a time until `shows` holds of its screen (at most `seconds`);
  // the last screen printed.
  std::string waitUntil(const std::function<bool(const std::string&)>& shows, int seconds = 30) {
    std::string screen = perform("screen");
    for (int i = 0; i < seconds && !shows(screen); ++i) screen = perform("wait 1");
    return screen;
  }
  // Until a control showing `text` can be tapped.
  std::string waitForHandle(const std::string& text, int seconds = 30) {
    return waitUntil([&](const std::string& screen) { return !handleShowing(screen, text).empty(); }, seconds);
  }

  // Taps the control showing `text` on `screen`; what the console printed after it.
  std::string tapShowing(const std::string& screen, const std::string& text) {
    const std::string handle = handleShowing(screen, text);
    EXPECT_FALSE(handle.empty()) << "nothing to tap shows " << text << ":\n" << screen;
    if (handle.empty()) return screen;
    return perform("tap " + handle);
  }

  // Quits the client and waits for both to end; the client's exit status.
  int stop() {
    if (!in_) return -1;
    std::fputs("quit\n", in_);
    const int status = pclose(in_);
    in_ = nullptr;
    return status;
  }

  std::string output() const { return fileText(screenFile()); }
  std::string marketLog() const { return fileText(folder_ / "market.log"); }

 private:
  fs::path screenFile() const { return folder_ / "screen.txt"; }

  fs::path folder_;
  FILE* in_ = nullptr;
};

// Signed in as the demo dealer, the 更多 tab's help pages, 常见问题 and 车况等级, each opened by a tap
// on its row and shown with the marketplace's own words, and left with back.
TEST(ProgramWebPagesTest, TheMoreTabsHelpPagesShowInTheProgram) {
  if (!Programs::namespacesWork()) GTEST_SKIP() << "this machine cannot make a network namespace (unshare -rn)";
  Programs programs;
  ASSERT_TRUE(programs.start()) << programs.output() << programs.marketLog();

  // The splash, then the login page: the dealer signs in.
  std::string screen = programs.waitForHandle("(登录)");
  ASSERT_NE(handleShowing(screen, "(登录)"), "") << screen;
  ASSERT_NE(programs.perform(std::string("type f1 ") + demo::kDemoDealerLogin), "");
  ASSERT_NE(programs.perform(std::string("type f2 ") + demo::kDemoDealerPassword), "");
  programs.tapShowing(programs.perform("screen"), "(登录)");
  // Home, with the city chooser and then the day's recommendations over it at a first sign-in:
  // the dealer closes each.
  screen = programs.waitUntil([](const std::string& s) { return !handleShowing(s, "(更多)").empty() || !handleShowing(s, "(关闭)").empty(); });
  for (int i = 0; i < 5 && handleShowing(screen, "(更多)").empty(); ++i) {
    if (!handleShowing(screen, "(关闭)").empty()) programs.tapShowing(screen, "(关闭)");
    screen = programs.waitUntil([](const std::string& s) { return !handleShowing(s, "(更多)").empty() || !handleShowing(s, "(关闭)").empty(); }, 5);
  }
  ASSERT_NE(handleShowing(screen, "(更多)"), "") << "home never showed:\n" << programs.output();

  struct Case {
    const char* row;
    const char* shown;  // a line of the marketplace's page
  } cases[] = {
      {"常见问题", "缴纳保证金并获得竞拍资格后，即可在拍卖页对在拍车辆出价。"},
      {"车况等级", "车况优秀，无事故，外观内饰轻微使用痕迹。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    programs.tapShowing(programs.waitForHandle("(更多)"), "(更多)");
    programs.tapShowing(programs.waitForHandle(c.row, 10), c.row);
    screen = programs.waitUntil([&](const std::string& s) { return s.find(c.shown) != std::string::npos; });
    EXPECT_NE(screen.find(c.shown), std::string::npos) << "the page never showed:\n" << screen;
    programs.perform("back");
  }
  const int status = programs.stop();
  const std::string text = programs.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
}

}  // namespace
}  // namespace app::test
