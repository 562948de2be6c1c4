// A program a road runs (the demo marketplace, the client), started with its input and output on
// pipes and ended by its process id when the road ends, whether the road passed or failed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app::roads {

class Program {
 public:
  // Starts `path` with `arguments`, the environment changed by `environment` (an empty value
  // unsets the variable). The program dies with the test's process if that ends first.
  Program(std::string path, std::vector<std::string> arguments, std::map<std::string, std::string> environment);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // Whether it still runs; once it has ended, how (its wait status).
  bool running();
  int status() const { return status_; }

  void write(const std::string& text);
  void closeInput();
  // All it has printed (stdout and stderr) so far.
  std::string output() const;
  // Whether `condition` holds on the output within `seconds`; false at once if the program ended
  // with it still false.
  bool awaitOutput(double seconds, const std::function<bool(const std::string&)>& condition);

  // Asks it to stop (SIGTERM), and kills it if it has not within `seconds`. Its exit status.
  int stop(double seconds = 10);

 private:
  void read(int fd);

  pid_t pid_ = -1;
  int status_ = -1;
  int input_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string output_;
};

// Whether `condition` holds within `seconds`, asked again every 20 ms.
bool holdsWithin(double seconds, const std::function<bool()>& condition);

}  // namespace app::roads
