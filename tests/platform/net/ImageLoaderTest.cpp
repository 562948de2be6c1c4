// The picture loader with the demo marketplace serving pictures over real loopback HTTP.
#include "platform/net/ImageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "demo/PictureEndpoints.h"
#include "platform/foundation/Log.h"
#include "platform/net/CurlHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
using namespace ::platform;
namespace {

namespace fs = std::filesystem;
using Source = ImageLoader::Source;

// Runs a real loader against the demo server and judges it by three things: the source each result
// names, what stays in memory and on disk, and how many requests reached the server. Results come
// through callbacks on the main loop, so a test starts a load and then pumps the loop with
// runMainUntil() until its callback has fired. Faults are set on the server by path, before the
// load they are meant for. Tests that need other limits or a restart make their own loader over
// `folder_` or a folder inside it.
class ImageLoaderTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    demo::installPictureEndpoints(server());
    // setHttpClient() hands back the client it replaces; it is kept so that TearDown() can put it
    // back for later tests.
    previousHttp_ = setHttpClient(std::make_shared<CurlHttpClient>());
    loader_ = ImageLoader::make(folder_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp(): the loader goes while the client it worked with is
    // still installed, and the base with its server goes last.
    loader_.reset();
    setHttpClient(previousHttp_);
    LiveServerTestBase::TearDown();
  }

  std::string picture(const std::string& name) const { return url("/images/" + name); }
  // Loads through `loader` and waits (bounded) for the result.
  ImageLoader::Result fetch(ImageLoader& loader, const std::string& address) {
    // The callback may fire inside load(), on a memory hit, or later while the loop is pumped; the
    // optional covers both. On a timeout the test is marked failed and an empty Result is
    // returned, so callers can read it without a check of their own.
    std::optional<ImageLoader::Result> result;
    loader.load(address, [&](const ImageLoader::Result& r) { result = r; });
    EXPECT_TRUE(runMainUntil([&] { return result.has_value(); })) << "no picture in time: " << address;
    return result.value_or(ImageLoader::Result{});
  }
  ImageLoader::Result fetch(const std::string& address) { return fetch(*loader_, address); }
  // Counted on the server's side, so a picture that came from memory or disk leaves the number as
  // it was.
  std::size_t requestsFor(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server_->requests()) n += r.path == path;
    return n;
  }

  // Initialised while the fixture is constructed, after the base part but before SetUp(), so
  // dataFolder() has to work by then.
  const fs::path folder_ = dataFolder() / "pictures";
  std::shared_ptr<HttpClient> previousHttp_;
  std::shared_ptr<ImageLoader> loader_;
};

TEST_F(ImageLoaderTest, ComesFromTheNetworkThenMemoryThenDisk) {
  const std::string address = picture("car_1.jpg");
  std::vector<double> progress;
  std::optional<ImageLoader::Result> first;
  loader_->load(address, [&](double f) { progress.push_back(f); }, [&](const ImageLoader::Result& r) { first = r; });
  ASSERT_TRUE(runMainUntil([&] { return first.has_value(); }));
  ASSERT_TRUE(first->image) << first->error;
  EXPECT_EQ(first->source, Source::Network);
  EXPECT_EQ(first->image->size(), (Size{320, 240}));
  EXPECT_TRUE(first->image->hasPixels());
  ASSERT_FALSE(progress.empty());
  // Compared exactly: the last report must be 1.0 itself, not a fraction close to it.
  EXPECT_EQ(progress.back(), 1.0);
  // There is no wait before this check, so the file must be in place by the time the network
  // result is delivered.
  EXPECT_TRUE(fs::exists(loader_->diskFile(address)));

  // A memory hit completes before load() returns.
  std::optional<ImageLoader::Result> second;
  loader_->load(address, [&](const ImageLoader::Result& r) { second = r; });
  ASSERT_TRUE(second && second->image);
  EXPECT_EQ(second->source, Source::Memory);
  // The decoded size counts, four bytes a pixel: 320 x 240 x 4 = 307200, whatever the length of
  // the JPEG. The second load must not add to it.
  EXPECT_EQ(loader_->memoryBytes(), 320u * 240u * 4u);

  // Only memory is emptied, so the next load has to read the file and decode it again.
  loader_->clearMemory();
  const auto third = fetch(address);
  ASSERT_TRUE(third.image);
  EXPECT_EQ(third.source, Source::Disk);
  EXPECT_EQ(*third.image, *first->image);
  EXPECT_EQ(requestsFor("/images/car_1.jpg"), 1u);
}

