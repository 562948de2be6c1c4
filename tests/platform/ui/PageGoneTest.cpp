// A page's going for good: popped, dismissed with its presentation, taken out of its stack while
// covered, or left behind by its window's new root, against being covered by a page pushed or
// presented over it, which is no going.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "UiFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace app::test {
using namespace ::platform;
namespace {

using Log = std::vector<std::string>;

// Writes its disappearances, under its own name, to a log it borrows and does not own. Pages made
// by the fixture share one log, so the order of events across pages is kept.
class LoggingPage : public ViewController {
 public:
  LoggingPage(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  Log* log_;
};

class PageGoneTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
  }
  std::shared_ptr<LoggingPage> page(const std::string& name) { return std::make_shared<LoggingPage>(name, &log_); }
  void show(const std::shared_ptr<ViewController>& root) {
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    settle();
  }

  std::shared_ptr<Window> window_;
  Log log_;
};

// Where the watched page `b` stands, and what is done to it.
struct Stage {
  std::shared_ptr<ViewController> root;      // the window's root
  // In the pushed ways this is the same object as root; in the others root presents it.
  std::shared_ptr<NavigationController> nav;  // b's stack
  std::shared_ptr<ViewController> b;
  std::shared_ptr<ViewController> other;     // a page to push or present, not yet shown
};

TEST_F(PageGoneTest, APageHasGoneOnlyWhenItLeavesTheWindowsPagesForGood) {
  // Pushed puts b second in the stack that is the window's root, so it can be popped.
  // PresentedAlone makes b the first page of a stack presented over a plain root page.
  enum class Opened { Pushed, PresentedAlone };
  struct Way {
    const char* name;
    Opened opened;
    std::function<void(Stage&)> act;
    bool gone;
    Log ofB;  // what b is told meanwhile
  };
  // The order counts: where b is told both, the disappearance comes first. The last log is for a b
  // whose window gets a new root under its presentation: it goes without a didDisappear.
  const Log disappears{"b.didDisappear"}, disappearsThenGoes{"b.didDisappear", "b.gone"}, goes{"b.gone"};
  auto push = [](Stage& s) { s.nav->pushViewController(s.other, true); };
  auto presentOver = [](Stage& s) { s.nav->presentViewController(s.other, true); };
  const Way ways[] = {
      {"pushed, then popped", Opened::Pushed, [](Stage& s) { s.nav->popViewControllerAnimated(true); },
       true, disappearsThenGoes},
      {"pushed, covered by a pushed page, then the stack back to its first page", Opened::Pushed,
       [this, push](Stage& s) {
         push(s);
         // Lets the animated push end before the stack goes back. Being covered has already told b
         // that it disappeared, so leaving the stack adds just b.gone.
         advance(1);
         s.nav->popToRootViewControllerAnimated(true);
       },
       true, disappearsThenGoes},
      {"pushed, then its window given another root", Opened::Pushed,
       [this](Stage& s) { window_->setRootViewController(s.other); }, true, disappearsThenGoes},
      {"presented alone, then its stack dismissed", Opened::PresentedAlone,
       [](Stage& s) { s.nav->dismissViewControllerAnimated(true); }, true, disappearsThenGoes},
      {"presented alone, covered by a presented page, then both dismissed from beneath", Opened::PresentedAlone,
       [this, presentOver](Stage& s) {
         presentOver(s);
         advance(1);
         // Asked of the page at the bottom, one dismissal takes away both b's stack and the page
         // over it. b's didDisappear dates from the covering and is not repeated.
         s.root->dismissViewControllerAnimated(false);
       },
       true, disappearsThenGoes},
      {"presented alone, then its window given another root", Opened::PresentedAlone,
       [this](Stage& s) { window_->setRootViewController(s.other); }, true, goes},
      {"pushed, covered by a pushed page", Opened::Pushed, [push](Stage& s) { push(s); }, false, disappears},
      {"pushed, covered by a presented page", Opened::Pushed, [presentOver](Stage& s) { presentOver(s); },
       false, disappears},
      {"presented alone, covered by a presented page", Opened::PresentedAlone,
       [presentOver](Stage& s) { presentOver(s); }, false, disappears},
      {"presented alone, covered by a presented page that is dismissed again", Opened::PresentedAlone,
       [this, presentOver](Stage& s) {
         presentOver(s);
         advance(1);
         // Uncovering b brings it back in front, so its log holds nothing beyond the disappearance
         // from when it was covered.
         s.other->dismissViewControllerAnimated(true);
       },
       false, disappears},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Stage s;
    s.b = page("b");
    s.other = page("other");
    if (way.opened == Opened::Pushed) {
      s.nav = NavigationController::make(page("list"));
      s.root = s.nav;
      show(s.root);
      s.nav->pushViewController(s.b, false);
    } else {
      s.root = page("root");
      show(s.root);
      s.nav = NavigationController::make(s.b);
      s.root->presentViewController(s.nav, false);
    }
    settle();
    // A page not yet placed also counts as not gone, so without this check the zero below could
    // pass for the wrong reason.
    ASSERT_TRUE(s.b->isAmongWindowPages());
    // Drops what the set-up logged, leaving the events that the way itself causes.
    log_.clear();
    int told = 0;
    // The task writes to the same log as viewDidDisappear, which lets the comparison with ofB
    // check the order of the two as well as their number.
    s.b->whenGone([&] {
      ++told;
      log_.push_back("b.gone");
    });
    EXPECT_EQ(told, 0) << "a page on screen has not gone";

    way.act(s);
    advance(1);
    EXPECT_EQ(told, way.gone ? 1 : 0);
    EXPECT_EQ(s.b->hasGone(), way.gone);
    EXPECT_EQ(s.b->isAmongWindowPages(), !way.gone);
    Log ofB;
    // rfind with position 0 matches at the start of the string, so this keeps b's entries and
    // drops those of list, root and other.
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(ofB), [](const auto& e) { return e.rfind("b.", 0) == 0; });
    EXPECT_EQ(ofB, way.ofB);
    if (way.gone) {
      // Gone already: a task asked for now runs at once, and nothing runs twice.
      s.b->whenGone([&] { ++told; });
      EXPECT_EQ(told, 2);
      advance(1);
      EXPECT_EQ(told, 2);
    }
    // Clears the window before the next way. A b that was merely covered still holds its task,
    // which refers to told, so this has to happen while told is in scope.
    window_->setRootViewController(nullptr);
    advance(1);
  }
}

TEST_F(PageGoneTest, APageNeverShownHasNotGoneAndComesBackAfterGoing) {
  auto b = page("b");
  int told = 0;
  // Asked before the page has been placed anywhere, the task must neither run at once nor be lost:
  // it waits through the push and runs at the pop.
  b->whenGone([&] { ++told; });
  EXPECT_FALSE(b->hasGone());
  auto nav = NavigationController::make(page("list"));
  show(nav);
  settle();
  EXPECT_EQ(told, 0) << "not placed yet";

  nav->pushViewController(b, false);
  settle();
  nav->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(told, 1);
  // Pushed again, it stands among the pages again and may go again.
  nav->pushViewController(b, false);
  settle();
  EXPECT_FALSE(b->hasGone());
  // The first task has been used up, so this one waits for the second going. A count of 2 at the
  // end also shows that the first did not run again.
  b->whenGone([&] { ++told; });
  EXPECT_EQ(told, 1);
  // Takes b out by replacing the stack's list of pages instead of popping it, which must count as
  // going too.
  nav->setViewControllers({nav->viewControllers().front()}, false);
  settle();
  EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace app::test
