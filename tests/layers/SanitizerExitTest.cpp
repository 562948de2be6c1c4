// The leak check at the end of a test binary of the sanitizer build survives what every binary that
// talks HTTP has at exit: a live thread with blocks of dynamic TLS (libcurl is loaded with dlopen,
// and GnuTLS under it keeps thread-local state). cmake/Kdm.cmake says why it once did not.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace app::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr char kTlsLibrary[] = "libgnutls.so.30";
// The child's status when the block did not land where asked, and when there is no such library.
constexpr int kBlockElsewhere = 3;
constexpr int kNoLibrary = 4;

// Where the calling thread's block of the loaded library `name` lies (null while it has none).
void* ownTlsBlock(const char* name) {
  struct Search {
    const char* name;
    void* block = nullptr;
  } search{name};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, s->name)) s->block = info->dlpi_tls_data;
        return 0;
      },
      &search);
  return search.block;
}

// Small chunks that stay reachable, so the leak check has nothing to report of them.
void* gFillers[100000];

// The child's body: a thread takes its first block of GnuTLS's dynamic TLS right where a small
// chunk starts a page (16 bytes in), stays alive, and the process ends normally, so the leak check
// runs over it. Run by SanitizerExitTest.LeakCheckSurvivesALiveThreadsDynamicTls in a process of
// its own; it does nothing in a run of the whole binary.
TEST(SanitizerExitTest, DISABLED_ChildWithADynamicTlsBlockAtAPageStart) {
  if (!std::getenv("KDM_SANITIZER_EXIT_CHILD")) GTEST_SKIP();
  void* library = dlopen(kTlsLibrary, RTLD_NOW);
  if (!library) std::_Exit(kNoLibrary);
  using Random = int (*)(int, void*, std::size_t);
  auto random = reinterpret_cast<Random>(dlsym(library, "gnutls_rnd"));
  ASSERT_NE(random, nullptr);
  std::mutex mutex;
  std::condition_variable changed;
  bool placed = false, ready = false;
  std::thread([&] {
    // Each chunk of this size class is 32 bytes: the one after a chunk 16 bytes short of a page's
    // end starts the next page, and the TLS block (16 bytes) is the next of this class.
    for (auto& filler : gFillers) {
      filler = std::malloc(16);
      if (reinterpret_cast<std::uintptr_t>(filler) % 4096 == 4096 - 32 + 16) break;
    }
    char bytes[8];
    random(0, bytes, sizeof bytes);
    const void* block = ownTlsBlock(kTlsLibrary);
    {
      // Told under the lock: the waiting test returns, and its mutex and condition go, only after.
      std::lock_guard lock(mutex);
      placed = block && reinterpret_cast<std::uintptr_t>(block) % 4096 == 16;
      ready = true;
      changed.notify_all();
    }
    for (;;) pause();  // alive while the process ends
  }).detach();
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return ready; });
  if (!placed) std::_Exit(kBlockElsewhere);
}

TEST(SanitizerExitTest, LeakCheckSurvivesALiveThreadsDynamicTls) {
  if (!kAddressSanitizer) GTEST_SKIP() << "only the address sanitizer's leak check runs at exit";
  const auto log = std::filesystem::temp_directory_path() / ("kdm-sanitizer-exit-" + std::to_string(getpid()));
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=SanitizerExitTest.DISABLED_ChildWithADynamicTlsBlockAtAPageStart";
  const std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), const_cast<char*>(also.c_str()),
                  nullptr};
  std::vector<char*> environment{const_cast<char*>("KDM_SANITIZER_EXIT_CHILD=1")};
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << std::strerror(spawned);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream in(log);
  const std::string output(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(log);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoLibrary) GTEST_SKIP() << kTlsLibrary << " is not installed";
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kBlockElsewhere)
      << "the thread's TLS block did not land 16 bytes into a page, so this test shows nothing:\n" << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "status " << status << "; the child's output:\n" << output;
  EXPECT_EQ(output.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << output;
}

}  // namespace
}  // namespace app::testing
