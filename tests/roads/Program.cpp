/*
 * Starts a child process with pipes on its standard streams and collects what it prints. A reader
 * thread appends to output_ under mutex_, while pid_, status_ and input_ are left to the owning
 * thread without a lock. status_ stays -1 until running() has reaped the child, so the waiting
 * methods all go through running(). stop() can be called again after the end and returns the same
 * status.
 */
#include "tests/roads/Program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace app::roads {

// The condition is asked at least once, even for 0 seconds, and may have side effects, since it is
// called again on each round.
bool holdsWithin(double seconds, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

Program::Program(std::string path, std::vector<std::string> arguments, std::map<std::string, std::string> environment) {
  // Everything the child needs is made before the fork: after it, only calls safe in a child of a
  // threaded process.
  std::vector<std::string> words{path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Inherited entries that the caller overrides are dropped here, so no name appears twice;
    // those with an empty value are then not added back.
    if (!environment.count(name)) variables.push_back(entry);
  }
  for (const auto& [name, value] : environment)
    if (!value.empty()) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  int in[2], out[2];
  // Close-on-exec keeps these ends out of other children; the copies dup2 makes below lose the
  // flag and survive the exec.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent held this write end, the reader would never reach end of file.
  close(out[1]);
  if (pid_ < 0) {
    close(in[1]);
    close(out[0]);
    return;
  }
  input_ = in[1];
  reader_ = std::thread([this, fd = out[0]] { read(fd); });
}

Program::~Program() {
  stop();
  if (reader_.joinable()) reader_.join();
}

void Program::read(int fd) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Locked for the append only, not during the blocking read, so output() never waits for the
    // child to print.
    std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
}

bool Program::running() {
  if (pid_ <= 0) return false;
  if (status_ != -1) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // The reaped status is stored because waitpid can deliver it only once.
  status_ = done == pid_ ? status : 0;
  return false;
}

void Program::write(const std::string& text) {
  for (std::size_t sent = 0; input_ >= 0 && sent < text.size();) {
    const ssize_t n = ::write(input_, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void Program::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::string Program::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

bool Program::awaitOutput(double seconds, const std::function<bool(const std::string&)>& condition) {
  bool ended = false;
  const bool held = holdsWithin(seconds, [&] {
    if (condition(output())) return true;
    ended = !running();
    return ended;
  });
  // If the child ended, its last words may have arrived after the condition was asked, so it is
  // asked once more.
  return held && (!ended || condition(output()));
}

int Program::stop(double seconds) {
  if (running()) {
    kill(pid_, SIGTERM);
    if (!holdsWithin(seconds, [&] { return !running(); })) {
      kill(pid_, SIGKILL);
      holdsWithin(seconds, [&] { return !running(); });
    }
  }
  closeInput();
  // Joined only after the child has been reaped, since a live child keeps the pipe open and the
  // join would block. After it, output() holds everything read up to end of file.
  if (status_ != -1 && reader_.joinable()) reader_.join();
  return status_;
}

}  // namespace app::roads
