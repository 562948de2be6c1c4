/*
 * Draws small view trees into PNG files and reads them back, so that what the renderer puts on
 * paper is checked by pixel. A test builds its views, shot() writes the picture and returns its
 * path, and Picture loads that path to probe single points or count the pixels of a colour. Probes
 * and rectangles are in points, so the scale handed to atPoint() and count() has to be the one the
 * picture was drawn at. Text is checked by counting inked pixels in regions worked out from the
 * font metric, not by glyph shape. Window tests call renderWindowToPng() themselves, after letting
 * the scheduler run where a page has to settle.
 */
#include "platform/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextInput.h"
#include "tests/platform/render/Picture.h"
#include "tests/support/TestPictures.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

const Pixel kWhite{255, 255, 255, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kYellow{255, 255, 0, 255};
const Pixel kBlack{0, 0, 0, 255};
// Also what Picture::at() returns for a point outside the picture, or for a file that could not be
// loaded.
const Pixel kClear{0, 0, 0, 0};

// The channels sum to 765 for white, so 300 lets black and strongly inked edges through and keeps
// out the grey placeholder box (3 x 209 = 627). Pure red and pure blue sum to 255 and count as
// dark too, so use this only where no such fill lies in the counted rectangle.
bool dark(const Pixel& p) { return p.a > 128 && p.r + p.g + p.b < 300; }

class RenderTest : public UiTest {
 protected:
  // The folder belongs to the process, not to one test: a name used twice is overwritten. That is
  // harmless once the first picture has been loaded, but a picture read again later needs a name
  // of its own.
  std::string path(const std::string& name) { return (pictureDir() / name).string(); }
  // Renders and fails the test on an error.
  std::string shot(View& v, const std::string& name, double scale = 1) {
    std::string error;
    const std::string p = path(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns a string. The test therefore runs on after a failed render, and a
    // Picture of a file that is not there reports size 0 and transparent pixels.
    EXPECT_TRUE(renderToPng(v, p, scale, &error)) << error;
    return p;
  }
};

std::shared_ptr<View> box(Rect frame, Color c) {
  auto v = makeView<View>(frame);
  v->setBackgroundColor(c);
  return v;
}

// One page of plain views exercising what every view draws: background, alpha, hidden,
// clipping, border, corner radius and transforms. Probes are in points.
TEST_F(RenderTest, ViewDrawingStateAtBothScales) {
  // Siblings are drawn in the order they are added, later ones on top; the probes below rely on
  // that.
  auto root = box(Rect::make(0, 0, 100, 120), Color::white());
  root->addSubview(box(Rect::make(10, 10, 30, 30), Color::rgb(255, 0, 0)));
  // The same frame as the red box and added after it, so if it were drawn the probe at (25, 25)
  // would find blue.
  auto hidden = box(Rect::make(10, 10, 30, 30), Color::rgb(0, 0, 255));
  hidden->setHidden(true);
  root->addSubview(hidden);
  auto faded = box(Rect::make(50, 10, 30, 30), Color::rgb(0, 0, 255));
  // Half of blue over white leaves 255 x 0.5 = 127.5 in red and green and 255 in blue, hence the
  // expected {127, 127, 255} and a tolerance for rounding.
  faded->setAlpha(0.5);
  root->addSubview(faded);
  // A clipping parent keeps the child's part outside it from showing.
  auto clip = box(Rect::make(10, 50, 30, 30), Color::rgb(0, 255, 0));
  clip->setClipsToBounds(true);
  // In the root this child covers x 20 to 80 and y 60 to 70, while its parent ends at x 40. The
  // probe at (30, 65) falls on the part that stays and (45, 65) on the part cut away.
  clip->addSubview(box(Rect::make(10, 10, 60, 10), Color::black()));
  root->addSubview(clip);
  // Border over a rounded yellow square: the corner stays white.
  auto framed = box(Rect::make(50, 50, 40, 40), Color::rgb(255, 255, 0));
  // The border lies inside the frame: it takes x 50 to 54 on the left, where the probe at x 51
  // hits it.
  framed->layer().setBorderWidth(4);
  framed->layer().setBorderColor(Color::rgb(0, 0, 255));
  // The corner's arc is centred on (62, 62). The probe at (50.5, 50.5) is 11.5 away on both axes,
  // about 16.3 in all, so it is outside the radius of 12 and shows the root's white.
  framed->layer().setCornerRadius(12);
  root->addSubview(framed);
  // Scaled twice about its centre (50, 105): 10x6 becomes 20x12.
  auto scaled = box(Rect::make(45, 102, 10, 6), Color::rgb(255, 0, 0));
  // The drawn box spans x 40 to 60 and y 99 to 111. (41, 100) lies in it but outside the
  // untransformed frame, and (38, 105) lies beyond both.
  scaled->setTransform(AffineTransform::scale(2, 2));
  root->addSubview(scaled);
  auto moved = box(Rect::make(0, 100, 10, 10), Color::black());
  // Moves the drawn box to x 80 to 90 and y 105 to 115; its old place at (5, 105) must show the
  // background.
  moved->setTransform(AffineTransform::translation(80, 5));
  root->addSubview(moved);

  struct Probe {
    const char* what;
    Point at;
    Pixel want;
  };
  const std::vector<Probe> probes = {
      {"background", {5, 5}, kWhite},
      {"red box, hidden blue above it", {25, 25}, kRed},
      {"half blue over white", {65, 25}, {127, 127, 255, 255}},
      {"clipping parent", {15, 55}, kGreen},
      {"child inside the clip", {30, 65}, kBlack},
      {"child beyond the clip", {45, 65}, kWhite},
      {"border", {51, 70}, kBlue},
      {"inside the border", {70, 70}, kYellow},
      {"rounded corner", {50.5, 50.5}, kWhite},
      {"scaled past its frame", {41, 100}, kRed},
      {"outside the scaled view", {38, 105}, kWhite},
      {"translated", {85, 110}, kBlack},
      {"where the translated view was", {5, 105}, kWhite},
  };
  // The probes are in points, so one table serves both scales; only the picture's size in pixels
  // changes.
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const Picture pic(shot(*root, "views@" + std::to_string(static_cast<int>(scale)) + "x.png", scale));
    ASSERT_TRUE(pic.ok());
    EXPECT_EQ(pic.width(), 100 * scale);
    EXPECT_EQ(pic.height(), 120 * scale);
    for (const auto& p : probes) {
      // The tolerance has to be passed here: a predicate handed to EXPECT_PRED3 is called with
      // exactly the arguments listed, so the default of near() does not apply.
      EXPECT_PRED3(near, pic.atPoint(p.at, scale), p.want, 3) << p.what;
    }
  }
}

TEST_F(RenderTest, UncolouredViewLeavesThePictureTransparentButWindowIsWhite) {
  auto plain = makeView<View>(Rect::make(0, 0, 20, 20));
  // Nothing is painted behind a view that is drawn by itself, so the picture keeps its alpha of 0.
  EXPECT_EQ(Picture(shot(*plain, "plain.png")).at(5, 5), kClear);

  // No background colour is set on this window; the white comes without asking.
  auto window = Window::make(Rect::make(0, 0, 40, 30));
  std::string error;
  ASSERT_TRUE(renderWindowToPng(*window, path("window-empty.png"), 1, &error)) << error;
  const Picture pic(path("window-empty.png"));
  EXPECT_EQ(pic.width(), 40);
  EXPECT_EQ(pic.at(20, 15), kWhite);
}

// ---- text -----------------------------------------------------------------------------------

std::shared_ptr<Label> label(Rect frame, const std::string& text, double size = 17) {
  auto l = makeView<Label>(frame);
  l->setText(text);
  // The default of 17 points enters the widths worked out in the tests, such as 17 for a Chinese
  // glyph and 9.35 for a space.
  l->setFont(Font::system(size));
  return l;
}

// FontCachesAtExitTest starts this same program again with a filter on this test's full name, to
// have Chinese text drawn. Rename it in both places, or that child process ends without drawing
// any text.
TEST_F(RenderTest, ChineseLabelDrawsGlyphsInsideItsFrameOnly) {
  auto root = box(Rect::make(0, 0, 200, 60), Color::white());
  root->addSubview(label(Rect::make(20, 10, 160, 40), "车况良好 拍卖中"));
  const Picture pic(shot(*root, "label-chinese.png", 2));
  // Counts are in pixels: at scale 2 this rectangle holds 160 x 40 x 4 = 25600 of them, of which
  // strokes fill only a part. The bound is low so that another installed font still passes.
  EXPECT_GT(pic.count(Rect::make(20, 10, 160, 40), 2, dark), 200);
  EXPECT_EQ(pic.count(Rect::make(0, 0, 200, 10), 2, dark), 0);
  // The metric puts 7 wide glyphs and a space at 17 x 7 + 9.35 = 128.35: nothing beyond.
  EXPECT_EQ(pic.count(Rect::make(150, 10, 50, 40), 2, dark), 0);
}

TEST_F(RenderTest, WrappedLabelDrawsTheMetricsLines) {
  auto root = box(Rect::make(0, 0, 120, 100), Color::white());
  auto l = label(Rect::make(0, 0, 120, 100), "一二三四五六七八九十", 20);  // 6 glyphs a line at width 120
  // Zero lifts the limit on lines. Ten glyphs of 20 points need 200, so a width of 120 gives one
  // line of six and one of four.
  l->setNumberOfLines(0);
  l->setTextAlignment(TextAlignment::Left);
  root->addSubview(l);
  // The metric's own line count is checked first, because the rectangles below are derived from
  // it; the picture then has to agree with the metric.
  const auto lines = l->layoutInWidth(120);
  ASSERT_EQ(lines.lines.size(), 2u);
  const Picture pic(shot(*root, "label-wrapped.png", 2));
  // Two lines of 24 points, centred in 100: 26...50 and 50...74; the second line is 4 glyphs wide.
  EXPECT_GT(pic.count(Rect::make(0, 26, 120, 24), 2, dark), 300);
  EXPECT_GT(pic.count(Rect::make(0, 50, 80, 24), 2, dark), 200);
  // The second line ends at 4 x 20 = 80; starting at 82 leaves room for softened glyph edges. The
  // checks above and below the text keep the same gap of 2 points, ending at 24 and starting at
  // 76.
  EXPECT_EQ(pic.count(Rect::make(82, 50, 38, 24), 2, dark), 0);
  EXPECT_EQ(pic.count(Rect::make(0, 0, 120, 24), 2, dark), 0);
  EXPECT_EQ(pic.count(Rect::make(0, 76, 120, 24), 2, dark), 0);
}

TEST_F(RenderTest, AttributedRunsKeepTheirColoursAndAlignmentMovesText) {
  auto root = box(Rect::make(0, 0, 200, 60), Color::white());
  AttributedString s("红红红红蓝蓝蓝蓝", {Color::rgb(255, 0, 0), Font::boldSystem(20), std::nullopt});
  // The range is a start and a length counted in characters, not bytes: the last four of eight
  // glyphs turn blue. The run must keep the font size of 20, since the expected width of 8 x 20 =
  // 160 depends on it.
  s.addAttributes({Color::rgb(0, 0, 255), std::nullopt, std::nullopt}, {4, 4});
  auto l = makeView<Label>(Rect::make(0, 0, 200, 30));
  l->setAttributedText(s);
  l->setTextAlignment(TextAlignment::Right);  // 160 wide: from x 40 to 200
  root->addSubview(l);
  auto redish = [](const Pixel& p) { return p.r > 150 && p.g < 100 && p.b < 100; };
  auto bluish = [](const Pixel& p) { return p.b > 150 && p.r < 100 && p.g < 100; };
  const Picture pic(shot(*root, "label-attributed.png", 2));
  // Right alignment starts the text at 200 - 160 = 40, so the four red glyphs cover 40 to 120 and
  // the four blue ones 120 to 200.
  EXPECT_GT(pic.count(Rect::make(40, 0, 80, 30), 2, redish), 100);
  EXPECT_EQ(pic.count(Rect::make(40, 0, 80, 30), 2, bluish), 0);
  EXPECT_GT(pic.count(Rect::make(120, 0, 80, 30), 2, bluish), 100);
  EXPECT_EQ(pic.count(Rect::make(0, 0, 38, 30), 2, [&](const Pixel& p) { return redish(p) || bluish(p); }), 0);
}

TEST_F(RenderTest, OverlongSingleLineEndsInsideTheLabel) {
  auto root = box(Rect::make(0, 0, 200, 40), Color::white());
  // Fourteen glyphs of 17 points would take 238 points, well over twice the label's 100. The root
  // is wider than the label so that any overrun would land on white and be counted.
  root->addSubview(label(Rect::make(0, 0, 100, 40), "拍卖车辆信息详细说明文字很长"));
  const Picture pic(shot(*root, "label-truncated.png", 2));
  EXPECT_GT(pic.count(Rect::make(0, 0, 100, 40), 2, dark), 200);
  EXPECT_EQ(pic.count(Rect::make(101, 0, 99, 40), 2, dark), 0);
}

// ---- controls and images ---------------------------------------------------------------------

TEST_F(RenderTest, ButtonShowsTheTitleAndColoursOfItsState) {
  auto root = box(Rect::make(0, 0, 120, 44), Color::white());
  auto b = makeView<Button>(Rect::make(0, 0, 120, 44));
  b->setBackgroundColor(Color::rgb(0, 0, 255));
  b->setTitle("出价", ControlState::Normal);
  b->setTitleColor(Color::white(), ControlState::Normal);
  b->setTitleColor(Color::rgb(255, 255, 0), ControlState::Selected);
  root->addSubview(b);
  // The two colour tests cannot both match a pixel: yellow needs blue under 100, white needs it
  // over 200. Each state can therefore be checked for its own title colour and for the absence of
  // the other.
  auto yellowish = [](const Pixel& p) { return p.r > 180 && p.g > 180 && p.b < 100; };
  auto whiteish = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  const Rect title = Rect::make(30, 10, 60, 24);
  {
    // The button itself is drawn, not the root, so the picture's origin is the button's corner.
    const Picture pic(shot(*b, "button-normal.png", 2));
    EXPECT_EQ(pic.atPoint({3, 3}, 2), kBlue);
    EXPECT_GT(pic.count(title, 2, whiteish), 50);
    EXPECT_EQ(pic.count(title, 2, yellowish), 0);
  }
  b->setSelected(true);
  const Picture pic(shot(*b, "button-selected.png", 2));
  EXPECT_GT(pic.count(title, 2, yellowish), 50);
  EXPECT_EQ(pic.count(title, 2, whiteish), 0);
}

TEST_F(RenderTest, ButtonBackgroundImageWithoutPixelsIsAGreyBox) {
  auto b = makeView<Button>(Rect::make(0, 0, 120, 44));
  // This button has no title, so the box stays grey and shows the name, although the name holds a
  // colour word; the toned box of the next test is for titled buttons.
  b->setBackgroundImage(Image::named("btn_orange_bg"), ControlState::Normal);
  const Picture pic(shot(*b, "button-bgimage.png", 2));
  EXPECT_PRED3(near, pic.atPoint({6, 6}, 2), (Pixel{209, 209, 209, 255}), 3);
  EXPECT_GT(pic.count(Rect::make(0, 0, 120, 44), 2, dark), 20);  // the image's name
}

// Over a background image we have no pixels of, a title stays readable: the box takes a plain tone
// (from a colour word in the image's name, else one that contrasts with the title) and the name
// is not printed under the title.
TEST_F(RenderTest, TitledButtonOverMissingBackgroundImageKeepsTheTitleReadable) {
  struct Case {
    const char* image;
    Color title;
    Pixel tone;
  };
  const Case cases[] = {
      {"paneButtonOrange", Color::white(), {232, 110, 30, 255}},
      {"paneButtonOrange_pressed", Color::white(), {232, 110, 30, 255}},
      {"btn_red_bg", Color::white(), {208, 52, 44, 255}},
      {"greenButton", Color::white(), {46, 150, 70, 255}},
      {"credit_card_bg", Color::white(), {107, 107, 107, 255}},  // "red" only inside a word
      {"plain_bg", Color::rgb(0, 0, 128), {209, 209, 209, 255}},  // a dark title keeps the light box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    auto b = makeView<Button>(Rect::make(0, 0, 120, 44));
    b->setBackgroundImage(Image::named(c.image), ControlState::Normal);
    b->setTitle("登录", ControlState::Normal);
    b->setTitleColor(c.title, ControlState::Normal);
    const Picture pic(shot(*b, "button-titled-" + std::string(c.image) + ".png", 2));
    EXPECT_PRED3(near, pic.atPoint({3, 3}, 2), c.tone, 3);
    // Color keeps its channels as fractions from 0 to 1, while Pixel uses 0 to 255. The cast may
    // drop a level, which the tolerance of 30 below absorbs.
    const Pixel title{static_cast<int>(c.title.red * 255), static_cast<int>(c.title.green * 255),
                      static_cast<int>(c.title.blue * 255), 255};
    EXPECT_GT(pic.count(Rect::make(0, 0, 120, 44), 2, [&](const Pixel& p) { return near(p, title, 30); }), 50);
    // Every pixel is the tone, the title, or a blend of the two: no name, no frame.
    auto blendOfToneAndTitle = [&](const Pixel& p) {
      // Both are distances from the tone, per channel: span to the title's colour, off to the
      // pixel. A blend has off = t x span with the same t in all three channels. White on orange
      // has the span {23, 145, 225}.
      const int span[] = {title.r - c.tone.r, title.g - c.tone.g, title.b - c.tone.b};
      const int off[] = {p.r - c.tone.r, p.g - c.tone.g, p.b - c.tone.b};
      int widest = 0;
      // Takes t from the channel with the widest span, which avoids dividing by zero where tone
      // and title agree in a channel and keeps rounding small. For white on orange that is blue:
      // the half blend {243, 182, 142} gives t = 112 / 225 = 0.498, and the other channels are
      // then expected at 11 and 72, as they are.
      for (int i = 1; i < 3; ++i) widest = std::abs(span[i]) > std::abs(span[widest]) ? i : widest;
      const double t = static_cast<double>(off[widest]) / span[widest];
      for (int i = 0; i < 3; ++i) {
        if (std::abs(off[i] - t * span[i]) > 12) return false;
      }
      // A share below 0 or above 1 would be a colour beyond the tone or the title; the 0.05 allows
      // for rounding at either end.
      return t > -0.05 && t < 1.05;
    };
    EXPECT_EQ(pic.count(Rect::make(0, 0, 120, 44), 2, [&](const Pixel& p) { return !blendOfToneAndTitle(p); }), 0);
  }
}

// 6x6 pixels: red 2x2 corners, green edges, and a middle of one blue and one white column.
Image framed() {
  // Four bytes a pixel in the order red, green, blue, alpha, row by row from the top: 6 x 6 x 4 =
  // 144 bytes for the size given to withPixels().
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool edgeX = x < 2 || x > 3, edgeY = y < 2 || y > 3;
      const Pixel p = edgeX && edgeY ? Pixel{255, 0, 0, 255}
                      : edgeX || edgeY ? Pixel{0, 255, 0, 255}
                      : x == 2          ? Pixel{0, 0, 255, 255}
                                        : Pixel{255, 255, 255, 255};
      px.insert(px.end(), {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                           static_cast<std::uint8_t>(p.b), 255});
    }
  }
  return *Image::withPixels(6, 6, std::move(px));
}

