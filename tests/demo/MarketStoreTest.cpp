// The demo marketplace kept in a file: a marketplace stopped and started again on the same file
// goes on with its dealers signed in, their deposits, won cars and followed cars, its live sales on
// a clock that ran while it was stopped; a file in use, damaged or unreadable is refused with a
// clear message and left as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "demo/CoreEndpoints.h"
#include "demo/MarketStore.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoFigures.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::market_store_test {
namespace {

using app::test::FileSizeLimit;
using app::test::textOf;
using app::test::TempFolder;
using nlohmann::json;
namespace fs = std::filesystem;

// One run of the marketplace on a file, as demo-market runs it: the file taken, the seed, the
// stored state over it, every change written.
class MarketRun {
 public:
  // `clock` (seconds) holds the marketplace's clock when given (a restored one runs again).
  explicit MarketRun(const fs::path& file, std::function<double()> clock = {}) {
    std::string error;
    store_ = MarketStore::open(file.string(), error);
    if (!store_) {
      ADD_FAILURE() << error;
      return;
    }
    server_ = std::make_unique<Server>();
    if (!applySeed(*server_, "default", std::move(clock))) ADD_FAILURE() << "no default seed";
    if (const std::string restored = store_->restore(*server_); !restored.empty()) ADD_FAILURE() << restored;
    store_->keep(*server_);
  }
  // Stops as demo-market stops: what the live sales did since the last request is written, the
  // server goes, then the file is let go.
  ~MarketRun() {
    if (store_ && server_) {
      EXPECT_EQ(store_->save(*server_), "");
    }
    server_.reset();
    store_.reset();
  }
  bool ok() const { return server_ != nullptr; }
  Server& server() { return *server_; }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_->port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    return json::parse(reply.body, nullptr, false);
  }
  json get(const std::string& path) {
    return json::parse(app::test::call(server_->port(), app::test::http::verb::get, path).body, nullptr, false);
  }
  json part(const std::string& name) {
    for (const auto& part : server_->stateParts())
      if (part.name == name) return part.save();
    return nullptr;
  }

 private:
  std::shared_ptr<MarketStore> store_;
  std::unique_ptr<Server> server_;
};

struct SignedIn {
  std::string session, vendorId, userKey;
};

SignedIn signIn(MarketRun& run) {
  const json data = run.post("/AuctionBid/Login.ashx", app::test::loginForm(kDemoDealerLogin, kDemoDealerPassword)).value("data", json::object());
  return {textOf(data, "sessionId"), textOf(data, "vendorId"), textOf(data, "userKey")};
}

// A top-up of `fen` ordered; its order number.
std::string orderTopUp(MarketRun& run, const SignedIn& who, const std::string& fen) {
  const std::string sign = platform::encryptWithKey("amt=" + fen + "&sessionId=" + who.session, who.userKey);
  const json order = run.post("/pay/UnionPay/AppConsume.ashx", {{"sessionId", who.session}, {"amt", fen}, {"sign", sign}});
  const std::string tn = textOf(order.value("data", json::object()), "tn");
  EXPECT_FALSE(tn.empty()) << order.dump();
  return tn;
}

// A top-up of `fen`, paid by the card network.
void topUp(MarketRun& run, const SignedIn& who, const std::string& fen) {
  const std::string tn = orderTopUp(run, who, fen);
  ASSERT_FALSE(tn.empty());
  ASSERT_EQ(textOf(run.post("/pay/demo/cardnetwork/pay", {{"tn", tn}}), "result"), "0");
}

// A car won by the dealer: its bid stands at the end (the rivals kept quiet by a long countdown).
void win(MarketRun& run, const SignedIn& who, const std::string& car) {
  for (const std::map<std::string, std::string>& step :
       {std::map<std::string, std::string>{{"action", "start"}},
        {{"action", "seconds"}, {"seconds", "600"}},
        {{"action", "bid"}, {"vendorId", who.vendorId}},
        {{"action", "end"}, {"outcome", "deal"}}}) {
    auto fields = step;
    fields["publishId"] = car;
    const json done = run.post("/demo/live-auction", fields);
    ASSERT_EQ(textOf(done, "result"), "0") << step.at("action") << " " << done.dump();
  }
}

// The publish ids of one of the dealer's my-cars lists.
std::set<std::string> listed(MarketRun& run, const SignedIn& who, const std::string& path, json req = json::object()) {
  req["vendorId"] = who.vendorId;
  req["pageSize"] = "100";
  req["splitPoint"] = "";
  const json reply = run.post(path, {{"sessionId", who.session}, {"req", req.dump()}});
  EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
  std::set<std::string> ids;
  for (const auto& row : reply.value("data", json::object()).value("items", json::array())) ids.insert(textOf(row, "auctionId"));
  return ids;
}

