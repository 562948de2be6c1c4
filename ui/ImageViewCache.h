// Pictures from web addresses for image views, in two ways:
// - the image downloader of the pages (the splash, photo strips and browsers, banners):
//   sharedImageLoader(), one picture loader with memory and disk caches per app context;
// - the image views' own file cache (brand, series and model logos): the placeholder shows at
//   once, a cached copy next, otherwise the picture is downloaded, kept in the cache and shown on
//   the main queue. It shares the picture decoder with the loader, not its downloads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"

namespace app {

inline constexpr const char* kImageDownloadQueueLabel = "com.dorvantel.image";
// The image downloader's disk cache: <caches>/ImageLoader, kept across launches.
inline constexpr const char* kImageLoaderCacheFolder = "ImageLoader";

// The pages' image downloader, made on first use in the current app context.
platform::ImageLoader& sharedImageLoader();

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
