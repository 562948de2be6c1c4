/*
 * Checks three small shared views in a window: a segmented bar with a sliding underline, buttons
 * that take taps outside their bounds, and a thin line image. Apart from a few direct calls on the
 * bar, touches go through the window, so the results depend on frames and stacking order as they
 * would on screen.
 */
#include "ui/SharedViews.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ui/UiComponentsFixture.h"

namespace app::test {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

class SharedViewsTest : public UiComponentsTest {};

TEST_F(SharedViewsTest, BarSelectsItsDefaultAndSlidesTheUnderlineOnTap) {
  auto bar = platform::makeView<KDMBarButtonView>(Rect::make(0, 64, 300, 44));
  window_->addSubview(bar);
  std::vector<long> told;
  bar->setTitleArr({"未使用", "已使用", "已过期"});
  bar->setDefaultIndex(1);
  bar->setBarButtonClicked([&](long i) { told.push_back(i); });
  bar->layoutIfNeeded();

  for (long i = 0; i < 3; ++i) {
    auto b = bar->segmentAtIndex(i);
    ASSERT_TRUE(b);
    // Three segments share 300 points. Their height of 41.5 leaves the rest of the 44 for the
    // underline, which covers 41.5 to 43.5, and the hairline.
    EXPECT_EQ(b->frame(), Rect::make(100.0 * static_cast<double>(i), 0, 100, 41.5));
    EXPECT_EQ(b->isSelected(), i == 1);
  }
  EXPECT_EQ(bar->segmentAtIndex(1)->currentTitleColor(), Color::rgb(255, 132, 0));
  EXPECT_EQ(bar->segmentAtIndex(0)->currentTitleColor(), Color::rgb(93, 93, 93));
  // Two separators, the bottom hairline, and the underline still under the first segment.
  EXPECT_EQ(bar->subviewCount(), 3u + 2u + 1u + 1u);
  EXPECT_EQ(bar->animationLineView()->frame(), Rect::make(0, 41.5, 100, 2));
  // The visible part is 60 points wide, centred in its 100-point segment.
  EXPECT_EQ(bar->animationLineView()->subviews().front()->frame(), Rect::make(20, 0, 60, 2));

  // x 250 falls in the third segment, which spans 200 to 300, and y 80 lies inside the bar, which
  // starts at 64.
  window_->touchDown({250, 80});
  window_->touchUp({250, 80});
  // Only the tap was reported: the layout that selected the default ran with the callback already
  // set and told it nothing.
  EXPECT_THAT(told, ::testing::ElementsAre(2));  // at once, not after the slide
  EXPECT_TRUE(bar->segmentAtIndex(2)->isSelected());
  EXPECT_FALSE(bar->segmentAtIndex(1)->isSelected());
  EXPECT_EQ(bar->animationLineView()->frame().x(), 200);

  bar->clickedButtonAtIndex(0);
  bar->clickedButtonAtIndex(7);  // no such segment
  EXPECT_THAT(told, ::testing::ElementsAre(2, 0));

  bar->setNeedsLayout();  // a redraw selects the default again
  bar->layoutIfNeeded();
  EXPECT_TRUE(bar->segmentAtIndex(1)->isSelected());
  // Without titles the separators, hairline and underline go too, not just the segments.
  bar->setTitleArr({});
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->subviewCount(), 0u);
}

TEST_F(SharedViewsTest, EnlargedButtonsAnswerAroundTheirBounds) {
  struct Case {
    Point tap;
    bool hits;
  };
  auto button = platform::makeView<platform::Button>(Rect::make(100, 100, 44, 44));
  button->setEnlargeEdgeWithTop(10, 10, 10, 10);
  window_->addSubview(button);
  int taps = 0;
  button->addTarget(this, platform::ControlEventTouchUpInside, [&](platform::Control&) { ++taps; });
  // Ten points on each side stretch 100 to 144 into 90 to 154. The near edge area counts, so 91
  // and 153 hit, while 154 itself is already outside.
  const std::vector<Case> cases = {{{122, 122}, true}, {{91, 91}, true},   {{153, 153}, true},
                                   {{89, 122}, false}, {{122, 155}, false}, {{154, 100}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tap.x << "," << c.tap.y);
    taps = 0;
    tap(c.tap);
    EXPECT_EQ(taps, c.hits ? 1 : 0);
  }
}

TEST_F(SharedViewsTest, LineImageShowsItsImageUnscaledAndStopsTaps) {
  auto under = platform::makeView<platform::Button>(Rect::make(0, 0, 320, 100));
  int taps = 0;
  under->addTarget(this, platform::ControlEventTouchUpInside, [&](platform::Control&) { ++taps; });
  window_->addSubview(under);
  auto line = std::make_shared<LineImageView>(Rect::make(0, 49.5, 320, 0.5), "line-H");
  window_->addSubview(line);
  EXPECT_EQ(line->image()->name(), "line-H");
  EXPECT_EQ(line->contentMode(), platform::ContentMode::Center);
  EXPECT_EQ(line->backgroundColor(), Color::white());
  // The line covers only y 49.5 to 50, so 49.7 lands on it. The button below spans that point as
  // well and would count the tap if the line let it through.
  tap({160, 49.7});
  EXPECT_EQ(taps, 0);
}

}  // namespace
}  // namespace app::test