// The dealer's whole deposit, what bids hold of it included: the live sales go on bidding against
// the dealer's seeded bids between two looks (and over a restart), moving only what is held.
std::string wholeDeposit(MarketRun& run, const SignedIn& who) {
  const json reply = run.post("/Deposit/Detail.ashx", {{"sessionId", who.session}});
  EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
  return textOf(reply.value("data", json::object()), "currTotalBalance");
}

// The lots of the live sales, by publish id.
std::map<std::string, json> lots(MarketRun& run) {
  std::map<std::string, json> byId;
  for (const auto& lot : run.get("/demo/live-auction").value("cars", json::array())) byId[textOf(lot, "publishId")] = lot;
  return byId;
}

// The cars waiting for their bidding.
std::vector<std::string> waitingCars(MarketRun& run) {
  std::vector<std::string> waiting;
  for (const auto& [id, lot] : lots(run))
    if (textOf(lot, "phase") == "waiting") waiting.push_back(id);
  return waiting;
}

// Ends every round bidding now, unsold: a car bids from the marketplace's opening, on the dealer's
// seeded bid, which a rival's may release at any moment (a record of its own).
void endTheRoundsBidding(MarketRun& run) {
  for (const auto& [id, lot] : lots(run)) {
    if (textOf(lot, "phase") != "bidding") continue;
    const json ended = run.post("/demo/live-auction", {{"action", "end"}, {"publishId", id}, {"outcome", "unsold"}});
    EXPECT_EQ(textOf(ended, "result"), "0") << id << " " << ended.dump();
  }
}

std::string carSourceOf(MarketRun& run, const std::string& publishId) {
  for (const auto& car : run.part("sales").value("catalogue", json::object()).value("cars", json::array()))
    if (textOf(car, "publishId") == publishId) return textOf(car, "carSourceId");
  return "";
}

// Follows a car the dealer does not follow, or lets go of one it does.
json toggleFollow(MarketRun& run, const SignedIn& who, const std::string& car) {
  return run.post("/AuctionBid/AuctionAttention.ashx",
                  {{"sessionId", who.session},
                   {"req", json{{"auctionId", car}, {"carSourceID", carSourceOf(run, car)}, {"source", "5"}}.dump()}});
}

TEST(MarketStore, ATopUpAWonCarAFollowAndAnUnfollowOutliveRestartsWithTheDealerSignedIn) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  SignedIn who;
  std::string balance, won, followed;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    who = signIn(run);
    ASSERT_FALSE(who.session.empty());
    const auto waiting = waitingCars(run);
    const auto followedBefore = listed(run, who, "/MyBookmarked/MyAttention.ashx");
    ASSERT_FALSE(waiting.empty());
    won = waiting.front();
    for (const auto& id : waiting)
      if (id != won && !followedBefore.count(id)) followed = id;
    ASSERT_FALSE(followed.empty()) << "a waiting car the dealer does not follow";

    // A top-up of 500 yuan.
    const std::string before = wholeDeposit(run, who);
    ASSERT_NO_FATAL_FAILURE(topUp(run, who, "50000"));
    balance = wholeDeposit(run, who);
    ASSERT_NE(balance, before);

    ASSERT_NO_FATAL_FAILURE(win(run, who, won));
    ASSERT_EQ(listed(run, who, "/MyBookmarked/MyCarBuy.ashx", {{"after", "0"}}).count(won), 1u);
    balance = wholeDeposit(run, who);  // as the deal left it

    // A car followed.
    const json follow = toggleFollow(run, who, followed);
    ASSERT_EQ(textOf(follow, "result"), "0") << follow.dump();
    ASSERT_EQ(listed(run, who, "/MyBookmarked/MyAttention.ashx").count(followed), 1u);
  }
  std::string unfollowed;
  for (int restart = 1; restart <= 3; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    // The session the client stored still works: every request below is made with it.
    EXPECT_EQ(wholeDeposit(run, who), balance);
    EXPECT_EQ(listed(run, who, "/MyBookmarked/MyCarBuy.ashx", {{"after", "0"}}).count(won), 1u);
    const auto following = listed(run, who, "/MyBookmarked/MyAttention.ashx");
    EXPECT_EQ(following.count(followed), 1u);
    EXPECT_EQ(textOf(lots(run)[won], "phase"), "ended") << "a car dealt is not sold again";
    if (restart == 1) {
      // A car the dealer followed from the start, let go after a restart: it stays let go.
      for (const auto& id : following)
        if (id != followed && !carSourceOf(run, id).empty()) unfollowed = id;
      ASSERT_FALSE(unfollowed.empty());
      const json unfollow = toggleFollow(run, who, unfollowed);
      ASSERT_EQ(textOf(unfollow, "message"), "取消关注成功") << unfollow.dump();
    }
    EXPECT_EQ(listed(run, who, "/MyBookmarked/MyAttention.ashx").count(unfollowed), 0u);
  }
}

