#include "demo/MarketStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

namespace demo {

namespace {

constexpr char kCreateTable[] = "CREATE TABLE IF NOT EXISTS market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL)";

// One prepared statement, finalized however its use ends.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { result_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return result_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int result_ = SQLITE_OK;
};

std::string errorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace

MarketStore::MarketStore(std::string path) : path_(std::move(path)) {}

MarketStore::~MarketStore() { sqlite3_close(db_); }

std::shared_ptr<MarketStore> MarketStore::open(const std::string& path, std::string& error) {
  std::shared_ptr<MarketStore> store(new MarketStore(path));
  auto refuse = [&](const std::string& why) {
    error = "the state file " + path + " cannot be used: " + why;
    return nullptr;
  };
  if (path.empty()) return refuse("no file named");
  if (sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    return refuse(errorOf(store->db_));
  }
  sqlite3* db = store->db_;
  sqlite3_busy_timeout(db, 0);
  if (sqlite3_db_readonly(db, "main") == 1) return refuse("it can be read but not written");
  // The connection keeps the file's lock for as long as it is open, so that no other marketplace
  // writes the same state beside this one: taking it is how "in use" is found.
  if (sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return refuse(errorOf(db));
  }
  const int began = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (began == SQLITE_BUSY || began == SQLITE_LOCKED) {
    return refuse("another demo marketplace is using it (stop that one first)");
  }
  if (began != SQLITE_OK) return refuse(errorOf(db));
  if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string why = errorOf(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return refuse(why);
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return refuse(errorOf(db));
  // Writes survive the process being killed once their transaction commits; a power cut may lose
  // the last few (the demo's state is not worth a sync on every request).
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return store;
}

std::string MarketStore::restore(Server& server) {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::string>> rows;
  {
    Statement select(db_, "SELECT name, state FROM market_state");
    if (!select.ok()) return "cannot read " + path_ + ": " + errorOf(db_);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
      auto text = [&](int column) {
        const auto* value = sqlite3_column_text(select.get(), column);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
      };
      rows.emplace_back(text(0), text(1));
    }
    if (step != SQLITE_DONE) return "cannot read " + path_ + ": " + errorOf(db_);
  }
  const auto parts = server.stateParts();
  for (const auto& row : rows) {
    const std::string& name = row.first;
    const std::string& text = row.second;
    const auto part = std::find_if(parts.begin(), parts.end(), [&](const StatePart& p) { return p.name == name; });
    // A part this marketplace no longer keeps is left in the file and out of the market.
    if (part == parts.end()) continue;
    auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return "the state file " + path_ + " holds a damaged \"" + name + "\" (not JSON)";
    try {
      part->load(value);
    } catch (const std::exception& e) {
      return "the state file " + path_ + " holds a damaged \"" + name + "\": " + e.what();
    }
    written_[name] = text;
  }
  return "";
}

std::string MarketStore::save(Server& server) {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::string>> changed;
  std::map<std::string, std::uint64_t> versions;
  for (const auto& part : server.stateParts()) {
    if (part.version) {
      const std::uint64_t version = part.version();
      auto held = versions_.find(part.name);
      if (held != versions_.end() && held->second == version && written_.count(part.name)) continue;
      versions[part.name] = version;
    }
    std::string text = part.save().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto held = written_.find(part.name);
    if (held == written_.end() || held->second != text) changed.emplace_back(part.name, std::move(text));
  }
  auto written = [&] {
    for (const auto& [name, version] : versions) versions_[name] = version;
    for (auto& [name, text] : changed) written_[name] = std::move(text);
    return "";
  };
  if (changed.empty()) return written();
  auto failed = [&](const std::string& why) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return "cannot write " + path_ + ": " + why;
  };
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(errorOf(db_));
  {
    Statement upsert(db_, "INSERT OR REPLACE INTO market_state (name, state) VALUES (?, ?)");
    if (!upsert.ok()) return failed(errorOf(db_));
    for (const auto& [name, text] : changed) {
      sqlite3_reset(upsert.get());
      sqlite3_bind_text(upsert.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(upsert.get(), 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(upsert.get()) != SQLITE_DONE) return failed(errorOf(db_));
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(errorOf(db_));
  return written();
}

void MarketStore::keep(Server& server, double periodSeconds) {
  auto saveReporting = [self = weak_from_this(), server = &server] {
    auto store = self.lock();
    if (!store) return;
    const std::string error = store->save(*server);
    std::lock_guard lock(store->mutex_);
    if (!error.empty() && error != store->lastError_) std::cerr << "demo-market: " << error << std::endl;
    store->lastError_ = error;
  };
  saveReporting();
  server.setStateWriter(saveReporting, periodSeconds);
}

}  // namespace demo
