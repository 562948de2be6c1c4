// The live car's start line beside its promotion badge: on every screen width the dealer reads
// the whole of each figure, his own tender too, in smaller type where the line is long.
#include <gtest/gtest.h>

#include <string>

#include "cardetail/CarDetailInBiddingCell.h"

namespace app::test {
namespace {

TEST(CarHeaderLine, ShowsEveryFigureWholeBesideTheBadgeAtEachScreenWidth) {
  struct Case {
    const char* name;
    const char* start;
    const char* tender;  // "0": no tender yet
    bool isOut;
    const char* text;
  } cases[] = {
      {"no tender", "24.80", "0", false, "起拍价：24.80万 您未参与投标"},
      {"a tender", "24.80", "25.00", false, "起拍价：24.80万您投标：25.00万"},
      {"a reserve and a tender", "24.80", "25.00", true, "保留价：24.80万您投标：25.00万"},
      {"figures of four digits", "1024.80", "1025.00", false, "起拍价：1024.80万您投标：1025.00万"},
  };
  for (const double width : {320.0, 375.0, 414.0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(width)) + " " + c.name);
      CarDetailInBiddingCell cell;
      cell.setFrame({0, 0, width, CarDetailInBiddingCell::cellHeight()});
      cell.setstartLabelWithIsOut(c.isOut, c.start, c.tender);
      cell.setPromotionFeeWithFee("500", false);
      cell.layoutIfNeeded();
      const auto& line = *cell.priceTitleLabel();
      EXPECT_EQ(line.text(), c.text);
      const double needed = line.layoutInWidth(0).size.width;
      EXPECT_LE(needed * line.effectiveFontScale(), line.bounds().width() + 1e-6) << "cut: needs " << needed;
      EXPECT_GE(line.effectiveFontScale(), 0.75) << "too small to read";
      ASSERT_FALSE(cell.promotionBgView()->isHidden());
      EXPECT_LE(line.frame().maxX(), cell.promotionBgView()->frame().minX()) << "under the badge";
      EXPECT_LE(line.frame().maxY(), CarDetailInBiddingCell::cellHeight()) << "past the row";
    }
  }
}

}  // namespace
}  // namespace app::test
