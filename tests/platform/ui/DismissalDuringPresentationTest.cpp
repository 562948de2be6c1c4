// A dismissal asked while the page is still arriving is carried out once it has arrived, and its
// completion runs; nothing is dropped, nothing runs twice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImagePicker.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A page that keeps what its picker handed back and closes the picker itself, as the app's pages do.
struct PickingPage : ViewController, ImagePickerControllerDelegate {
  int picked = 0;
  void didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMediaInfo&) override {
    ++picked;
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override { picker.dismissViewControllerAnimated(true); }
};

class DismissalDuringPresentationTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    settle();
  }

  std::shared_ptr<ViewController> root_ = std::make_shared<ViewController>();
  std::shared_ptr<Window> window_;
};

TEST_F(DismissalDuringPresentationTest, ADismissalAskedWhileThePageArrivesRunsOnceItHasArrived) {
  struct Case {
    const char* name;
    bool askedByThePresentedPage;  // else by the page beneath
    bool animated;
  } cases[] = {{"the page itself, animated", true, true},
               {"the page itself, at once", true, false},
               {"the page beneath, animated", false, true},
               {"the page beneath, at once", false, false}};
  for (const auto& c : cases) {
    auto page = std::make_shared<ViewController>();
    std::vector<std::string> log;
    root_->presentViewController(page, true, [&] { log.push_back("presented"); });
    advance(kModalTransitionDuration / 2);
    ASSERT_TRUE(page->isBeingPresented()) << c.name;
    auto& asker = c.askedByThePresentedPage ? *page : *root_;
    asker.dismissViewControllerAnimated(c.animated, [&] { log.push_back("dismissed"); });
    EXPECT_EQ(root_->presentedViewController(), page) << c.name << ": it finishes arriving first";
    advance(kModalTransitionDuration / 2 + 0.01);
    EXPECT_FALSE(page->isBeingPresented()) << c.name;
    advance(kModalTransitionDuration + 0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"presented", "dismissed"})) << c.name;
    EXPECT_EQ(root_->presentedViewController(), nullptr) << c.name;
    EXPECT_EQ(page->viewIfLoaded() ? page->viewIfLoaded()->window() : nullptr, nullptr) << c.name;
    advance(2);
    EXPECT_EQ(log.size(), 2u) << c.name << ": nothing runs twice";
  }
}

// A pick that lands while the picker is still coming up (a busy main thread) hands the picture
// over and the picker still goes.
TEST_F(DismissalDuringPresentationTest, APickDuringThePickersPresentationClosesThePicker) {
  auto page = std::make_shared<PickingPage>();
  window_->setRootViewController(page);
  settle();
  auto picker = std::make_shared<ImagePickerController>();
  picker->setSourceType(ImagePickerSourceType::PhotoLibrary);
  picker->setDelegate(std::static_pointer_cast<ImagePickerControllerDelegate>(page));
  page->presentViewController(picker, true);
  advance(kModalTransitionDuration / 4);
  ASSERT_TRUE(picker->isBeingPresented());
  ASSERT_TRUE(picker->pickImage(Image::solid(Color::white(), {64, 48})));
  EXPECT_EQ(page->picked, 1);
  advance(2 * kModalTransitionDuration);
  EXPECT_EQ(page->presentedViewController(), nullptr);
  EXPECT_FALSE(picker->pickImage(Image::solid(Color::white(), {64, 48}))) << "no longer on screen";
}

}  // namespace
}  // namespace app::test