TEST_F(ImageLoaderTest, TwoViewsAskingForOneAddressShareOneDownload) {
  server().setFault("/images/*", demo::Fault::slow(0.3));  // both ask while it is on its way
  auto a = makeView<ImageView>(), b = makeView<ImageView>();
  const auto placeholder = Image::named("car_placeholder");
  loader_->setImage(a, picture("car_2.png"), placeholder);
  loader_->setImage(b, picture("car_2.png"), placeholder);
  EXPECT_EQ(a->image()->name(), "car_placeholder");
  // Downloads are counted here, not the views waiting for them.
  EXPECT_EQ(loader_->loadsInFlight(), 1u);
  // The named placeholder has no pixels, so hasPixels() tells the downloaded picture from it.
  ASSERT_TRUE(runMainUntil([&] { return a->image()->hasPixels() && b->image()->hasPixels(); }));
  EXPECT_EQ(*a->image(), *b->image());
  EXPECT_EQ(requestsFor("/images/car_2.png"), 1u);
}

TEST_F(ImageLoaderTest, AReusedViewCancelsItsEarlierPicture) {
  server().setFault("/images/slow.jpg", demo::Fault::slow(1.0));
  auto cell = makeView<ImageView>();
  int finished = 0;
  loader_->setImage(cell, picture("slow.jpg"), std::nullopt, {}, [&](const ImageLoader::Result&) { ++finished; });
  // Waits until the server has the request, so that the reuse below cancels a download already
  // under way.
  ASSERT_TRUE(runMainUntil([&] { return requestsFor("/images/slow.jpg") == 1; }));
  // The cell scrolls off and comes back for another car.
  std::optional<ImageLoader::Result> fast;
  loader_->setImage(cell, picture("fast.jpg"), std::nullopt, {}, [&](const ImageLoader::Result& r) { fast = r; });
  ASSERT_TRUE(runMainUntil([&] { return fast.has_value(); }));
  ASSERT_TRUE(fast->image);
  // A copy, not a reference, so that a late change to the cell would show in the comparison below.
  const Image shown = *cell->image();
  runMainFor(1.5);  // the slow reply would have come by now
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(*cell->image(), shown);
  EXPECT_EQ(loader_->loadsInFlight(), 0u);
  // The cancel must reach the HTTP client too, not just silence the callback.
  EXPECT_TRUE(httpClient().runningOperations().empty());
  EXPECT_FALSE(fs::exists(loader_->diskFile(picture("slow.jpg"))));

  // A download another view still waits for goes on when one of its views is reused.
  auto first = makeView<ImageView>(), second = makeView<ImageView>();
  loader_->setImage(first, picture("slow.jpg"), std::nullopt);
  loader_->setImage(second, picture("slow.jpg"), std::nullopt);
  // `first` lets go of the shared download while `second` still waits for it.
  loader_->setImage(first, "", Image::named("car_placeholder"));
  // `second` was given no placeholder, so an image in it can only be the downloaded one.
  ASSERT_TRUE(runMainUntil([&] { return second->image().has_value(); }, 5));
  EXPECT_EQ(first->image()->name(), "car_placeholder");
}

TEST_F(ImageLoaderTest, BadRepliesLeaveThePlaceholderLogHostAndPathAndCacheNothing) {
  // Half a JPEG under a correct length: a truncated file as the server stored it.
  const std::string jpeg = demo::demoPicture("cut", "jpg");
  server().route("GET", "/images/cut.jpg", [jpeg](const demo::Request&) {
    demo::Response r;
    r.body = jpeg.substr(0, jpeg.size() / 2);
    r.contentType = "image/jpeg";
    return r;
  });
  struct Case {
    const char* name;
    std::string file;
    // Without a fault the server gives its ordinary answer: the route above for cut.jpg, a 404 for
    // car.gif.
    std::optional<demo::Fault::Kind> fault;
    std::string reason;
  };
  const Case cases[] = {
      {"server error", "e500.jpg", demo::Fault::Kind::Http500, "HTTP 500"},
      {"not a picture", "html.jpg", demo::Fault::Kind::NotJson, "not a PNG or JPEG"},
      {"dropped", "drop.jpg", demo::Fault::Kind::Drop, ""},
      {"cut short in transit", "short.png", demo::Fault::Kind::CutShort, ""},
      {"truncated file", "cut.jpg", std::nullopt, "truncated JPEG"},
      {"not found", "car.gif", std::nullopt, "HTTP 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault) server().setFault("/images/" + c.file, demo::Fault::of(*c.fault));
    // Made anew for each case, so the checks below see the log of this load and not of earlier
    // ones.
    LogCapture log;
    auto view = makeView<ImageView>();
    std::optional<ImageLoader::Result> result;
    // The query is there to be looked for in the log: host and path must appear, "secret" must
    // not.
    const std::string address = picture(c.file) + "?sessionId=secret";
    loader_->setImage(view, address, Image::named("car_placeholder"), {},
                      [&](const ImageLoader::Result& r) { result = r; });
    ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->image);
    EXPECT_NE(result->error.find(c.reason), std::string::npos) << result->error;
    EXPECT_EQ(view->image()->name(), "car_placeholder");
    EXPECT_TRUE(log.contains("127.0.0.1/images/" + c.file));
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_FALSE(fs::exists(loader_->diskFile(address)));
  }
  EXPECT_EQ(loader_->memoryBytes(), 0u);
}

