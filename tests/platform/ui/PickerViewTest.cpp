// The picker wheel on screen: its rows laid out around the selected one, a finger turning a column
// through the window, and a tap on a row above or below the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Window.h"

namespace app::test {
using namespace ::platform;
namespace {

// Years from 2026 down in one column, months in the other (views for them, 90 x 40, in rows 40
// high); the month column has `months` rows.
struct Dates : PickerViewDataSource, PickerViewDelegate {
  int months = 12;
  int viewsMade = 0;
  std::vector<std::pair<int, int>> picks;
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 20 : months; }
  std::shared_ptr<View> viewForRow(PickerView&, int row, int c, std::shared_ptr<View> reusing) override {
    auto label = std::dynamic_pointer_cast<Label>(reusing);
    if (!label) {
      ++viewsMade;
      label = makeView<Label>(Rect::make(0, 0, 90, 40));
    }
    label->setText(c == 0 ? std::to_string(2026 - row) + "年" : std::to_string(row + 1) + "月");
    return label;
  }
  double widthForComponent(PickerView&, int) override { return 150; }
  double rowHeightForComponent(PickerView&, int) override { return 40; }
  void didSelectRow(PickerView& p, int row, int c) override {
    picks.emplace_back(c, row);
    if (c == 0) {
      months = row == 0 ? 5 : 12;  // this year has five months so far
      p.reloadComponent(1);
    }
  }
};

class PickerViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = Window::make(Rect::make(0, 0, 320, 568));
    picker = makeView<PickerView>();
    picker->setFrame(Rect::make(0, 300, 320, 200));  // the middle row spans 380..420 in the window
    picker->setDataSource(dates);
    picker->setDelegate(dates);
    window->addSubview(picker);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  // The rows on the wheel in column `c`, top to bottom: where each is centred and its text.
  std::vector<std::pair<double, std::string>> rowsOf(int c) {
    window->layoutIfNeeded();
    const auto col = *picker->columnOfComponent(c);
    std::vector<std::pair<double, std::string>> found;
    for (auto& v : picker->subviews()) {
      auto l = std::dynamic_pointer_cast<Label>(v);
      if (l && l->frame().midX() > col.x && l->frame().midX() < col.x + col.width) found.emplace_back(l->frame().midY(), l->text());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  std::vector<std::string> column(int c) {
    std::vector<std::string> texts;
    for (auto& [y, t] : rowsOf(c)) texts.push_back(t);
    return texts;
  }
  // The text of the row in the middle of column `c`.
  std::string middle(int c) {
    for (auto& [y, t] : rowsOf(c)) {
      if (y == picker->bounds().midY()) return t;
    }
    return "";
  }
  void drag(Point from, Point to, bool lift = true) {
    window->touchDown(from);
    for (int i = 1; i <= 5; ++i) window->touchMove({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
    if (lift) window->touchUp(to);
  }

  std::shared_ptr<Dates> dates = std::make_shared<Dates>();
  std::shared_ptr<Window> window;
  std::shared_ptr<PickerView> picker;
};

TEST_F(PickerViewTest, RowsSitAroundTheSelectedOneInCentredColumns) {
  // Two columns of 150 and the gap between them, centred in 320.
  EXPECT_EQ(picker->columnOfComponent(0)->x, 7.5);
  EXPECT_EQ(picker->columnOfComponent(1)->x, 162.5);
  EXPECT_EQ(picker->selectionBand(), Rect::make(0, 80, 320, 40));
  // 200 points of wheel show the middle row and two rows above and below it.
  EXPECT_EQ(column(0), (std::vector<std::string>{"2026年", "2025年", "2024年"}));
  picker->selectRow(5, 0);
  picker->selectRow(3, 1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"2023年", "2022年", "2021年", "2020年", "2019年"}));
  EXPECT_EQ(middle(0), "2021年");
  EXPECT_EQ(middle(1), "4月");
  // A row's view keeps its size, centred in its place.
  auto label = std::dynamic_pointer_cast<Label>(picker->viewForRow(5, 0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->frame(), Rect::make(7.5 + 30, 80, 90, 40));
  EXPECT_EQ(picker->textForRow(5, 0), "2021年");
  // Views of rows that left the wheel are handed out again.
  const int made = dates->viewsMade;
  picker->selectRow(15, 0);
  column(0);
  EXPECT_EQ(dates->viewsMade, made);
  EXPECT_TRUE(dates->picks.empty());  // code's selections are not the user's
}

TEST_F(PickerViewTest, AFingerTurnsAColumnAndTheNearestRowIsPicked) {
  // The rows follow the finger while it is down: 2.4 rows up brings 2024 near the middle.
  drag({80, 400}, {80, 304}, false);
  EXPECT_EQ(picker->viewForRow(2, 0)->frame().midY(), 100 + 2 * 40 - 96);
  window->touchUp({80, 304});
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  EXPECT_EQ(middle(0), "2024年");
  EXPECT_EQ(dates->picks, (std::vector<std::pair<int, int>>{{0, 2}}));
  // The other column did not move; turning it down past its first row stops there.
  EXPECT_EQ(middle(1), "1月");
  drag({240, 400}, {240, 330});
  EXPECT_EQ(picker->selectedRowInComponent(1), 2);
  drag({240, 400}, {240, 550});
  EXPECT_EQ(picker->selectedRowInComponent(1), 0);
  drag({240, 400}, {240, 200});  // five rows up
  EXPECT_EQ(picker->selectedRowInComponent(1), 5);
  EXPECT_EQ(middle(1), "6月");
  // Back to this year: the month column shrinks to five and keeps its last row.
  drag({80, 400}, {80, 520});
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  EXPECT_EQ(picker->numberOfRowsInComponent(1), 5);
  EXPECT_EQ(middle(1), "5月");
  EXPECT_EQ(column(1), (std::vector<std::string>{"3月", "4月", "5月"}));
}

TEST_F(PickerViewTest, ATapOnARowBesideTheMiddlePicksIt) {
  struct Case {
    const char* name;
    Point at;
    int row;
    std::size_t picks;
  } cases[] = {
      {"the row below the middle", {80, 430}, 1, 1},
      {"two rows below", {80, 470}, 3, 2},
      {"the row above", {80, 375}, 2, 3},
      {"the middle row picks nothing new", {80, 400}, 2, 3},
      {"between the columns nothing", {160, 440}, 2, 3},
  };
  for (const auto& c : cases) {
    window->touchDown(c.at);
    window->touchUp(c.at);
    EXPECT_EQ(picker->selectedRowInComponent(0), c.row) << c.name;
    EXPECT_EQ(dates->picks.size(), c.picks) << c.name;
  }
}

}  // namespace
}  // namespace app::test
