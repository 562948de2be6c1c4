#include "platform/net/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool isPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }
bool isJpeg(std::string_view bytes) { return bytes.size() >= 3 && bytes.starts_with("\xFF\xD8\xFF"); }

// Decoded pixels, straight RGBA, before they become an image of some scale.
struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

std::nullopt_t refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

bool tooLong(std::size_t width, std::size_t height, std::string* error) {
  if (width == 0 || height == 0 || width > ImageDecoder::kMaxSide || height > ImageDecoder::kMaxSide) {
    refuse(error, "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
    return true;
  }
  return false;
}

bool tooLarge(std::size_t width, std::size_t height, std::size_t maxPixels, std::string* error) {
  if (tooLong(width, height, error)) return true;
  if (width > maxPixels / height) {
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

std::optional<Decoded> decodePng(std::string_view bytes, std::string* error, std::size_t maxPixels) {
  // The header chunk comes first: refuse a huge picture before libpng allocates its rows.
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") return refuse(error, "damaged PNG header");
  if (tooLarge(bigEndian32(bytes, 16), bigEndian32(bytes, 20), maxPixels, error)) return std::nullopt;
  // libpng's in-memory reader keeps its error jumps inside the library: a damaged file comes back
  // as a failed call with a message, never as a jump through this frame.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  struct Release {
    png_image* png;
    ~Release() { png_image_free(png); }
  } release{&png};
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    return refuse(error, std::string("damaged PNG header: ") + png.message);
  }
  if (tooLarge(png.width, png.height, maxPixels, error)) return std::nullopt;
  // Colours as stored, whatever the depth: a 16-bit file without a gamma of its own holds sRGB
  // like an 8-bit one (libpng would otherwise take it for linear light and brighten it).
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    return refuse(error, std::string("damaged or truncated PNG: ") + png.message);
  }
  return Decoded{static_cast<int>(png.width), static_cast<int>(png.height), std::move(rgba)};
}

// The scale a JPEG is decoded at: the smallest of 1/8, 1/4 and 1/2 that keeps the longer side at
// least `fitSide`, or 1; then, while the picture at that scale still has more pixels than
// `maxPixels`, the next smaller one (a picture shown scaled down is shown at most at the cap).
// Without a `fitSide` the picture is wanted whole: 1.
int scaleDenominator(int width, int height, std::size_t fitSide, std::size_t maxPixels) {
  if (fitSide == 0) return 1;
  const auto longer = static_cast<std::size_t>(std::max(width, height));
  int chosen = 1;
  for (int denominator : {8, 4, 2}) {
    if (longer / static_cast<std::size_t>(denominator) >= fitSide) {
      chosen = denominator;
      break;
    }
  }
  const auto pixels = [&](int d) {
    return static_cast<std::size_t>((width + d - 1) / d) * static_cast<std::size_t>((height + d - 1) / d);
  };
  while (chosen < 8 && pixels(chosen) > maxPixels) chosen *= 2;
  return chosen;
}

std::optional<Decoded> decodeJpeg(std::string_view bytes, std::string* error, std::size_t maxPixels, std::size_t fitSide) {
  std::unique_ptr<void, decltype(&tjDestroy)> decoder(tjInitDecompress(), &tjDestroy);
  if (!decoder) return refuse(error, "JPEG decoder unavailable");
  auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(decoder.get(), source, size, &w, &h, &subsampling, &colourspace) != 0) {
    return refuse(error, std::string("damaged JPEG header: ") + tjGetErrorStr2(decoder.get()));
  }
  // The sides are bounded as stored (the decoder works along the whole length whatever the
  // scale); the pixel cap bounds what is decoded.
  if (w <= 0 || h <= 0 || tooLong(static_cast<std::size_t>(w), static_cast<std::size_t>(h), error)) {
    return std::nullopt;
  }
  const int denominator = scaleDenominator(w, h, fitSide, maxPixels);
  const int scaledW = (w + denominator - 1) / denominator, scaledH = (h + denominator - 1) / denominator;
  if (tooLarge(static_cast<std::size_t>(scaledW), static_cast<std::size_t>(scaledH), maxPixels, error)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(scaledW) * static_cast<std::size_t>(scaledH) * 4);
  // A warning (a truncated file, damaged entropy data) fails the call too: the library would
  // fill the missing part grey, and a half-grey photo is not the picture the dealer should see.
  if (tjDecompress2(decoder.get(), source, size, rgba.data(), scaledW, 0, scaledH, TJPF_RGBA, 0) != 0) {
    return refuse(error, std::string("damaged or truncated JPEG: ") + tjGetErrorStr2(decoder.get()));
  }
  return Decoded{scaledW, scaledH, std::move(rgba)};
}

std::optional<Decoded> decodeAny(std::string_view bytes, std::string* error, std::size_t maxPixels, std::size_t fitSide) {
  if (isPng(bytes)) return decodePng(bytes, error, maxPixels);
  if (isJpeg(bytes)) return decodeJpeg(bytes, error, maxPixels, fitSide);
  return refuse(error, bytes.empty() ? "no bytes" : "not a PNG or JPEG picture");
}

}  // namespace

bool ImageDecoder::looksLikePicture(std::string_view bytes) { return isPng(bytes) || isJpeg(bytes); }

std::optional<Image> ImageDecoder::decode(std::string_view bytes, std::string* error, std::size_t maxPixels,
                                          std::size_t fitSide) {
  auto decoded = decodeAny(bytes, error, maxPixels, fitSide);
  if (!decoded) return std::nullopt;
  return Image::withPixels(decoded->width, decoded->height, std::move(decoded->rgba));
}

std::optional<Image> ImageDecoder::pixelsOf(const Image& image, std::size_t fitSide, std::string* error) {
  if (image.hasPixels()) return image;
  const std::string* bytes = image.data();
  if (!bytes) return refuse(error, "no pixels and no picture bytes");
  // Without a size asked for, the whole picture is asked for: the cap alone steps it down.
  if (fitSide == 0) fitSide = static_cast<std::size_t>(std::max(image.pixelWidth(), image.pixelHeight()));
  auto decoded = decodeAny(*bytes, error, kDefaultMaxPixels, fitSide);
  if (!decoded) return std::nullopt;
  // The decoded width over the stored one is how far a JPEG was scaled at decoding; the size in
  // points stays.
  const double scale =
      image.pixelWidth() > 0 ? image.scale() * decoded->width / image.pixelWidth() : image.scale();
  return Image::withPixels(decoded->width, decoded->height, std::move(decoded->rgba), scale);
}

}  // namespace platform
