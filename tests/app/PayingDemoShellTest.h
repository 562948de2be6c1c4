// The signed-in shell on the demo marketplace with the card network the program uses (the set-up's
// card-payment plugin: the sheet's payment pays the order at the marketplace), and the car page
// opened as the console opens it.
#pragma once

#include <memory>
#include <string>

#include "app/ConsoleCarPage.h"
#include "auction/AuctionViewController.h"
#include "tests/app/DemoMarketShellTest.h"

namespace app::test {

class PayingDemoShellTest : public DemoMarketShellTest {
 public:  // the cases of a test's table reach the fixture through it
  using DemoMarketShellTest::advance;
  using DemoMarketShellTest::driver_;
  using DemoMarketShellTest::server_;

 protected:
  void TearDown() override {
    advance(6);  // the last outcome's message has its time
    DemoMarketShellTest::TearDown();
  }

 public:
  // The live car page of `publishId`, loaded.
  std::shared_ptr<AuctionViewController> openCar(const std::string& publishId) {
    std::string answer;
    ConsoleCarPage::open(publishId, [&](const std::string& text) { answer = text; });
    for (int i = 0; i < 100 && answer.empty(); ++i) advance(0.1);
    EXPECT_NE(answer.find("opened the car page"), std::string::npos) << answer;
    advance(1);
    return std::dynamic_pointer_cast<AuctionViewController>(driver_->visiblePage());
  }
};

}  // namespace app::test
