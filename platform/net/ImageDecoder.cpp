#include "platform/net/ImageDecoder.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool isPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }
bool isJpeg(std::string_view bytes) { return bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF"); }

std::optional<Image> refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

bool tooLarge(std::size_t width, std::size_t height, std::size_t maxPixels, std::string* error) {
  if (width == 0 || height == 0 || width > ImageDecoder::kMaxSide || height > ImageDecoder::kMaxSide ||
      width > maxPixels / height) {
    refuse(error, "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
    return true;
  }
  return false;
}

std::uint32_t bigEndian32(std::string_view d, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  return v;
}

struct PngStream {
  std::string_view data;
  std::size_t at = 0;
  static cairo_status_t read(void* closure, unsigned char* out, unsigned int length) {
    auto* s = static_cast<PngStream*>(closure);
    if (s->data.size() - s->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, s->data.data() + s->at, length);
    s->at += length;
    return CAIRO_STATUS_SUCCESS;
  }
};

std::optional<Image> decodePng(std::string_view bytes, std::string* error, std::size_t maxPixels) {
  // The header chunk comes first: refuse a huge picture before libpng allocates its rows.
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") return refuse(error, "damaged PNG header");
  if (tooLarge(bigEndian32(bytes, 16), bigEndian32(bytes, 20), maxPixels, error)) return std::nullopt;
  PngStream stream{bytes};
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_from_png_stream(&PngStream::read, &stream), &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return refuse(error, std::string("damaged or truncated PNG: ") + cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return refuse(error, "PNG in an unexpected pixel format");
  const int w = cairo_image_surface_get_width(surface.get()), h = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // cairo keeps premultiplied native 0xAARRGGBB words; images hold straight R, G, B, A bytes.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x, out += 4) {
      const std::uint32_t p = row[x];
      const unsigned a = format == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255;
      auto straight = [a](unsigned c) { return static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
      out[0] = straight((p >> 16) & 0xFF);
      out[1] = straight((p >> 8) & 0xFF);
      out[2] = straight(p & 0xFF);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return Image::withPixels(w, h, std::move(rgba));
}

// The scale a JPEG is decoded at: the smallest of 1/8, 1/4 and 1/2 that keeps the longer side at
// least `fitSide`, or 1.
int scaleDenominator(int width, int height, std::size_t fitSide) {
  if (fitSide == 0) return 1;
  const auto longer = static_cast<std::size_t>(std::max(width, height));
  for (int denominator : {8, 4, 2}) {
    if (longer / static_cast<std::size_t>(denominator) >= fitSide) return denominator;
  }
  return 1;
}

std::optional<Image> decodeJpeg(std::string_view bytes, std::string* error, std::size_t maxPixels, std::size_t fitSide) {
  std::unique_ptr<void, decltype(&tjDestroy)> decoder(tjInitDecompress(), &tjDestroy);
  if (!decoder) return refuse(error, "JPEG decoder unavailable");
  auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(decoder.get(), source, size, &w, &h, &subsampling, &colourspace) != 0) {
    return refuse(error, std::string("damaged JPEG header: ") + tjGetErrorStr2(decoder.get()));
  }
  if (w <= 0 || h <= 0 || tooLarge(static_cast<std::size_t>(w), static_cast<std::size_t>(h), maxPixels, error)) {
    return std::nullopt;
  }
  const int denominator = scaleDenominator(w, h, fitSide);
  const int scaledW = (w + denominator - 1) / denominator, scaledH = (h + denominator - 1) / denominator;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(scaledW) * static_cast<std::size_t>(scaledH) * 4);
  // A warning (a truncated file, damaged entropy data) fails the call too: the library would
  // fill the missing part grey, and a half-grey photo is not the picture the dealer should see.
  if (tjDecompress2(decoder.get(), source, size, rgba.data(), scaledW, 0, scaledH, TJPF_RGBA, 0) != 0) {
    return refuse(error, std::string("damaged or truncated JPEG: ") + tjGetErrorStr2(decoder.get()));
  }
  return Image::withPixels(scaledW, scaledH, std::move(rgba));
}

}  // namespace

bool ImageDecoder::looksLikePicture(std::string_view bytes) { return isPng(bytes) || isJpeg(bytes); }

std::optional<Image> ImageDecoder::decode(std::string_view bytes, std::string* error, std::size_t maxPixels,
                                          std::size_t fitSide) {
  if (isPng(bytes)) return decodePng(bytes, error, maxPixels);
  if (isJpeg(bytes)) return decodeJpeg(bytes, error, maxPixels, fitSide);
  return refuse(error, bytes.empty() ? "no bytes" : "not a PNG or JPEG picture");
}

}  // namespace platform
