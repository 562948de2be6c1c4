/*
 * Builds a window around an empty root page and drives it, either by presenting pages or by
 * touches at a point.
 */
#include "tests/support/PageTestBase.h"

namespace app::test {

PageTestBase::PageTestBase(const AppTestOptions& options)
    : AppTestBase(options),
      services_(std::make_unique<platform::ServiceStandIns>()),
      window_(platform::Window::make()),
      root_(std::make_shared<platform::ViewController>()) {
  window_->setRootViewController(root_);
  window_->makeKeyAndVisible();
  driver_ = std::make_unique<platform::TestDriver>(window_);
}

void PageTestBase::TearDown() { advance(5); }

void PageTestBase::present(const std::shared_ptr<platform::ViewController>& page) {
  root_->presentViewController(page, false);
  runUntilIdle();
}

// Unlike present, this does not run what is due; a test runs the clock itself when the tap's
// effect comes later.
void PageTestBase::tap(platform::Point point) {
  window_->touchDown(point);
  window_->touchUp(point);
}

}  // namespace app::test
