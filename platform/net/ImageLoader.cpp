/*
 * Gives callers decoded pictures by trying memory, then a disk file, then HTTP. load() joins
 * callers of one address to a shared Load in loads_; readDisk() falls through to download(), whose
 * body goes to decodeDownload(), and finish() answers the waiters. The tables and the memory cache
 * have no lock and rely on the main queue, while file work and decoding run on the serial queue
 * and post their outcome back. A posted outcome is delivered only if loads_ still holds that very
 * Load, so cancelled work ends unheard.
 */
#include "platform/net/ImageLoader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace fs = std::filesystem;

// One address being fetched. Queued tasks and HTTP callbacks share ownership, so a Load can
// outlive its entry in loads_; being the same object as the entry, not having the same address, is
// what makes it current. The operation stays null until download() sets it, so during the disk
// read there is nothing to cancel.
struct ImageLoader::Load {
  std::string address;
  std::vector<Waiter> waiters;
  std::shared_ptr<HttpOperation> operation;
};

namespace {

// Marks a file still being written: isCacheFile() keeps such files out of size counts and
// trimming, and removePartFiles() finds leftovers by the same ending.
constexpr char kPartSuffix[] = ".part";

// Nullopt means the file could not be opened or read, which sends the caller to the network. An
// empty file gives an empty string instead and is left to the decoder to judge.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool isCacheFile(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_regular_file(ec) && !entry.path().filename().string().ends_with(kPartSuffix);
}

// Eight characters hold the longer of the two prefixes. Only that copy is lowercased, so an
// upper-case scheme passes while the address keeps its case as the cache key.
bool isWebAddress(const std::string& address) {
  std::string head = address.substr(0, 8);
  // Taken as unsigned char because tolower() is undefined for negative values, which bytes above
  // 127 become where char is signed.
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return (head.starts_with("http://") || head.starts_with("https://")) && isParsableURL(address);
}

// A status error becomes its number, as in "HTTP 404"; the fixed phrase keeps the reason from
// being empty when the transport gave none.
std::string describe(const HttpError& error) {
  if (error.kind == HttpError::Kind::HttpStatus) return "HTTP " + std::to_string(error.code);
  return error.text.empty() ? "transport failure" : error.text;
}

// Disk work, on the loader's queue only. The oldest files (by last use) go first.
void trimDisk(const fs::path& folder, std::size_t diskLimit) {
  struct Entry {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!isCacheFile(entry)) continue;
    std::error_code e1, e2;
    const auto size = entry.file_size(e1);
    const auto time = entry.last_write_time(e2);
    // A file whose size or time cannot be read is neither counted nor put up for removal.
    if (e1 || e2) continue;
    entries.push_back({entry.path(), time, size});
    total += size;
  }
  if (total <= diskLimit) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Equal times fall back to the path, so the order of removal does not depend on how the folder
    // was listed.
    return a.time != b.time ? a.time < b.time : a.path < b.path;
  });
  // With a limit of 100 and files of 60, 30 and 40 from oldest to newest, the total is 130;
  // removing the first leaves 70 and the loop stops. A file that cannot be deleted stays in the
  // total, so the next one is tried.
  for (const auto& entry : entries) {
    if (total <= diskLimit) break;
    if (fs::remove(entry.path, ec)) total -= entry.size;
  }
}

// Writes beside the target and then renames over it, so the final name never shows a half-written
// file; a process killed midway leaves only a part file.
void storeOnDisk(const fs::path& file, const std::string& bytes, std::size_t diskLimit) {
  const fs::path folder = file.parent_path();
  const fs::path part = file.string() + kPartSuffix;
  std::error_code ec;
  fs::create_directories(folder, ec);
  bool written = false;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Closing flushes the buffer, so a full disk shows in the stream state tested next; left to
      // the destructor, that failure would go unnoticed.
      out.close();
      written = static_cast<bool>(out);
    }
  }
  if (written) fs::rename(part, file, ec);
  // After a good write, ec holds the outcome of the rename. A folder that could not be made shows
  // up earlier, as a part file that would not open.
  if (!written || ec) {
    fs::remove(part, ec);
    logWarning("image cache file not written: " + file.filename().string());
    return;
  }
  trimDisk(folder, diskLimit);
}

}  // namespace

