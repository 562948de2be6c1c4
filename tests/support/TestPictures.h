// Real encoded pictures for tests, made in memory: PNG through cairo, JPEG through libjpeg-turbo.
// Header-only; a test binary that links platform_net has both libraries.
#pragma once

#include <cairo.h>
#include <turbojpeg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

using PixelFunction = std::function<Rgba(int x, int y)>;

inline std::string pngOf(int width, int height, const PixelFunction& pixel) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      auto pre = [a = p.a](unsigned c) { return (c * a + 127) / 255; };
      row[x] = (std::uint32_t{p.a} << 24) | (pre(p.r) << 16) | (pre(p.g) << 8) | pre(p.b);
    }
  }
  cairo_surface_mark_dirty(surface);
  std::string out;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(surface);
  return out;
}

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

}  // namespace testsupport
