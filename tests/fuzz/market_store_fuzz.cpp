// Arbitrary rows as the demo marketplace's state file: every part it names read back through
// MarketStore's restore into a seeded marketplace, then saved again (every part written out of
// what was read), and a request of each kind served from it (a value may be read well and break
// only where it is used). A damaged file is refused with a message; nothing may crash, whatever
// the file holds, here, in a reply, or later in the live sales' own thread that runs on what was
// read.
//
// The input is the file's rows, each a line "=NAME" (a part's text follows) or "+PART LIST KEY" (a
// record of a list kept in rows follows), the text running to the next such line. The moment a
// file was saved ("savedAt" of the sales' catalogue) is read as seconds before now when it is
// below a million, so that a seed of the corpus comes back with no time away however old it is.
// Run it in a network of its own (it serves on loopback).
#include <sqlite3.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/MarketStore.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

namespace {

struct Row {
  bool part = true;
  std::vector<std::string> names;  // NAME, or PART LIST KEY
  std::string text;
};

std::vector<Row> rowsOf(const std::string& input) {
  std::vector<Row> rows;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && (line[0] == '=' || line[0] == '+')) {
      Row row;
      row.part = line[0] == '=';
      std::string rest = line.substr(1);
      for (int i = 0; i < (row.part ? 0 : 2); ++i) {
        const auto space = rest.find(' ');
        row.names.push_back(rest.substr(0, space));
        rest = space == std::string::npos ? "" : rest.substr(space + 1);
      }
      row.names.push_back(rest);
      rows.push_back(std::move(row));
    } else if (!rows.empty()) {
      rows.back().text += line + "\n";
    }
  }
  return rows;
}

// A saved moment below a million seconds is that long before now.
void savedRelativeToNow(std::vector<Row>& rows) {
  for (auto& row : rows) {
    if (!row.part || row.names.at(0) != "sales") continue;
    auto state = nlohmann::json::parse(row.text, nullptr, /*allow_exceptions=*/false);
    const nlohmann::json::json_pointer at("/catalogue/savedAt");
    if (!state.is_object() || !state.contains(at) || !state.at(at).is_number()) continue;
    const double saved = state.at(at).get<double>();
    if (saved < 0 || saved >= 1e6) continue;
    state[at] = demo::demoNow() - static_cast<std::time_t>(saved);
    row.text = state.dump();
  }
}

// One request of each kind the marketplace serves a dealer, as the demo dealer.
void serveEachKind(unsigned short port) {
  using app::test::call;
  using app::test::formEncode;
  namespace http = app::test::http;
  const auto login = nlohmann::json::parse(
      call(port, http::verb::post, "/AuctionBid/Login.ashx",
           formEncode(app::test::loginForm(demo::kDemoDealerLogin, demo::kDemoDealerPassword))).body,
      nullptr, false);
  std::string session;
  if (login.is_object() && login.value("data", nlohmann::json()).is_object()) {
    const auto& id = login["data"].value("sessionId", nlohmann::json());
    if (id.is_string()) session = id.get<std::string>();
  }
  const nlohmann::json carList = {{"brandSearch", nlohmann::json::array()}, {"serialSearch", nlohmann::json::array()},
                                  {"conditionSearch", nlohmann::json::array()}, {"moneySearch", nlohmann::json::array()},
                                  {"yearSearch", nlohmann::json::array()}, {"orderNum", nlohmann::json::array()},
                                  {"onLineSearch", nlohmann::json::array()}, {"citySearch", {"0"}},
                                  {"attentionSearch", "0"}, {"channelID", "0"}, {"lastPublishID", "0"},
                                  {"currentPublishID", ""}, {"partnerSearch", 0}, {"pageSize", 1000}, {"currentPage", 1}};
  const nlohmann::json list = {{"vendorId", demo::kDemoDealerVendorId}, {"pageSize", "100"}, {"splitPoint", ""}};
  const std::pair<const char*, std::string> requests[] = {
      {"/ChannelData/GetAuctionList.ashx", carList.dump()},
      {"/ChannelData/GetAuctionDetail.ashx", "31001"},
      {"/MyBookmarked/MyCarBid.ashx", list.dump()},
      {"/MyBookmarked/MyCarBuy.ashx", list.dump()},
      {"/MyBookmarked/MyAttention.ashx", list.dump()},
      {"/Deposit/Detail.ashx", ""},
      {"/Deposit/UsedRecord.ashx", R"({"pageIndex":1,"pageSize":50})"},
  };
  for (const auto& [path, req] : requests) call(port, http::verb::post, path, formEncode({{"sessionId", session}, {"req", req}}));
  call(port, http::verb::get, "/demo/live-auction");
}

bool writeFile(const std::string& path, const std::vector<Row>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return sqlite3_close(db), false;
  sqlite3_exec(db,
               "CREATE TABLE market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL);"
               "CREATE TABLE market_records (part TEXT NOT NULL, list TEXT NOT NULL, key TEXT NOT NULL,"
               " record TEXT NOT NULL, PRIMARY KEY (part, list, key));BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* part = nullptr;
  sqlite3_stmt* record = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO market_state VALUES (?, ?)", -1, &part, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO market_records VALUES (?, ?, ?, ?)", -1, &record, nullptr);
  for (const auto& row : rows) {
    sqlite3_stmt* insert = row.part ? part : record;
    sqlite3_reset(insert);
    int at = 1;
    for (const auto& name : row.names) sqlite3_bind_text(insert, at++, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, at, row.text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
  }
  sqlite3_finalize(part);
  sqlite3_finalize(record);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return sqlite3_close(db) == SQLITE_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One marketplace for the whole run, as demo-market makes it; it takes no connection.
  static auto server = [] {
    auto made = std::make_unique<demo::Server>(demo::Server::Options{0, {}, /*serveAtOnce=*/false});
    demo::applySeed(*made, "default");
    made->serve();
    return made;
  }();
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("market-store-fuzz-" + std::to_string(getpid()) + ".sqlite")).string();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  auto rows = rowsOf(std::string(reinterpret_cast<const char*>(data), size));
  savedRelativeToNow(rows);
  if (!writeFile(path, rows)) return 0;
  std::string error;
  auto store = demo::MarketStore::open(path, error);
  if (!store) return 0;
  if (!store->restore(*server).empty()) return 0;
  store->save(*server);
  serveEachKind(server->port());
  return 0;
}
