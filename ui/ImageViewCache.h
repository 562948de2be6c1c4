// Loads a picture into an image view from a web address through a file cache of its own: the
// placeholder shows at once, a cached copy next, otherwise the picture is downloaded, kept in the
// cache and shown on the main queue.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace app {

inline constexpr const char* kImageDownloadQueueLabel = "com.dorvantel.image";

// The address fetched for `url`: unchanged when it begins with "http://" or "https://" (any
// case), else "http://" in front.
std::string imageCacheAddress(const std::string& url);
// The cache file of an address: <home>/Library/Caches/<lower-hex MD5 of the full address>.
std::filesystem::path imageCacheFile(const std::string& address);

// `url` none or empty: only the placeholder. A cached file is shown at once, without the network;
// one that is not a picture leaves the view without an image. An address that does not parse, a
// failed download or bytes that are no picture leave the placeholder and write nothing to the
// cache. When the view is given another address before a download ends, the late picture is not
// shown. Log lines name the host and path only.
void setImageViewFromCachesWithImageUrl(const std::shared_ptr<platform::ImageView>& view,
                                        const std::optional<std::string>& url,
                                        std::optional<platform::Image> placeHolder);

}  // namespace app
