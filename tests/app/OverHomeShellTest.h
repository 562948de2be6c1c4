// The signed-in app with home in the window (a city chosen, so nothing comes over it) and a console
// on the same window: the base of the tests that open pages over home and leave them as a dealer
// does, by the console's commands or the window's keys.
#pragma once

#include <memory>
#include <sstream>

#include "platform/shell/Shell.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/SignedInShellTest.h"

namespace app::test {

class OverHomeShellTest : public SignedInShellTest {
 protected:
  void SetUp() override {
    SignedInShellTest::SetUp();
    showHomeWithACityChosen();
    home_ = driver_->visiblePage();
    ASSERT_TRUE(home_);
  }
  void TearDown() override {
    shell_.reset();
    SignedInShellTest::TearDown();
  }

  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<platform::Shell> shell_ = std::make_unique<platform::Shell>(window_, in_, out_);
  std::shared_ptr<platform::ViewController> home_;
};

}  // namespace app::test
