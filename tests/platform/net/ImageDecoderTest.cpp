// The picture decoder on real PNG and JPEG bytes, whole and damaged.
#include "platform/net/ImageDecoder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <array>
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

// A PNG written sample by sample, in any of the kinds a server may send: `samples` holds each
// pixel's samples (as many as the colour type has, each below 2^depth) row after row. With
// `interlaced` the rows go out in the seven passes of Adam7. `extra` is put before the image data
// (a palette, a transparency chunk), `keepRows` cuts the image data to that many rows.
struct PngKind {
  int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int depth;
  bool interlaced = false;
};

void appendChunk(std::string& out, const char* type, const std::string& data) {
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((data.size() >> shift) & 0xFF);
  const std::string body = type + data;
  out += body;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((crc >> shift) & 0xFF);
}

std::string chunkData(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

std::string handMadePng(PngKind kind, int width, int height, const std::vector<std::vector<int>>& samples,
                        const std::vector<std::pair<const char*, std::string>>& extra = {}, int keepRows = -1) {
  std::string ihdr;
  for (int v : {width, height}) {
    for (int shift : {24, 16, 8, 0}) ihdr += static_cast<char>((v >> shift) & 0xFF);
  }
  ihdr += chunkData({kind.depth, kind.colourType, 0, 0, kind.interlaced ? 1 : 0});
  // Rows of the picture's sub-images: the whole picture, or Adam7's passes (start x, start y,
  // step x, step y).
  std::vector<std::array<int, 4>> passes = {{0, 0, 1, 1}};
  if (kind.interlaced) passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::string raw;
  int rows = 0;
  for (const auto& [x0, y0, dx, dy] : passes) {
    if (x0 >= width || y0 >= height) continue;
    for (int y = y0; y < height; y += dy) {
      if (keepRows >= 0 && rows++ >= keepRows) break;
      raw += '\0';  // no filter
      unsigned bits = 0, used = 0;
      for (int x = x0; x < width; x += dx) {
        for (int sample : samples[static_cast<std::size_t>(y * width + x)]) {
          if (kind.depth == 16) {
            raw += static_cast<char>(sample >> 8);
            raw += static_cast<char>(sample & 0xFF);
          } else {
            bits = (bits << kind.depth) | static_cast<unsigned>(sample);
            used += static_cast<unsigned>(kind.depth);
            if (used == 8) {
              raw += static_cast<char>(bits);
              bits = used = 0;
            }
          }
        }
      }
      if (used > 0) raw += static_cast<char>(bits << (8 - used));
    }
  }
  std::string compressed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf size = compressed.size();
  compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  compressed.resize(size);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  appendChunk(out, "IHDR", ihdr);
  for (const auto& [type, data] : extra) appendChunk(out, type, data);
  appendChunk(out, "IDAT", compressed);
  appendChunk(out, "IEND", "");
  return out;
}

// Every kind of PNG comes out as straight 8-bit RGBA with the colours as stored: grey spread to
// three channels, palettes looked up, a transparency chunk turned into alpha, 16-bit samples cut
// to their high byte (not taken for linear light and brightened), small depths scaled to 0-255,
// interlaced rows put back in place.
TEST(ImageDecoder, EveryKindOfPngComesOutAsStraightRgba) {
  using Px = std::vector<std::uint8_t>;
  struct Case {
    const char* name;
    std::string png;
    std::vector<Px> expected;  // the pixels row after row
  };
  const std::string palette = chunkData({255, 0, 0, 0, 255, 0, 0, 0, 255});
  const Case cases[] = {
      {"grey, 1 bit", handMadePng({0, 1}, 3, 1, {{1}, {0}, {1}}), {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
      {"grey, 8 bits, a transparent grey", handMadePng({0, 8}, 2, 1, {{7}, {200}}, {{"tRNS", chunkData({0, 7})}}),
       {{7, 7, 7, 0}, {200, 200, 200, 255}}},
      {"grey and alpha", handMadePng({4, 8}, 1, 1, {{90, 128}}), {{90, 90, 90, 128}}},
      {"RGB, 16 bits", handMadePng({2, 16}, 2, 1, {{0x8080, 0x2020, 0xFFFF}, {0x0000, 0x4040, 0xC0C0}}),
       {{128, 32, 255, 255}, {0, 64, 192, 255}}},
      {"palette, 2 bits, the second entry half transparent",
       handMadePng({3, 2}, 3, 1, {{0}, {1}, {2}}, {{"PLTE", palette}, {"tRNS", chunkData({255, 128})}}),
       {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto image = ImageDecoder::decode(c.png, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->pixelHeight(), 1);
    ASSERT_EQ(static_cast<std::size_t>(image->pixelWidth()), c.expected.size());
    for (int x = 0; x < image->pixelWidth(); ++x) EXPECT_EQ(pixelAt(*image, x, 0), c.expected[static_cast<std::size_t>(x)]) << x;
  }
  // Interlaced: a 9 x 9 picture whose every pixel is told apart by its place.
  std::vector<std::vector<int>> samples;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) samples.push_back({x * 20, y * 20, 255 - x - y, 100 + x + y});
  }
  std::string error;
  const auto image = ImageDecoder::decode(handMadePng({6, 8, true}, 9, 9, samples), &error);
  ASSERT_TRUE(image) << error;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(pixelAt(*image, x, y), (Px{static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 20),
                                          static_cast<std::uint8_t>(255 - x - y), static_cast<std::uint8_t>(100 + x + y)}))
          << x << "," << y;
    }
  }
}

