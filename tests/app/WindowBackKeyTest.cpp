// In the window, Escape and the panel's Back are the back arrow (Shell::pressBack): a press goes
// back at once, and a press while a page still slides is dropped as a touch is, so presses in
// quick succession go back one page (the console's typed `back` waits for the slide instead). On
// the simulated clock, two pages deep over home.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "core/PushLikePresentation.h"
#include "platform/shell/Shell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/OverHomeShellTest.h"
#include "tests/app/TitledPage.h"

namespace app::test {
namespace {

class WindowBackKeyTest : public OverHomeShellTest {
 protected:
  // Home, then a list opened over it sliding in, then a car page pushed on the list's stack.
  void openTwoDeep() {
    list_ = std::make_shared<TitledPage>("关注的车");
    car_ = std::make_shared<TitledPage>("车辆详情");
    presentAsPushAndPopAnimation(*home_, platform::NavigationController::make(list_));
    advance(1);
    ASSERT_EQ(driver_->visiblePage(), list_);
    list_->navigationController()->pushViewController(car_, true);
    advance(1);
    ASSERT_EQ(driver_->visiblePage(), car_);
  }

  std::shared_ptr<platform::ViewController> list_, car_;
};

TEST_F(WindowBackKeyTest, PressesWhileAPageSlidesAreDropped) {
  struct Case {
    const char* name;
    std::vector<double> gaps;  // seconds between the presses
    int pagesBack;
  };
  const Case cases[] = {
      {"one press", {}, 1},
      {"a double press 40 ms apart", {0.04}, 1},
      {"a double press 30 ms apart", {0.03}, 1},
      {"a triple press 30 and 60 ms apart", {0.03, 0.06}, 1},
      {"a triple press 60 and 30 ms apart", {0.06, 0.03}, 1},
      {"two presses once the slide has ended", {1}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(openTwoDeep());
    shell_->pressBack();
    for (double gap : c.gaps) {
      advance(gap);
      shell_->pressBack();
    }
    advance(2);
    const auto expected = c.pagesBack == 1 ? list_ : home_;
    EXPECT_EQ(driver_->visiblePage(), expected) << out_.str();
    // Back to home for the next case.
    for (int i = 0; i < 3 && driver_->visiblePage() != home_; ++i) {
      shell_->pressBack();
      advance(2);
    }
    ASSERT_EQ(driver_->visiblePage(), home_);
  }
}

}  // namespace
}  // namespace app::test
