// Reads a rendered PNG back so tests can look at its size and pixels.
#pragma once

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/Geometry.h"

namespace app::test {
using namespace ::platform;

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

class Picture {
 public:
  explicit Picture(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return ok() ? cairo_image_surface_get_width(surface_) : 0; }
  int height() const { return ok() ? cairo_image_surface_get_height(surface_) : 0; }

  // The straight (not premultiplied) colour at pixel (x, y); transparent outside the picture.
  Pixel at(int x, int y) const {
    if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return {};
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    const int a = static_cast<int>(v >> 24);
    auto un = [a](std::uint32_t c) { return a == 0 ? 0 : static_cast<int>((c * 255 + a / 2) / a); };
    return {un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), a};
  }
  // The pixel under point `p` at `scale` pixels per point.
  Pixel atPoint(Point p, double scale) const { return at(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale)); }

  // How many pixels of the rectangle (in points) satisfy `pred`.
  int count(Rect r, double scale, const std::function<bool(const Pixel&)>& pred) const {
    int n = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y) {
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
        if (pred(at(x, y))) ++n;
      }
    }
    return n;
  }

 private:
  cairo_surface_t* surface_;
};

inline bool near(const Pixel& p, const Pixel& want, int tolerance = 8) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance && std::abs(p.a - want.a) <= tolerance;
}

// A fresh folder for one test binary's pictures, kept after the run so a person can look at them.
// Named for the process, so runs in other trees at the same time do not overwrite its files.
inline std::filesystem::path pictureDir() {
  auto dir = std::filesystem::temp_directory_path() / ("kdm-render-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace app::test