// Whole in its chunks but not in its picture: refused, never half filled in.
TEST(ImageDecoder, APngMissingRowsOrWithADamagedChunkIsRefused) {
  const std::vector<std::vector<int>> grey(16, std::vector<int>{90});
  std::string badCrc = handMadePng({0, 8}, 4, 4, grey);
  badCrc[badCrc.find("IDAT") + 6] ^= 0x01;  // inside the compressed rows; the chunk's check fails
  struct Case {
    const char* name;
    std::string png;
  };
  const Case cases[] = {
      {"two of four rows", handMadePng({0, 8}, 4, 4, grey, {}, 2)},
      {"image data whose check fails", badCrc},
      {"a palette picture without a palette", handMadePng({3, 8}, 4, 4, std::vector<std::vector<int>>(16, {0}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ImageDecoder::decode(handMadePng({0, 8}, 4, 4, grey)));
    std::string error;
    EXPECT_FALSE(ImageDecoder::decode(c.png, &error));
    EXPECT_NE(error.find("PNG"), std::string::npos) << error;
  }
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

// The pixel cap counts the pixels decoded: a JPEG over the cap whole is decoded scaled down when it
// is shown smaller, and only refused when it is wanted whole or is over the cap even at 1/8.
TEST(ImageDecoder, ThePixelCapCountsTheDecodedPicture) {
  const std::string jpeg = solidJpeg(800, 600, Rgba{20, 120, 220, 255});
  struct Case {
    const char* name;
    std::size_t maxPixels, fitSide;
    int width, height;  // 0: refused
  };
  const Case cases[] = {
      {"over the cap whole, under it at the shown size", 200000, 400, 400, 300},
      {"over the cap at the shown size: scaled further to fit", 100000, 400, 200, 150},
      {"over the cap at 1/2 and 1/4: 1/8", 8000, 700, 100, 75},
      {"over the cap even at 1/8", 7000, 700, 0, 0},
      {"wanted whole and over the cap", 200000, 0, 0, 0},
      {"under the cap: as shown", 480000, 400, 400, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto image = ImageDecoder::decode(jpeg, &error, c.maxPixels, c.fitSide);
    if (c.width == 0) {
      EXPECT_FALSE(image);
      EXPECT_NE(error.find("picture too large"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixelWidth(), c.width);
    EXPECT_EQ(image->pixelHeight(), c.height);
  }
  // A camera's 6000 x 4000 photo, at the size a 320 x 480 screen shows it.
  std::string error;
  const auto photo = ImageDecoder::decode(solidJpeg(6000, 4000), &error, ImageDecoder::kDefaultMaxPixels, 2330);
  ASSERT_TRUE(photo) << error;
  EXPECT_EQ(photo->pixelWidth(), 3000);
  EXPECT_EQ(photo->pixelHeight(), 2000);
}

// A picture from a file holds only its bytes: whatever needs its pixels gets them decoded, with the
// size in points it had, and a camera photo over the cap whole is stepped down rather than refused.
TEST(ImageDecoder, ThePixelsOfAPictureFromAFile) {
  struct Case {
    const char* name;
    std::optional<Image> image;
    std::size_t fitSide;
    int width, height;  // decoded pixels; 0: none
    double scale;
  };
  const std::string photo = solidJpeg(6000, 4000);
  const Case cases[] = {
      {"pixels: themselves", Image::withPixels(2, 1, std::vector<std::uint8_t>(8, 9), 2), 0, 2, 1, 2},
      {"a PNG, whole", Image::fromData(twoPixelPng(), 2), 0, 2, 1, 2},
      {"a camera's JPEG, whole as far as the cap allows", Image::fromData(photo), 0, 3000, 2000, 0.5},
      {"a camera's JPEG for a 640 side", Image::fromData(photo), 640, 750, 500, 0.125},
      {"a JPEG cut short", Image::fromData(photo.substr(0, photo.size() / 2)), 0, 0, 0, 0},
      {"a named picture", Image::named("error_x"), 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.image);
    std::string error;
    const auto pixels = ImageDecoder::pixelsOf(*c.image, c.fitSide, &error);
    if (c.width == 0) {
      EXPECT_FALSE(pixels);
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_TRUE(pixels) << error;
    EXPECT_EQ(pixels->pixelWidth(), c.width);
    EXPECT_EQ(pixels->pixelHeight(), c.height);
    EXPECT_EQ(pixels->scale(), c.scale);
    EXPECT_EQ(pixels->size(), c.image->size());
  }
}

}  // namespace
}  // namespace app::test