// A save writes only the deposit records that changed since the last: whatever moves came between
// saves (a top-up, a bid's hold, the deal's release and charge, the first move after a restart,
// which works every balance out anew), a restart serves every record as it was served before.
TEST(MarketStore, ADepositsRecordsReadBackAsServedAfterMovesBetweenSaves) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  SignedIn who;
  const auto records = [&who](MarketRun& run) {
    json all = json::array();
    std::string cursor;
    for (int page = 1; page < 50; ++page) {
      const json reply = run.post(
          "/Deposit/UsedRecord.ashx",
          {{"sessionId", who.session},
           {"req", json{{"currentPage", std::to_string(page)}, {"pageSize", "20"}, {"splitPoint", cursor}}.dump()}});
      const json rows = reply.value("data", json::object()).value("record", json::array());
      if (rows.empty()) break;
      for (const auto& row : rows) all.push_back(row);
      cursor = textOf(reply["data"], "splitPoint");
    }
    return all;
  };
  json served;
  std::string unpaid;  // a top-up ordered before a restart and paid after it
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    who = signIn(run);
    endTheRoundsBidding(run);  // so that every record is the test's own move
    ASSERT_NO_FATAL_FAILURE(topUp(run, who, "50000"));
    ASSERT_NO_FATAL_FAILURE(topUp(run, who, "20000"));
    unpaid = orderTopUp(run, who, "40000");
    served = records(run);
  }
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(records(run), served) << "after the first restart";
    ASSERT_EQ(textOf(run.post("/pay/demo/cardnetwork/pay", {{"tn", unpaid}}), "result"), "0") << "the order outlived the restart";
    ASSERT_NO_FATAL_FAILURE(topUp(run, who, "30000"));
    const auto waiting = waitingCars(run);
    ASSERT_FALSE(waiting.empty());
    ASSERT_NO_FATAL_FAILURE(win(run, who, waiting.front()));
    ASSERT_NO_FATAL_FAILURE(topUp(run, who, "10000"));
    served = records(run);
    ASSERT_GT(served.size(), 4u);
  }
  MarketRun run(file);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(records(run), served) << "after the second restart";
}

// A part as the file holds it, read back through a store with nothing else: `rows` as the part
// keeps them.
json partInFile(const fs::path& file, const std::string& name, const std::vector<StatePart::Rows>& rows) {
  std::string error;
  auto store = MarketStore::open(file.string(), error);
  EXPECT_TRUE(store) << error;
  if (!store) return nullptr;
  Server server;
  json read;
  server.keepState({name, [] { return json::object(); }, [&read](const json& state) { read = state; }, {}, rows});
  EXPECT_EQ(store->restore(server), "");
  return read;
}

// Cars that change, come on sale and go (a day's sales, pruned) between saves: the file holds every
// car as the marketplace keeps it, in its order. The clock is held, so nothing moves after the last
// save but what the requests move.
TEST(MarketStore, TheCarsReadBackAsKeptAfterCarsCameWentAndChangedBetweenSaves) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  json kept;
  // Every save along the way succeeds (a failed one is told on stderr).
  testing::internal::CaptureStderr();
  {
    MarketRun run(file, [] { return 100.0; });
    ASSERT_TRUE(run.ok());
    const SignedIn who = signIn(run);
    const auto first = waitingCars(run);
    ASSERT_GE(first.size(), 2u);
    ASSERT_EQ(textOf(toggleFollow(run, who, first[0]), "result"), "0");
    ASSERT_NO_FATAL_FAILURE(win(run, who, first[1]));
    for (const char* seconds : {"3600", "86400", "172800"}) {
      ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "clock"}, {"seconds", seconds}}), "result"), "0") << seconds;
      const auto waiting = waitingCars(run);
      ASSERT_FALSE(waiting.empty());
      ASSERT_EQ(textOf(toggleFollow(run, who, waiting.back()), "result"), "0");
    }
    kept = run.part("sales").value("catalogue", json::object()).value("cars", json::array());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_GT(kept.size(), 10u);
  const json read = partInFile(file, "sales", {{"/lots", "/seed/publishId"}, {"/catalogue/cars", "/publishId"}});
  EXPECT_EQ(read.value("catalogue", json::object()).value("cars", json::array()), kept);
}

