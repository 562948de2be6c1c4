// The sign-up form on the smallest screen, 320 x 480, where the keyboard covers its lower half:
// whichever field is typed shows whole above the keyboard and below the navigation bar, and the
// form scrolls far enough that 注册 comes above the keyboard too.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/NewRegisterViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

class SignUpSmallScreenTest : public PageTestBase {
 protected:
  SignUpSmallScreenTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-sign-up", .screen = platform::ScreenMetrics{320, 480, 2}}) {}

  void open() {
    page_ = std::make_shared<NewRegisterViewController>();
    nav_ = platform::NavigationController::make(page_);
    present(nav_);
    advance(1);
  }
  // The part of the window between the navigation bar and the keyboard.
  platform::Rect uncovered() {
    const auto bar = nav_->navigationBar();
    const double top = bar->convertRectToView(bar->bounds(), nullptr).maxY();
    const double bottom = window().visibleKeyboardHeight() > 0 ? window().keyboardFrame().minY() : window().bounds().maxY();
    return platform::Rect::make(0, top, window().bounds().width(), bottom - top);
  }
  // Whether the whole of `view` shows in the uncovered part.
  ::testing::AssertionResult showsWhole(const platform::View& view) {
    const platform::Rect at = view.convertRectToView(view.bounds(), nullptr);
    const platform::Rect free = uncovered();
    const platform::Rect shown = platform::TestDriver::shownRect(view);
    if (at.minY() >= free.minY() - 1e-6 && at.maxY() <= free.maxY() + 1e-6 && shown.height() >= at.height() - 1e-6) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "at y " << at.minY() << "-" << at.maxY() << ", uncovered " << free.minY()
                                         << "-" << free.maxY();
  }

  std::shared_ptr<NewRegisterViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(SignUpSmallScreenTest, EachTypedFieldShowsAboveTheKeyboardAndSignUpIsReachedByScrolling) {
  struct Case {
    const char* name;
    std::shared_ptr<platform::TextField> (NewRegisterViewController::*field)() const;
    const char* text;
  } cases[] = {
      {"name", &NewRegisterViewController::nameTextField, "张三"},
      {"mobile", &NewRegisterViewController::phoneTextField, "13912345678"},
      {"code", &NewRegisterViewController::verifyCodeTextField, "123456"},
      {"password", &NewRegisterViewController::passwordTextField, "654321"},
      {"recommender", &NewRegisterViewController::recommenderCodeTextField, "KDM0001"},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto field = (page_.get()->*c.field)();
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver().type(*field, c.text));
    advance(1);
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_GT(window().visibleKeyboardHeight(), 0);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_TRUE(showsWhole(*field)) << "the field being typed";
    EXPECT_TRUE(driver().reachablePoint(*field));

    // Scrolled to its end with the keyboard still up, the form shows 注册 above the keyboard.
    auto table = page_->mainTable();
    ASSERT_TRUE(table);
    table->setContentOffset(table->maximumContentOffset());
    EXPECT_TRUE(showsWhole(*page_->confirmButton())) << "注册 after scrolling";
    EXPECT_TRUE(showsWhole(*page_->agreementLabel())) << "the agreement after scrolling";
  }

  // The keyboard put away, the form lies within its content again, 注册 in sight.
  page_->resiginAllTextField();
  advance(1);
  ASSERT_EQ(window().visibleKeyboardHeight(), 0);
  auto table = page_->mainTable();
  EXPECT_LE(table->contentOffset().y, table->maximumContentOffset().y + 1e-6);
  EXPECT_EQ(table->contentInset().bottom, 0);
  EXPECT_TRUE(showsWhole(*page_->confirmButton()));
  EXPECT_TRUE(driver().tap(*page_->confirmButton()));
}

}  // namespace
}  // namespace app::test
