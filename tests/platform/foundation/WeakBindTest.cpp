#include "platform/foundation/WeakBind.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app::test {
namespace {

struct Base : std::enable_shared_from_this<Base> {
  virtual ~Base() = default;
};

struct Page : Base {
  std::vector<std::string> calls;
  std::function<void(int, const std::string&)> callback() {
    return platform::weakBind(this, [](Page& self, int n, const std::string& text) {
      self.calls.push_back(std::to_string(n) + text);
    });
  }
};

TEST(WeakBind, CallsTheLivingOwnerWithTheArgumentsAndNothingOnceItIsGone) {
  auto page = std::make_shared<Page>();
  auto fromThis = page->callback();
  std::function<void()> fromPointer = platform::weakBind(page, [](Page& self) { self.calls.push_back("ptr"); });

  fromThis(1, "a");
  fromPointer();
  EXPECT_EQ(page->calls, (std::vector<std::string>{"1a", "ptr"}));

  std::weak_ptr<Page> watch = page;
  page.reset();
  ASSERT_TRUE(watch.expired()) << "the callbacks kept their owner alive";
  fromThis(2, "b");  // does nothing, and touches no freed memory (asan)
  fromPointer();
}

}  // namespace
}  // namespace app::test
