#include "demo/MarketStore.h"

#include "demo/Snapshot.h"
#include "demo/StoredRanges.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace demo {

namespace {

using nlohmann::json;

constexpr char kCreateTables[] =
    "CREATE TABLE IF NOT EXISTS market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS market_records (part TEXT NOT NULL, list TEXT NOT NULL, key TEXT NOT NULL,"
    " record TEXT NOT NULL, PRIMARY KEY (part, list, key))";
// Everything the store itself makes in its file (its tables and their keys' indexes).
const std::set<std::string> kOwnObjects = {"market_state", "market_records", "sqlite_autoindex_market_state_1",
                                           "sqlite_autoindex_market_records_1"};
// The columns of the store's tables, in their order: a table of the same name with others is
// another program's.
const std::map<std::string, std::vector<std::string>> kOwnColumns = {{"market_state", {"name", "state"}},
                                                                     {"market_records", {"part", "list", "key", "record"}}};
// A file is compacted once most of it is free pages (records written again leave their old pages
// free), and it is more than a few pages.
constexpr long long kFewPages = 64;

// How a list kept in rows stands in its part's text: a mark that its records are rows, and for an
// ordered list that the keys of its records in their order are a row of their own, of the list
// kOrderList keyed by the list's pointer (so that a save after a change within the list does not
// write every key again). A file of an earlier run may hold those keys in the text, as `order`.
constexpr char kRowsMark[] = "keptAsRows";
constexpr char kOrderMember[] = "order";
constexpr char kOrderRowMember[] = "orderRow";
constexpr char kOrderList[] = "@order";

// One prepared statement, finalized however its use ends.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    result_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    // Kept now: a later statement sets the connection's message again.
    if (result_ != SQLITE_OK) error_ = db ? sqlite3_errmsg(db) : "out of memory";
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return result_ == SQLITE_OK; }
  const std::string& error() const { return error_; }
  sqlite3_stmt* get() const { return statement_; }
  std::string text(int column) const {
    const auto* value = sqlite3_column_text(statement_, column);
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
  }
  void bind(int at, const std::string& text) {
    sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int result_ = SQLITE_OK;
  std::string error_;
};

std::string errorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// The columns of `table` in their order; none when it does not exist.
std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
  std::vector<std::string> columns;
  Statement info(db, ("PRAGMA table_info(" + table + ")").c_str());
  while (info.ok() && sqlite3_step(info.get()) == SQLITE_ROW) columns.push_back(info.text(1));
  return columns;
}

// A number PRAGMA answers (its first column); -1 when it cannot.
long long pragmaNumber(sqlite3* db, const char* pragma) {
  Statement statement(db, pragma);
  if (!statement.ok() || sqlite3_step(statement.get()) != SQLITE_ROW) return -1;
  return sqlite3_column_int64(statement.get(), 0);
}

std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The key of an array's record: the text or number at `key` within it; "" when it has none.
std::string keyOf(const json& record, const std::string& key) {
  const json::json_pointer pointer(key);
  if (!record.is_object() || !record.contains(pointer)) return "";
  const json& value = record.at(pointer);
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return "";
}

