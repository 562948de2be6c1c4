// The picture loader's costs: decoding a 640 x 480 photo (JPEG, and PNG for comparison), and a
// cache hit from memory and from disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/ImageLoader.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;

// A photo-like 640 x 480 picture: smooth gradients with a fine texture over them.
testsupport::Rgba photoPixel(int x, int y) {
  // The mask keeps the texture within 0 to 31, so no channel overflows its byte: red peaks at 639
  // * 200 / 640 + 31 = 230. At x = 3, y = 2 the texture is 21 ^ 26 = 15.
  const auto texture = static_cast<std::uint8_t>(((x * 7) ^ (y * 13)) & 0x1F);
  return {static_cast<std::uint8_t>(x * 200 / 640 + texture), static_cast<std::uint8_t>(y * 200 / 480 + texture),
          static_cast<std::uint8_t>(120 + texture), 255};
}

const std::string& photoJpeg() {
  // Encoded once, on the first call, which each caller makes before its timed loop.
  static const std::string bytes = testsupport::jpegOf(640, 480, photoPixel, 85);
  return bytes;
}

void BM_DecodeJpeg640x480(benchmark::State& state) {
  const std::string& bytes = photoJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(platform::ImageDecoder::decode(bytes));
  // The rate counts compressed JPEG bytes, not decoded pixels.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  state.counters["jpeg_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeJpeg640x480)->Unit(benchmark::kMillisecond);

void BM_DecodePng640x480(benchmark::State& state) {
  static const std::string bytes = testsupport::pngOf(640, 480, photoPixel);
  for (auto _ : state) benchmark::DoNotOptimize(platform::ImageDecoder::decode(bytes));
  state.counters["png_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodePng640x480)->Unit(benchmark::kMillisecond);

// A loader whose disk cache already holds the photo, on a simulated clock (no threads).
struct CachedPhoto {
  // The process id in the name keeps two runs at the same time from deleting each other's folder.
  CachedPhoto() : folder(fs::temp_directory_path() / ("kdm-bench-pictures-" + std::to_string(::getpid()))) {
    platform::setScheduler(scheduler);
    fs::remove_all(folder);
    loader = platform::ImageLoader::make(folder);
    fs::create_directories(folder);
    // The folder has to exist by now, as a stream creates no directories. The temporary stream
    // closes at the end of this statement, so the photo is fully written before any load.
    std::ofstream(loader->diskFile(address), std::ios::binary) << photoJpeg();
  }
  ~CachedPhoto() {
    // Members are destroyed only after this body, so without the reset the loader would outlive
    // its folder.
    loader.reset();
    fs::remove_all(folder);
  }
  bool load() {
    bool shown = false;
    // The callback writes to a local by reference, so the scheduler has to run dry before this
    // returns. The result stays false if no image arrives.
    loader->load(address, [&](const platform::ImageLoader::Result& r) { shown = r.image.has_value(); });
    scheduler->runUntilIdle();
    return shown;
  }

  std::shared_ptr<platform::SimulatedScheduler> scheduler = platform::SimulatedScheduler::make();
  fs::path folder;
  std::string address = "http://127.0.0.1:8100/images/car_1001_front.jpg";
  std::shared_ptr<platform::ImageLoader> loader;
};

void BM_CacheHitMemory(benchmark::State& state) {
  CachedPhoto cached;
  // This first load also warms the memory cache for the loop below.
  if (!cached.load()) state.SkipWithError("the photo did not load from disk");
  for (auto _ : state) {
    bool shown = false;
    cached.loader->load(cached.address, [&](const platform::ImageLoader::Result& r) { shown = r.image.has_value(); });
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_CacheHitMemory);

void BM_CacheHitDisk(benchmark::State& state) {
  CachedPhoto cached;
  for (auto _ : state) {
    // Without this, later rounds could be served from memory. The clearing is part of the measured
    // time.
    cached.loader->clearMemory();
    if (!cached.load()) state.SkipWithError("the photo did not load from disk");
  }
}
BENCHMARK(BM_CacheHitDisk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
