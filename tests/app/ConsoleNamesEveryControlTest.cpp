// The console names every control of every page: each page the app registers is opened on the
// signed-in app with the demo marketplace's data, once as it loads (its loading overlay over it),
// once loaded, and once with every reply it asked for failing (its failure view with the reload
// picture); no line of a control is a bare `(button)`, an `(image )` without a name, the
// console's last resort or a class name.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/PageClassRegistry.h"
#include "demo/Server.h"
#include "tests/app/DemoMarketShellTest.h"

namespace app::test {
namespace {

class ConsoleNamesEveryControlTest : public DemoMarketShellTest {
 protected:
  // The lines of the screen now that do not name their control.
  std::vector<std::string> unnamedLines() {
    static const std::regex bad(R"(\] \((button|image |blank area|[A-Z][A-Za-z]+)\)( disabled| selected)*$)");
    std::vector<std::string> found;
    std::istringstream lines(shell_->screen());
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, bad)) found.push_back(line);
    }
    return found;
  }
  void home() {
    for (int i = 0; i < 8 && window_->closeFrontView(); ++i) advance(1);
    shell_->perform("home");
    advance(2);
  }
};

TEST_F(ConsoleNamesEveryControlTest, NoLineOfAnyPageIsABareButtonAnEmptyPictureOrAClassName) {
  std::vector<std::string> unnamed;
  std::size_t reloadPictures = 0;  // failure views whose reload button was named by its picture
  auto look = [&](const std::string& when) {
    for (const auto& line : unnamedLines()) unnamed.push_back(when + ": " + line);
    reloadPictures += shell_->screen().find("] (image noWifiIcon)") != std::string::npos;
  };
  for (const bool failing : {false, true}) {
    // Every path the pages asked for the first time fails the second.
    if (failing) {
      for (const auto& request : server_.requests()) {
        if (request.path.find("Login") == std::string::npos) server_.setFault(request.path, demo::Fault::of(demo::Fault::Kind::Http500));
      }
    } else {
      server_.keepRequests();
    }
    for (const auto& name : registeredPageClasses()) {
      SCOPED_TRACE(name);
      home();
      shell_->perform("open " + name);
      const std::string state = name + (failing ? " (replies failing)" : "");
      advance(0.1);
      look(state + " loading");
      advance(3);
      look(state);
      // The emission disclaimer is an alert over the window, not a page: answered, it goes.
      if (name == "HomeEmissionTipsAlertView") driver_->tapText("取消");
    }
    home();
  }
  server_.clearFaults();
  EXPECT_GT(reloadPictures, 0u) << "no failure view was seen";
  EXPECT_TRUE(unnamed.empty()) << [&] {
    std::string s;
    for (const auto& u : unnamed) s += "  " + u + "\n";
    return "these lines name nothing:\n" + s;
  }();
}

}  // namespace
}  // namespace app::test
