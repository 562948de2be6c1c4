// The picker wheel drawn: its rows' titles above, in and below the band across the middle, the
// band with a hairline at each edge, and nothing of the rows beyond the wheel's edges.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/render/Render.h"
#include "platform/ui/PickerView.h"
#include "tests/platform/render/Picture.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

struct WheelYears : PickerViewDataSource, PickerViewDelegate {
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 20 : 12; }
  std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
    return c == 0 ? std::to_string(2026 - row) + "年" : std::to_string(row + 1) + "月";
  }
  double rowHeightForComponent(PickerView&, int) override { return 40; }
};

bool inked(const Pixel& p) { return p.a > 128 && p.r + p.g + p.b < 300; }

using PickerRenderTest = UiTest;

TEST_F(PickerRenderTest, RowsAndTheSelectionBandAreDrawn) {
  auto years = std::make_shared<WheelYears>();
  auto root = makeView<View>(Rect::make(0, 0, 320, 300));
  root->setBackgroundColor(Color::white());
  auto picker = makeView<PickerView>();
  picker->setFrame(Rect::make(0, 50, 320, 200));  // the band spans 130..170 in the root
  picker->setDataSource(years);
  picker->setDelegate(years);
  picker->selectRow(4, 0);
  picker->selectRow(6, 1);
  root->addSubview(picker);
  const std::string path = (pictureDir() / "picker-wheel.png").string();
  std::string error;
  ASSERT_TRUE(renderToPng(*root, path, 2, &error)) << error;
  const Picture pic(path);

  // Text in the band of each column, and in the rows above and below it.
  EXPECT_GT(pic.count(Rect::make(0, 130, 160, 40), 2, inked), 100);
  EXPECT_GT(pic.count(Rect::make(160, 130, 160, 40), 2, inked), 100);
  EXPECT_GT(pic.count(Rect::make(0, 90, 160, 40), 2, inked), 100);
  EXPECT_GT(pic.count(Rect::make(0, 210, 160, 40), 2, inked), 100);
  // The band is tinted where no text is, edged by hairlines, and the wheel around it is not.
  const Pixel band = pic.atPoint({4, 150}, 2);
  EXPECT_LT(band.r, 250);
  EXPECT_GT(band.r, 230);
  EXPECT_LT(pic.atPoint({4, 130.1}, 2).r, band.r);
  EXPECT_EQ(pic.atPoint({4, 110}, 2), (Pixel{255, 255, 255, 255}));
  // Rows beyond the wheel are not drawn over what lies outside it.
  EXPECT_EQ(pic.count(Rect::make(0, 0, 320, 50), 2, inked), 0);
  EXPECT_EQ(pic.count(Rect::make(0, 250, 320, 50), 2, inked), 0);
}

}  // namespace
}  // namespace app::test
