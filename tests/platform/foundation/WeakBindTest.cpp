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

// A page that binds while it is being made (nothing owns it yet) or while it is being destroyed
// (its owner is gone).
struct Binder : Base {
  explicit Binder(bool early) {
    if (early) bound = platform::weakBind(this, [](Binder& self) { ++self.calls; });
  }
  ~Binder() override {
    if (late) *late = platform::weakBind(this, [](Binder&) { ADD_FAILURE() << "ran after its owner went"; });
  }
  std::function<void()> bound;
  std::function<void()>* late = nullptr;
  int calls = 0;
};

// A bind to an object nothing owns yet could never reach it: it stops the program with a message
// naming the class, in every build type, instead of a control that silently does nothing. A bind
// made while the owner is going is the ordinary case of a gone owner: it does nothing.
TEST(WeakBindDeathTest, ABindToAnObjectNothingOwnsYetStopsTheProgramAndOneToAGoneOwnerDoesNothing) {
  EXPECT_DEATH(std::make_shared<Binder>(true), "weakBind.*Binder.*not owned");
  std::function<void()> late;
  auto binder = std::make_shared<Binder>(false);
  binder->late = &late;
  binder.reset();
  ASSERT_TRUE(late);
  late();
}

}  // namespace
}  // namespace app::test
