// Arbitrary bytes as a downloaded picture through the PNG/JPEG decoder. The first byte picks the
// side the picture is shown at (none, or a small one so JPEGs are decoded scaled down); the rest
// is the file. What comes out must be within the limits and hold all its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::size_t kSides[] = {0, 8, 32, 100};
  const std::size_t fitSide = kSides[data[0] % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)platform::ImageDecoder::looksLikePicture(bytes);
  const auto image = platform::ImageDecoder::decode(bytes, nullptr, platform::ImageDecoder::kDefaultMaxPixels, fitSide);
  if (!image) return 0;
  const auto width = static_cast<std::size_t>(image->pixelWidth());
  const auto height = static_cast<std::size_t>(image->pixelHeight());
  if (width == 0 || height == 0 || width > platform::ImageDecoder::kMaxSide || height > platform::ImageDecoder::kMaxSide ||
      width * height > platform::ImageDecoder::kDefaultMaxPixels || !image->pixels() ||
      image->pixels()->size() != width * height * 4) {
    std::abort();
  }
  return 0;
}