// The seconds the marketplace's clock has run, as the live sales save it.
double marketClock(MarketRun& run) { return run.part("sales").value("catalogue", json::object()).value("clock", -1.0); }

// Moves the stored moment of the last save back, as if the marketplace had been stopped that long.
void stoppedFor(const fs::path& file, int seconds) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT state FROM market_state WHERE name = 'sales'", -1, &select, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
  json sales = json::parse(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
  sqlite3_finalize(select);
  for (const char* moment : {"savedAt", "wall"}) sales["catalogue"][moment] = sales["catalogue"][moment].get<long long>() - seconds;
  const std::string text = sales.dump();
  sqlite3_stmt* update = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE market_state SET state = ? WHERE name = 'sales'", -1, &update, nullptr), SQLITE_OK);
  sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
  sqlite3_finalize(update);
  sqlite3_close(db);
}

TEST(MarketStore, TimeRunsWhileStoppedAndARoundThatEndedMeanwhileIsSettledOnStart) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  std::string car;
  double clockAtStop = 0;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    const auto waiting = waitingCars(run);
    ASSERT_FALSE(waiting.empty());
    car = waiting.front();
    ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "start"}, {"publishId", car}}), "result"), "0");
    ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "seconds"}, {"publishId", car}, {"seconds", "300"}}), "result"), "0");
    ASSERT_EQ(textOf(lots(run)[car], "phase"), "bidding");
    clockAtStop = marketClock(run);
  }
  stoppedFor(file, 3600);
  MarketRun run(file);
  ASSERT_TRUE(run.ok());
  // The moment of the save and the wall time it is told against are whole seconds: the clock
  // goes on from the save within a second of where it stood.
  EXPECT_GE(marketClock(run), clockAtStop + 3600 - 1);
  // The round's five minutes ended while the marketplace was stopped: its first tick settles it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string phase;
  while ((phase = textOf(lots(run)[car], "phase")) == "bidding" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(phase, "bidding");
}

// demo-market itself on a file: its exit status and what it wrote on stderr, waiting for it at most
// 30 seconds (a marketplace that started is stopped and reported as status -1).
std::pair<int, std::string> runBinary(const fs::path& file, const fs::path& errors) {
  const std::string command = std::string(DEMO_MARKET_BINARY) + " --port 0 --state '" + file.string() + "' >/dev/null 2>'" +
                              errors.string() + "' & pid=$!; for i in $(seq 1 600); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done;"
                              " if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid; exit 255; fi; wait $pid";
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  return {code == 255 ? -1 : code, text.str()};
}

TEST(MarketStore, ASecondMarketplaceOnAFileInUseIsRefused) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  MarketRun first(file);
  ASSERT_TRUE(first.ok());
  std::string error;
  EXPECT_EQ(MarketStore::open(file.string(), error), nullptr);
  EXPECT_NE(error.find("another demo marketplace is using it"), std::string::npos) << error;

  const auto [status, message] = runBinary(file, folder / "errors.txt");
  EXPECT_EQ(status, 1) << message;
  EXPECT_NE(message.find("another demo marketplace is using it"), std::string::npos) << message;
  // The first one goes on serving its dealers.
  EXPECT_FALSE(signIn(first).session.empty());
}

// Writes `rows` (name, state) into a new store file.
void writeRows(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE market_state (name TEXT PRIMARY KEY, state TEXT NOT NULL)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const auto& [name, state] : rows) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO market_state VALUES (?, ?)", -1, &insert, nullptr), SQLITE_OK);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, state.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
  }
  sqlite3_close(db);
}

// Runs `statements` on the SQLite file (made when missing).
void writeTables(const fs::path& file, const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const auto& statement : statements) EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
  sqlite3_close(db);
}

// A rivals' schedule as the sales keep it (the generator's 624 words and its place), its first
// word `first`.
std::string scheduleText(unsigned long long first) {
  std::string text = std::to_string(first);
  for (int i = 1; i < 624; ++i) text += " " + std::to_string(i);
  return text + " 624";
}