// Query and fragment go before the split at the first slash, and user and port are cut from the
// host part alone, so '@' or ':' in the path survives. For example, u:p@h:80/a?k=1 becomes h/a.
std::string hostAndPath(const std::string& address) {
  std::string rest = address;
  if (auto scheme = rest.find("://"); scheme != std::string::npos) rest.erase(0, scheme + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const auto slash = rest.find('/');
  std::string host = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? "" : rest.substr(slash);
  if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  // The last colon of a bare [::1] lies inside the brackets, with ']' after it, and is kept; in
  // [::1]:8080 no bracket follows the last colon, so just the port goes.
  if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    host.erase(colon);
  }
  return host + path;
}

void removePartFiles(const fs::path& folder) {
  std::error_code ec;
  // The error-code forms make a folder that does not exist yet an empty loop, and increment(ec)
  // replaces ++, which could throw.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->path().filename().string().ends_with(kPartSuffix) && it->is_regular_file(e)) fs::remove(it->path(), e);
  }
}

// ---- tickets -----------------------------------------------------------------------------------

void ImageLoader::Ticket::cancel() {
  // The flag is set before the loader is told, because the queued reply for a bad address has no
  // waiter to remove and checks only this flag. If the loader is gone, setting the flag is all
  // that happens.
  if (cancelled_) return;
  cancelled_ = true;
  if (auto loader = loader_.lock()) loader->cancel(address_, id_);
}

// ---- the loader --------------------------------------------------------------------------------

std::shared_ptr<ImageLoader> ImageLoader::make(fs::path diskFolder, Limits limits) {
  // The constructor is private, out of make_shared's reach, and the object must be owned by a
  // shared_ptr for weak_from_this() to work in load().
  return std::shared_ptr<ImageLoader>(new ImageLoader(std::move(diskFolder), limits));
}

// The clean-up task gets its own copy of the folder, since the loader may be destroyed before the
// task runs.
ImageLoader::ImageLoader(fs::path diskFolder, Limits limits)
    : diskFolder_(std::move(diskFolder)), limits_(limits), queue_(makeSerialQueue("com.dorvantel.imageloader")) {
  // A write killed or failed before its rename left a temporary file; the queue runs this before
  // any write of this loader.
  queue_->async([folder = diskFolder_] { removePartFiles(folder); });
}

ImageLoader::~ImageLoader() {
  // Completions do not run from here: the weak pointers held by callbacks and queued tasks have
  // already expired when the destructor starts.
  for (auto& [address, load] : loads_) {
    if (load->operation) load->operation->cancel();
  }
}

std::shared_ptr<ImageLoader::Ticket> ImageLoader::load(const std::string& address, Progress progress,
                                                       Completion completion) {
  auto ticket = std::make_shared<Ticket>();
  ticket->loader_ = weak_from_this();
  ticket->address_ = address;
  ticket->id_ = nextId_++;
  if (!isWebAddress(address)) {
    logWarning("image address is not a web address: " + hostAndPath(address));
    // Answering from a later turn of the queue lets the caller receive its ticket first, and so
    // still cancel.
    mainQueue().async([ticket, completion] {
      if (!ticket->isCancelled() && completion) completion({std::nullopt, Source::Network, "not a web address"});
    });
    return ticket;
  }
  if (auto image = memoryImage(address)) {
    if (completion) completion({std::move(image), Source::Memory, ""});
    return ticket;
  }
  // Indexing inserts a null pointer for an address not in flight, so a null slot means this caller
  // starts the work. Later callers only add a waiter, whatever stage the load has reached.
  auto& slot = loads_[address];
  const bool first = !slot;
  if (first) {
    slot = std::make_shared<Load>();
    slot->address = address;
  }
  slot->waiters.push_back({ticket->id_, std::move(progress), std::move(completion)});
  if (first) readDisk(slot);
  return ticket;
}

