// The picture loader: web addresses to decoded pictures, for image views (cells, strips, logos,
// the splash) and for the photo browser, which also wants progress.
//
// A picture is looked for in three places, in order: a memory cache of decoded pictures bounded
// in bytes (least recently used first out), a disk cache of the downloaded files bounded in bytes
// (one file per address, named by the lower-hex MD5 of the address; it outlives the process, so a
// picture fetched at an earlier launch needs no network), and the network (through httpClient()).
// However many callers ask for one address at a time, it is read from disk or downloaded once and
// every caller gets the result. Decoding and disk work run on the loader's own serial queue.
//
// Everything is called on the main queue, and every callback runs there: at once for a memory hit,
// later otherwise. A failed load (an address that does not parse, a transport failure or an HTTP
// error status, bytes that are no picture or a damaged or truncated one, a picture above the size
// limits: a download is stopped as soon as its length or its bytes so far pass the limit) gives no
// image, logs one line naming the host and path only (never the query, which may
// carry a session), and caches nothing. A disk file that vanished or went bad is fetched again.
//
// For image views, setImage() shows the placeholder at once and the picture when it comes; a view
// given another address (a reused cell) cancels its earlier load, and the download itself stops
// when nobody else waits for it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoder.h"
#include "platform/ui/Image.h"

namespace platform {

// "host/path" of an address: scheme, user, port, query and fragment left out. For log lines.
std::string hostAndPath(const std::string& address);

// Removes the "*.part" files in `folder`: the temporary files of cache writes that were killed or
// failed before their rename. For a cache that no write is using yet.
void removePartFiles(const std::filesystem::path& folder);

class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
 public:
  struct Limits {
    std::size_t memoryBytes = 48u << 20;  // decoded pixels kept in memory
    std::size_t diskBytes = 128u << 20;   // downloaded files kept on disk
    std::size_t maxDownloadBytes = 16u << 20;
    std::size_t maxPixels = ImageDecoder::kDefaultMaxPixels;
    // The longest side a picture is ever shown at, in pixels; a JPEG far larger is decoded
    // scaled down towards it (0: at full size).
    std::size_t decodeSide = 0;
  };

  enum class Source { Memory, Disk, Network };

  struct Result {
    std::optional<Image> image;  // none on failure
    Source source = Source::Network;
    std::string error;  // why there is no image
  };

  using Completion = std::function<void(const Result&)>;
  using Progress = std::function<void(double fraction)>;

  // One caller's interest in a load; cancel() (or dropping every handle and calling cancel on
  // none) means its callbacks never run.
  class Ticket {
   public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    const std::string& address() const { return address_; }

   private:
    friend class ImageLoader;
    std::weak_ptr<ImageLoader> loader_;
    std::string address_;
    std::uint64_t id_ = 0;
    bool cancelled_ = false;
  };

  // The disk cache lives in `diskFolder` (made when first written).
  static std::shared_ptr<ImageLoader> make(std::filesystem::path diskFolder, Limits limits);
  static std::shared_ptr<ImageLoader> make(std::filesystem::path diskFolder) { return make(std::move(diskFolder), Limits{}); }
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Loads `address`. Progress (network only, 0..1) and the completion run on the main queue; a
  // memory hit completes before this returns.
  std::shared_ptr<Ticket> load(const std::string& address, Progress progress, Completion completion);
  std::shared_ptr<Ticket> load(const std::string& address, Completion completion) {
    return load(address, {}, std::move(completion));
  }

  // Shows `placeholder` in `view` at once, then the picture of `address` when it comes (the
  // placeholder stays on failure). An empty address only shows the placeholder. Any earlier load
  // of the view is cancelled. `completion`, when given, runs after the view has been set.
  void setImage(const std::shared_ptr<ImageView>& view, const std::string& address, std::optional<Image> placeholder,
                Progress progress = {}, Completion completion = {});
  // Cancels the view's load (a cell going off screen); its image stays as it is.
  void cancelImage(const ImageView& view);

  // The decoded picture when it is in memory (no disk or network).
  std::optional<Image> memoryImage(const std::string& address);
  // The disk cache file of an address (it may not exist).
  std::filesystem::path diskFile(const std::string& address) const;

  std::size_t memoryBytes() const;
  // Bytes in the disk folder's cache files now.
  std::size_t diskBytes() const;
  void clearMemory();
  // Addresses being read or downloaded now.
  std::size_t loadsInFlight() const { return loads_.size(); }

  const Limits& limits() const { return limits_; }

 private:
  struct Waiter {
    std::uint64_t id;
    Progress progress;
    Completion completion;
  };
  struct Load;
  struct Binding {
    std::weak_ptr<ImageView> view;
    std::string address;
    std::shared_ptr<Ticket> ticket;
  };

  ImageLoader(std::filesystem::path diskFolder, Limits limits);

  void cancel(const std::string& address, std::uint64_t id);
  void readDisk(const std::shared_ptr<Load>& load);
  void download(const std::shared_ptr<Load>& load);
  void decodeDownload(const std::shared_ptr<Load>& load, std::string bytes);
  void finish(const std::shared_ptr<Load>& load, Result result);
  void fail(const std::shared_ptr<Load>& load, const std::string& error);
  // Stops a download that has grown past maxDownloadBytes (or says it will).
  void refuseOversized(const std::shared_ptr<Load>& load, std::size_t bytes);
  void remember(const std::string& address, const Image& image);

  const std::filesystem::path diskFolder_;
  const Limits limits_;
  std::shared_ptr<Queue> queue_;
  std::uint64_t nextId_ = 1;
  std::map<std::string, std::shared_ptr<Load>> loads_;

  // Memory cache, newest first.
  std::list<std::pair<std::string, Image>> memory_;
  std::map<std::string, std::list<std::pair<std::string, Image>>::iterator> memoryIndex_;
  std::size_t memoryBytes_ = 0;

  std::map<const ImageView*, Binding> bindings_;
};

}  // namespace platform
