// The picture decoder on real PNG and JPEG bytes, whole and damaged.
#include "platform/net/ImageDecoder.h"

#include <gtest/gtest.h>

#include "demo/PictureEndpoints.h"
#include "tests/support/TestPictures.h"

namespace platform {
namespace {

// A 2 x 1 PNG: an opaque red pixel and a half-transparent blue one.
std::string twoPixelPng() {
  return testsupport::pngOf(2, 1, [](int x, int) {
    return x == 0 ? testsupport::Rgba{255, 0, 0, 255} : testsupport::Rgba{0, 0, 255, 128};
  });
}

std::vector<std::uint8_t> pixelAt(const Image& image, int x, int y) {
  const auto* px = image.pixels();
  const auto at = (static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4;
  return {(*px)[at], (*px)[at + 1], (*px)[at + 2], (*px)[at + 3]};
}

TEST(ImageDecoder, PngKeepsStraightColoursAndAlpha) {
  std::string error;
  auto image = ImageDecoder::decode(twoPixelPng(), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->pixelWidth(), 2);
  EXPECT_EQ(image->pixelHeight(), 1);
  EXPECT_EQ(pixelAt(*image, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(*image, 1, 0), (std::vector<std::uint8_t>{0, 0, 255, 128}));
}

TEST(ImageDecoder, JpegAndPngOfOnePictureDecodeAlike) {
  auto jpeg = ImageDecoder::decode(demo::demoPicture("car_7", "jpg"));
  auto png = ImageDecoder::decode(demo::demoPicture("car_7", "png"));
  ASSERT_TRUE(jpeg && png);
  EXPECT_EQ(jpeg->size(), (Size{320, 240}));
  EXPECT_EQ(png->size(), (Size{320, 240}));
  for (auto [x, y] : {std::pair{5, 5}, std::pair{160, 150}, std::pair{300, 230}}) {
    const auto a = pixelAt(*jpeg, x, y), b = pixelAt(*png, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 12) << x << "," << y << " channel " << c;
    EXPECT_EQ(a[3], 255);
  }
}

TEST(ImageDecoder, RefusesWhatIsNotAWholeSoundPicture) {
  const std::string jpeg = demo::demoPicture("car_8", "jpg");
  const std::string png = demo::demoPicture("car_8", "png");
  std::string hugePng = png;  // the header claims 100000 x 100000 pixels
  for (int at : {16, 20}) {
    hugePng[at] = 0;
    hugePng[at + 1] = 0x01;
    hugePng[at + 2] = static_cast<char>(0x86);
    hugePng[at + 3] = static_cast<char>(0xA0);
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"nothing", "", "no bytes"},
      {"an HTML page", "<html><body>Service Unavailable</body></html>", "not a PNG or JPEG"},
      {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "JPEG"},
      {"JPEG head only", jpeg.substr(0, 200), "JPEG"},
      {"PNG cut in half", png.substr(0, png.size() / 2), "PNG"},
      {"PNG signature only", png.substr(0, 8), "PNG"},
      {"PNG claiming a huge size", hugePng, "too large"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ImageDecoder::decode(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // The limit is the caller's: 320 x 240 passes at its own size and is refused one pixel below.
  EXPECT_TRUE(ImageDecoder::decode(jpeg, nullptr, 320 * 240));
  std::string error;
  EXPECT_FALSE(ImageDecoder::decode(jpeg, &error, 320 * 240 - 1));
  EXPECT_EQ(error, "picture too large (320 x 240 pixels)");
}

}  // namespace
}  // namespace platform
