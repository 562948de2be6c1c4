// One road's run: a folder of its own (the client's data folder and the marketplace's state file),
// the demo marketplace and the client started as programs, and what a road asks of both: the
// dealer signed in through the login page, the session the client holds, the marketplace's reply to
// it, and a page's text as the marketplace serves it. Both programs are ended by their process ids
// when the road ends, however it ends.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/roads/Console.h"
#include "tests/roads/DemoMarket.h"
#include "tests/roads/Program.h"

namespace app::roads {

class Road {
 public:
  explicit Road(const std::string& name);
  ~Road();
  Road(const Road&) = delete;
  Road& operator=(const Road&) = delete;

  // Each asserts (a fatal failure of the test) when it cannot do its part.
  void startMarket();
  // The client in its console, or beside its window on a display of its own (Xvfb).
  void startClient(bool window = false);
  void startBoth(bool window = false) {
    startMarket();
    startClient(window);
  }
  // Quits the client through its console and stops the marketplace; both keep their files.
  void stopBoth();
  // The login page's fields and 登录, the first sign-in's city (北京) and the day's cars' pop-up,
  // until home is in front.
  void signIn();

  Console& console() { return *console_; }
  // A field of the sign-in the client keeps in its data folder ("sessionId", "vendorId"); empty
  // when none.
  std::string signedInField(const std::string& name) const;
  std::string sessionId() const { return signedInField("sessionId"); }
  // A marketplace route asked with the client's session, as the client asks it.
  DemoMarket::Reply ask(const std::string& path, std::map<std::string, std::string> form = {}) const;
  // The dealer's deposit as the marketplace tells it ("currActiveBalance" and the like).
  nlohmann::json deposit() const;
  // The newest record of the deposit.
  nlohmann::json newestDepositRecord() const;
  // The first paragraph's text of a page the marketplace serves, tags and spaces around taken off.
  static std::string firstParagraph(const std::string& path);
  // What the screen and the programs' output were, for a failure's message.
  std::string seen() const;

 private:
  std::string name_;
  std::filesystem::path folder_;
  std::unique_ptr<DemoMarket> market_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Program> display_;
  std::string displayName_;
  std::string login_, password_;
};

}  // namespace app::roads
