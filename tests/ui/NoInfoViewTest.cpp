/*
 * Drives the empty-state view that covers a table: which picture, text and frames each type number
 * gives, when taps reach the callback, and what removal leaves behind. Each test gets its own
 * table in the fixture's window, and the helpers look the icon and text up by tag on each call, so
 * they see the state shown last. Taps are sent to the window as touches, so they reach the
 * callback only if the view hierarchy routes them there.
 */
#include "ui/NoInfoView.h"

#include <gtest/gtest.h>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "tests/ui/UiComponentsFixture.h"

namespace app::test {
namespace {

using platform::Rect;

class NoInfoViewTest : public UiComponentsTest {
 protected:
  void SetUp() override {
    UiComponentsTest::SetUp();
    // The table starts 64 points down the window, so a window y is the table's y plus 64.
    table_ = platform::makeView<platform::TableView>(Rect::make(0, 64, 320, 504));
    window_->addSubview(table_);
  }
  std::shared_ptr<platform::ImageView> icon() {
    // A tag that is not found stays null through the cast, which lets callers assert on the
    // result.
    return std::dynamic_pointer_cast<platform::ImageView>(table_->viewWithTag(kNoInfoIconTag));
  }
  std::shared_ptr<platform::Label> text() {
    return std::dynamic_pointer_cast<platform::Label>(table_->viewWithTag(kNoInfoTextTag));
  }
  void tapIcon() {
    auto i = icon();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(i);
    // A null target asks for window coordinates, which the window's touch calls take.
    const auto centre = i->convertPointToView({i->bounds().midX(), i->bounds().midY()}, nullptr);
    window_->touchDown(centre);
    window_->touchUp(centre);
  }
  std::shared_ptr<platform::TableView> table_;
};

TEST_F(NoInfoViewTest, EveryTypeHasItsPictureTextAndSize) {
  struct Case {
    int type;
    std::string icon;
    std::string text;
    Rect picture;
    Rect label;
  };
  // Pictures are centred in the 320-point width: (320 - 180) / 2 = 70 here and (320 - 150) / 2 =
  // 85 for coupons. The text starts 10 points below the picture: 45 + 180 + 10 = 235, or 45 + 90 +
  // 10 = 145.
  const Rect big = Rect::make(70, 45, 180, 180);
  const Rect bigText = Rect::make(0, 235, 320, 25);
  const Rect coupon = Rect::make(85, 45, 150, 90);
  const Rect couponText = Rect::make(0, 145, 320, 25);
  // Type 5 sits 50 points lower than the others, and type 11 has a taller label for its two lines.
  // Types 0 and -7 have no entry of their own and still get the big layout with no picture name
  // and no text.
  const std::vector<Case> cases = {
      {1, "chooseCarAcutionEndIcon", "当前所有拍品已拍卖结束", big, bigText},
      {2, "noCarIconOfACity", "当前城市暂无拍品，去其他城市看看吧", big, bigText},
      {3, "noCarIconOfAttention", "您还没有关注的车", big, bigText},
      {4, "noCarIconOfBid", "您还没有出价的车", big, bigText},
      {5, "noCarIconOfBought", "您还没有拍到的车", Rect::make(70, 95, 180, 180), Rect::make(0, 285, 320, 25)},
      {6, "noCarIconOfFilter", "没有符合条件的拍品", big, bigText},
      {7, "noCarIconOfSold", "您还没有卖出的车", big, bigText},
      {8, "noCouponIcon", "您还没有未使用的代金券", coupon, couponText},
      {9, "noCouponIcon", "您还没有已使用的代金券", coupon, couponText},
      {10, "noCouponIcon", "您还没有已过期的代金券", coupon, couponText},
      {11, "noManagerIcon", "暂无客户经理为您服务，如有问题请直接\n联系客服人员。客服电话400-810-0000", big,
       Rect::make(0, 235, 320, 70)},
      {12, "noWifiIcon", "加载失败，请点击屏幕重新加载", big, bigText},
      {13, "chooseCarAcutionEndIcon", "暂无拍卖场次", big, bigText},
      {14, "noDepositUsingReportIcon", "暂无保证金使用记录", big, bigText},
      {15, "noNoticeIcon", "暂无通知消息", big, bigText},
      {16, "noQueryHistoryIcon", "暂无查询历史记录", big, bigText},
      {17, "noRelatedEmissionsIcon", "暂无相关排放标准数据", big, bigText},
      {18, "noIllegalRecordsIcon", "暂无查询结果", big, bigText},
      {19, "noDeliveringCars", "您还没有交付完成的车", big, bigText},
      {20, "noDeliveringCars", "您还没有交付中的车", big, bigText},
      {21, "noYouLikeCars", "暂无推荐的车辆", big, bigText},
      {22, "noYouLikeCars", "暂无订阅的车辆", big, bigText},
      {0, "", "", big, bigText},
      {-7, "", "", big, bigText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    showNoInfoViewOfType(*table_, c.type, nullptr);
    ASSERT_TRUE(icon() && text());
    EXPECT_EQ(icon()->image() ? icon()->image()->name() : "", c.icon);
    EXPECT_EQ(text()->text(), c.text);
    EXPECT_EQ(icon()->frame(), c.picture);
    EXPECT_EQ(text()->frame(), c.label);
    // The button fills the icon, so the whole picture takes taps.
    EXPECT_EQ(icon()->viewWithTag(kNoInfoButtonTag)->frame(), icon()->bounds());
    EXPECT_EQ(table_->subviewCount(), 2u);  // a new state replaced the one before
  }
  // The customer-manager text wraps onto its second line inside the 70 points.
  showNoInfoViewOfType(*table_, 11, nullptr);
  EXPECT_LE(text()->sizeThatFits({320, 0}).height, 70);
  EXPECT_GT(text()->layoutInWidth(320).lines.size(), 1u);
}

TEST_F(NoInfoViewTest, TapsRunTheCallbackUntilTheStateGoes) {
  int retries = 0;
  showNoInfoViewOfType(*table_, 12, [&] { ++retries; });
  tapIcon();
  tapIcon();
  EXPECT_EQ(retries, 2);

  showNoInfoViewOfType(*table_, 12, nullptr);  // same type, no callback: taps do nothing
  tapIcon();
  EXPECT_EQ(retries, 2);

  // A live callback is set again first, so that a tap still getting through after the removal
  // would be counted.
  showNoInfoViewOfType(*table_, 12, [&] { ++retries; });
  removeNoInfoView(*table_);
  EXPECT_EQ(table_->viewWithTag(kNoInfoIconTag), nullptr);
  EXPECT_EQ(table_->viewWithTag(kNoInfoTextTag), nullptr);
  EXPECT_EQ(table_->viewWithTag(kNoInfoButtonTag), nullptr);
  // With the icon gone its old centre is worked out by hand: x is 320 / 2, y is the table's 64
  // plus 45 + 180 / 2 = 135.
  window_->touchDown({160, 64 + 135});
  window_->touchUp({160, 64 + 135});
  EXPECT_EQ(retries, 2);
  removeNoInfoView(*table_);  // nothing to remove
}

TEST_F(NoInfoViewTest, AFreeTextUnderANamedPicture) {
  showNoInfoViewWithMessage(*table_, "您目前没有交付完成的车", "noDeliveringCars", nullptr);
  EXPECT_EQ(text()->text(), "您目前没有交付完成的车");
  EXPECT_EQ(icon()->frame(), Rect::make(70, 45, 180, 180));
  EXPECT_EQ(text()->font(), platform::Font::system(17));
  EXPECT_EQ(text()->textColor(), platform::Color::rgb(93, 93, 93));
  EXPECT_EQ(text()->attributedText()->attributesAt(0).paragraph->lineSpacing, 5);
}

}  // namespace
}  // namespace app::test