// A resizable image keeps its corners, stretches its edges along themselves and fills its middle
// by stretching or tiling it.
TEST_F(RenderTest, ResizableImageKeepsItsCapsAndFillsTheMiddle) {
  struct Probe {
    Point at;
    bool blue;  // else white
  };
  struct Case {
    const char* name;
    ImageResizingMode mode;
    std::vector<Probe> middle;
  };
  // The caps take 2 points on each side of the 60 wide button, leaving 2 to 58 for the middle.
  // Stretched, its two columns get 28 points each: blue to 30, white to 58. Tiled, they repeat one
  // point wide: blue from 2, white from 3, blue again from 4.
  const Case cases[] = {
      {"stretch", ImageResizingMode::Stretch, {{{15, 15}, true}, {{45, 15}, false}}},  // two halves
      {"tile", ImageResizingMode::Tile, {{{2.5, 15}, true}, {{3.5, 15}, false}, {{4.5, 15}, true}}},  // a point each
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = makeView<Button>(Rect::make(0, 0, 60, 30));
    b->setBackgroundImage(framed().resizableImage({2, 2, 2, 2}, c.mode), ControlState::Normal);
    const Picture pic(shot(*b, std::string("nine-slice-") + c.name + ".png", 2));
    EXPECT_EQ(pic.atPoint({1, 1}, 2), kRed);
    // The right and bottom caps begin at 58 and 28, so this is the opposite corner at its
    // unstretched size.
    EXPECT_EQ(pic.atPoint({58.5, 28.5}, 2), kRed);
    EXPECT_EQ(pic.atPoint({10, 1}, 2), kGreen);  // a whole-image stretch would put the corner here
    EXPECT_EQ(pic.atPoint({1, 15}, 2), kGreen);
    EXPECT_EQ(pic.atPoint({58.5, 15}, 2), kGreen);
    for (const Probe& p : c.middle) {
      const Pixel got = pic.atPoint(p.at, 2);
      // Blue and white both have a full blue channel, so red tells them apart, and the exact check
      // of blue then shows that no green or red edge leaked into the middle.
      EXPECT_EQ(got.r < 128, p.blue) << p.at.x << " " << got;
      EXPECT_EQ(got.b, 255) << p.at.x << " " << got;
    }
  }
  // Caps that do not fit the image or the view, or are no numbers, still draw inside the view.
  for (const EdgeInsets caps : {EdgeInsets{40, 40, 40, 40}, EdgeInsets{-3, 1e300, 2, -1e300},
                                EdgeInsets{std::nan(""), 2, INFINITY, 2}}) {
    auto v = makeView<ImageView>(Rect::make(0, 0, 10, 3));
    v->setImage(framed().resizableImage(caps, ImageResizingMode::Stretch));
    const Picture pic(shot(*v, "nine-slice-odd-caps.png", 2));
    EXPECT_EQ(pic.width(), 20);
    // The view is drawn alone on a transparent picture, so each of the 20 x 6 pixels is opaque
    // only if the image covered it.
    EXPECT_EQ(pic.count(Rect::make(0, 0, 10, 3), 2, [](const Pixel& p) { return p.a == 255; }), 20 * 6);
  }
}