// The key a record written as held stands for; none for a record written whole.
std::optional<std::string> heldKey(const json& item) {
  if (!item.is_object() || item.size() != 1) return std::nullopt;
  const auto found = item.find(snapshot::kHeldMember);
  if (found == item.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Puts the records of `rows` back into `whole` in their marks' places; a list written whole (by an
// earlier run) stays as it is. Throws for a mark whose records are missing or damaged. Answers the
// lists whose every record and order the file holds as rows of their own.
std::set<std::string> putRows(json& whole, const std::vector<StatePart::Rows>& rows,
                              const std::map<std::string, std::map<std::string, std::string>>& records) {
  std::set<std::string> asRows;
  for (const auto& list : rows) {
    const json::json_pointer pointer(list.list);
    if (!whole.is_object() || !whole.contains(pointer)) continue;
    json& items = whole.at(pointer);
    if (!items.is_object() || !items.contains(kRowsMark)) continue;
    const auto found = records.find(list.list);
    static const std::map<std::string, std::string> none;
    const auto& kept = found == records.end() ? none : found->second;
    // The keys of the list's records in the list's order, and their texts.
    std::vector<const std::string*> keys;
    json orderRow;
    if (items.contains(kOrderRowMember)) {
      const std::string* orderText = nullptr;
      if (const auto orders = records.find(kOrderList); orders != records.end()) {
        if (const auto row = orders->second.find(list.list); row != orders->second.end()) orderText = &row->second;
      }
      if (!orderText) throw std::invalid_argument("the order of " + list.list + " is missing");
      orderRow = json::parse(*orderText, nullptr, /*allow_exceptions=*/false);
    }
    const bool ordered = items.contains(kOrderMember) || items.contains(kOrderRowMember);
    if (ordered) {
      const json& order = items.contains(kOrderMember) ? items.at(kOrderMember) : orderRow;
      if (!order.is_array()) throw std::invalid_argument("the order of " + list.list + " is not a list");
      for (const auto& key : order) {
        if (!key.is_string()) throw std::invalid_argument("the order of " + list.list + " holds a key that is not text");
        keys.push_back(key.get_ptr<const std::string*>());
      }
    } else {
      for (const auto& entry : kept) keys.push_back(&entry.first);
    }
    std::vector<const std::string*> texts;
    texts.reserve(keys.size());
    for (const auto* key : keys) {
      const auto text = kept.find(*key);
      if (text == kept.end()) throw std::invalid_argument("the record \"" + *key + "\" of " + list.list + " is missing");
      texts.push_back(&text->second);
    }
    // Parsed on every processor at once; a text that is not JSON is discarded in its place.
    std::vector<json> values(texts.size());
    snapshot::atOnce(texts.size(), [&](std::size_t i) { values[i] = json::parse(*texts[i], nullptr, /*allow_exceptions=*/false); });
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i].is_discarded()) throw std::invalid_argument("the record \"" + *keys[i] + "\" of " + list.list + " is not JSON");
    }
    json rebuilt = ordered || !list.key.empty() ? json::array() : json::object();
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (rebuilt.is_array()) {
        rebuilt.push_back(std::move(values[i]));
      } else {
        rebuilt[*keys[i]] = std::move(values[i]);
      }
    }
    if (!items.contains(kOrderMember)) asRows.insert(list.list);
    items = std::move(rebuilt);
  }
  return asRows;
}

// Makes a file that does not exist yet readable and writable by its owner alone, before SQLite
// makes it with its own default (its journal takes the file's permissions).
void makeOwnerOnly(const std::string& path) {
  const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (made >= 0) ::close(made);
}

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
  makeOwnerOnly(path);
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
  // Only a new or empty file, or the store's own, is written: the store's tables are made in it at
  // the first save, never beside another program's.
  std::string others;
  bool own = true;
  {
    Statement objects(db, "SELECT name FROM sqlite_master ORDER BY name");
    if (!objects.ok()) {
      const std::string why = errorOf(db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return refuse(why);
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(objects.get())) == SQLITE_ROW) {
      if (const std::string name = objects.text(0); !kOwnObjects.count(name)) others += (others.empty() ? "" : ", ") + name;
    }
    for (const auto& [table, columns] : kOwnColumns) {
      const auto found = columnsOf(db, table);
      own = own && (found.empty() || found == columns);
    }
    if (step != SQLITE_DONE) {
      const std::string why = errorOf(db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return refuse(why);
    }
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return refuse(errorOf(db));
  if (!others.empty()) return refuse("it holds tables that are not the demo marketplace's: " + others);
  if (!own) return refuse("its tables are not the demo marketplace's (their columns are another program's)");
  // Each save makes the file's journal beside it: a folder that lets none be made, or a disk with
  // no room for it, would take requests whose changes it then cannot keep. A journal that is there
  // already (one a run left) is the file's own, and left alone.
  const std::string journal = path + "-journal";
  if (const int probe = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); probe >= 0) {
    const bool wrote = ::write(probe, "j", 1) == 1;
    const int failure = errno;
    ::close(probe);
    ::unlink(journal.c_str());
    if (!wrote) return refuse("its journal cannot be written beside it (" + std::string(std::strerror(failure)) + ")");
  } else if (errno != EEXIST) {
    return refuse("its journal cannot be made beside it (" + std::string(std::strerror(errno)) +
                  "): the demo needs to write in the file's folder");
  }
  // Writes survive the process being killed once their transaction commits; a power cut may lose
  // the last few (the demo's state is not worth a sync on every request).
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return store;
}

