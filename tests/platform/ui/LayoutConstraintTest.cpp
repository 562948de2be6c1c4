/*
 * Checks that a changed constraint constant gets its owner laid out again, at once or inside an
 * animation. Bar reads the constant in layoutSubviews, so a new value reaches the filled part's
 * frame when a layout pass runs; the tests therefore set the owner, change the constant, then call
 * layoutIfNeeded. Separate tests check placement arithmetic and points along an oval.
 */
#include "platform/ui/LayoutConstraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/ui/ShapeLayer.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A bar whose filled part's width is a named constant.
class Bar : public View {
 public:
  void layoutSubviews() override {
    ++layouts;
    filled->setFrame(Rect::make(0, 0, width->constant(), 10));
  }
  std::shared_ptr<View> filled = makeView<View>();
  std::shared_ptr<LayoutConstraint> width = std::make_shared<LayoutConstraint>("orangeBarWidthConstant", 20);
  int layouts = 0;
};

class LayoutConstraintTest : public UiTest {};

TEST_F(LayoutConstraintTest, AChangedConstantLaysTheOwnerOutAgain) {
  auto bar = makeView<Bar>();
  bar->addSubview(bar->filled);
  bar->width->setOwner(bar);
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->filled->frame().width(), 20);
  bar->width->setConstant(20);
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->layouts, 1) << "the same value marks nothing";
  bar->width->setConstant(70);
  EXPECT_TRUE(bar->needsLayout());
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->filled->frame().width(), 70);
  EXPECT_EQ(bar->width->name(), "orangeBarWidthConstant");
  LayoutConstraint orphan("carImageLeadingConstant", 0);
  orphan.setOwner(makeView<View>());  // gone at once
  // The constraint does not keep its owner alive, so the new value must still be stored when no
  // view is left to mark.
  orphan.setConstant(5);
  EXPECT_EQ(orphan.constant(), 5);
  EXPECT_FALSE(orphan.owner());
}

// Inside an animation the constant and the frames laid out take their final values at once; the
// completion runs at the end time on the clock, where a chained animation can read them.
TEST_F(LayoutConstraintTest, AnimatedChangesFollowModelSemantics) {
  auto bar = makeView<Bar>();
  bar->addSubview(bar->filled);
  bar->width->setOwner(bar);
  std::vector<double> seenAtCompletion;
  View::animate(0.5, [&] {
    bar->width->setConstant(110);
    bar->layoutIfNeeded();
  }, [&](bool finished) {
    EXPECT_TRUE(finished);
    seenAtCompletion.push_back(bar->filled->frame().width());
    View::animate(0.5, [&] {
      bar->width->setConstant(100);
      bar->layoutIfNeeded();
    });
  });
  EXPECT_EQ(bar->filled->frame().width(), 110);
  advance(0.49);
  EXPECT_TRUE(seenAtCompletion.empty());
  // The clock now stands at 0.51, past the end at 0.5. The completion reads 110, then its own
  // animation sets 100 at once, so the frame is already 100 while that second animation still has
  // time to run.
  advance(0.02);
  EXPECT_EQ(seenAtCompletion, std::vector<double>{110});
  EXPECT_EQ(bar->filled->frame().width(), 100);
}

// Pinning both ends leaves 320 - 15 - 15 = 290 for the width. Pinning to the end puts the start at
// 320 - 120 - 15 = 185 across and 270 - 120 - 25 = 125 down.
TEST_F(LayoutConstraintTest, PlacementsOfTheVisualFormats) {
  // "H:|-15-[v]-15-|" and "V:|-35-[v(==51)]" in 320 by 270.
  EXPECT_EQ(placed(pinnedBetween(320, 15, 15), pinnedToStart(35, 51)), Rect::make(15, 35, 290, 51));
  // "H:[v(==120)]-rightDistance-|" and "V:[v(==120)]-25-|".
  EXPECT_EQ(placed(pinnedToEnd(320, 120, 15), pinnedToEnd(270, 120, 25)), Rect::make(185, 125, 120, 120));
}

TEST_F(LayoutConstraintTest, PointsAlongAnOvalRunClockwiseFromThreeOClock) {
  const auto oval = ShapePath::oval(Rect::make(5, 5, 110, 110));
  // The centre is (60, 60) and the radius 55. As y grows downwards, a quarter turn clockwise ends
  // at the bottom, (60, 115).
  const std::pair<double, Point> cases[] = {{0, {115, 60}}, {0.25, {60, 115}}, {0.5, {5, 60}}, {0.75, {60, 5}}, {1, {115, 60}}};
  for (const auto& [fraction, want] : cases) {
    const Point p = oval.pointAtFraction(fraction);
    EXPECT_NEAR(p.x, want.x, 1e-9) << fraction;
    EXPECT_NEAR(p.y, want.y, 1e-9) << fraction;
  }
  EXPECT_TRUE(ShapePath{}.isEmpty());
}

}  // namespace
}  // namespace app::test
