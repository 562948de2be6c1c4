// The picture decoder on real PNG and JPEG bytes, whole and damaged.
#include "platform/net/ImageDecoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <vector>

#include "demo/PictureEndpoints.h"
#include "tests/support/TestPictures.h"

namespace app::test {
using namespace ::platform;
namespace {

// A 2 x 1 PNG: an opaque red pixel and a half-transparent blue one.
std::string twoPixelPng() {
  return pngOf(2, 1, [](int x, int) {
    return x == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 128};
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

// A small progressive JPEG whose frame header claims `width` x `height` pixels: the scan data is
// that of a picture of a few pixels, so decoding it would run through the whole claimed size
// before finding the data cut short.
std::string progressiveJpegClaiming(int width, int height) {
  std::vector<unsigned char> rgb(8 * 8 * 3, 128);
  tjhandle encoder = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::string out;
  if (tjCompress2(encoder, rgb.data(), 8, 0, 8, TJPF_RGB, &jpeg, &size, TJSAMP_420, 75, TJFLAG_PROGRESSIVE) == 0) {
    out.assign(reinterpret_cast<const char*>(jpeg), size);
  }
  tjFree(jpeg);
  tjDestroy(encoder);
  const auto frame = out.find("\xFF\xC2");
  if (frame == std::string::npos) return {};
  out[frame + 5] = static_cast<char>(height >> 8);
  out[frame + 6] = static_cast<char>(height & 0xFF);
  out[frame + 7] = static_cast<char>(width >> 8);
  out[frame + 8] = static_cast<char>(width & 0xFF);
  return out;
}

// A picture with a side above 8192 pixels is refused from its header, whatever its area.
TEST(ImageDecoder, APictureWithASideAbove8192IsRefusedFromItsHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    bool decoded;
  };
  const Case cases[] = {
      {"progressive JPEG claiming 493 x 32826", progressiveJpegClaiming(493, 32826), false},
      {"JPEG 8193 pixels wide", solidJpeg(8193, 8), false},
      {"JPEG 8192 pixels wide", solidJpeg(8192, 8), true},
      {"PNG 8193 pixels high", solidPng(1, 8193), false},
      {"PNG 8192 pixels high", solidPng(1, 8192), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    std::string error;
    const auto image = ImageDecoder::decode(c.bytes, &error);
    EXPECT_EQ(image.has_value(), c.decoded) << error;
    if (!c.decoded) {
      EXPECT_NE(error.find("picture too large"), std::string::npos) << error;
    }
  }
}

// A JPEG far larger than it can be shown is decoded scaled down, never below the size asked for.
TEST(ImageDecoder, AJpegIsDecodedAtAboutTheSizeItIsShown) {
  const std::string jpeg = solidJpeg(800, 600, Rgba{20, 120, 220, 255});
  struct Case {
    std::size_t fitSide;
    int width, height;
  };
  const Case cases[] = {{0, 800, 600}, {100, 100, 75}, {101, 200, 150}, {200, 200, 150},
                        {400, 400, 300}, {401, 800, 600}, {5000, 800, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fitSide);
    const auto image = ImageDecoder::decode(jpeg, nullptr, ImageDecoder::kDefaultMaxPixels, c.fitSide);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), c.width);
    EXPECT_EQ(image->pixelHeight(), c.height);
    const auto centre = pixelAt(*image, c.width / 2, c.height / 2);
    EXPECT_NEAR(centre[2], 220, 8);
  }
  // A PNG has no cheap scaled decode: it comes whole.
  const auto png = ImageDecoder::decode(solidPng(800, 600), nullptr, ImageDecoder::kDefaultMaxPixels, 100);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->pixelWidth(), 800);
}

}  // namespace
}  // namespace app::test
