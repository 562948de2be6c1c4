// A seeded marketplace run on a state file as demo-market runs it, and what a test reads and
// changes in such a file by hand: a part's text, a record of a list kept in rows, a value stored
// exactly as given.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "demo/MarketStore.h"
#include "demo/Server.h"
#include "tests/demo/DemoDealerClient.h"

namespace app::test {

// One run of the seeded marketplace on a file, as demo-market runs it: `error` holds why the file
// was refused (the run then serves nothing). `clock` (seconds), when given, holds the marketplace's
// clock, so no round moves (no rival bids, no settling) between what a test compares.
class MarketRun {
 public:
  explicit MarketRun(const std::filesystem::path& file, std::function<double()> clock = {}) {
    store_ = demo::MarketStore::open(file.string(), error);
    if (!store_) return;
    server_ = std::make_unique<demo::Server>();
    if (!demo::applySeed(*server_, "default", std::move(clock))) error = "no default seed";
    if (error.empty()) error = store_->restore(*server_);
    if (error.empty()) {
      store_->keep(*server_);
    } else {
      server_.reset();
    }
  }
  // Stops as demo-market stops: what the sales did since the last request is written first.
  ~MarketRun() {
    if (server_) {
      EXPECT_EQ(store_->save(*server_), "");
    }
    server_.reset();
    store_.reset();
  }
  MarketRun(const MarketRun&) = delete;
  MarketRun& operator=(const MarketRun&) = delete;
  bool ok() const { return server_ != nullptr; }
  DemoDealerClient client() const { return DemoDealerClient(server_->port()); }
  unsigned short port() const { return server_->port(); }
  std::vector<std::pair<std::string, std::string>> routes() const { return server_->routes(); }
  demo::Server& server() const { return *server_; }
  nlohmann::json part(const std::string& name) const {
    for (const auto& part : server_->stateParts())
      if (part.name == name) return part.save();
    return nullptr;
  }
  // Every part as it would be saved now, by name.
  nlohmann::json state() const {
    nlohmann::json all = nlohmann::json::object();
    for (const auto& part : server_->stateParts()) all[part.name] = part.save();
    return all;
  }

  std::string error;

 private:
  std::shared_ptr<demo::MarketStore> store_;
  std::unique_ptr<demo::Server> server_;
};

inline std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first text the query answers of the file (bound to `values` in order); "" when none.
inline std::string firstText(const std::filesystem::path& file, const char* sql, std::initializer_list<std::string> values) {
  sqlite3* db = nullptr;
  std::string text;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) == SQLITE_OK) {
      int at = 1;
      for (const auto& value : values) sqlite3_bind_text(select, at++, value.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return text;
}

// Runs one statement on the file with `values` bound in order.
inline void runOn(const std::filesystem::path& file, const char* sql, std::initializer_list<std::string> values) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  int at = 1;
  for (const auto& value : values) sqlite3_bind_text(statement, at++, value.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// The text of the file's part `name`.
inline std::string partText(const std::filesystem::path& file, const std::string& name) {
  const std::string text = firstText(file, "SELECT state FROM market_state WHERE name = ?", {name});
  EXPECT_FALSE(text.empty()) << "no part " << name;
  return text;
}

// Replaces the text of the file's part `name` by what `change` makes of it (written as raw text, so
// that a number is stored exactly as given).
inline void changePart(const std::filesystem::path& file, const std::string& name,
                       const std::function<std::string(nlohmann::json)>& change) {
  const std::string text = change(nlohmann::json::parse(partText(file, name), nullptr, false));
  runOn(file, "UPDATE market_state SET state = ? WHERE name = ?", {text, name});
}

// Replaces the first record (by key) of the part's list kept in rows, as `changePart` does a part.
inline void changeFirstRecord(const std::filesystem::path& file, const std::string& part, const std::string& list,
                              const std::function<std::string(nlohmann::json)>& change) {
  const std::string key = firstText(file, "SELECT key FROM market_records WHERE part = ? AND list = ? ORDER BY key LIMIT 1", {part, list});
  ASSERT_FALSE(key.empty()) << "no record of " << part << " " << list;
  const std::string text = firstText(file, "SELECT record FROM market_records WHERE part = ? AND list = ? AND key = ?", {part, list, key});
  runOn(file, "UPDATE market_records SET record = ? WHERE part = ? AND list = ? AND key = ?",
        {change(nlohmann::json::parse(text, nullptr, false)), part, list, key});
}

// Lets process `pid` (0: this one) write no file past `bytes` (a full disk, for the superuser too)
// while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes, pid_t pid = 0) : pid_(pid) {
    signal(SIGXFSZ, SIG_IGN);
    prlimit(pid_, RLIMIT_FSIZE, nullptr, &kept_);
    rlimit limit = kept_;
    limit.rlim_cur = bytes;
    prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr);
  }
  ~FileSizeLimit() { prlimit(pid_, RLIMIT_FSIZE, &kept_, nullptr); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  pid_t pid_;
  rlimit kept_{};
};

// A value stored at `at` of the record as the text `stored`.
inline std::string withValue(nlohmann::json state, const std::string& at, const std::string& stored) {
  const std::string marker = "\"stored value marker\"";
  state[nlohmann::json::json_pointer(at)] = "stored value marker";
  std::string text = state.dump();
  text.replace(text.find(marker), marker.size(), stored);
  return text;
}

// The live lots by publish id, as the control lists them: the bids that landed (price, count,
// leader) and the phase.
inline std::map<std::string, nlohmann::json> lots(const DemoDealerClient& client) {
  std::map<std::string, nlohmann::json> byId;
  for (auto lot : client.get("/demo/live-auction").value("cars", nlohmann::json::array())) {
    lot.erase("secondsLeft");
    byId[textOf(lot, "publishId")] = lot;
  }
  return byId;
}

// A car waiting for its bidding, now bidding with a long countdown (the rivals keep quiet).
inline std::string biddingCar(const DemoDealerClient& client) {
  for (const auto& [id, lot] : lots(client)) {
    if (textOf(lot, "phase") != "waiting") continue;
    EXPECT_EQ(textOf(client.control({{"action", "start"}, {"publishId", id}}), "result"), "0");
    EXPECT_EQ(textOf(client.control({{"action", "seconds"}, {"publishId", id}, {"seconds", "600"}}), "result"), "0");
    return id;
  }
  ADD_FAILURE() << "no car waiting for its bidding";
  return "";
}

}  // namespace app::test