// The sales with no lots and the rivals' schedule `schedule`.
std::string salesWithSchedule(const std::string& schedule) {
  return json{{"lots", json::array()}, {"vendorByUser", json::object()}, {"random", schedule}}.dump();
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(MarketStore, ADamagedOrUnreadableFileIsRefusedWithWhyAndLeftAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const fs::path& f) { std::ofstream(f) << "these are not the marketplace's cars\n"; },
       "file is not a database"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "unable to open database file"},
      {"a part that is not JSON", [](const fs::path& f) { writeRows(f, {{"money", "{\"ledgers\": {"}}); },
       "holds a damaged \"money\" (not JSON)"},
      {"a part of the wrong shape", [](const fs::path& f) { writeRows(f, {{"core", "[1, 2]"}}); }, "holds a damaged \"core\""},
      {"a record of the wrong type",
       [](const fs::path& f) { writeRows(f, {{"sales", R"({"lots": [{"seed": {}, "priceHundreds": "many"}], "vendorByUser": {}, "random": "1"})"}}); },
       "holds a damaged \"sales\""},
      {"another program's database",
       [](const fs::path& f) { writeTables(f, {"CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO city VALUES (440300, 'sz')"}); },
       "it holds tables that are not the demo marketplace's: city"},
      {"the store's table beside another's",
       [](const fs::path& f) {
         writeRows(f, {});
         writeTables(f, {"CREATE TABLE bids (id TEXT)", "CREATE VIEW recent AS SELECT * FROM bids"});
       },
       "it holds tables that are not the demo marketplace's: bids, recent"},
      {"a rivals' schedule word past 32 bits", [](const fs::path& f) { writeRows(f, {{"sales", salesWithSchedule(scheduleText(4294967296ull))}}); },
       "holds a damaged \"sales\": a stored rivals' schedule is out of range"},
      {"a rivals' schedule cut short", [](const fs::path& f) { writeRows(f, {{"sales", salesWithSchedule("5489 1 2 3")}}); },
       "holds a damaged \"sales\": a stored rivals' schedule is out of range"},
      {"a round's price below nothing",
       [](const fs::path& f) { writeRows(f, {{"sales", R"({"lots": [{"seed": {"publishId": "9"}, "priceHundreds": -5}], "vendorByUser": {}, "random": ")" + scheduleText(1) + R"("})"}}); },
       "holds a damaged \"sales\""},
      // Thousands of rounds are read on several threads at once: the first damaged one is told,
      // whichever thread came upon a damaged round first.
      {"the first of two damaged rounds among thousands",
       [](const fs::path& f) {
         json lots = json::array();
         for (int i = 0; i < 4000; ++i) lots.push_back({{"seed", {{"publishId", std::to_string(50000 + i)}}}});
         lots[3990]["bidCount"] = -5;
         lots[10]["priceHundreds"] = "many";
         writeRows(f, {{"sales", json{{"lots", lots}, {"vendorByUser", json::object()}, {"random", scheduleText(1)}}.dump()}});
       },
       "a stored round's price is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder / "market.sqlite";
    c.make(file);
    const std::string before = fs::is_regular_file(file) ? bytesOf(file) : "";
    std::string error;
    auto store = MarketStore::open(file.string(), error);
    if (store) {
      Server server;
      ASSERT_TRUE(applySeed(server, "default"));
      error = store->restore(server);
    }
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_NE(error.find(file.string()), std::string::npos) << "the message names the file: " << error;
    store.reset();
    if (fs::is_regular_file(file)) {
      EXPECT_TRUE(bytesOf(file) == before) << "the file is left as it was";
    }

    const auto [status, message] = runBinary(file, folder / "errors.txt");
    EXPECT_EQ(status, 1) << message;
    EXPECT_NE(message.find(c.why), std::string::npos) << message;
  }
  if (geteuid() != 0) {
    SCOPED_TRACE("a file that cannot be read");
    TempFolder folder;
    const fs::path file = folder / "market.sqlite";
    { MarketRun run(file); }
    fs::permissions(file, fs::perms::none);
    const auto [status, message] = runBinary(file, folder / "errors.txt");
    EXPECT_EQ(status, 1) << message;
    EXPECT_NE(message.find("cannot be used"), std::string::npos) << message;
  }
}

// The cars that came on sale as others were dealt, the tender periods as served and the round each
// car ended last outlive a restart: a tendered car keeps the times its page told.
TEST(MarketStore, NewCarsTenderTimesAndEndedRoundsOutliveARestart) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  // Each lot's times, and whether it keeps the round it ended last.
  const auto timesOf = [](const json& sales) {
    std::map<std::string, std::string> times;
    for (const auto& lot : sales.value("lots", json::array()))
      times[textOf(lot.value("seed", json::object()), "publishId")] =
          lot.value("tenderEndsAt", json()).dump() + " " + lot.value("startsAt", json()).dump() + " " +
          (lot.value("outcome", json()).is_null() ? "first round" : "ended before");
    return times;
  };
  std::map<std::string, std::string> before;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    const auto first = lots(run);
    ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "clock"}, {"seconds", "3600"}}), "result"), "0");
    before = timesOf(run.part("sales"));
    const bool renewed = std::any_of(before.begin(), before.end(), [&](const auto& lot) { return !first.count(lot.first); });
    ASSERT_TRUE(renewed) << "an hour on, new cars are on sale";
    const bool ended = std::any_of(before.begin(), before.end(), [](const auto& lot) { return lot.second.ends_with("ended before"); });
    ASSERT_TRUE(ended) << "an hour on, some car has ended a round";
  }
  MarketRun run(file);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(timesOf(run.part("sales")), before);
}