std::string MarketStore::restore(Server& server) {
  std::lock_guard lock(mutex_);
  const std::string unreadable = "cannot read " + path_ + ": ";
  // Each part's text, and its records by list and key.
  struct Stored {
    std::string text;
    std::map<std::string, std::map<std::string, std::string>> records;
  };
  std::map<std::string, Stored> stored;
  std::set<std::string> texts;
  bool hasState = false, hasRecords = false;
  {
    Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables.ok()) return unreadable + tables.error();
    while (sqlite3_step(tables.get()) == SQLITE_ROW) {
      hasState = hasState || tables.text(0) == "market_state";
      hasRecords = hasRecords || tables.text(0) == "market_records";
    }
  }
  // A new file has no table yet; a table there that cannot be read is not a new file.
  if (!hasState && !hasRecords) return "";
  {
    Statement select(db_, "SELECT name, state FROM market_state");
    if (!select.ok()) return unreadable + select.error();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
      stored[select.text(0)].text = select.text(1);
      texts.insert(select.text(0));
    }
    if (step != SQLITE_DONE) return unreadable + errorOf(db_);
  }
  if (hasRecords) {
    Statement select(db_, "SELECT part, list, key, record FROM market_records");
    if (!select.ok()) return unreadable + select.error();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
      stored[select.text(0)].records[select.text(1)][select.text(2)] = select.text(3);
    }
    if (step != SQLITE_DONE) return unreadable + errorOf(db_);
  }
  const auto parts = server.stateParts();
  for (auto& entry : stored) {
    const std::string& name = entry.first;
    Stored& held = entry.second;
    const auto part = std::find_if(parts.begin(), parts.end(), [&](const StatePart& p) { return p.name == name; });
    // A part this marketplace no longer keeps is left in the file and out of the market, as are
    // records whose part has no text.
    if (part == parts.end() || !texts.count(name)) continue;
    const std::string damaged = "the state file " + path_ + " holds a damaged \"" + name + "\"";
    auto value = json::parse(held.text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return damaged + " (not JSON)";
    std::set<std::string> asRows;
    try {
      asRows = putRows(value, part->rows, held.records);
      // Every value within its range before the part takes any of it.
      snapshot::StoredMember::check(name, value);
      part->load(value);
    } catch (const std::exception& e) {
      return damaged + ": " + e.what();
    }
    Written& kept = written_[name];
    kept.inFile = true;
    kept.text = std::move(held.text);
    for (auto& [list, records] : held.records) {
      for (auto& [key, text] : records) {
        if (list == kOrderList) {
          kept.orders[key] = std::move(text);
        } else {
          kept.records[list][key].text = std::move(text);
        }
      }
    }
    // The part holds these lists as the file does now.
    for (const auto& list : asRows) kept.toldIn[list] = snapshot::kToldAtRestore;
  }
  return "";
}

