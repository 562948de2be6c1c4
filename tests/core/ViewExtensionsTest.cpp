/*
 * Exercises the free helper functions for views, layouts, attributed text and images, mostly with
 * tables of small inputs whose results can be worked out by hand. View tests build a little tree
 * and query it; text tests look at attributes just inside and just outside a range. Image tests
 * encode each pixel's position in its red value, so the output shows which source pixels were
 * taken. Apart from the layout registry, which its test resets, each test builds what it needs.
 */
#include <gtest/gtest.h>

#include "core/ViewExtensions.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/TestPictures.h"

namespace app::test {
namespace {

using platform::Color;
using platform::Rect;
using platform::View;

// Moving an edge or the centre keeps the size and shifts the origin: from x 10 and width 30, a
// right edge at 100 gives x 70 and a centre at 100 gives x 85. Changing the width or height keeps
// the origin, so the view grows to the right or downwards.
TEST(ViewGeometryTest, SettersMoveOneComponentAndKeepTheRest) {
  struct Case {
    const char* name;
    void (*apply)(View&);
    Rect expected;
  };
  const Case cases[] = {
      {"right", [](View& v) { setRight(v, 100); }, Rect::make(70, 20, 30, 40)},
      {"bottom", [](View& v) { setBottom(v, 100); }, Rect::make(10, 60, 30, 40)},
      {"left", [](View& v) { setLeft(v, 5); }, Rect::make(5, 20, 30, 40)},
      {"top", [](View& v) { setTop(v, 5); }, Rect::make(10, 5, 30, 40)},
      {"width", [](View& v) { setWidth(v, 50); }, Rect::make(10, 20, 50, 40)},
      {"height", [](View& v) { setHeight(v, 50); }, Rect::make(10, 20, 30, 50)},
      {"centerX", [](View& v) { setCenterX(v, 100); }, Rect::make(85, 20, 30, 40)},
      {"centerY", [](View& v) { setCenterY(v, 100); }, Rect::make(10, 80, 30, 40)},
      {"origin", [](View& v) { setOrigin(v, {1, 2}); }, Rect::make(1, 2, 30, 40)},
      {"size", [](View& v) { setSize(v, {3, 4}); }, Rect::make(10, 20, 3, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case, so every expected frame can be worked out from the same start.
    View v(Rect::make(10, 20, 30, 40));
    c.apply(v);
    EXPECT_EQ(v.frame(), c.expected);
  }
  View v(Rect::make(10, 20, 30, 40));
  EXPECT_EQ(right(v), 40);
  EXPECT_EQ(bottom(v), 60);
  EXPECT_EQ(centerX(v), 25);
  EXPECT_EQ(centerY(v), 40);
}

TEST(ViewGeometryTest, ScreenPositionsSumAncestorsAndSubtractScrollOffsets) {
  auto root = platform::makeView(Rect::make(5, 7, 320, 480));
  auto scroll = platform::makeView<platform::ScrollView>(Rect::make(10, 20, 300, 400));
  scroll->setContentSize({300, 2000});
  auto child = platform::makeView(Rect::make(3, 100, 50, 60));
  root->addSubview(scroll);
  scroll->addSubview(child);
  scroll->setContentOffset({0, 50});

  // The origins of the view and of all its ancestors are added, the root's included: 5 + 10 + 3 =
  // 18 across and 7 + 20 + 100 = 127 down. The ttScreen functions ignore scrolling; the screenView
  // ones take off the offset of 50, which leaves 77 down.
  EXPECT_EQ(ttScreenX(*child), 18);
  EXPECT_EQ(ttScreenY(*child), 127);
  EXPECT_EQ(screenViewX(*child), 18);
  EXPECT_EQ(screenViewY(*child), ttScreenY(*child) - 50);
  EXPECT_EQ(screenFrame(*child), Rect::make(18, 77, 50, 60));
  // The scroll view's own offset counts for itself too.
  EXPECT_EQ(screenViewY(*scroll), ttScreenY(*scroll) - 50);

  // The sum stops below the given ancestor, so the root's own 5 and 7 are not in it: 10 + 3 = 13
  // and 20 + 100 = 120. Measured from itself, a view has no offset.
  EXPECT_EQ(offsetFromView(*child, root.get()), (platform::Point{13, 120}));
  EXPECT_EQ(offsetFromView(*child, child.get()), (platform::Point{0, 0}));
  // Portrait only in the stand-in.
  EXPECT_EQ(orientationWidth(*child), 50);
  EXPECT_EQ(orientationHeight(*child), 60);
}

TEST(ViewTreeTest, DescendantAndAncestorSearchAndRemoveAll) {
  auto root = platform::makeView();
  auto branch = platform::makeView();
  auto deep = platform::makeView<platform::ScrollView>();
  auto later = platform::makeView<platform::ScrollView>();
  root->addSubview(branch);
  branch->addSubview(deep);
  root->addSubview(later);
  auto leaf = platform::makeView();
  deep->addSubview(leaf);

  // Depth first, in subview order: the one under the first branch wins over a later sibling.
  EXPECT_EQ(descendantOrSelfWithClass<platform::ScrollView>(root), deep);
  EXPECT_EQ(descendantOrSelfWithClass<platform::ScrollView>(later), later);
  // A tree without a match gives null, and so does a null start, so a caller may pass on a view it
  // did not find.
  EXPECT_EQ(descendantOrSelfWithClass<platform::Control>(root), nullptr);
  EXPECT_EQ(descendantOrSelfWithClass<View>(nullptr), nullptr);

  // The upward search begins with the view itself. The branch gets null because only the root is
  // above it; the scroll view it holds lies below and is not considered.
  EXPECT_EQ(ancestorOrSelfWithClass<platform::ScrollView>(leaf), deep);
  EXPECT_EQ(ancestorOrSelfWithClass<platform::ScrollView>(deep), deep);
  EXPECT_EQ(ancestorOrSelfWithClass<platform::ScrollView>(branch), nullptr);

  removeAllSubviews(*root);
  EXPECT_EQ(root->subviewCount(), 0u);
  EXPECT_EQ(branch->superview(), nullptr);
}

// Names its own layout through a static member, which lets the lookup by class work without being
// told a layout name.
class MarkerView : public View {
 public:
  static constexpr char kLayoutName[] = "MarkerViewTestLayout";
};

TEST(LayoutLoadTest, FirstObjectOfTheClassFromTheNamedLayout) {
  platform::LayoutRegistry::registerLayout(MarkerView::kLayoutName, [] {
    platform::LayoutObjects o;
    // The plain view comes first, so finding the marker shows that objects of another class are
    // passed over.
    o.topLevel = {platform::makeView(), platform::makeView<MarkerView>()};
    return o;
  });
  EXPECT_NE(firstObjectOfClass<MarkerView>(), nullptr);
  EXPECT_NE(firstObjectFromNib<View>(MarkerView::kLayoutName), nullptr);
  // A layout without an object of the class and a name that was never registered both give null.
  EXPECT_EQ(firstObjectFromNib<platform::ScrollView>(MarkerView::kLayoutName), nullptr);
  EXPECT_EQ(firstObjectFromNib<View>("NoSuchLayoutAnywhere"), nullptr);
  // The registry outlives the test, so the entry is removed before other tests run.
  platform::LayoutRegistry::reset();
}

TEST(AttributedTextTest, ColourAndFontOnlyInsideTheText) {
  const Color red{1, 0, 0, 1};
  struct Case {
    const char* name;
    platform::TextRange range;
    bool applies;
  };
  // "é" is one UTF-16 unit, so the text is 4 units long.
  const Case cases[] = {
      {"inside", {1, 2}, true},
      {"up to the end", {2, 2}, true},
      {"past the end", {2, 3}, false},
      {"starts at the end", {4, 0}, false},
      {"huge length", {1, static_cast<std::size_t>(-1)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AttributedString s("abéd");
    // A range must start inside the text and end no later than its length of 4: {2, 2} ends at 4
    // and applies, {2, 3} ends at 5 and is refused whole. With the huge length, adding the start
    // of 1 wraps around to 0, so a plain check of the sum would let it through.
    EXPECT_EQ(setAttributedStringColorFontAndRange(s, red, platform::Font::system(20), c.range), c.applies);
    // Attributes can be read only at an existing unit, so a start at 4 is looked up at 3, the last
    // one.
    const auto at = s.attributesAt(c.range.location < 4 ? c.range.location : 3);
    EXPECT_EQ(at.color.has_value(), c.applies);
    EXPECT_EQ(at.font.has_value(), c.applies);
    // Unit 0 lies before every range in the table, so a colour here would mean it had spread.
    EXPECT_FALSE(s.attributesAt(0).color.has_value());
  }
}

TEST(AttributedTextTest, ConvertedTextCarriesEachGivenAttributeOverTheRange) {
  const Color orange{1, 132 / 255.0, 0, 1};
  const auto font = platform::Font::system(14);
  struct Case {
    const char* name;
    platform::TextRange range;
    std::optional<Color> color;
    std::optional<platform::Font> font;
    bool styled;
  };
  const Case cases[] = {
      {"colour and font", {2, 4}, orange, font, true},
      {"colour only", {2, 4}, orange, std::nullopt, true},
      {"font only", {2, 4}, std::nullopt, font, true},
      {"range past the end", {2, 9}, orange, font, false},
  };
  for (const auto& c : cases) {
    // The range {2, 4} covers units 2 to 5, so unit 3 is checked inside it and units 1 and 6 just
    // outside. The text has 10 units, so {2, 9}, which would end at 11, leaves it unstyled but
    // still complete.
    SCOPED_TRACE(c.name);
    // "起拍价：" is 4 UTF-16 units, then the price.
    const auto s = convertStrToAttributedString("起拍价：12.50万", c.range, c.color, c.font);
    EXPECT_EQ(s.string(), "起拍价：12.50万");
    const auto inside = s.attributesAt(3);
    EXPECT_EQ(inside.color, c.styled ? c.color : std::nullopt);
    EXPECT_EQ(inside.font.has_value(), c.styled && c.font.has_value());
    EXPECT_FALSE(s.attributesAt(1).color.has_value());
    EXPECT_FALSE(s.attributesAt(6).color.has_value());
  }
}

TEST(AttributedTextTest, ParagraphStyleOverTheWholeTextIgnoresAfterSpace) {
  platform::AttributedString s("one\ntwo");
  // The 99 must not turn up anywhere: the spacing after a paragraph comes from the third number,
  // the 3. The first and last units belong to different paragraphs, so the style is shown to reach
  // both.
  setAttributedStringParagraphBeforeSpace(s, 1, 99, 3, 4);
  for (std::size_t i : {std::size_t{0}, s.length() - 1}) {
    const auto p = s.attributesAt(i).paragraph;
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->paragraphSpacingBefore, 1);
    EXPECT_EQ(p->paragraphSpacing, 3);
    EXPECT_EQ(p->lineSpacing, 4);
  }
}

// Pixel i of a 4x2 image has red = column * 10 + row.
platform::Image gradient(int w, int h, double scale = 1) {
  // A red value reads as column then row, so 31 is column 3, row 1. This stays unambiguous only
  // with fewer than 10 rows and while the value fits in a byte.
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (std::uint8_t c : {static_cast<std::uint8_t>(x * 10 + y), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{255}}) {
        px.push_back(c);
      }
    }
  }
  return *platform::Image::withPixels(w, h, std::move(px), scale);
}

// Lists the red bytes row by row, one in every four. The image must hold pixels, so callers check
// that first.
std::vector<int> reds(const platform::Image& img) {
  std::vector<int> out;
  for (std::size_t i = 0; i < img.pixels()->size(); i += 4) out.push_back((*img.pixels())[i]);
  return out;
}

// Filling with a centred crop keeps the proportions; stretching does not and crops nothing.
TEST(ImageScaleCropTest, FillAndCropOrStretchIntoTheTarget) {
  using Resize = platform::Image (*)(const platform::Image&, platform::Size);
  const Resize fill = imageByScalingAndCroppingForSize, stretch = scaleToSize;
  // When shrinking by half, each target pixel takes the source pixel at its centre: target column
  // 0 reads source column 1 and target column 1 reads column 3. Hence 4x4 pixels into 2x2 give 11,
  // 31, 13, 33. Filling 2x2 from 4x2 needs no scaling, as the heights agree, so one column is cut
  // from each side and columns 1 and 2 remain.
  struct Case {
    const char* name;
    Resize resize;
    platform::Image image;
    platform::Size target;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Wider than the target: the middle two columns stay.
      {"fill: crop width", fill, gradient(4, 2), {2, 2}, {10, 20, 11, 21}},
      // Taller: the middle two rows stay.
      {"fill: crop height", fill, gradient(1, 4), {1, 2}, {1, 2}},
      // Upscaled 2x: each pixel doubles.
      {"fill: enlarge", fill, gradient(2, 1), {4, 2}, {0, 0, 10, 10, 0, 0, 10, 10}},
      // A 2x image of 2x2 points has 4x4 pixels; into 2x2 at scale 1 every other pixel is taken.
      {"fill: retina", fill, gradient(4, 4, 2), {2, 2}, {11, 31, 13, 33}},
      // 4x2 into 2x2: every other column, both rows; nothing is cropped away from the sides.
      {"stretch: narrower", stretch, gradient(4, 2), {2, 2}, {10, 30, 11, 31}},
      // 2x1 into 2x3: the row repeats, the columns stay.
      {"stretch: taller", stretch, gradient(2, 1), {2, 3}, {0, 10, 0, 10, 0, 10}},
      {"stretch: retina to its point size", stretch, gradient(4, 4, 2), {2, 2}, {11, 31, 13, 33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same picture given as its pixels and as the PNG bytes of a file picked from disk.
    const auto& px = *c.image.pixels();
    const int w = c.image.pixelWidth();
    const std::string png = pngOf(w, c.image.pixelHeight(), [&](int x, int y) {
      // Four bytes for each pixel, rows one after another; the widening happens before the
      // multiplication.
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      return Rgba{px[at], px[at + 1], px[at + 2], px[at + 3]};
    });
    // The scale is passed along so that the decoded file has the same point size as the image
    // built from pixels.
    const auto file = platform::Image::fromData(png, c.image.scale());
    ASSERT_TRUE(file);
    for (const auto& image : {c.image, *file}) {
      SCOPED_TRACE(image.hasPixels() ? "pixels" : "PNG bytes");
      const auto out = c.resize(image, c.target);
      EXPECT_EQ(out.size(), c.target);
      // The result has scale 1, so the target in points is also its size in pixels.
      EXPECT_EQ(out.scale(), 1);
      ASSERT_TRUE(out.hasPixels());
      EXPECT_EQ(reds(out), c.expected);
    }
  }
}

// A camera's photo from a file is decoded at a JPEG scale step for the size it is drawn at (it is
// over the pixel cap whole); bytes whose header reads but whose picture does not come back as
// they are, for the encoder after to refuse.
TEST(ImageScaleCropTest, AJpegFileIsDecodedForTheSizeItIsDrawnAt) {
  // The left half is red and the right half blue, so a picture that is mirrored or cut on one side
  // would show.
  const std::string photo = jpegOf(6000, 4000, [](int x, int) {
    return x < 3000 ? Rgba{220, 40, 30, 255} : Rgba{30, 60, 220, 255};
  });
  const auto file = platform::Image::fromData(photo);
  ASSERT_TRUE(file);
  for (auto resize : {imageByScalingAndCroppingForSize, scaleToSize}) {
    const auto out = resize(*file, {640, 427});
    ASSERT_TRUE(out.hasPixels());
    EXPECT_EQ(out.pixelWidth(), 640);
    EXPECT_EQ(out.pixelHeight(), 427);
    const auto* px = out.pixels();
    // Both samples are in row 200, at columns 100 and 540, far from the colour border near column
    // 320 where JPEG smears. The second reads the blue byte, two after red, and the limit of 180
    // leaves room for lossy colours of 220.
    const std::size_t left = (200 * 640 + 100) * 4, right = (200 * 640 + 540) * 4;
    EXPECT_GT((*px)[left], 180);
    EXPECT_GT((*px)[right + 2], 180);
  }
  const auto cut = platform::Image::fromData(photo.substr(0, photo.size() / 4));
  // Loading still succeeds on a quarter of the file, so the damage only comes to light when the
  // picture has to be drawn.
  ASSERT_TRUE(cut);
  EXPECT_EQ(imageByScalingAndCroppingForSize(*cut, {640, 427}), *cut);
  EXPECT_EQ(scaleToSize(*cut, {64, 64}), *cut);
}

TEST(ImageScaleCropTest, ImagesWithoutPixelsAndBadTargets) {
  const auto solid = platform::Image::solid(Color{0, 1, 0, 1}, {10, 10});
  // With no pixels to resample, a solid image takes the new size and keeps its colour, and a named
  // one keeps its name.
  const auto s = imageByScalingAndCroppingForSize(solid, {4, 6});
  EXPECT_EQ(s.size(), (platform::Size{4, 6}));
  EXPECT_EQ(s.fillColor(), solid.fillColor());
  EXPECT_EQ(imageByScalingAndCroppingForSize(platform::Image::named("car"), {4, 6}).name(), "car");

  const auto img = gradient(4, 2);
  // A zero, negative, enormous or NaN side gives the image back unchanged. NaN needs its own care,
  // because every ordering comparison with it is false.
  for (platform::Size bad : {platform::Size{0, 2}, platform::Size{-1, 5}, platform::Size{1e12, 1},
                             platform::Size{std::nan(""), 2}}) {
    EXPECT_EQ(imageByScalingAndCroppingForSize(img, bad), img);
    EXPECT_EQ(scaleToSize(img, bad), img);
  }
  EXPECT_EQ(scaleToSize(solid, {4, 6}).size(), (platform::Size{4, 6}));
}

}  // namespace
}  // namespace app::test