TEST(MarketStore, ANewOrEmptyFileIsTakenAndANewOneIsReadableByItsOwnerAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"a new file", [](const fs::path&) {}},
      {"an empty file", [](const fs::path& f) { std::ofstream{f}; }},
      {"a store of an earlier run", [](const fs::path& f) { writeRows(f, {}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder / "market.sqlite";
    c.make(file);
    const bool made = !fs::exists(file);
    {
      MarketRun run(file);
      ASSERT_TRUE(run.ok());
      EXPECT_FALSE(signIn(run).session.empty());
    }
    if (made) {
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
          << "it holds the dealers' passwords and sessions";
    }
    MarketRun again(file);
    EXPECT_TRUE(again.ok());
  }
}

// Each row of the store's records table: (part, list, key) -> (rowid, record).
std::map<std::string, std::pair<long long, std::string>> recordRows(const fs::path& file) {
  std::map<std::string, std::pair<long long, std::string>> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT part, list, key, rowid, record FROM market_records", -1, &select, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  while (select && sqlite3_step(select) == SQLITE_ROW) {
    auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column))); };
    rows[text(0) + " " + text(1) + " " + text(2)] = {sqlite3_column_int64(select, 3), text(4)};
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return rows;
}

// Each car and each round is a row of its own, and a save writes again only the rows that changed
// (a restart too): the store's writes do not grow with the cars it has ever kept.
TEST(MarketStore, EachCarIsARowOfItsOwnAndOnlyTheRowsThatChangedAreWrittenAgain) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  std::string car;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    const auto waiting = waitingCars(run);
    ASSERT_FALSE(waiting.empty());
    car = waiting.front();
  }
  // The file is held while a marketplace runs on it: it is read between runs.
  const auto before = recordRows(file);
  ASSERT_EQ(before.count("sales /catalogue/cars " + car), 1u) << "the car is a row of its own";
  ASSERT_EQ(before.count("sales /lots " + car), 1u) << "its round is a row of its own";
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "start"}, {"publishId", car}}), "result"), "0");
    ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "seconds"}, {"publishId", car}, {"seconds", "600"}}), "result"), "0");
  }
  const auto after = recordRows(file);
  EXPECT_NE(after.at("sales /lots " + car).second, before.at("sales /lots " + car).second) << "the round that started is written";
  std::size_t kept = 0;
  for (const auto& [key, row] : before) {
    auto now = after.find(key);
    if (now == after.end() || now->second.second != row.second) continue;
    EXPECT_EQ(now->second.first, row.first) << key << " did not change and is not written again";
    ++kept;
  }
  EXPECT_GT(kept, before.size() / 2) << "most cars did not change";
}

// A part that writes its records out only when asked to: a shelf of named counts, counting the
// records it writes whole.
struct Shelf {
  std::vector<std::pair<std::string, int>> items;
  int writtenWhole = 0;

  json save(const snapshot::Unchanged& unchanged) {
    json out = json::array();
    for (const auto& [name, count] : items) {
      snapshot::Digest digest;
      snapshot::feed(digest, name);
      snapshot::feed(digest, count);
      if (unchanged && unchanged("/items", name, digest.value())) {
        out.push_back(snapshot::heldRecord(name));
      } else {
        ++writtenWhole;
        out.push_back({{"name", name}, {"count", count}});
      }
    }
    return {{"items", out}};
  }
  void load(const json& state) {
    items.clear();
    for (const auto& item : state.at("items")) items.emplace_back(item.at("name"), item.at("count"));
  }
  void keepIn(Server& server) {
    server.keepState({"shelf", [this] { return save({}); }, [this](const json& state) { load(state); }, {}, {{"/items", "/name"}},
                      [this](const snapshot::Unchanged& unchanged) { return save(unchanged); }});
  }
};