MarketStore::Taken MarketStore::takeRows(json& whole, const std::vector<StatePart::Rows>& rows, Written& held, std::uint64_t save) {
  Taken taken;
  for (const auto& list : rows) {
    const json::json_pointer pointer(list.list);
    if (!whole.contains(pointer)) continue;
    json& items = whole.at(pointer);
    if (!items.is_object() && !items.is_array()) continue;
    auto& kept = held.records[list.list];
    const bool asChanges = items.is_object() && items.contains(snapshot::kChangesMember);
    taken.accounted.insert(list.list);
    json mark = {{kRowsMark, true}};
    const bool ordered = list.ordered && (items.is_array() || (asChanges && !list.key.empty()));
    if (ordered) mark[kOrderRowMember] = true;
    // The keys in order, when they are written (as they are, or as the part tells them).
    std::optional<json> order;
    if (asChanges) {
      // Only what changed: each record told is written when it differs, and the keys, when told,
      // say which records went (and the order).
      const json& records = items.at("records");
      if (!records.is_object()) throw std::logic_error("the changes of " + list.list + " hold no records");
      for (const auto& [key, item] : records.items()) {
        std::string text = dumped(item);
        const auto record = kept.find(key);
        if (record != kept.end() && record->second.text == text) continue;
        taken.fresh.emplace_back(list.list, key, std::move(text));
      }
      if (const auto keys = items.find("keys"); keys != items.end()) {
        if (!keys->is_array()) throw std::logic_error("the keys of " + list.list + " are not a list");
        std::set<std::string> told;
        for (const auto& key : *keys) {
          if (!key.is_string()) throw std::logic_error("a key of " + list.list + " is not text");
          const std::string& name = key.get_ref<const std::string&>();
          if (!told.insert(name).second) throw std::logic_error("the key \"" + name + "\" of " + list.list + " stands twice");
          if (!kept.count(name) && !records.contains(name)) throw std::logic_error("no record \"" + name + "\" of " + list.list + " is held");
        }
        for (const auto& [key, item] : records.items())
          if (!told.count(key)) throw std::logic_error("the record \"" + key + "\" of " + list.list + " is not among its keys");
        for (const auto& [key, record] : kept)
          if (!told.count(key)) taken.gone.emplace_back(list.list, key);
        if (ordered) order = *keys;
      } else {
        // A record of an unordered list may come without them; one of an ordered list has its place.
        if (ordered) {
          for (const auto& [key, item] : records.items())
            if (!kept.count(key)) throw std::logic_error("the record \"" + key + "\" of " + list.list + " came without the keys");
          if (!held.orders.count(list.list)) throw std::logic_error("the order of " + list.list + " is not held");
        }
      }
    } else {
      std::set<std::string> added;  // the keys of this list the file does not hold yet
      auto isTaken = [&](const std::string& key) {
        const auto record = kept.find(key);
        return (record != kept.end() && record->second.metIn == save) || added.count(key);
      };
      auto place = [&](const json& item, std::string key) {
        if (const auto heldAs = heldKey(item)) {
          const auto record = kept.find(*heldAs);
          if (record == kept.end()) throw std::logic_error("no record \"" + *heldAs + "\" of " + list.list + " is held");
          if ((!key.empty() && key != *heldAs) || record->second.metIn == save || added.count(*heldAs)) {
            throw std::logic_error("the record \"" + *heldAs + "\" of " + list.list + " stands twice");
          }
          record->second.metIn = save;
          return *heldAs;
        }
        if (key.empty()) {
          // A record without a key of its own, or with another's, still gets a row of its own.
          key = keyOf(item, list.key);
          const std::string base = key;
          for (int again = 1; key.empty() || isTaken(key); ++again) key = base + "#" + std::to_string(again);
        }
        std::string text = dumped(item);
        const auto record = kept.find(key);
        if (record != kept.end()) {
          record->second.metIn = save;
          if (record->second.text == text) return key;
        } else {
          added.insert(key);
        }
        taken.fresh.emplace_back(list.list, key, std::move(text));
        return key;
      };
      if (items.is_object()) {
        for (const auto& [name, item] : items.items()) place(item, name);
      } else {
        order = json::array();
        for (const auto& item : items) order->push_back(place(item, ""));
      }
      for (const auto& [key, record] : kept)
        if (record.metIn != save) taken.gone.emplace_back(list.list, key);
    }
    if (ordered && order) {
      std::string text = dumped(*order);
      const auto heldOrder = held.orders.find(list.list);
      if (heldOrder == held.orders.end() || heldOrder->second != text) taken.orders.emplace_back(list.list, std::move(text));
    }
    items = std::move(mark);
  }
  return taken;
}

