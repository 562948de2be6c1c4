/*
 * Follows a picture from its address through the scripted HTTP client and the cache file to the
 * view that shows it. Each test gets its own data directory and client, so request counts and
 * files on disk start from nothing. A call shows the placeholder at once; the picture arrives only
 * when settle() or advance() runs the clock. The checks therefore look at the view before and
 * after that step, recognising the placeholder by its name and a downloaded picture by its pixel
 * size.
 */
#include "ui/ImageViewCache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/util/ScopedAppContext.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/TestPictures.h"
#include "tests/ui/UiComponentsFixture.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using platform::Image;
using platform::ScriptedReply;

// A real PNG of w x h pixels.
std::string png(int w, int h) { return solidPng(w, h); }

// A small real PNG whose header claims 100000 x 100000 pixels.
std::string pngClaimingAHugeSize() {
  std::string bytes = png(4, 4);
  // In a PNG the 8-byte signature and the header chunk's length and type take 16 bytes, so the
  // width is at 16 and the height at 20. Both are big-endian: 0x000186A0 is 100000. The explicit
  // length 4 is needed because the value starts with a zero byte.
  for (std::size_t at : {16u, 20u}) bytes.replace(at, 4, std::string("\x00\x01\x86\xA0", 4));
  return bytes;
}