// A ticket may call this after its load has ended and another has begun for the same address. Ids
// are not reused, so no waiter matches and the newer load goes on.
void ImageLoader::cancel(const std::string& address, std::uint64_t id) {
  auto found = loads_.find(address);
  if (found == loads_.end()) return;
  auto load = found->second;
  std::erase_if(load->waiters, [id](const Waiter& w) { return w.id == id; });
  if (!load->waiters.empty()) return;
  // Nobody waits any more: stop the download (a disk read or decode under way just ends unseen).
  loads_.erase(found);
  // The entry is already out of the table, so whatever this cancel sets off finds the Load no
  // longer current, and a new request for the address starts afresh.
  if (load->operation) load->operation->cancel();
}

void ImageLoader::readDisk(const std::shared_ptr<Load>& load) {
  std::weak_ptr<ImageLoader> weak = weak_from_this();
  // The task copies the path and limits and locks the weak pointer only back on the main queue, so
  // the serial queue never becomes the loader's last owner.
  queue_->async([weak, load, file = diskFile(load->address), limits = limits_] {
    std::optional<Image> image;
    std::string damage;
    if (auto bytes = readFile(file)) {
      image = ImageDecoder::decode(*bytes, &damage, limits.maxPixels, limits.decodeSide);
      std::error_code ec;
      if (image) {
        fs::last_write_time(file, fs::file_time_type::clock::now(), ec);  // recently used: trimmed last
      } else {
        fs::remove(file, ec);
      }
    }
    mainQueue().async([weak, load, image = std::move(image), damage] {
      auto loader = weak.lock();
      if (!loader) return;
      auto found = loader->loads_.find(load->address);
      // Comparing the objects also catches a cancel followed by a new load of the same address,
      // which has an entry but a different Load.
      if (found == loader->loads_.end() || found->second != load) return;  // cancelled meanwhile
      // A file that was simply absent leaves damage empty, so an ordinary cache miss is not
      // logged.
      if (!damage.empty()) logWarning("image cache file dropped: " + hostAndPath(load->address) + " (" + damage + ")");
      if (image) {
        // Remembered before the completions run, so one that asks for the address again is
        // answered from memory if the picture fits there.
        loader->remember(load->address, *image);
        loader->finish(load, {image, Source::Disk, ""});
      } else {
        loader->download(load);
      }
    });
  });
}

void ImageLoader::download(const std::shared_ptr<Load>& load) {
  std::weak_ptr<ImageLoader> weak = weak_from_this();
  HttpRequest request;
  request.method = "GET";
  request.url = load->address;
  HttpCallbacks callbacks;
  callbacks.downloadProgress = [load](double fraction) {
    // The listeners are copied first because one of them may cancel a ticket or add a load,
    // changing the waiters during the loop.
    std::vector<Progress> listeners;
    for (const auto& w : load->waiters) {
      if (w.progress) listeners.push_back(w.progress);
    }
    for (const auto& progress : listeners) progress(fraction);
  };
  // A picture above the download limit is stopped as soon as its length is announced, or once the
  // bytes received pass the limit, rather than held whole in memory first.
  callbacks.responseHead = [weak, load](const HttpResponse& head) {
    auto loader = weak.lock();
    if (!loader || head.status < 200 || head.status > 299) return;
    const std::string length = head.header("Content-Length");
    std::size_t announced = 0;
    // The number must take up the whole header value. A missing, malformed or overflowing length
    // is ignored, and the count of received bytes decides instead.
    const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), announced);
    if (ec == std::errc() && end == length.data() + length.size() && announced > loader->limits_.maxDownloadBytes) {
      loader->refuseOversized(load, announced);
    }
  };
  // The running count lives in the lambda, hence mutable. The comparison is strict: with the
  // default limit, 16,777,216 bytes pass and one more is refused.
  callbacks.bodyPiece = [weak, load, received = std::size_t{0}](const std::string& piece) mutable {
    received += piece.size();
    auto loader = weak.lock();
    if (loader && received > loader->limits_.maxDownloadBytes) loader->refuseOversized(load, received);
  };
  callbacks.completion = [weak, load](const HttpResponse& response) {
    if (auto loader = weak.lock()) loader->decodeDownload(load, response.body);
  };
  callbacks.error = [weak, load](const HttpError& error) {
    if (auto loader = weak.lock()) loader->fail(load, describe(error));
  };
  load->operation = httpClient().start(std::move(request), std::move(callbacks));
}