std::string MarketStore::save(Server& server) {
  std::lock_guard lock(mutex_);
  const std::uint64_t save = ++saves_;
  // What differs from the file: each part's text, and the records written anew or gone.
  struct Change {
    std::string name;
    bool textChanged = false;
    std::string text;
    Taken taken;
    std::vector<std::pair<std::string, std::string>> gone;  // list, key
    // The digests the part told for records it wrote whole (none for a key told twice).
    std::map<std::pair<std::string, std::string>, std::optional<std::uint64_t>> digests;
    std::set<std::string> told;  // the lists the part asked whether the file holds as it told them
  };
  std::vector<Change> changes;
  std::map<std::string, std::uint64_t> versions;
  for (const auto& part : server.stateParts()) {
    const auto found = written_.find(part.name);
    if (part.version) {
      const std::uint64_t version = part.version();
      auto heldVersion = versions_.find(part.name);
      if (heldVersion != versions_.end() && heldVersion->second == version && found != written_.end() && found->second.inFile) {
        continue;
      }
      versions[part.name] = version;
    }
    Written& held = written_[part.name];
    Change change{part.name};
    // A record the file holds as it is now is not written out again: the part asks for it by its
    // digest. A key asked twice (two records with one key) is written whole each time.
    // The records of one list are asked for in a row: the list last asked for is kept at hand.
    const std::string* lastList = nullptr;
    std::map<std::string, Record>* lastRecords = nullptr;
    auto unchanged = [&](const std::string& list, const std::string& key, std::uint64_t digest) {
      if (!lastList || *lastList != list) {
        const auto records = held.records.find(list);
        lastList = records == held.records.end() ? nullptr : &records->first;
        lastRecords = records == held.records.end() ? nullptr : &records->second;
      }
      Record* record = nullptr;
      if (lastRecords) {
        if (const auto found = lastRecords->find(key); found != lastRecords->end()) record = &found->second;
      }
      if (record && record->askedIn != save) {
        record->askedIn = save;
        if (record->digest == digest) return true;
        change.digests[{list, key}] = digest;
        return false;
      }
      const auto [told, first] = change.digests.try_emplace({list, key}, digest);
      if (!first || record) told->second.reset();
      return false;
    };
    auto holdsList = [&](const std::string& list, std::uint64_t toldIn) {
      change.told.insert(list);
      const auto found = held.toldIn.find(list);
      return found != held.toldIn.end() && found->second == toldIn;
    };
    json whole = part.saveChanged ? part.saveChanged(snapshot::Unchanged{unchanged, holdsList, save}) : part.save();
    try {
      change.taken = takeRows(whole, part.rows, held, save);
    } catch (const std::logic_error& e) {
      return "cannot write " + path_ + ": the part \"" + part.name + "\" is inconsistent (" + e.what() + ")";
    }
    change.text = dumped(whole);
    change.textChanged = !held.inFile || held.text != change.text;
    change.gone = std::move(change.taken.gone);
    // A list no longer written at all is gone with its records.
    for (const auto& [list, records] : held.records) {
      if (change.taken.accounted.count(list)) continue;
      for (const auto& [key, record] : records) change.gone.emplace_back(list, key);
    }
    if (change.textChanged || !change.taken.fresh.empty() || !change.taken.orders.empty() || !change.gone.empty() ||
        !change.digests.empty() || !change.told.empty()) {
      changes.push_back(std::move(change));
    }
  }
  // Once written, the file holds each part as it is now.
  auto written = [&] {
    for (const auto& [name, version] : versions) versions_[name] = version;
    for (auto& change : changes) {
      Written& held = written_[change.name];
      if (change.textChanged) held.text = std::move(change.text);
      held.inFile = true;
      for (auto& [list, text] : change.taken.orders) held.orders[list] = std::move(text);
      for (const auto& list : change.told) held.toldIn[list] = save;
      for (auto& [list, key, text] : change.taken.fresh) {
        Record& record = held.records[list][key];
        record.text = std::move(text);
        record.digest.reset();
        record.metIn = save;
      }
      for (const auto& [list, key] : change.gone) held.records[list].erase(key);
      for (const auto& [at, digest] : change.digests) {
        const auto records = held.records.find(at.first);
        if (records == held.records.end()) continue;
        if (const auto record = records->second.find(at.second); record != records->second.end()) record->second.digest = digest;
      }
    }
    return "";
  };
  const bool anyChange = std::any_of(changes.begin(), changes.end(), [](const Change& change) {
    return change.textChanged || !change.taken.fresh.empty() || !change.taken.orders.empty() || !change.gone.empty();
  });
  if (!anyChange) return written();
  auto failed = [&](const std::string& why) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return "cannot write " + path_ + ": " + why;
  };
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(errorOf(db_));
  if (!tablesMade_) {
    if (sqlite3_exec(db_, kCreateTables, nullptr, nullptr, nullptr) != SQLITE_OK) return failed(errorOf(db_));
  }
  {
    Statement upsert(db_, "INSERT OR REPLACE INTO market_state (name, state) VALUES (?, ?)");
    // A record written again takes a new place in the table (OR REPLACE): the rows that stay are
    // untouched.
    Statement upsertRecord(db_, "INSERT OR REPLACE INTO market_records (part, list, key, record) VALUES (?, ?, ?, ?)");
    Statement erase(db_, "DELETE FROM market_records WHERE part = ? AND list = ? AND key = ?");
    for (const Statement* statement : {&upsert, &upsertRecord, &erase}) {
      if (!statement->ok()) return failed(statement->error());
    }
    auto run = [](Statement& statement, std::initializer_list<const std::string*> values) {
      sqlite3_reset(statement.get());
      int at = 1;
      for (const std::string* value : values) statement.bind(at++, *value);
      return sqlite3_step(statement.get()) == SQLITE_DONE;
    };
    for (const auto& change : changes) {
      if (change.textChanged && !run(upsert, {&change.name, &change.text})) return failed(errorOf(db_));
      for (const auto& [list, key, record] : change.taken.fresh) {
        if (!run(upsertRecord, {&change.name, &list, &key, &record})) return failed(errorOf(db_));
      }
      static const std::string orderList = kOrderList;
      for (const auto& [list, order] : change.taken.orders) {
        if (!run(upsertRecord, {&change.name, &orderList, &list, &order})) return failed(errorOf(db_));
      }
      for (const auto& [list, key] : change.gone) {
        if (!run(erase, {&change.name, &list, &key})) return failed(errorOf(db_));
      }
    }
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(errorOf(db_));
  tablesMade_ = true;
  compactIfMostlyFree();
  return written();
}