class ImageViewCacheTest : public UiComponentsTest {
 protected:
  void SetUp() override {
    UiComponentsTest::SetUp();
    // The process id and test name keep runs that go on side by side out of each other's folders.
    home_ = fs::temp_directory_path() / ("kdm-image-cache-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left this folder behind; its files would count
    // as cached pictures.
    fs::remove_all(home_);
    platform::environment().setDataDirectory(home_);
    http_ = std::make_shared<platform::ScriptedHttpClient>();
    previousHttp_ = platform::setHttpClient(http_);
    view_ = platform::makeView<platform::ImageView>();
  }
  void TearDown() override {
    // The shared client goes back first and the folder goes last, after the base has torn down
    // what may still use it.
    platform::setHttpClient(previousHttp_);
    UiComponentsTest::TearDown();
    fs::remove_all(home_);
  }
  // Lets the reply arrive, the bytes go through the image queue and the picture back to main.
  void settle() { advance(1); }
  std::string shownName() const { return view_->image() ? view_->image()->name() : "<none>"; }
  Image placeholder() const { return Image::named("brandPlaceholder"); }
  // Puts bytes where the cache will look for the address, without a download.
  void writeCache(const std::string& address, const std::string& bytes) {
    fs::create_directories(imageCacheFile(address).parent_path());
    std::ofstream(imageCacheFile(address), std::ios::binary) << bytes;
  }

  fs::path home_;
  std::shared_ptr<platform::ScriptedHttpClient> http_;
  std::shared_ptr<platform::HttpClient> previousHttp_;
  std::shared_ptr<platform::ImageView> view_;
};

TEST_F(ImageViewCacheTest, CacheFileIsNamedByTheAddressDigest) {
  const std::string address = "http://img.example.com/logo/12.png";
  EXPECT_EQ(imageCacheFile(address), home_ / "Library" / "Caches" / platform::md5Lower(address));
  // The query is part of the digest, so a new version of a picture gets a file of its own.
  EXPECT_NE(imageCacheFile(address), imageCacheFile(address + "?v=2"));
  EXPECT_EQ(imageCacheAddress("img.example.com/a.png"), "http://img.example.com/a.png");
  EXPECT_EQ(imageCacheAddress("https://img.example.com/a.png"), "https://img.example.com/a.png");
  EXPECT_EQ(imageCacheAddress("HTTP://img.example.com/a.png"), "HTTP://img.example.com/a.png");
}

// The pages' downloader: one per app context, its disk cache in the caches folder, apart from the
// image views' own file cache; a new context (the next launch) finds the picture on disk.
TEST_F(ImageViewCacheTest, TheDownloaderIsOnePerAppContextAndItsDiskCacheOutlivesIt) {
  const std::string address = "http://img.example.com/car/1.jpg";
  http_->replyTo("car/1.jpg", ScriptedReply::withBody(png(20, 10)));
  platform::ImageLoader& loader = sharedImageLoader();
  EXPECT_EQ(&loader, &sharedImageLoader());
  EXPECT_EQ(loader.diskFile(address).parent_path(), home_ / "Library" / "Caches" / kImageLoaderCacheFolder);
  loader.setImage(view_, address, placeholder());
  EXPECT_EQ(shownName(), "brandPlaceholder");
  settle();
  ASSERT_TRUE(view_->image());
  EXPECT_EQ(view_->image()->pixelWidth(), 20);
  // The loader's file is in its own folder; the image views' cache must not gain a copy.
  EXPECT_FALSE(fs::exists(imageCacheFile(address)));
  {
    ScopedAppContext nextLaunch;
    EXPECT_NE(&sharedImageLoader(), &loader);
    auto other = platform::makeView<platform::ImageView>();
    sharedImageLoader().setImage(other, address, placeholder());
    settle();
    ASSERT_TRUE(other->image());
    EXPECT_EQ(other->image()->pixelWidth(), 20);
  }
  // One request for both contexts: the second one's picture came from disk.
  EXPECT_EQ(http_->requestCount(), 1u);
}

TEST_F(ImageViewCacheTest, DownloadsOnceThenShowsTheCachedCopy) {
  http_->replyTo("img.example.com/logo.png", ScriptedReply::withBody(png(40, 30)));
  setImageViewFromCachesWithImageUrl(view_, "img.example.com/logo.png", placeholder());
  EXPECT_EQ(shownName(), "brandPlaceholder");  // at once
  settle();
  ASSERT_TRUE(view_->image());
  EXPECT_EQ(view_->image()->pixelWidth(), 40);
  ASSERT_EQ(http_->requestCount(), 1u);
  EXPECT_EQ(http_->requests()[0].absoluteUrl, "http://img.example.com/logo.png");
  EXPECT_TRUE(fs::exists(imageCacheFile("http://img.example.com/logo.png")));

  // Network down: the cached copy still shows, read and decoded off the main queue, without a
  // request.
  http_->replyTo("img.example.com", ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  auto other = platform::makeView<platform::ImageView>();
  // This time the address has its scheme, the first time it had none; both must lead to the same
  // cache file.
  setImageViewFromCachesWithImageUrl(other, "http://img.example.com/logo.png", placeholder());
  EXPECT_EQ(other->image()->name(), "brandPlaceholder");
  settle();
  ASSERT_TRUE(other->image());
  EXPECT_EQ(other->image()->pixelHeight(), 30);
  EXPECT_EQ(http_->requestCount(), 1u);
}

// The first three addresses cannot be requested at all, so they expect 0 requests. The others make
// one request each, and whatever comes back must neither replace the placeholder nor leave a file.
TEST_F(ImageViewCacheTest, FailuresKeepThePlaceholderAndCacheNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> url;
    std::optional<ScriptedReply> reply;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"no address", std::nullopt, std::nullopt, 0},
      {"empty address", std::string(), std::nullopt, 0},
      {"address that does not parse", std::string("img.example.com/a b.png"), std::nullopt, 0},
      {"not found", std::string("img.example.com/404.png"), ScriptedReply::withBody("missing", 404), 1},
      {"transport failure", std::string("img.example.com/down.png"),
       ScriptedReply::failure(platform::HttpError::Kind::TimedOut), 1},
      {"garbage bytes", std::string("img.example.com/garbage.png"),
       ScriptedReply::withBody(std::string("\x89PNG garbage\0\x01", 15)), 1},
      {"empty body", std::string("img.example.com/empty.png"), ScriptedReply::withBody(""), 1},
      {"truncated picture", std::string("img.example.com/cut.png"),
       ScriptedReply::withBody(png(64, 64).substr(0, png(64, 64).size() / 2)), 1},
      {"picture above the size limit", std::string("img.example.com/huge.png"),
       ScriptedReply::withBody(pngClaimingAHugeSize()), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rules of the earlier cases go, so a case is answered only by its own reply.
    http_->clearRules();
    // The client counts requests over the whole test, so each case compares the difference.
    const std::size_t before = http_->requestCount();
    if (c.reply && c.url) http_->replyTo(*c.url, *c.reply);
    setImageViewFromCachesWithImageUrl(view_, c.url, placeholder());
    settle();
    EXPECT_EQ(shownName(), "brandPlaceholder");
    EXPECT_EQ(http_->requestCount() - before, c.requests);
    // Without an address there is no cache file to look for.
    if (c.url && !c.url->empty()) {
      EXPECT_FALSE(fs::exists(imageCacheFile(imageCacheAddress(*c.url))));
    }
  }
  setImageViewFromCachesWithImageUrl(nullptr, "img.example.com/a.png", placeholder());  // no view: nothing
}

// A file's presence alone rules out a download, even when it cannot be decoded. The view then
// loses its placeholder too, and the log names the address without its query, which may hold a
// token.
TEST_F(ImageViewCacheTest, ACachedFileThatIsNoPictureLeavesTheViewWithoutAnImage) {
  const std::string address = "http://img.example.com/series/7.png?token=abc";
  const std::string whole = png(16, 16);
  // A download would succeed here, so the count of 0 below shows that none was tried.
  http_->replyTo("series/7.png", ScriptedReply::withBody(whole));
  const std::pair<const char*, std::string> cases[] = {
      {"text", "half a picture"},
      {"truncated picture", whole.substr(0, whole.size() / 2)},
      {"empty file", ""},
  };
  for (const auto& [name, cached] : cases) {
    SCOPED_TRACE(name);
    writeCache(address, cached);
    platform::LogCapture log;
    setImageViewFromCachesWithImageUrl(view_, address, placeholder());
    EXPECT_EQ(shownName(), "brandPlaceholder");  // until the file is read off the main queue
    settle();
    EXPECT_FALSE(view_->image());
    EXPECT_EQ(http_->requestCount(), 0u);  // the cached file stands: no download
    EXPECT_TRUE(log.contains("img.example.com/series/7.png"));
    EXPECT_FALSE(log.contains("token"));
  }
}

TEST_F(ImageViewCacheTest, ALateDownloadDoesNotReplaceANewerPicture) {
  // A reused cell: its picture view is given a second address before the first arrives.
  http_->replyTo("slow.png", ScriptedReply::withBody(png(10, 10)).after(2));
  http_->replyTo("fast.png", ScriptedReply::withBody(png(20, 20)));
  // The slow reply takes 2 seconds and the fast one has no delay, so advancing 3 lets both arrive,
  // the older request last. A width of 10 instead of 20 would mean that it had overwritten the
  // newer picture.
  setImageViewFromCachesWithImageUrl(view_, "img.example.com/slow.png", placeholder());
  setImageViewFromCachesWithImageUrl(view_, "img.example.com/fast.png", placeholder());
  advance(3);
  ASSERT_TRUE(view_->image());
  EXPECT_EQ(view_->image()->pixelWidth(), 20);
  // The slow picture is cached all the same, for the next view that wants it.
  EXPECT_TRUE(fs::exists(imageCacheFile("http://img.example.com/slow.png")));
}

// A write the disk refuses (a file size limit fails the flush as a full disk does) keeps nothing:
// no cache file that is no picture, no temporary file. Temporary files an earlier run left go when
// the cache opens.
TEST_F(ImageViewCacheTest, NoTemporaryFileOutlivesAWrite) {
  const fs::path caches = home_ / "Library" / "Caches";
  fs::create_directories(caches);
  // Only the ".part" suffix marks a file as temporary; "keep.png" beside it must survive the
  // clean-up.
  const fs::path leftover = caches / (platform::md5Lower("http://img.example.com/old.png") + ".part");
  std::ofstream(leftover).close();
  std::ofstream(caches / "keep.png") << png(2, 2);

  const std::string address = "http://img.example.com/car.png";
  http_->replyTo("img.example.com/car.png", ScriptedReply::withBody(png(120, 80)));
  // This call opens the cache, so the leftover is gone before the clock runs.
  setImageViewFromCachesWithImageUrl(view_, address, placeholder());
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(caches / "keep.png"));

  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit none = before;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again.
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  // The limit holds for the whole process, so it covers just this step, in which the picture
  // arrives and is written. It is lifted before the signal's handler returns, so no write meets
  // the limit with the default action in place.
  settle();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previousHandler);

  ASSERT_TRUE(view_->image());
  EXPECT_EQ(view_->image()->pixelWidth(), 120) << "the picture shows although it was not kept";
  EXPECT_FALSE(fs::exists(imageCacheFile(address)));
  // Looks for the suffix rather than one name, so a temporary file of any picture is found.
  for (const auto& entry : fs::directory_iterator(caches)) {
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
  }
}

}  // namespace
}  // namespace app::test