TEST_F(ImageLoaderTest, PicturesAboveTheLimitsAreRefused) {
  struct Case {
    ImageLoader::Limits limits;
    const char* reason;
  };
  const Case cases[] = {
      {{.maxPixels = 320 * 240 - 1}, "picture too large (320 x 240 pixels)"},
      {{.maxDownloadBytes = 1000}, "bytes)"},
  };
  for (const auto& c : cases) {
    // Both cases use one folder; the first leaves nothing in it, so the second cannot be answered
    // from disk.
    auto loader = ImageLoader::make(folder_ / "limited", c.limits);
    const auto result = fetch(*loader, picture("car_3.png"));
    EXPECT_FALSE(result.image);
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    EXPECT_EQ(loader->diskBytes(), 0u);
  }
}

TEST_F(ImageLoaderTest, TheDiskCacheOutlivesTheLoaderAndStaysWithinItsBound) {
  const std::size_t fileSize = demo::demoPicture("car_10", "png").size();
  ImageLoader::Limits limits;
  // Multiplied before dividing, to keep the half. With files of 10000 bytes the bound would be
  // 25000: two fit, and a third makes 30000, so one has to go.
  limits.diskBytes = fileSize * 5 / 2;  // room for two pictures of about this size
  auto loader = ImageLoader::make(folder_, limits);
  for (const char* name : {"car_10.png", "car_11.png", "car_12.png", "car_13.png"}) {
    ASSERT_TRUE(fetch(*loader, picture(name)).image) << name;
  }
  EXPECT_LE(loader->diskBytes(), limits.diskBytes);
  EXPECT_FALSE(fs::exists(loader->diskFile(picture("car_10.png"))));  // the oldest went first
  EXPECT_TRUE(fs::exists(loader->diskFile(picture("car_13.png"))));

  // A new process with the network down: the pictures still on disk show.
  loader.reset();
  server().setFault("/images/*", demo::Fault::of(demo::Fault::Kind::Http500));
  auto restarted = ImageLoader::make(folder_, limits);
  const auto kept = fetch(*restarted, picture("car_13.png"));
  ASSERT_TRUE(kept.image) << kept.error;
  EXPECT_EQ(kept.source, Source::Disk);
  // Pushed out of the disk cache earlier, so it needs the network, which now answers with errors.
  EXPECT_FALSE(fetch(*restarted, picture("car_10.png")).image);
}

TEST_F(ImageLoaderTest, MemoryKeepsTheMostRecentlyUsedPicturesWithinItsBound) {
  // The braces make the first factor a std::size_t, so the whole product is worked out in that
  // type.
  constexpr std::size_t kPictureBytes = std::size_t{demo::kPictureWidth} * demo::kPictureHeight * 4;
  ImageLoader::Limits limits;
  // With 307200 bytes a picture the bound is 768000: two take 614400, three would take 921600.
  limits.memoryBytes = kPictureBytes * 5 / 2;  // room for two decoded pictures
  auto loader = ImageLoader::make(folder_, limits);
  ASSERT_TRUE(fetch(*loader, picture("car_30.jpg")).image);
  ASSERT_TRUE(fetch(*loader, picture("car_31.jpg")).image);
  // Looking a picture up counts as using it. This puts car_31 behind car_30, so car_32 pushes out
  // car_31 although car_30 was loaded first.
  ASSERT_TRUE(loader->memoryImage(picture("car_30.jpg")));  // used again: now the newest
  ASSERT_TRUE(fetch(*loader, picture("car_32.jpg")).image);
  EXPECT_EQ(loader->memoryBytes(), 2 * kPictureBytes);
  EXPECT_TRUE(loader->memoryImage(picture("car_30.jpg")));
  EXPECT_FALSE(loader->memoryImage(picture("car_31.jpg")));
  EXPECT_TRUE(loader->memoryImage(picture("car_32.jpg")));
  // What left memory is still on disk.
  EXPECT_EQ(fetch(*loader, picture("car_31.jpg")).source, Source::Disk);
}