// 8x8 pixels in four squares: red, green / blue, white.
Image quadrants() {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Pixel p = y < 4 ? (x < 4 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255})
                            : (x < 4 ? Pixel{0, 0, 255, 255} : Pixel{255, 255, 255, 255});
      px.insert(px.end(), {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                           static_cast<std::uint8_t>(p.b), 255});
    }
  }
  return *Image::withPixels(8, 8, std::move(px));
}

TEST_F(RenderTest, ImageViewDrawsPixelsEncodedPngAndNames) {
  // Black occurs in none of the images, so where it shows, the image view left the root uncovered.
  auto root = box(Rect::make(0, 0, 100, 100), Color::black());
  auto fill = makeView<ImageView>(Rect::make(0, 0, 40, 40));
  fill->setImage(quadrants());
  root->addSubview(fill);
  auto fit = makeView<ImageView>(Rect::make(50, 0, 50, 20));  // a square image in a wide box
  fit->setImage(quadrants());
  fit->setContentMode(ContentMode::ScaleAspectFit);
  root->addSubview(fit);
  auto named = makeView<ImageView>(Rect::make(0, 50, 50, 50));
  named->setImage(Image::named("car_placeholder"));
  root->addSubview(named);
  auto solid = makeView<ImageView>(Rect::make(60, 60, 30, 30));
  solid->setImage(Image::solid(Color::rgb(0, 255, 0), {30, 30}));
  root->addSubview(solid);
  const Picture pic(shot(*root, "imageviews.png", 2));
  EXPECT_EQ(pic.atPoint({5, 5}, 2), kRed);
  EXPECT_EQ(pic.atPoint({35, 5}, 2), kGreen);
  EXPECT_EQ(pic.atPoint({5, 35}, 2), kBlue);
  EXPECT_EQ(pic.atPoint({35, 35}, 2), kWhite);
  EXPECT_EQ(pic.atPoint({55, 10}, 2), kBlack);  // left of the fitted 20x20 square at 65...85
  // The fitted square starts at x 65 and its red quarter is 10 points wide, so (67, 2) lies in it.
  EXPECT_EQ(pic.atPoint({67, 2}, 2), kRed);
  EXPECT_EQ(pic.atPoint({90, 10}, 2), kBlack);
  EXPECT_PRED3(near, pic.atPoint({3, 53}, 2), (Pixel{209, 209, 209, 255}), 3);
  EXPECT_EQ(pic.atPoint({75, 75}, 2), kGreen);

  // The picture just written, given back as encoded bytes, draws its own pixels.
  std::ifstream in(path("imageviews.png"), std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is 200 x 200 pixels; at scale 2 it is an image of 100 x 100 points, which just fills
  // the view below. At picture scale 1 the probes then use the same points as in the original.
  auto encoded = Image::fromData(bytes, 2);
  ASSERT_TRUE(encoded);
  auto again = makeView<ImageView>(Rect::make(0, 0, 100, 100));
  again->setImage(encoded);
  const Picture copy(shot(*again, "imageview-png.png", 1));
  EXPECT_EQ(copy.at(5, 5), kRed);
  EXPECT_EQ(copy.at(75, 75), kGreen);
}

TEST_F(RenderTest, ImageViewDrawsEncodedJpegAndADamagedOneAsAPlaceholder) {
  // 32 x 32 pixels: red above, blue below.
  const std::string jpeg = jpegOf(32, 32, [](int, int y) {
    // JPEG codes blocks of 8 x 8 pixels, or 16 x 16 with halved colour resolution, so a change of
    // colour at row 16 falls between blocks and does not smear. The coding is still lossy, hence
    // the tolerance of 8 below.
    return y < 16 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  });
  auto root = box(Rect::make(0, 0, 64, 32), Color::black());
  auto whole = makeView<ImageView>(Rect::make(0, 0, 32, 32));
  whole->setImage(Image::fromData(jpeg));
  root->addSubview(whole);
  auto damaged = makeView<ImageView>(Rect::make(32, 0, 32, 32));
  damaged->setImage(Image::fromData(jpeg.substr(0, jpeg.size() / 2)));  // its header still reads
  root->addSubview(damaged);
  const Picture pic(shot(*root, "imageview-jpeg.png", 1));
  EXPECT_PRED3(near, pic.at(8, 4), kRed, 8);
  EXPECT_PRED3(near, pic.at(8, 28), kBlue, 8);
  // Black here would mean nothing was drawn for the damaged image, and blue that part of it was;
  // the grey box must take the place of the whole picture.
  EXPECT_PRED3(near, pic.at(35, 28), (Pixel{209, 209, 209, 255}), 3);  // the grey "image" box
}

TEST_F(RenderTest, SwitchShowsItsValue) {
  auto sw = makeView<Switch>();
  auto greenish = [](const Pixel& p) { return p.g > 180 && p.r < 150 && p.b < 150; };
  const Picture off(shot(*sw, "switch-off.png", 2));
  // No frame was set, so the switch brings its own width: 102 pixels at scale 2 is 51 points.
  EXPECT_EQ(off.width(), 102);
  EXPECT_EQ(off.count(sw->bounds(), 2, greenish), 0);
  sw->setOn(true);
  const Picture on(shot(*sw, "switch-on.png", 2));
  EXPECT_GT(on.count(Rect::make(4, 8, 16, 15), 2, greenish), 400);  // the track left of the knob
  EXPECT_EQ(on.atPoint({40, 15}, 2), kWhite);                         // the knob, now on the right
}

TEST_F(RenderTest, TextFieldShowsPlaceholderTextOrDots) {
  // Red and blue nearly equal means no tint, and the range from 120 to 230 leaves out both the
  // white field and black text.
  auto greyish = [](const Pixel& p) { return p.a > 128 && p.r > 120 && p.r < 230 && std::abs(p.r - p.b) < 10; };
  // Stricter than dark(), so that the grey of a placeholder cannot pass as typed text.
  auto black = [](const Pixel& p) { return p.a > 128 && p.r + p.g + p.b < 150; };
  auto field = makeView<TextField>(Rect::make(0, 0, 200, 40));
  field->setBackgroundColor(Color::white());
  field->setPlaceholder("请输入手机号");
  const Rect all = field->bounds();
  {
    const Picture pic(shot(*field, "field-placeholder.png", 2));
    EXPECT_GT(pic.count(all, 2, greyish), 100);
    EXPECT_EQ(pic.count(all, 2, black), 0);
  }
  field->setText("abc123");
  const Picture plain(shot(*field, "field-text.png", 2));
  EXPECT_GT(plain.count(all, 2, black), 100);
  // Six dots take the same 6 x 0.55 x 17 = 56.1 points as the text, and look nothing like it.
  field->setSecureTextEntry(true);
  const Picture secure(shot(*field, "field-secure.png", 2));
  EXPECT_GT(secure.count(all, 2, black), 50);
  // The dots end at 56.1, so nothing may show from 60 on.
  EXPECT_EQ(secure.count(Rect::make(60, 0, 140, 40), 2, black), 0);
  // The dots are as wide as the text, so the amount of ink is what shows that the characters
  // themselves are hidden.
  EXPECT_NE(secure.count(all, 2, black), plain.count(all, 2, black));
}

TEST_F(RenderTest, ProgressViewFillsItsShare) {
  auto pv = makeView<ProgressView>();
  pv->setFrame(Rect::make(0, 0, 100, 4));
  // A quarter of 100 points puts the border between the tints at x 25, with the probes at 10 and
  // 30 on either side of it.
  pv->setProgress(0.25);
  pv->setProgressTintColor(Color::rgb(255, 0, 0));
  pv->setTrackTintColor(Color::rgb(0, 0, 255));
  const Picture pic(shot(*pv, "progress.png", 1));
  EXPECT_EQ(pic.at(10, 2), kRed);
  EXPECT_EQ(pic.at(30, 2), kBlue);
}

// A scroll view's content offset is its bounds origin: the content moves up by the offset.
TEST_F(RenderTest, BoundsOriginShiftsTheSubviews) {
  auto root = box(Rect::make(0, 0, 50, 100), Color::white());
  auto scroller = box(Rect::make(0, 0, 50, 100), Color::white());
  scroller->setClipsToBounds(true);
  scroller->addSubview(box(Rect::make(0, 0, 50, 50), Color::rgb(255, 0, 0)));
  scroller->addSubview(box(Rect::make(0, 120, 50, 30), Color::rgb(0, 0, 255)));
  root->addSubview(scroller);
  // The size stays that of the frame, so only the origin changes. An offset of 40 moves the red
  // box from 0...50 to -40...10 and the blue one from 120...150 to 80...110, which is clipped at
  // 100; the probes at 5, 15 and 85 hit red, the gap and blue.
  scroller->setBounds(Rect::make(0, 40, 50, 100));
  const Picture pic(shot(*root, "scrolled.png", 1));
  EXPECT_EQ(pic.at(25, 5), kRed);
  EXPECT_EQ(pic.at(25, 15), kWhite);
  EXPECT_EQ(pic.at(25, 85), kBlue);
}

TEST_F(RenderTest, WindowWithNavigationPageShowsBarTitleAndPage) {
  auto window = Window::make();
  auto page = std::make_shared<ViewController>();
  page->setTitle("我的车辆");
  page->view()->setBackgroundColor(Color::rgb(240, 240, 240));
  auto body = label(Rect::make(20, 100, 280, 30), "Lot 12 · 宝马 3系");
  page->view()->addSubview(body);
  window->setRootViewController(NavigationController::make(page));
  window->makeKeyAndVisible();
  // Runs what showing the window has queued, so that the picture is taken of the settled page.
  sched_->runUntilIdle();
  std::string error;
  ASSERT_TRUE(renderWindowToPng(*window, path("window-nav.png"), 2, &error)) << error;
  const Picture pic(path("window-nav.png"));
  EXPECT_EQ(pic.width(), 640);
  EXPECT_EQ(pic.height(), 1136);
  EXPECT_PRED3(near, pic.atPoint({5, 30}, 2), (Pixel{247, 247, 247, 255}), 2);      // the bar
  EXPECT_GT(pic.count(Rect::make(100, 20, 120, 44), 2, dark), 100);                 // its title
  // Converting to no view gives window coordinates, which are the picture's; the text is found
  // wherever the navigation controller has placed the page.
  const Rect shown = body->convertRectToView(body->bounds(), nullptr);
  EXPECT_GT(pic.count(shown, 2, dark), 100);
  // The bar reaches up behind the status bar: a tinted bar with white status texts keeps them
  // readable on its colour, not on the white window.
  EXPECT_PRED3(near, pic.atPoint({5, 10}, 2), (Pixel{247, 247, 247, 255}), 2);
  auto nav = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
  nav->navigationBar()->setBarTintColor(Color::rgb(255, 132, 0));
  nav->navigationBar()->setBarStyle(BarStyle::Black);
  // The colour of the status texts follows the bar style, and the window has to be told to ask for
  // it again before the next picture.
  window->setNeedsStatusBarAppearanceUpdate();
  ASSERT_TRUE(renderWindowToPng(*window, path("window-nav-tinted.png"), 2, &error)) << error;
  const Picture tinted(path("window-nav-tinted.png"));
  EXPECT_PRED3(near, tinted.atPoint({5, 10}, 2), (Pixel{255, 132, 0, 255}), 2);
  EXPECT_PRED3(near, tinted.atPoint({5, 30}, 2), (Pixel{255, 132, 0, 255}), 2);
  // The clock is centred, around x 160 of 320. The orange bar has no blue, so only the white
  // strokes can pass.
  EXPECT_GT(tinted.count(Rect::make(140, 2, 40, 16), 2, [](const Pixel& p) { return p.r > 240 && p.g > 240 && p.b > 240; }), 20)
      << "the clock in white";
}

// The platform's alert and action sheet as a person sees them over a page: the whole screen
// dimmed, an alert's white box in the middle with its dark title and blue buttons, a sheet's rows
// at the bottom with its cancel row in a box of its own (the dimmed backdrop between them).
TEST_F(RenderTest, AlertsAndActionSheetsDrawABoxOverADimmedScreen) {
  auto window = Window::make();
  auto page = std::make_shared<ViewController>();
  page->view()->setBackgroundColor(Color::white());
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  sched_->runUntilIdle();
  auto blue = [](const Pixel& p) { return p.b > 180 && p.r < 120; };
  auto whiteish = [](const Pixel& p) { return p.r > 235 && p.g > 235 && p.b > 235; };
  // A dark veil over the white page gives a pure grey, so all three channels must be equal; white
  // itself and the box's dark text fall outside the range.
  auto dimmed = [](const Pixel& p) { return p.r > 120 && p.r < 180 && p.g == p.r && p.b == p.r; };
  const Rect screen = window->bounds();

  auto alert = makeView<AlertView>("是否打开此链接", "http://127.0.0.1:8100/a", std::weak_ptr<AlertViewDelegate>(),
                                   std::string("取消"), std::vector<std::string>{"打开"});
  alert->show();
  std::string error;
  ASSERT_TRUE(renderWindowToPng(*window, path("alert.png"), 2, &error)) << error;
  {
    const Picture pic(path("alert.png"));
    EXPECT_TRUE(dimmed(pic.atPoint({5, 5}, 2))) << pic.atPoint({5, 5}, 2);
    EXPECT_TRUE(dimmed(pic.atPoint({screen.midX(), screen.maxY() - 5}, 2)));
    const Rect box = Rect::make(screen.midX() - 120, screen.midY() - 40, 240, 80);
    // The area in points times 4 is the number of pixels at scale 2, and half of them must be
    // white: 38400 of 76800. The rest is left for the text and softened edges.
    EXPECT_GT(pic.count(box, 2, whiteish), box.width() * box.height() * 4 / 2) << "no white box in the middle";
    EXPECT_GT(pic.count(box, 2, dark), 100) << "no title";
    // The area is wider and taller than the one above, since only the buttons' presence is checked
    // and not their exact place.
    EXPECT_GT(pic.count(Rect::make(25, screen.midY() - 100, 270, 200), 2, blue), 60) << "no buttons";
  }
  // The alert has to be gone before the sheet is shown, or its box and veil would be in the second
  // picture as well.
  alert->dismissWithClickedButtonIndex(0, false);

  auto sheet = makeView<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(), std::string("取消"), std::nullopt,
                                     std::vector<std::string>{"相册", "相机"});
  sheet->showInView(page->view());
  ASSERT_TRUE(renderWindowToPng(*window, path("action-sheet.png"), 2, &error)) << error;
  const Picture pic(path("action-sheet.png"));
  EXPECT_TRUE(dimmed(pic.atPoint({5, 5}, 2)));
  EXPECT_TRUE(dimmed(pic.atPoint({screen.midX(), screen.midY()}, 2))) << "the sheet is not at the bottom";
  // Bottom up: the cancel row, a strip of backdrop, the two rows.
  const Rect cancelRow = Rect::make(20, screen.maxY() - 60, screen.width() - 40, 50);
  EXPECT_GT(pic.count(cancelRow, 2, whiteish), cancelRow.width() * cancelRow.height() * 4 / 2);
  EXPECT_GT(pic.count(cancelRow, 2, blue), 30) << "取消 is not drawn";
  // Rows are 57 high, with 8 points below the cancel row and 8 between the boxes. On a screen 568
  // high the cancel row starts at 503 and the strip of backdrop covers 495 to 503, so this probes
  // its middle at 499.
  EXPECT_TRUE(dimmed(pic.atPoint({screen.midX(), screen.maxY() - 8 - 57 - 4}, 2))) << "the cancel row is not apart";
  // Two rows of 57 make 114, ending where the strip begins: 381 to 495 on a screen 568 high.
  const Rect rows = Rect::make(20, screen.maxY() - 8 - 57 - 8 - 114, screen.width() - 40, 114);
  EXPECT_GT(pic.count(rows, 2, whiteish), rows.width() * rows.height() * 4 / 2);
  EXPECT_GT(pic.count(rows, 2, blue), 60) << "相册 and 相机 are not drawn";
  sheet->dismissWithClickedButtonIndex(2, false);
}