void MarketStore::compactIfMostlyFree() {
  const long long pages = pragmaNumber(db_, "PRAGMA page_count");
  const long long free = pragmaNumber(db_, "PRAGMA freelist_count");
  // A failed compaction leaves the file as it was: it is tried again after a later save.
  if (pages > kFewPages && 2 * free > pages) sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr);
}

void MarketStore::keep(Server& server, double periodSeconds, std::function<void(const std::string& why)> lost) {
  auto saveReporting = [self = weak_from_this(), server = &server, lost = std::move(lost)]() -> std::string {
    auto store = self.lock();
    if (!store) return "";
    {
      std::lock_guard lock(store->mutex_);
      if (!store->lost_.empty()) return store->lost_;
    }
    const std::string error = store->save(*server);
    if (error.empty()) return "";
    {
      std::lock_guard lock(store->mutex_);
      store->lost_ = error;
    }
    if (lost) {
      lost(error);
    } else {
      std::cerr << "demo-market: " << error << std::endl;
    }
    return error;
  };
  saveReporting();
  // Reading the file and writing it whole the first time leave as much freed memory as the
  // marketplace holds: given back, so that an idle marketplace is as small as what it keeps.
  malloc_trim(0);
  server.setStateWriter(saveReporting, periodSeconds);
}

}  // namespace demo
