// The base of page and view tests: AppTestBase plus a key, visible window whose root is a plain
// page to present from, a test driver on that window and fresh stand-ins for the outside services.
// See AppTestBase.h for the layers and a short example.
#pragma once

#include <memory>

#include "platform/services/ServiceStandIns.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/AppTestBase.h"

namespace app::test {

class PageTestBase : public AppTestBase {
 protected:
  explicit PageTestBase(const AppTestOptions& options = defaultAppTestOptions());
  // Lets the pages' animations and delayed calls of the next five seconds finish.
  void TearDown() override;

  platform::Window& window() { return *window_; }
  const std::shared_ptr<platform::Window>& windowPtr() { return window_; }
  const std::shared_ptr<platform::ViewController>& rootPage() { return root_; }
  platform::TestDriver& driver() { return *driver_; }
  platform::ServiceStandIns& services() { return *services_; }

  // Presents `page` full screen over the root page, without animation, and runs what is due.
  void present(const std::shared_ptr<platform::ViewController>& page);
  // Touches down and up at `point` of the window.
  void tap(platform::Point point);

 private:
  // Declared in the order made; destroyed backwards, all before the clock and the context go.
  std::unique_ptr<platform::ServiceStandIns> services_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> root_;
  std::unique_ptr<platform::TestDriver> driver_;
};

}  // namespace app::test
