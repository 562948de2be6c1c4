// Images as values, and the image view. The stand-in draws nothing, so an image is what code and
// tests can ask of it: its name and cap insets (for named, stretchable images), its size, and
// optionally its pixels (RGBA, 8 bits each) or the encoded bytes it was made from.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

enum class ImageResizingMode { Tile, Stretch };
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

class Image {
 public:
  Image() = default;

  // A named application image. Its size is the one registered for the name, else the size of its
  // art when the art has one of its own (a picture shown as it is), else {0, 0} (icons and
  // backgrounds, drawn into the box they are given).
  static Image named(const std::string& name);
  static void registerNamedImageSize(const std::string& name, Size size);
  // Forgets the registered sizes; the art's own stay.
  static void resetNamedImages();
  // The names whose art has a size of its own.
  static std::vector<std::string> namesWithArtSize();
  // An image of `width` x `height` pixels; `rgba` must hold 4 bytes per pixel (else nullopt).
  static std::optional<Image> withPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale = 1);
  // An image filled with one colour.
  static Image solid(Color color, Size size);
  // Encoded PNG or JPEG bytes; the size is read from the header. Anything else gives nullopt.
  static std::optional<Image> fromData(const std::string& data, double scale = 1);

  const std::string& name() const { return name_; }
  Size size() const { return size_; }  // points
  double scale() const { return scale_; }
  EdgeInsets capInsets() const { return capInsets_; }
  ImageResizingMode resizingMode() const { return resizingMode_; }
  ImageRenderingMode renderingMode() const { return renderingMode_; }
  bool hasPixels() const { return pixels_ != nullptr; }
  const std::vector<std::uint8_t>* pixels() const { return pixels_.get(); }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  const std::string* data() const { return data_.get(); }
  std::optional<Color> fillColor() const { return fill_; }

  // A copy that stretches (or tiles) between the caps.
  Image resizableImage(EdgeInsets caps, ImageResizingMode mode = ImageResizingMode::Tile) const;
  // The platform's left/top cap form: right = width - left - 1, bottom = height - top - 1.
  Image stretchableImage(double leftCapWidth, double topCapHeight) const;
  Image withRenderingMode(ImageRenderingMode mode) const;

  friend bool operator==(const Image& a, const Image& b);

 private:
  std::string name_;
  Size size_;
  double scale_ = 1;
  EdgeInsets capInsets_;
  ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
  ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
  std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  std::shared_ptr<const std::string> data_;
  std::optional<Color> fill_;
};

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(Rect frame);
  explicit ImageView(std::optional<Image> image);
  std::string className() const override { return "ImageView"; }

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image) { image_ = std::move(image); }
  const std::optional<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::optional<Image> image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }
  // The image shown now (the highlighted one while highlighted, when set).
  const std::optional<Image>& displayedImage() const;

  // Frame animation: the images cycle once per animationDuration (default: 1/30 s per image).
  const std::vector<Image>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<Image> images) { animationImages_ = std::move(images); }
  Seconds animationDuration() const;
  void setAnimationDuration(Seconds d) { animationDuration_ = d; }
  int animationRepeatCount() const { return repeatCount_; }  // 0: forever
  void setAnimationRepeatCount(int n) { repeatCount_ = n < 0 ? 0 : n; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;
  // The animation frame shown now on the scheduler's clock (nullopt when not animating).
  std::optional<std::size_t> currentAnimationFrame() const;

  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override;

 private:
  std::optional<Image> image_;
  std::optional<Image> highlightedImage_;
  bool highlighted_ = false;
  std::vector<Image> animationImages_;
  Seconds animationDuration_ = 0;
  int repeatCount_ = 0;
  std::optional<Seconds> animationStart_;
};

}  // namespace platform
