// The picture host of the demo marketplace: one deterministic picture per name and type, decodable
// by the libraries the client uses.
#include <gtest/gtest.h>

#include <cairo.h>
#include <turbojpeg.h>

#include <memory>

#include "demo/PictureEndpoints.h"

namespace demo {
namespace {

// Checks generated pictures by decoding them in full, not by looking at their headers. A table of
// names and types drives the main test: each picture goes through decodedSize, which hands PNG
// bytes to cairo and everything else to TurboJPEG, and the result is compared as a Size. A refused
// picture comes back as {0, 0}, so it fails against the expected size.
struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// The size a real decoder reads, or {0, 0} when it refuses the bytes.
Size decodedSize(const std::string& bytes) {
  if (bytes.starts_with("\x89PNG")) {
    struct Reader {
      const std::string* data;
      std::size_t at;
      static cairo_status_t read(void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // `at` never passes the end, so the subtraction cannot wrap; a short read is an error, not
        // a partial copy.
        if (r->data->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->data->data() + r->at, length, out);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      }
    } reader{&bytes, 0};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
        cairo_image_surface_create_from_png_stream(&Reader::read, &reader), &cairo_surface_destroy);
    // On failure cairo returns an error surface rather than null, so the status is what tells.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return {};
    return {cairo_image_surface_get_width(s.get()), cairo_image_surface_get_height(s.get())};
  }
  std::unique_ptr<void, decltype(&tjDestroy)> decoder(tjInitDecompress(), &tjDestroy);
  int w = 0, h = 0, sub = 0, space = 0;
  if (tjDecompressHeader3(decoder.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &w, &h, &sub,
                          &space) != 0) {
    return {};
  }
  // Three bytes per RGB pixel: 320 by 240 needs 230400. The cast comes first so that the product
  // is not computed in int.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
  // The header alone already gives the size; decoding the pixels makes a body the decoder rejects
  // count as refused. Pitch 0 means tightly packed rows.
  if (tjDecompress2(decoder.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pixels.data(), w, 0, h,
                    TJPF_RGB, 0) != 0) {
    return {};
  }
  return {w, h};
}

TEST(DemoPictures, EachNameAndTypeGivesItsOwnPictureEveryTime) {
  struct Case {
    std::string name, type;
    Size size;
  };
  const Case cases[] = {
      {"car_1001_front", "jpg", {320, 240}},
      {"car_1001_front", "png", {320, 240}},
      {"car_1001_front_middle", "jpg", {160, 120}},
      {"brand_bmw", "png", {320, 240}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "." + c.type);
    const std::string picture = demoPicture(c.name, c.type);
    EXPECT_EQ(decodedSize(picture), c.size);
    // A second call must match byte for byte, not just in size.
    EXPECT_EQ(demoPicture(c.name, c.type), picture);
  }
  EXPECT_NE(demoPicture("car_1001_front", "jpg"), demoPicture("car_1002_front", "jpg"));
  EXPECT_NE(demoPicture("a", "png"), demoPicture("b", "png"));
  EXPECT_EQ(demoPicture("car", "gif"), "");
  // Types match by exact case, so "JPG" gives the same empty result as an unsupported type.
  EXPECT_EQ(demoPicture("car", "JPG"), "");
}

}  // namespace
}  // namespace demo