void ImageLoader::decodeDownload(const std::shared_ptr<Load>& load, std::string bytes) {
  if (bytes.size() > limits_.maxDownloadBytes) {
    refuseOversized(load, bytes.size());
    return;
  }
  std::weak_ptr<ImageLoader> weak = weak_from_this();
  // The queue's task holds no loader: the loader may go while it runs (it then only stores).
  queue_->async([weak, load, bytes = std::move(bytes), file = diskFile(load->address), limits = limits_] {
    std::string error;
    std::optional<Image> image = ImageDecoder::decode(bytes, &error, limits.maxPixels, limits.decodeSide);
    // Stored only once it has decoded. The file keeps the downloaded bytes, not the pixels, so a
    // later read decodes them under the limits of that time.
    if (image) storeOnDisk(file, bytes, limits.diskBytes);
    mainQueue().async([weak, load, image = std::move(image), error] {
      auto loader = weak.lock();
      if (!loader) return;
      // Done before the check on the Load, unlike in readDisk(): a picture whose callers all left
      // during decoding can still serve the next request from memory.
      if (image) loader->remember(load->address, *image);
      auto found = loader->loads_.find(load->address);
      if (found == loader->loads_.end() || found->second != load) return;
      if (image) {
        loader->finish(load, {image, Source::Network, ""});
      } else {
        loader->fail(load, error);
      }
    });
  });
}

// One download can come here more than once, from its head and from later pieces; the table check
// lets only the first report a failure.
void ImageLoader::refuseOversized(const std::shared_ptr<Load>& load, std::size_t bytes) {
  if (load->operation) load->operation->cancel();
  auto found = loads_.find(load->address);
  if (found == loads_.end() || found->second != load) return;  // already ended
  fail(load, "picture too large (" + std::to_string(bytes) + " bytes)");
}

// The source is Network because a missing or damaged disk file leads on to download() instead of
// failing here.
void ImageLoader::fail(const std::shared_ptr<Load>& load, const std::string& error) {
  logWarning("image load failed: " + hostAndPath(load->address) + " (" + error + ")");
  finish(load, {std::nullopt, Source::Network, error});
}

// The entry is erased before any completion runs, so a completion that loads the same address
// starts a new Load instead of joining one that has ended.
void ImageLoader::finish(const std::shared_ptr<Load>& load, Result result) {
  auto found = loads_.find(load->address);
  if (found != loads_.end() && found->second == load) loads_.erase(found);
  // Callers may start or cancel loads from their completions: work on a copy.
  const std::vector<Waiter> waiters = std::move(load->waiters);
  // A moved-from vector has no promised contents; clearing it makes sure late progress finds no
  // listeners.
  load->waiters.clear();
  for (const auto& w : waiters) {
    if (w.completion) w.completion(result);
  }
}

// ---- memory cache ------------------------------------------------------------------------------

