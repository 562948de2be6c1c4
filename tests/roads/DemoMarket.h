// The built demo marketplace, run as a program on the client's built-in ports with a state file of
// its own, and asked through its own routes what a road must find on the client's screen.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/roads/Program.h"

namespace app::roads {

class DemoMarket {
 public:
  explicit DemoMarket(std::string stateFile);
  // Starts it and waits until it answers; false, with why in `error`, when it does not.
  bool start(std::string* error);
  // Stops it by its process id (it saves its state first); its exit status.
  int stop();
  Program* program() { return program_.get(); }

  struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json json() const;  // the body read as JSON (discarded when it is none)
  };
  static Reply get(const std::string& path);
  // A form post: each field URL-encoded.
  static Reply post(const std::string& path, const std::map<std::string, std::string>& form);
  // One car of GET /demo/live-auction, null when it lists none by that id.
  static nlohmann::json liveCar(const std::string& publishId);

 private:
  std::string stateFile_;
  std::unique_ptr<Program> program_;
};

}  // namespace app::roads
