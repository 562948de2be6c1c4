#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ImagePicker.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A page that opens the picker and keeps what comes back, dismissing the picker itself.
struct AvatarPage : ViewController, ImagePickerControllerDelegate {
  std::vector<std::string> log;
  void didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMediaInfo& info) override {
    log.push_back(info.mediaType + (info.originalImage ? " original" : "") + (info.editedImage ? " edited" : ""));
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    log.push_back("cancel");
    picker.dismissViewControllerAnimated(true);
  }
};

class ImagePickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = Window::make();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    picker->setDelegate(std::static_pointer_cast<ImagePickerControllerDelegate>(page));
  }
  void TearDown() override {
    ImagePickerController::resetSourceTypes();
    UiTest::TearDown();
  }
  void open(ImagePickerSourceType source) {
    picker->setSourceType(source);
    page->presentViewController(picker, true);
    advance(1);
  }
  std::shared_ptr<AvatarPage> page = std::make_shared<AvatarPage>();
  std::shared_ptr<ImagePickerController> picker = std::make_shared<ImagePickerController>();
  std::shared_ptr<Window> window;
};

TEST_F(ImagePickerTest, PickingHandsOverTheImageAndTheEditedCopyWhenEditingIsOn) {
  picker->setAllowsEditing(true);
  open(ImagePickerSourceType::PhotoLibrary);
  ASSERT_EQ(page->presentedViewController(), picker);
  ASSERT_TRUE(picker->pickImage(Image::solid(Color::white(), {800, 600})));
  advance(1);
  EXPECT_EQ(page->log, (std::vector<std::string>{"public.image original edited"}));
  EXPECT_EQ(page->presentedViewController(), nullptr);
  EXPECT_FALSE(picker->cancel());  // no longer on screen
}

// The picker a person sees: a titled page with a cancel button in its bar, which cancels.
TEST_F(ImagePickerTest, ThePickerShowsItsTitleAndACancelButton) {
  open(ImagePickerSourceType::PhotoLibrary);
  auto top = picker->topViewController();
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->title().empty());
  auto cancel = top->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->title(), "取消");
  auto button = std::dynamic_pointer_cast<Button>(cancel->barView());
  ASSERT_TRUE(button);
  button->sendActionsForControlEvents(ControlEventTouchUpInside);
  advance(1);
  EXPECT_EQ(page->log, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(page->presentedViewController(), nullptr);
}

// The picker fills its stack while it is being made: a change of its page's bar items still
// reaches the bar on the screen.
TEST_F(ImagePickerTest, ItsBarFollowsItsPagesItems) {
  open(ImagePickerSourceType::PhotoLibrary);
  auto top = picker->topViewController();
  ASSERT_TRUE(top);
  top->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("完成", [] {}));
  const auto right = picker->navigationBar()->rightViews();
  ASSERT_EQ(right.size(), 1u);
  auto button = std::dynamic_pointer_cast<Button>(right.front());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "完成");
}

// The bar's buttons take the bar's colours, so cancel stands out on the bar it sits on: on the
// light bar it has by default, and on a bar an app gave its own colours.
TEST_F(ImagePickerTest, TheCancelButtonCanBeSeenOnItsBar) {
  auto lightness = [](Color c) { return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue; };
  struct Case {
    const char* name;
    std::optional<Color> barTint, barTitle;
  };
  const Case cases[] = {
      {"the light default bar", std::nullopt, std::nullopt},
      {"a dark bar with white titles", Color::rgb(40, 40, 60), Color::white()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    picker = std::make_shared<ImagePickerController>();
    picker->setDelegate(std::static_pointer_cast<ImagePickerControllerDelegate>(page));
    picker->navigationBar()->setBarTintColor(c.barTint);
    picker->navigationBar()->setTitleColor(c.barTitle);
    open(ImagePickerSourceType::PhotoLibrary);
    auto bar = picker->navigationBar();
    ASSERT_EQ(bar->rightViews().size(), 1u);
    auto button = std::dynamic_pointer_cast<Button>(bar->rightViews().front());
    ASSERT_TRUE(button);
    const Color title = button->titleLabel()->textColor();
    // What the bar is painted with: its tint, else the light grey of a plain bar (or its own colour).
    const Color barColour = c.barTint.value_or(bar->backgroundColor().value_or(Color::gray(0.97)));
    EXPECT_GT(std::abs(lightness(title) - lightness(barColour)), 0.35)
        << "title " << lightness(title) << " on bar " << lightness(barColour);
    if (c.barTitle) {
      EXPECT_EQ(title, *c.barTitle);
    }
    ASSERT_TRUE(picker->cancel());
    advance(1);
  }
}

TEST_F(ImagePickerTest, AnotherMediaTypeCarriesNoImage) {
  open(ImagePickerSourceType::SavedPhotosAlbum);
  picker->pickImage(Image::solid(Color::white(), {10, 10}), kMediaTypeMovie);
  EXPECT_EQ(page->log, (std::vector<std::string>{"public.movie"}));
}

TEST_F(ImagePickerTest, ACameraThatIsMissingCancelsAndOneThatIsThereTakesPictures) {
  open(ImagePickerSourceType::Camera);
  EXPECT_EQ(page->log, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(page->presentedViewController(), nullptr);

  ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
  open(ImagePickerSourceType::Camera);
  EXPECT_TRUE(picker->pickImage(Image::solid(Color::black(), {10, 10})));
  EXPECT_EQ(page->log.back(), "public.image original");
}

}  // namespace
}  // namespace app::test
