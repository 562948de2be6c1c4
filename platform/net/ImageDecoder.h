// Turns the bytes of a PNG or JPEG picture into an image with its pixels (straight RGBA, 8 bits
// each), for the picture loader, the image views' own file cache and the renderer. Pure and
// thread-safe: decoding runs off the main queue.
//
// Anything that is not a whole, sound picture is refused with a reason: other formats, damaged or
// truncated data, and pictures with more pixels than the limit (counted at the size they are
// decoded at) or a side longer than kMaxSide (their size is read from the header first, so a small
// file that claims a huge picture is refused before any memory is taken).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Image.h"

namespace platform {

class ImageDecoder {
 public:
  // 4096 x 4096: far above any photo the marketplace serves (64 MB once decoded).
  static constexpr std::size_t kDefaultMaxPixels = 4096 * 4096;
  // No side of a picture may be longer, whatever its area: a thin picture of a few pixels' width
  // still costs the JPEG decoder its full length in working memory and time.
  static constexpr std::size_t kMaxSide = 8192;

  // The picture, or nullopt with the reason in `error` (when given). With `fitSide`, a JPEG
  // whose longer side is at least twice that is decoded scaled down (by 1/2, 1/4 or 1/8, the
  // smallest that keeps its longer side at or above `fitSide`): the size it can be shown at; and
  // one that would still have more than `maxPixels` is decoded smaller, down to 1/8, to fit them.
  static std::optional<Image> decode(std::string_view bytes, std::string* error = nullptr,
                                     std::size_t maxPixels = kDefaultMaxPixels, std::size_t fitSide = 0);
  // The pixels of `image`, for whatever works on them (a resize, an encoder): the image itself
  // when it has them; else its encoded bytes decoded with the limits of decode, its size in
  // points kept (a JPEG decoded scaled down gets a smaller scale). With `fitSide` (in pixels) a
  // JPEG is decoded as for decode; without, as whole as the pixel cap allows, stepping down to
  // 1/8 before it is refused. Nullopt, with the reason, for an image without pixels or bytes
  // and for bytes that are no sound picture.
  static std::optional<Image> pixelsOf(const Image& image, std::size_t fitSide = 0, std::string* error = nullptr);
  // True when the bytes begin like a PNG or a JPEG (nothing else is tried).
  static bool looksLikePicture(std::string_view bytes);
};

}  // namespace platform