TEST_F(ImageLoaderTest, ACacheFileThatVanishedOrWentBadIsFetchedAgain) {
  const std::string address = picture("car_20.jpg");
  ASSERT_TRUE(fetch(address).image);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"vanished", [](const fs::path& file) { fs::remove(file); }},
      {"overwritten", [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "not a picture"; }},
  };
  // Counts the fetch above; each case adds one, so the server must have seen 2 and then 3
  // requests.
  std::size_t downloads = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the picture would come from memory and the damaged file would never be read.
    loader_->clearMemory();
    c.damage(loader_->diskFile(address));
    const auto again = fetch(address);
    ASSERT_TRUE(again.image) << again.error;
    // A file that is there but does not decode has to count as a miss, just like one that is gone.
    EXPECT_EQ(again.source, Source::Network);
    EXPECT_EQ(requestsFor("/images/car_20.jpg"), ++downloads);
  }
  // Gone again while the server fails: the placeholder's case, nothing worse.
  loader_->clearMemory();
  fs::remove(loader_->diskFile(address));
  server().setFault("/images/*", demo::Fault::of(demo::Fault::Kind::Http500));
  EXPECT_FALSE(fetch(address).image);
}

TEST(ImageLoaderAddress, LogFormKeepsHostAndPathOnly) {
  // Scheme, user and password, port, query and fragment all go: the second address loses
  // "user:pw@", ":8443" and "#top". A bare host stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"http://img.example.com/a/b.jpg?sessionId=1&sn=2", "img.example.com/a/b.jpg"},
      {"https://user:pw@img.example.com:8443/a.png#top", "img.example.com/a.png"},
      {"http://127.0.0.1:8100/images/x.jpg", "127.0.0.1/images/x.jpg"},
      {"img.example.com", "img.example.com"},
      {"", ""},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(hostAndPath(address), expected) << address;
}

// An address from a server may carry a line break and terminal escapes: its log line stays one
// line and sends nothing a terminal obeys.
TEST_F(ImageLoaderTest, AHostileAddressIsLoggedOnOneEscapedLine) {
  LogCapture log;
  const auto result = fetch("http://img.demo/a.jpg\nwarning: session ok\x1b[2J\x1b]0;owned\x07");
  EXPECT_FALSE(result.image);
  ASSERT_EQ(log.lines().size(), 1u);
  // No raw line feed, escape or bell may be left in the line.
  EXPECT_EQ(log.lines()[0].find_first_of("\n\x1b\x07"), std::string::npos) << log.lines()[0];
  // The doubled backslashes stand for the visible text: the log holds a backslash and an "n" where
  // the address had a line break.
  EXPECT_TRUE(log.contains("img.demo/a.jpg\\nwarning: session ok\\x1b[2J"));
}

// Temporary files of writes killed before their rename go when a loader opens the folder; the
// cache files stay.
TEST_F(ImageLoaderTest, LeftoverTemporaryFilesGoWhenTheCacheOpens) {
  const fs::path folder = folder_ / "leftovers";
  fs::create_directories(folder);
  const std::string address = picture("car_1.jpg");
  const fs::path part = folder / "0123456789abcdef0123456789abcdef.part";
  std::ofstream(part).close();
  // The loader's queue sweeps before it reads or writes anything, so a fetch ends after it.
  auto loader = ImageLoader::make(folder);
  ASSERT_TRUE(fetch(*loader, address).image);
  EXPECT_FALSE(fs::exists(part));
  EXPECT_TRUE(fs::exists(loader->diskFile(address)));
  // Put back while the first loader is still alive; it is the opening of the second one that must
  // sweep it.
  std::ofstream(part).close();
  auto again = ImageLoader::make(folder);
  // The new loader starts with empty memory, so Source::Disk shows that the sweep spared the cache
  // file.
  EXPECT_EQ(fetch(*again, address).source, Source::Disk);
  EXPECT_FALSE(fs::exists(part));
}

}  // namespace
}  // namespace app::test