TEST_F(RenderTest, FailuresReturnAMessageAndWriteNothing) {
  auto v = box(Rect::make(0, 0, 10, 10), Color::white());
  auto empty = makeView<View>(Rect::make(0, 0, 0, 10));
  struct Case {
    const char* what;
    // Not owned: v and empty above must outlive the table.
    View* view;
    std::string path;
    double scale;
  };
  const std::vector<Case> cases = {
      {"unwritable path", v.get(), "/nonexistent-dir/x/shot.png", 2},
      {"empty path", v.get(), "", 2},
      {"empty view", empty.get(), path("empty.png"), 2},
      {"zero scale", v.get(), path("zero.png"), 0},
      {"not a number", v.get(), path("nan.png"), std::nan("")},
  };
  for (const auto& c : cases) {
    std::string error;
    // A failure has three sides, each checked for each case: the result is false, the message is
    // filled in, and no file is left behind.
    EXPECT_FALSE(renderToPng(*c.view, c.path, c.scale, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    if (!c.path.empty()) {
      // The folder is shared by the tests of this process, so the names in the table must not be
      // used by a test that does write its picture.
      EXPECT_FALSE(std::filesystem::exists(c.path)) << c.what;
    }
  }
  EXPECT_FALSE(renderToPng(*v, "/nonexistent-dir/shot.png"));  // no error holder: still no crash
}

}  // namespace
}  // namespace app::test
