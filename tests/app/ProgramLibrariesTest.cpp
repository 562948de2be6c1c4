// The client's program and the libraries it loads only when it draws (the renderer beside it for
// a picture, the window's library for a window): a console start maps none of the drawing
// libraries, and a picture still finds the renderer where the build put it. And the program quits
// cleanly whatever is still under way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/foundation/UserDefaults.h"
#include "tests/app/SignedInShellTest.h"

namespace app::test {
namespace {

// What `command` (run by bash) prints, with its exit status.
std::string output(const std::string& command, int* status) {
  FILE* out = popen(("bash -c \"" + command + "\" 2>&1").c_str(), "r");
  if (!out) return {};
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  *status = pclose(out);
  return text;
}

// Whether `condition` holds within `seconds`, asked again every few milliseconds.
bool holdsWithin(double seconds, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Text layout (pango, with glib, harfbuzz and a dozen more), cairo (with pixman, fontconfig,
// freetype and the X client libraries it links) and GTK belong to the renderer's and the window's
// libraries; linked into the program they would come into every start of the client.
TEST(ProgramLibrariesTest, TheConsoleStartsWithoutTheDrawingLibraries) {
  int status = 0;
  const std::string listed = output(std::string("LD_TRACE_LOADED_OBJECTS=1 '") + KDM_DEALER + "'", &status);
  ASSERT_NE(listed.find("libc.so"), std::string::npos) << "the loader did not list the program's libraries:\n" << listed;
  for (const char* library : {"libpango", "libharfbuzz", "libgobject", "libgtk", "libcairo", "libpixman", "libfontconfig",
                              "libfreetype", "libX11", "libxcb"}) {
    EXPECT_EQ(listed.find(library), std::string::npos) << library << " is loaded at start:\n" << listed;
  }
}

TEST(ProgramLibrariesTest, APictureLoadsTheRendererFromBesideTheProgram) {
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-program-libraries-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto picture = folder / "screen.png";
  int status = 0;
  const std::string text = output("env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(KDM_DEALER) + "' --console --data-dir '" +
                                      folder.string() + "' <<< $'shot " + picture.string() + "\\nquit'",
                                  &status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("saved " + picture.string()), std::string::npos) << text;
  EXPECT_GT(std::filesystem::exists(picture) ? std::filesystem::file_size(picture) : 0, 1000u) << text;
  std::filesystem::remove_all(folder);
}

// libcurl, with the thirty libraries it brings, and its TLS library's start cost more than the rest
// of a launch: the network thread starts them, and the login page shows while that is under way.
// A stand-in libcurl (HeldCurl.c) holds its start until the test lets it go; the program then
// quits cleanly, its exit having waited for the start.
TEST(ProgramLibrariesTest, TheLoginPageShowsWhileTheHttpLibraryStarts) {
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-held-curl-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto gate = folder / "gate", screen = folder / "screen.txt";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  FILE* in = popen(("env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH='" HELD_CURL_DIR "' KDM_HELD_CURL_GATE='" + gate.string() +
                    "' '" KDM_DEALER "' --console --data-dir '" + folder.string() + "' > '" + screen.string() + "' 2>&1")
                       .c_str(),
                   "w");
  ASSERT_TRUE(in);
  // The console's first prompt follows the first screen, the login page.
  const bool shown = holdsWithin(60, [&] { return contents(screen).find("----------------\n> ") != std::string::npos; });
  const std::string whileHeld = contents(screen);
  // Let the start go (whether or not the page showed, so the program can end).
  int writer = -1;
  const bool started = holdsWithin(60, [&] { return (writer = open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
  if (started) {
    EXPECT_EQ(write(writer, "go", 1), 1);
    close(writer);
  } else {
    // A start that comes after the wait would block in opening the gate with no one at the other
    // end, and the program would never end: the gate is held open for reading and writing (which
    // never blocks) with its byte waiting, until the program has ended.
    writer = open(gate.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(writer, 0) << "the gate does not open";
    if (writer >= 0) {
      EXPECT_EQ(write(writer, "go", 1), 1);
    }
  }
  std::fputs("quit\n", in);
  const int status = pclose(in);
  if (!started && writer >= 0) close(writer);
  const std::string text = contents(screen);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(shown) << "the login page waited for the HTTP library's start:\n" << whileHeld;
  EXPECT_NE(whileHeld.find("登录"), std::string::npos) << whileHeld;
  EXPECT_TRUE(started) << "the launch never started the HTTP library:\n" << text;
  EXPECT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("bye"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
}

using ProgramQuitTest = SignedInShellTest;

// Signed in, home's 选车 plays its press and then slides the car list in; quit comes while it
// slides, and again once it shows with its list's work still queued. What the work holds goes on
// the main thread while the app and its run loop are still there. No marketplace answers: the
// list's requests fail on their own.
TEST_F(ProgramQuitTest, QuittingWhileAPageSlidesInExitsCleanly) {
  ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
  for (const char* wait : {"0.2", "2"}) {
    SCOPED_TRACE(std::string("quit after ") + wait + " s");
    int status = 0;
    const std::string text = output("env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(KDM_DEALER) + "' --console --data-dir '" +
                                        folder_.string() + "' <<< $'tap b1\\nwait " + wait + "\\nquit'",
                                    &status);
    // (Home shows under the splash, which takes the first tap: its 选车 is printed out of reach.)
    ASSERT_NE(text.find("(选车)"), std::string::npos) << "home did not show:\n" << text;
    EXPECT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("bye"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace app::test
