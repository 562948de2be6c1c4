/*
 * Renders small view trees to PNG files and reads the pixels back, to check how stroked and filled
 * shape layers come out and where a label lands after an icon. A test builds a root view, adds
 * subviews, calls renderToPng with a scale, then opens the written file as a Picture. Samples are
 * given in points, so the scale passed to atPoint or count has to match the one used for
 * rendering, or they land on other pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Render.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/platform/render/Picture.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

class ShapeLayerRenderTest : public UiTest {};

// The bounds are loose around the stroke's rgb(99, 180, 25), so slightly blended pixels still
// pass. The white ground fails on red and blue, both 255.
bool green(const Pixel& p) { return p.a > 128 && p.g > 150 && p.r < 150 && p.b < 100; }

// A ring as a countdown button draws it: an oval in (5, 5, 110, 110) of a 120-point layer turned a
// quarter back, so the stroke begins at twelve o'clock and runs clockwise.
TEST_F(ShapeLayerRenderTest, TheStrokeRunsClockwiseFromWhereTheRotationPutsItsStart) {
  // The flags are samples at 0.125, 0.25, 0.5, 0.75 and 0.875 of a turn from twelve. With {0.45,
  // 1} the first two lie before the start and stay white, the other three are painted.
  struct Case {
    double start, end;
    bool upperRight, right, bottom, left, upperLeft;
  } cases[] = {
      {0, 1, true, true, true, true, true},
      {0.25, 1, false, true, true, true, true},  // twelve to three used up
      {0.45, 1, false, false, true, true, true},
      {0, 0.55, true, true, true, false, false},
      {0.9, 0.2, false, false, false, false, false},  // start past end: nothing
      {-1, 2, true, true, true, true, true},          // out-of-range fractions are clamped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
    auto root = makeView<View>(Rect::make(0, 0, 120, 120));
    root->setBackgroundColor(Color::white());
    auto ring = makeView<ShapeLayer>();
    ring->setFillColor(Color::clear());
    ring->setStrokeColor(Color::rgb(99, 180, 25));
    ring->setLineWidth(3);
    ring->setPath(ShapePath::oval(Rect::make(5, 5, 110, 110)));
    ring->setStrokeStart(c.start);
    ring->setStrokeEnd(c.end);
    ring->setFrame(root->bounds());
    // The layer is square, so a quarter turn leaves the ring centred on (60, 60) and moves only
    // the point where the stroke begins.
    ring->setTransform(AffineTransform::rotation(-M_PI / 2));
    root->addSubview(ring);
    const std::string path = (pictureDir() / "ring.png").string();
    std::string error;
    ASSERT_TRUE(renderToPng(*root, path, 2, &error)) << error;
    Picture picture(path);
    // Turns a fraction of a clockwise turn into a point on the oval's outline: centre 60, radius
    // 110 / 2 = 55. Cosine is subtracted because y grows downward. 0.25 gives (115, 60), the
    // rightmost point.
    auto onRing = [&](double clockwiseFromTwelve) {
      const double a = clockwiseFromTwelve * 2 * M_PI;
      return picture.atPoint({60 + 55 * std::sin(a), 60 - 55 * std::cos(a)}, 2);
    };
    EXPECT_EQ(green(onRing(0.125)), c.upperRight);
    EXPECT_EQ(green(onRing(0.25)), c.right);
    EXPECT_EQ(green(onRing(0.5)), c.bottom);
    EXPECT_EQ(green(onRing(0.75)), c.left);
    EXPECT_EQ(green(onRing(0.875)), c.upperLeft);
    EXPECT_FALSE(green(picture.atPoint({60, 60}, 2))) << "a clear fill leaves the inside";
  }
}

TEST_F(ShapeLayerRenderTest, AFilledOvalAndAShapeLayerTakesNoTouches) {
  auto root = makeView<View>(Rect::make(0, 0, 40, 20));
  auto oval = makeView<ShapeLayer>();
  oval->setFrame(root->bounds());
  oval->setPath(ShapePath::oval(Rect::make(0, 0, 40, 20)));
  oval->setFillColor(Color::rgb(0, 0, 255));
  root->addSubview(oval);
  const std::string path = (pictureDir() / "oval.png").string();
  ASSERT_TRUE(renderToPng(*root, path, 1));
  Picture picture(path);
  EXPECT_TRUE(near(picture.at(20, 10), Pixel{0, 0, 255, 255}));
  // The root has no background colour here, so an unpainted pixel keeps alpha 0.
  EXPECT_EQ(picture.at(1, 1).a, 0) << "outside the oval, in its corner";
  EXPECT_EQ(root->hitTest({20, 10}), root) << "the touch goes to what lies beneath";
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// An icon drawn from the catalogue leaves a current point behind; a label drawn after it must still
// sit in its own frame.
TEST_F(ShapeLayerRenderTest, ALabelAfterAnIconSitsInItsOwnFrame) {
  auto root = makeView<View>(Rect::make(0, 0, 200, 60));
  root->setBackgroundColor(Color::white());
  root->addSubview(makeView<ImageView>(Image::named("third_car")));
  root->subviews().back()->setFrame(Rect::make(120, 0, 37, 18));
  auto label = makeView<Label>(Rect::make(0, 34, 60, 20));
  label->setText("起拍价");
  root->addSubview(label);
  const std::string path = (pictureDir() / "label-after-icon.png").string();
  ASSERT_TRUE(renderToPng(*root, path, 2));
  Picture picture(path);
  // White sums to 765, so a sum below 300 picks out the text's strokes and not their pale edges.
  auto dark = [](const Pixel& p) { return p.a > 128 && p.r + p.g + p.b < 300; };
  EXPECT_GT(picture.count(Rect::make(0, 34, 60, 20), 2, dark), 20) << "the text is in the label's frame";
  // This band spans x 60 to 200 and y 0 to 34, which takes in the icon's own frame, so the icon's
  // pixels must not count as dark either.
  EXPECT_EQ(picture.count(Rect::make(60, 0, 140, 34), 2, dark), 0) << "and nowhere near the icon";
}

}  // namespace
}  // namespace app::test
