/*
 * Builds image values from names, raw pixels, a plain colour or encoded bytes, and shows them in a
 * view. Encoded data is not decoded: only its header is read for the pixel size, and the bytes are
 * kept. Pixels and bytes sit behind shared pointers to const data, so the variants made by copying
 * an image share them. The view chooses between its normal and highlighted image and derives the
 * animation frame from the clock when asked, without a timer.
 */
#include "platform/ui/Image.h"

#include <cmath>
#include <map>

namespace platform {

namespace {

std::map<std::string, Size>& namedSizes() {
  // Created on first use, so a size can be registered even while other statics are being
  // initialised.
  static std::map<std::string, Size> m;
  return m;
}

// The size of the app's art that has one of its own, in points: the pictures shown as they are,
// fitted and centred (the photo browser's stand-ins for a photo). Icons and backgrounds are drawn
// into whatever box they are given and have none. The renderer's asset catalogue draws each of
// these names.
const std::map<std::string, Size, std::less<>>& artSizes() {
  static const std::map<std::string, Size, std::less<>> sizes = {
      {"imageBrowserPlaceHolder.png", {160, 120}},
      {"error_x", {64, 64}},
  };
  return sizes;
}

std::uint32_t bigEndian(const std::string& d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  // The cast stops bytes from 0x80 up from being sign-extended over the higher bits. Bytes 01 2C
  // give 300. The callers check the range beforehand.
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
  return v;
}

// Pixel size from a PNG's header chunk.
std::optional<std::pair<int, int>> pngSize(const std::string& d) {
  static const std::string sig("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes cover the signature (8), the chunk's length and type (4 each) and the two sizes read
  // below (4 each), so no read passes the end.
  if (d.size() < 24 || d.compare(0, 8, sig) != 0 || d.compare(12, 4, "IHDR") != 0) return std::nullopt;
  const std::uint32_t w = bigEndian(d, 16, 4), h = bigEndian(d, 20, 4);
  // The limit of 16777216 also ensures that both sizes fit an int.
  if (w == 0 || h == 0 || w > 1u << 24 || h > 1u << 24) return std::nullopt;
  return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

// Pixel size from a JPEG's start-of-frame segment; walks the segments and stops at any damage.
std::optional<std::pair<int, int>> jpegSize(const std::string& d) {
  if (d.size() < 4 || static_cast<unsigned char>(d[0]) != 0xFF || static_cast<unsigned char>(d[1]) != 0xD8) {
    return std::nullopt;
  }
  std::size_t i = 2;
  while (i + 4 <= d.size()) {
    if (static_cast<unsigned char>(d[i]) != 0xFF) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(d[i + 1]);
    // Extra FF bytes may pad a marker; moving on by one lets the last of them pair with the marker
    // byte.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or scan data before a frame
    // The length counts its own two bytes but not the marker, hence the minimum of 2 and the step
    // of 2 + len below. A segment at 2 with length 16 puts the next one at 20.
    const std::uint32_t len = bigEndian(d, i + 2, 2);
    if (len < 2) return std::nullopt;
    // C4, C8 and CC lie inside the range but do not start a frame.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > d.size()) return std::nullopt;
      // The frame header stores the height before the width, after one byte of sample precision.
      const std::uint32_t h = bigEndian(d, i + 5, 2), w = bigEndian(d, i + 7, 2);
      if (w == 0 || h == 0) return std::nullopt;
      return std::make_pair(static_cast<int>(w), static_cast<int>(h));
    }
    i += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

Image Image::named(const std::string& name) {
  Image img;
  img.name_ = name;
  // A registered size wins over the built-in one. A name found in neither table still gives an
  // image, with its size left at the default.
  if (auto it = namedSizes().find(name); it != namedSizes().end()) {
    img.size_ = it->second;
  } else if (auto art = artSizes().find(name); art != artSizes().end()) {
    img.size_ = art->second;
  }
  return img;
}

void Image::registerNamedImageSize(const std::string& name, Size size) { namedSizes()[name] = size; }

void Image::resetNamedImages() { namedSizes().clear(); }

std::vector<std::string> Image::namesWithArtSize() {
  std::vector<std::string> names;
  for (const auto& [name, size] : artSizes()) names.push_back(name);
  return names;
}

std::optional<Image> Image::withPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale) {
  if (width <= 0 || height <= 0 || scale <= 0) return std::nullopt;
  // Four bytes a pixel, so 100 by 50 needs exactly 20000. The sides are widened first so that the
  // product is not computed in int.
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return std::nullopt;
  Image img;
  img.pixelWidth_ = width;
  img.pixelHeight_ = height;
  img.scale_ = scale;
  // Points are pixels over scale: 200 pixels at scale 2 make 100 points.
  img.size_ = {width / scale, height / scale};
  img.pixels_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
  return img;
}

Image Image::solid(Color color, Size size) {
  Image img;
  img.size_ = size;
  img.fill_ = color;
  return img;
}

std::optional<Image> Image::fromData(const std::string& data, double scale) {
  if (scale <= 0) return std::nullopt;
  auto px = pngSize(data);
  if (!px) px = jpegSize(data);
  if (!px) return std::nullopt;
  Image img;
  img.pixelWidth_ = px->first;
  img.pixelHeight_ = px->second;
  img.scale_ = scale;
  img.size_ = {px->first / scale, px->second / scale};
  img.data_ = std::make_shared<const std::string>(data);
  return img;
}

Image Image::resizableImage(EdgeInsets caps, ImageResizingMode mode) const {
  Image img = *this;
  img.capInsets_ = caps;
  img.resizingMode_ = mode;
  return img;
}

Image Image::stretchableImage(double leftCapWidth, double topCapHeight) const {
  EdgeInsets caps{topCapHeight, leftCapWidth, 0, 0};
  // Leaves one point between the caps to stretch: width 21 with a left cap of 10 gets a right cap
  // of 10. A cap of 0 leaves both caps on that axis at 0, so the whole length stretches. The
  // maximum avoids a negative cap on a small image.
  if (leftCapWidth > 0) caps.right = std::max(0.0, size_.width - leftCapWidth - 1);
  if (topCapHeight > 0) caps.bottom = std::max(0.0, size_.height - topCapHeight - 1);
  return resizableImage(caps, ImageResizingMode::Stretch);
}

Image Image::withRenderingMode(ImageRenderingMode mode) const {
  Image img = *this;
  img.renderingMode_ = mode;
  return img;
}

bool operator==(const Image& a, const Image& b) {
  // Images that share a buffer match by pointer; the contents are compared only when each holds
  // its own.
  return a.name_ == b.name_ && a.size_ == b.size_ && a.scale_ == b.scale_ && a.capInsets_ == b.capInsets_ &&
         a.resizingMode_ == b.resizingMode_ && a.renderingMode_ == b.renderingMode_ && a.fill_ == b.fill_ &&
         (a.pixels_ == b.pixels_ || (a.pixels_ && b.pixels_ && *a.pixels_ == *b.pixels_)) &&
         (a.data_ == b.data_ || (a.data_ && b.data_ && *a.data_ == *b.data_));
}

// ---- image view --------------------------------------------------------------------------------

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::optional<Image> image) : image_(std::move(image)) {
  setUserInteractionEnabled(false);
  if (image_) setFrame(Rect{{0, 0}, image_->size()});
}

const std::optional<Image>& ImageView::displayedImage() const {
  // Without a highlighted image the normal one stays. The result refers to a member, so it must
  // not outlive the view.
  return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Seconds ImageView::animationDuration() const {
  if (animationDuration_ > 0) return animationDuration_;
  // With no duration set, each image gets a thirtieth of a second: 15 images make a cycle of 0.5
  // s.
  return static_cast<double>(animationImages_.size()) / 30.0;
}

void ImageView::startAnimating() {
  if (!animationImages_.empty()) animationStart_ = now();
}

void ImageView::stopAnimating() { animationStart_.reset(); }

bool ImageView::isAnimating() const {
  if (!animationStart_ || animationImages_.empty()) return false;
  // A repeat count of 0 runs until stopped. Otherwise the end follows from the clock: a 0.5 s
  // cycle repeated twice is over after 1 s, although animationStart_ stays set.
  if (repeatCount_ == 0) return true;
  return now() - *animationStart_ < animationDuration() * repeatCount_;
}

std::optional<std::size_t> ImageView::currentAnimationFrame() const {
  if (!isAnimating()) return std::nullopt;
  const Seconds cycle = animationDuration();
  const std::size_t n = animationImages_.size();
  if (cycle <= 0) return 0;
  const double perFrame = cycle / static_cast<double>(n);
  // The small addition keeps a time on a frame boundary from falling into the frame before: 0.3 /
  // 0.1 comes out just under 3 in floating point. The remainder below wraps later cycles back to
  // the first image.
  const auto frame = static_cast<std::size_t>(std::floor((now() - *animationStart_) / perFrame + 1e-9));
  return frame % n;
}

Size ImageView::sizeThatFits(Size size) const {
  (void)size;
  return displayedImage() ? displayedImage()->size() : Size{};
}

Size ImageView::intrinsicContentSize() const {
  // With nothing to show, layout is told there is no natural size, whereas sizeThatFits() answers
  // zero.
  if (!displayedImage()) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
  return displayedImage()->size();
}

}  // namespace platform