// A part that can leave out the records the store holds is asked only for those that changed, and
// what the file holds is still the whole part, in order, through changes, removals and a restart.
TEST(MarketStore, ASaveAsksAPartOnlyForTheRecordsThatChanged) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  Shelf shelf;
  for (int i = 0; i < 200; ++i) shelf.items.emplace_back("item" + std::to_string(i), i);
  {
    std::string error;
    auto store = MarketStore::open(file.string(), error);
    ASSERT_TRUE(store) << error;
    Server server;
    shelf.keepIn(server);
    ASSERT_EQ(store->restore(server), "");
    struct Step {
      const char* what;
      std::function<void()> change;
      int writtenWhole;
    };
    const std::vector<Step> steps = {
        {"the first save writes every record", [] {}, 200},
        {"nothing changed", [] {}, 0},
        {"one count changed", [&] { shelf.items[7].second = 700; }, 1},
        {"one removed", [&] { shelf.items.erase(shelf.items.begin() + 9); }, 0},
        {"one added in front", [&] { shelf.items.insert(shelf.items.begin(), {"first", -1}); }, 1},
        {"two swapped", [&] { std::swap(shelf.items[3], shelf.items[4]); }, 0},
        {"one renamed", [&] { shelf.items[20].first = "renamed"; }, 1},
        {"a second record takes a name on the shelf", [&] { shelf.items.emplace_back(shelf.items[50].first, 5); }, 1},
        {"two records with one name are written whole", [] {}, 2},
    };
    for (const auto& step : steps) {
      step.change();
      shelf.writtenWhole = 0;
      ASSERT_EQ(store->save(server), "") << step.what;
      EXPECT_EQ(shelf.writtenWhole, step.writtenWhole) << step.what;
    }
  }
  const auto kept = shelf.items;
  Shelf again;
  std::string error;
  auto store = MarketStore::open(file.string(), error);
  ASSERT_TRUE(store) << error;
  Server server;
  again.keepIn(server);
  ASSERT_EQ(store->restore(server), "");
  EXPECT_EQ(again.items, kept) << "the file holds the whole shelf, in its order";
}

// A part that keeps track of its own changes: it tells a store that still holds its list as last
// told only the records that changed since, and the keys when one came or went. It counts the
// records it writes out.
struct Journal {
  std::vector<std::pair<std::string, std::string>> items;  // name, text
  std::set<std::string> changed;
  bool keysChanged = true;
  std::uint64_t toldIn = 0;
  int writtenOut = 0;

  void set(const std::string& name, const std::string& text) {
    auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == name; });
    if (found == items.end()) {
      items.emplace_back(name, text);
      keysChanged = true;
    } else {
      found->second = text;
    }
    changed.insert(name);
  }
  void erase(const std::string& name) {
    std::erase_if(items, [&](const auto& item) { return item.first == name; });
    changed.insert(name);
    keysChanged = true;
  }
  json save(const snapshot::Unchanged& unchanged) {
    json out = json::array();
    if (unchanged.holdsList("/items", toldIn)) {
      json records = json::object();
      for (const auto& [name, text] : items) {
        if (changed.count(name)) records[name] = {{"name", name}, {"text", text}};
      }
      writtenOut = static_cast<int>(records.size());
      std::optional<std::vector<std::string>> keys;
      if (keysChanged) {
        keys.emplace();
        for (const auto& item : items) keys->push_back(item.first);
      }
      out = snapshot::listChanges(std::move(records), std::move(keys));
    } else {
      for (const auto& [name, text] : items) out.push_back({{"name", name}, {"text", text}});
      writtenOut = static_cast<int>(items.size());
    }
    if (unchanged.list) {
      changed.clear();
      keysChanged = false;
      toldIn = unchanged.save;
    }
    return {{"items", out}};
  }
  void load(const json& state) {
    items.clear();
    for (const auto& item : state.at("items")) items.emplace_back(item.at("name"), item.at("text"));
    changed.clear();
    keysChanged = false;
    toldIn = snapshot::kToldAtRestore;
  }
  void keepIn(Server& server) {
    server.keepState({"journal", [this] { return save({}); }, [this](const json& state) { load(state); }, {}, {{"/items", "/name"}},
                      [this](const snapshot::Unchanged& unchanged) { return save(unchanged); }});
  }
};

