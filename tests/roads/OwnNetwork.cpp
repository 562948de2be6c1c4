/*
 * Moves a test into a child copy of the test program that has its own loopback, so that fixed
 * ports cannot collide. The parent forks, the child enters new namespaces and executes the same
 * binary filtered to the one test, and an environment variable tells the copy not to fork again. A
 * close-on-exec pipe separates "no namespace here" from "the test ran and failed". When the result
 * is Shared, the caller goes on in this process and should ask takenPort() first.
 */
#include "tests/roads/OwnNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace app::roads {
namespace {

// Set to "own" in the copy's environment; without it the copy would start a copy of itself in
// turn.
constexpr char kOwnMark[] = "KDM_ROAD_NETWORK";

bool writeFile(const char* path, const char* text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto length = static_cast<ssize_t>(std::strlen(text));
  // The text goes out in a single write because the kernel takes an ID map in one write only; a
  // short write counts as failure.
  const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
  close(fd);
  return written;
}

// In the forked child: a user and a network namespace, this user as its root, the loopback up.
// Only calls a child of a threaded process may make.
bool enterOwnNetwork(const char* uidMap, const char* gidMap) {
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  // "deny" is missing on kernels before 3.19, which need no such step.
  writeFile("/proc/self/setgroups", "deny");
  // Without privileges the kernel refuses gid_map until setgroups is denied, so the order of these
  // writes matters.
  if (!writeFile("/proc/self/uid_map", uidMap) || !writeFile("/proc/self/gid_map", gidMap)) return false;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return up;
}

}  // namespace

Network runInOwnNetwork() {
  if (const char* mark = std::getenv(kOwnMark); mark && std::string(mark) == "own") return Network::Own;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string self = "/proc/self/exe";
  // For a parameterised test this gives, for example,
  // --gtest_filter=Roads/RoadTest.Drives/BidOnALiveCar.
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::vector<char*> argv{self.data(), filter.data(), nullptr};
  // The copy runs this one test: the shard it came from does not choose again.
  std::vector<std::string> variables{std::string(kOwnMark) + "=own"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || entry.rfind("GTEST_SHARD_INDEX=", 0) == 0 ||
        entry.rfind(std::string(kOwnMark) + "=", 0) == 0)
      continue;
    variables.push_back(entry);
  }
  // Pointers are taken only once the list of strings is complete, as a growing vector may move
  // them. The same strings must stay alive until the execve.
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  // "0 1000 1" maps one ID, root inside to user 1000 outside. The IDs are read here because after
  // unshare, before a map exists, getuid() no longer gives the real one.
  const std::string uidMap = "0 " + std::to_string(getuid()) + " 1";
  const std::string gidMap = "0 " + std::to_string(getgid()) + " 1";

  // The child tells through this pipe that it could not make its namespace; an exec closes it
  // unwritten.
  int told[2];
  if (pipe2(told, O_CLOEXEC) != 0) return Network::Shared;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    close(told[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Covers a parent that died between fork and prctl, for which no death signal would come.
    if (getppid() != parent) _exit(127);
    if (!enterOwnNetwork(uidMap.c_str(), gidMap.c_str())) {
      const char no = 'n';
      (void)!::write(told[1], &no, 1);
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent's own write end has to go, or the read below would never see the end of the pipe.
  close(told[1]);
  if (child < 0) {
    close(told[0]);
    return Network::Shared;
  }
  char answer = 0;
  ssize_t n = 0;
  // Returns one byte when the namespace failed, or 0 when the exec or an exit closed the pipe. It
  // does not wait for the test itself; waitpid does.
  do n = read(told[0], &answer, 1);
  while (n < 0 && errno == EINTR);
  close(told[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (n == 1) return Network::Shared;
  // A failed execve also lands here, as exit status 127, so it fails the test and does not fall
  // back to Shared.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the road failed in its own network namespace ("
                  << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "signal " + std::to_string(WTERMSIG(status)))
                  << "); its output is above";
  }
  return Network::Done;
}

// Tests by connecting, so only a listener that accepts counts as taking the port; a refused
// connection means free.
std::string takenPort() {
  for (const int port : {8100, 8001}) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (answered) return "port " + std::to_string(port) + " on 127.0.0.1 is taken";
  }
  return {};
}

}  // namespace app::roads