namespace {

// Four bytes for each RGBA pixel: 1000 x 500 costs 2,000,000. Adding and dropping a picture must
// give the same cost, or memoryBytes_ would drift.
std::size_t costOf(const Image& image) {
  return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

}  // namespace

std::optional<Image> ImageLoader::memoryImage(const std::string& address) {
  auto found = memoryIndex_.find(address);
  if (found == memoryIndex_.end()) return std::nullopt;
  // Splicing moves the node to the front without copying the picture, and its iterator stays
  // valid, so the index needs no change.
  memory_.splice(memory_.begin(), memory_, found->second);
  return found->second->second;
}

void ImageLoader::remember(const std::string& address, const Image& image) {
  const std::size_t cost = costOf(image);
  // An old entry goes first, with its cost, even when the new picture then proves too big to keep.
  if (auto found = memoryIndex_.find(address); found != memoryIndex_.end()) {
    memoryBytes_ -= costOf(found->second->second);
    memory_.erase(found->second);
    memoryIndex_.erase(found);
  }
  if (cost > limits_.memoryBytes) return;  // would push out everything else
  memory_.emplace_front(address, image);
  memoryIndex_[address] = memory_.begin();
  memoryBytes_ += cost;
  // With a limit of 100 and 90 held, adding 30 makes 120, and pictures leave from the back until
  // at most 100 remain. The new one fits by itself and sits in front, so it stays.
  while (memoryBytes_ > limits_.memoryBytes && !memory_.empty()) {
    memoryBytes_ -= costOf(memory_.back().second);
    // The key is read from the last node, so the index entry must go before the node does.
    memoryIndex_.erase(memory_.back().first);
    memory_.pop_back();
  }
}

std::size_t ImageLoader::memoryBytes() const { return memoryBytes_; }

void ImageLoader::clearMemory() {
  memory_.clear();
  memoryIndex_.clear();
  memoryBytes_ = 0;
}

// ---- disk cache --------------------------------------------------------------------------------

fs::path ImageLoader::diskFile(const std::string& address) const { return diskFolder_ / md5Lower(address); }

// Counted from the folder on each call, so a folder not yet made gives 0.
std::size_t ImageLoader::diskBytes() const {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(diskFolder_, ec)) {
    std::error_code e;
    if (isCacheFile(entry)) total += entry.file_size(e);
  }
  return static_cast<std::size_t>(total);
}

// ---- image views -------------------------------------------------------------------------------

void ImageLoader::setImage(const std::shared_ptr<ImageView>& view, const std::string& address,
                           std::optional<Image> placeholder, Progress progress, Completion completion) {
  if (!view) return;
  cancelImage(*view);
  // Nothing tells the loader that a view has died, so expired bindings are swept out whenever a
  // picture is set.
  std::erase_if(bindings_, [](const auto& entry) { return entry.second.view.expired(); });
  view->setImage(placeholder);
  if (address.empty()) return;
  const ImageView* key = view.get();
  // Entered before load() because a memory hit runs the completion inside that call, and the
  // completion must find the binding to remove it.
  bindings_[key] = {view, address, nullptr};
  std::weak_ptr<ImageView> weakView = view;
  std::weak_ptr<ImageLoader> weak = weak_from_this();
  auto ticket = load(address, std::move(progress),
                     [weak, weakView, key, address, placeholder = std::move(placeholder), completion](const Result& result) {
                       if (auto loader = weak.lock()) {
                         auto found = loader->bindings_.find(key);
                         if (found != loader->bindings_.end() && found->second.address == address) loader->bindings_.erase(found);
                       }
                       if (auto v = weakView.lock()) v->setImage(result.image ? result.image : placeholder);
                       if (completion) completion(result);
                     });
  // Looked up again because the completion may have erased or replaced the binding during load();
  // a finished load then leaves no ticket behind.
  if (auto found = bindings_.find(key); found != bindings_.end() && found->second.address == address) {
    found->second.ticket = std::move(ticket);
  }
}

void ImageLoader::cancelImage(const ImageView& view) {
  auto found = bindings_.find(&view);
  if (found == bindings_.end()) return;
  auto ticket = std::move(found->second.ticket);
  bindings_.erase(found);
  if (ticket) ticket->cancel();
}

}  // namespace platform