// A part that tells only its changes costs a save what changed; a save that fails (a full disk)
// loses nothing, the next one writing the part whole again; a restart goes on telling changes, and
// the file holds the whole list in its order throughout.
TEST(MarketStore, APartThatTellsItsChangesIsWrittenWholeThroughAFailedSaveAndARestart) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  std::vector<std::pair<std::string, std::string>> expected;
  auto openStore = [&] {
    std::string error;
    auto store = MarketStore::open(file.string(), error);
    EXPECT_TRUE(store) << error;
    return store;
  };
  auto readBack = [&] {
    Journal again;
    auto store = openStore();
    Server server;
    again.keepIn(server);
    EXPECT_EQ(store->restore(server), "");
    return again.items;
  };
  Journal journal;
  for (int i = 0; i < 100; ++i) journal.set("item" + std::to_string(i), std::to_string(i));
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    Server server;
    journal.keepIn(server);
    ASSERT_EQ(store->restore(server), "");
    struct Step {
      const char* what;
      std::function<void()> change;
      int writtenOut;
    };
    const std::vector<Step> steps = {
        {"the first save writes every record", [] {}, 100},
        {"nothing changed", [] {}, 0},
        {"one changed", [&] { journal.set("item7", "seven"); }, 1},
        {"one removed", [&] { journal.erase("item9"); }, 0},
        {"one added", [&] { journal.set("new", "n"); }, 1},
        {"one removed and one added", [&] {
           journal.erase("item3");
           journal.set("newer", "m");
         }, 1},
    };
    for (const auto& step : steps) {
      step.change();
      ASSERT_EQ(store->save(server), "") << step.what;
      EXPECT_EQ(journal.writtenOut, step.writtenOut) << step.what;
    }
    {
      FileSizeLimit full(fs::file_size(file));
      journal.set("item1", std::string(200000, 'x'));
      journal.erase("item2");
      EXPECT_NE(store->save(server), "") << "the file cannot grow";
    }
    ASSERT_EQ(store->save(server), "");
    EXPECT_EQ(journal.writtenOut, 99) << "after a failed save the part is told whole again";
    journal.set("item4", "four");
    ASSERT_EQ(store->save(server), "");
    EXPECT_EQ(journal.writtenOut, 1);
    expected = journal.items;
  }
  EXPECT_EQ(readBack(), expected) << "the file holds the whole list, in its order";
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    Server server;
    Journal restarted;
    restarted.keepIn(server);
    ASSERT_EQ(store->restore(server), "");
    restarted.set("item5", "five");
    restarted.erase("item6");
    ASSERT_EQ(store->save(server), "");
    EXPECT_EQ(restarted.writtenOut, 1) << "what the store read back is not written again";
    expected = restarted.items;
  }
  EXPECT_EQ(readBack(), expected);
}

// The bids of a round, as the live sales hold them (read without a request, which would save).
int bidsHeld(MarketRun& run, const std::string& car) {
  for (const auto& lot : run.part("sales").value("lots", json::array()))
    if (textOf(lot.value("seed", json::object()), "publishId") == car) return lot.value("bidCount", -1);
  return -1;
}

// Nobody asks anything while the rivals bid on their own: the file is not written until the next
// request or the stop.
TEST(MarketStore, AnIdleMarketplaceWritesNothing) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  MarketRun run(file);
  ASSERT_TRUE(run.ok());
  const auto waiting = waitingCars(run);
  ASSERT_FALSE(waiting.empty());
  const std::string car = waiting.front();
  ASSERT_EQ(textOf(run.post("/demo/live-auction", {{"action", "start"}, {"publishId", car}}), "result"), "0");
  const int bids = bidsHeld(run, car);
  const std::string written = bytesOf(file);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Two bids of the rivals: the first one's moment has long passed by the second.
  while (bidsHeld(run, car) < bids + 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(bidsHeld(run, car), bids + 2) << "the rivals bid on their own";
  EXPECT_TRUE(bytesOf(file) == written) << "nothing is written while nobody asks";
}

// A free loopback port, as the system gives one.
unsigned short freePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// A client that stays up while the marketplace restarts asks again until it gets an answer: that
// first answer already knows the dealer's session.
TEST(MarketStore, AMarketplaceStartedOnItsFileAnswersOnlyOnceItsStateIsLoaded) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  SignedIn who;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok());
    who = signIn(run);
    ASSERT_FALSE(who.session.empty());
  }
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const unsigned short port = freePort();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      const std::string portText = std::to_string(port);
      execl(DEMO_MARKET_BINARY, DEMO_MARKET_BINARY, "--port", portText.c_str(), "--state", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    app::test::Reply first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (first.status == 0 && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
      first = app::test::call(port, app::test::http::verb::post, "/Deposit/Detail.ashx", app::test::formEncode({{"sessionId", who.session}}));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(textOf(json::parse(first.body, nullptr, false), "result"), "0") << first.body;
  }
}

}  // namespace
}  // namespace demo::market_store_test
