// One document photo to the image-upload service (the image engine's own address), as a JPEG at
// quality 0.7 under "pic"; the reply names where the service keeps it.
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "platform/ui/Image.h"

namespace app {

// The upload key the service expects with "app" "mobile".
inline constexpr char kImageUploadKey[] = "m8qe5tz0hw1rk7ua";

class KDMUploadImageAPI : public KDMNetworkAPIBase {
 public:
  static constexpr double kJpegQuality = 0.7;

  KDMUploadImageAPI(platform::Image image, std::string app, std::string key);
  std::string className() const override { return "KDMUploadImageAPI"; }
  // "app", "key" and the JPEG under "pic" as a file part; without "pic" when the picture cannot
  // be encoded (see canEncode).
  KDMParams params() const override;
  // False for a picture without pixels to encode (or bytes that do not decode): such an upload
  // must not be sent.
  bool canEncode() const { return jpeg_.has_value(); }

 private:
  std::string app_, key_;
  std::optional<std::string> jpeg_;
};

class KDMUploadImageResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // The reply's "pic" as text; none when absent or not a text or number.
  const std::optional<std::string>& imageURI() const { return imageURI_; }

 private:
  std::optional<std::string> imageURI_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMUploadImageResponse);

// The picture's pixels as JPEG bytes at `quality` (0 to 1); a picture given as PNG or JPEG bytes
// is decoded first. None for a picture without pixels or whose bytes do not decode.
std::optional<std::string> jpegRepresentation(const platform::Image& image, double quality);

}  // namespace app
