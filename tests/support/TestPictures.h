// Real encoded pictures for tests, made in memory: PNG through libpng, JPEG through libjpeg-turbo.
// Header-only; a test binary that links platform_net has both libraries.
#pragma once

#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app::test {

// The default is opaque black, so a pixel function that leaves alpha alone gives a solid picture.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

using PixelFunction = std::function<Rgba(int x, int y)>;

inline std::string pngOf(int width, int height, const PixelFunction& pixel) {
  // Widened to size_t before multiplying, so the byte count is not computed in int. Rows are
  // packed without padding.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      // Four bytes a pixel: in a picture 10 wide, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92.
      std::uint8_t* at = rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
      at[0] = p.r;
      at[1] = p.g;
      at[2] = p.b;
      at[3] = p.a;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports in `size` the memory needed; the second call encodes into
  // it. A row stride of 0 means packed rows. Failure of either call gives an empty string.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  // The second call sets `size` to the bytes written, so any spare tail is cut off.
  out.resize(size);
  return out;
}

// JPEG has no alpha, so the pixel's `a` is dropped.
inline std::string jpegOf(int width, int height, const PixelFunction& pixel, int quality = 90) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      unsigned char* at = rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
      at[0] = p.r;
      at[1] = p.g;
      at[2] = p.b;
    }
  }
  tjhandle encoder = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::string out;
  // A null buffer lets the library allocate the output, which is why tjFree releases it. Pitch 0
  // means packed rows, and 4:4:4 sampling keeps colour at full resolution. On failure `out` stays
  // empty.
  if (tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, quality, 0) == 0) {
    out.assign(reinterpret_cast<const char*>(jpeg), size);
  }
  tjFree(jpeg);
  tjDestroy(encoder);
  return out;
}

inline std::string solidPng(int width, int height, Rgba colour = {255, 132, 0, 255}) {
  return pngOf(width, height, [colour](int, int) { return colour; });
}

inline std::string solidJpeg(int width, int height, Rgba colour = {255, 132, 0, 255}) {
  return jpegOf(width, height, [colour](int, int) { return colour; });
}

}  // namespace app::test
