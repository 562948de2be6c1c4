// The query-history store: writing and reading back 1,000 rows, and the first read at start-up
// (opening the store and listing a full history newest first).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/store/KeyValueStoreManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"

namespace {

namespace fs = std::filesystem;
using app::KDMKeyValueStoreManager;
using platform::Json;

fs::path freshDir() {
  std::string pattern = (fs::temp_directory_path() / "bench-store-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return fs::temp_directory_path();
  return pattern;
}

Json record(int i) {
  return Json{{"region", "沪"}, {"plateNumber", "A" + std::to_string(10000 + i)}, {"city", "上海"},
              {"totalFine", "200"}, {"createDate", platform::format("%f", 1466073000.0 + i)},
              {"cityRecords", Json::array({Json{{"city", "上海"}, {"records", Json::array({Json{{"content", "超速"}}})}}})}};
}

// 1,000 writes into an untrimmed table, then one read of all rows.
void BM_Write1000ThenReadAll(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = freshDir();
    KDMKeyValueStoreManager store(dir / "bench.db", {{"t_bench", std::nullopt}});
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) store.putObject(record(i), std::to_string(i), "t_bench");
    auto items = store.getAllItemsFromTable("t_bench", true);
    benchmark::DoNotOptimize(items);
    state.PauseTiming();
    if (!items || items->size() != 1000) state.SkipWithError("rows missing");
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Write1000ThenReadAll)->Unit(benchmark::kMillisecond);

// 1,000 history writes as the pages make them: each write trims the table to 20 rows.
void BM_Write1000TrimmedHistory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = freshDir();
    KDMKeyValueStoreManager store(dir / "bench.db", KDMKeyValueStoreManager::historyTables());
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) store.putObject(record(i), std::to_string(i), app::kIllegalVehicleTable);
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Write1000TrimmedHistory)->Unit(benchmark::kMillisecond);

// Start-up: open an existing store with full histories and list one newest first.
void BM_FirstReadAtStartUp(benchmark::State& state) {
  const fs::path dir = freshDir();
  {
    KDMKeyValueStoreManager store(dir / "key_value_store.db", KDMKeyValueStoreManager::historyTables());
    for (int i = 0; i < 20; ++i) store.putObject(record(i), std::to_string(i), app::kIllegalVehicleTable);
  }
  for (auto _ : state) {
    KDMKeyValueStoreManager store(dir / "key_value_store.db", KDMKeyValueStoreManager::historyTables());
    auto items = store.getAllItemsFromTable(app::kIllegalVehicleTable, false);
    benchmark::DoNotOptimize(items);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FirstReadAtStartUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
