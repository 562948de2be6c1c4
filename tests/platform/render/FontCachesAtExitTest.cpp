// The font caches are released at exit only once nothing holds them. Pango sorts a font set's
// fallbacks on a thread of its own, holding the font map (and the fonts in it) meanwhile; on a busy
// machine that sort can outlast the program's last picture. A program that drew text and ended
// while the sort ran must end cleanly, with nothing left for the leak checker.
#include <dlfcn.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Fontconfig's sort, as this program's own (the linker exports it, so pango's thread calls it):
// with KDM_SLOW_FONT_SORT set it first takes as long as a busy machine can make it take.
extern "C" FcFontSet* FcFontSetSort(FcConfig* config, FcFontSet** sets, int count, FcPattern* pattern, FcBool trim,
                                    FcCharSet** coverage, FcResult* result) {
  using Sort = FcFontSet* (*)(FcConfig*, FcFontSet**, int, FcPattern*, FcBool, FcCharSet**, FcResult*);
  static const auto sort = reinterpret_cast<Sort>(dlsym(RTLD_NEXT, "FcFontSetSort"));
  if (std::getenv("KDM_SLOW_FONT_SORT")) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  return sort(config, sets, count, pattern, trim, coverage, result);
}

namespace platform::render_exit_test {
namespace {

TEST(FontCachesAtExit, AProgramThatEndsWhilePangoStillSortsFontsEndsCleanly) {
  const std::string errors = ::testing::TempDir() + "font-caches-at-exit-" + std::to_string(getpid()) + ".txt";
  // This program again, drawing Chinese text (which takes a font set with fallbacks) and ending.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("GTEST_", 0) != 0) environment.push_back(entry);
  }
  environment.push_back("KDM_SLOW_FONT_SORT=1");
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const char* argv[] = {"/proc/self/exe", "--gtest_filter=RenderTest.ChineseLabelDrawsGlyphsInsideItsFrameOnly", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char**>(argv), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::stringstream said;
  said << std::ifstream(errors).rdbuf();
  std::remove(errors.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "status " + std::to_string(WEXITSTATUS(status)))
      << "\n" << said.str();
}

}  // namespace
}  // namespace platform::render_exit_test
