#include "ui/ImageViewCache.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "core/util/AppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/ImageLoader.h"

namespace app {

namespace fs = std::filesystem;
using platform::Image;
using platform::ImageView;

namespace {

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr char kPartSuffix[] = ".part";

// One write: through a temporary file of its own in the same folder, renamed over the cache file,
// so a reader never sees half a picture. The temporary file goes on every failure (a full disk
// shows when the buffered bytes are flushed at the close).
bool writeOnce(const fs::path& path, const fs::path& tmp, const std::string& bytes, std::error_code& ec) {
  fs::create_directories(path.parent_path(), ec);
  bool written = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.close();
      written = !out.fail();
    }
  }
  ec.clear();
  if (written) fs::rename(tmp, path, ec);
  if (written && !ec) return true;
  std::error_code removeError;
  fs::remove(tmp, removeError);
  if (!written && !ec) {
    std::error_code gone;
    ec = std::make_error_code(fs::is_directory(path.parent_path(), gone) ? std::errc::io_error
                                                                         : std::errc::no_such_file_or_directory);
  }
  return false;
}

// Two views that want one picture download it twice, and their writes may overlap: each has a
// temporary file of its own, and the last rename wins with the same bytes. A clear of the caches
// may take the temporary file (or the folder) from under a write: it is written once more.
bool writeAtomically(const fs::path& path, const std::string& bytes) {
  static std::atomic<std::uint64_t> writes{0};
  const fs::path tmp = path.string() + "." + std::to_string(writes.fetch_add(1)) + kPartSuffix;
  std::error_code ec;
  if (writeOnce(path, tmp, bytes, ec)) return true;
  if (ec != std::errc::no_such_file_or_directory) return false;
  return writeOnce(path, tmp, bytes, ec);
}

// The temporary files a killed or failed write left in the cache folder, removed once per app
// context before its first picture is looked for (no write of this context is under way yet).
struct LeftoverSweep {
  LeftoverSweep() { platform::removePartFiles(platform::environment().cachesDirectory()); }
};

// The address each view asked for last, so a late download never replaces a newer picture
// (cells are reused while their pictures load).
struct Latest {
  std::weak_ptr<ImageView> view;
  std::string address;
};

std::map<const ImageView*, Latest>& latestAddresses() {
  static std::map<const ImageView*, Latest> latest;
  return latest;
}

void remember(const std::shared_ptr<ImageView>& view, const std::string& address) {
  auto& latest = latestAddresses();
  std::erase_if(latest, [](const auto& entry) { return entry.second.view.expired(); });
  latest[view.get()] = {view, address};
}

bool stillWanted(const std::shared_ptr<ImageView>& view, const std::string& address) {
  auto& latest = latestAddresses();
  auto it = latest.find(view.get());
  return it != latest.end() && it->second.view.lock() == view && it->second.address == address;
}

void download(const std::weak_ptr<ImageView>& weak, const std::string& address, const fs::path& file,
              const std::shared_ptr<platform::Queue>& queue, const std::optional<Image>& placeHolder) {
  platform::HttpRequest request;
  request.method = "GET";
  request.url = address;
  platform::HttpCallbacks callbacks;
  callbacks.completion = [weak, address, file, queue, placeHolder](const platform::HttpResponse& response) {
    queue->async([weak, address, file, placeHolder, bytes = response.body] {
      std::string damage;
      std::optional<Image> image = platform::ImageDecoder::decode(bytes, &damage);
      if (!image) platform::logWarning("downloaded image unusable: " + platform::hostAndPath(address) + " (" + damage + ")");
      if (image && !writeAtomically(file, bytes)) platform::logWarning("image cache not written: " + file.string());
      platform::mainQueue().async([weak, address, placeHolder, image = std::move(image)] {
        auto v = weak.lock();
        if (!v || !stillWanted(v, address)) return;
        v->setImage(image ? image : placeHolder);
      });
    });
  };
  callbacks.error = [address](const platform::HttpError& error) {
    platform::logWarning("image download failed: " + platform::hostAndPath(address) + " (" + error.text + ")");
  };
  platform::httpClient().start(std::move(request), std::move(callbacks));
}

// The context's loader (owned through a shared pointer: the loader hands out weak references to
// itself).
struct SharedImageLoader {
  std::shared_ptr<platform::ImageLoader> loader =
      platform::ImageLoader::make(platform::environment().cachesDirectory() / kImageLoaderCacheFolder);
};

}  // namespace

platform::ImageLoader& sharedImageLoader() { return *AppContext::current().shared<SharedImageLoader>().loader; }

std::string imageCacheAddress(const std::string& url) {
  const std::string lower = platform::asciiLower(url.substr(0, 8));
  if (lower.starts_with("http://") || lower.starts_with("https://")) return url;
  return "http://" + url;
}

fs::path imageCacheFile(const std::string& address) {
  return platform::environment().cachesDirectory() / platform::md5Lower(address);
}

void setImageViewFromCachesWithImageUrl(const std::shared_ptr<ImageView>& view, const std::optional<std::string>& url,
                                        std::optional<Image> placeHolder) {
  if (!view) return;
  view->setImage(placeHolder);
  if (!url || url->empty()) {
    remember(view, "");
    return;
  }
  AppContext::current().shared<LeftoverSweep>();
  const std::string address = imageCacheAddress(*url);
  remember(view, address);
  if (!platform::isParsableURL(address)) {
    platform::logWarning("image address does not parse: " + platform::hostAndPath(address));
    return;
  }
  const fs::path file = imageCacheFile(address);
  auto queue = platform::makeSerialQueue(kImageDownloadQueueLabel);
  std::weak_ptr<ImageView> weak = view;
  // The cache file is read and decoded on the queue; without one the picture is downloaded.
  queue->async([weak, address, file, queue, placeHolder] {
    auto bytes = readFile(file);
    if (!bytes) {
      // Downloaded even when the view wants another picture by now: the next view may want it.
      platform::mainQueue().async([weak, address, file, queue, placeHolder] { download(weak, address, file, queue, placeHolder); });
      return;
    }
    // A cached file is shown as it is, without the network; one that is not a picture leaves
    // the view without an image.
    std::string damage;
    auto image = platform::ImageDecoder::decode(*bytes, &damage);
    if (!image) platform::logWarning("cached image unusable: " + platform::hostAndPath(address) + " (" + damage + ")");
    platform::mainQueue().async([weak, address, image = std::move(image)] {
      auto v = weak.lock();
      if (v && stillWanted(v, address)) v->setImage(image);
    });
  });
}

}  // namespace app
