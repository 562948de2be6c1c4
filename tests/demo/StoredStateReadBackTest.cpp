// The demo marketplace writes only what it reads back, and reads every stored number through its
// checks: a control bid whose deposit hold the dealer cannot cover is refused and moves nothing (so
// no file is saved with a deposit below zero); the wall time, the moment of the save, the accounts'
// code counter and a coupon's kind are read whole and within range or the file is refused with why
// and left as it was; and a file saved ahead of the machine's clock (the clock set back since)
// opens, and goes on opening after the next save.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MarketStore.h"
#include "demo/MoneyEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::stored_state_read_back_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::MarketRun;
using app::test::biddingCar;
using app::test::lots;
using app::test::bytesOf;
using app::test::changePart;
using app::test::partText;
using app::test::withValue;
using app::test::textOf;
using app::test::TempFolder;
using nlohmann::json;
namespace fs = std::filesystem;

TEST(StoredNumbersOfTheFile, AreReadWholeAndWithinRangeOrTheFileIsRefusedWithWhyAndLeftAsItWas) {
  struct Number {
    const char* part;
    const char* at;
    const char* name;  // as the refusal names it
    std::string takes;  // the one value of those below it holds, read as it stands; "" none
  };
  const Number numbers[] = {
      {"sales", "/catalogue/wall", "wall time", ""},
      {"sales", "/catalogue/savedAt", "moment of the save", ""},
      {"accounts", "/codeCounter", "code counter", "1099511627776"},
      {"coupons", "/coupons/0/kind", "coupon kind", ""},
  };
  const char* values[] = {"1e300", "1.5", "-1", "1099511627776", "\"12\""};
  TempFolder folder;
  const fs::path seeded = folder / "seeded.sqlite";
  { MarketRun run(seeded); ASSERT_TRUE(run.ok()) << run.error; }
  for (const auto& number : numbers) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(number.part) + " " + number.at + " = " + value);
      const fs::path file = folder / "damaged.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(changePart(file, number.part, [&](json state) { return withValue(std::move(state), number.at, value); }));
      if (number.takes == value) {
        MarketRun run(file);
        ASSERT_TRUE(run.ok()) << run.error;
        EXPECT_EQ(run.part(number.part).at(json::json_pointer(number.at)).dump(), value);
        continue;
      }
      const std::string before = bytesOf(file);
      std::string error;
      {
        MarketRun run(file);
        EXPECT_FALSE(run.ok());
        error = run.error;
      }
      EXPECT_NE(error.find(std::string("holds a damaged \"") + number.part + "\""), std::string::npos) << error;
      EXPECT_NE(error.find(std::string("a stored ") + number.name), std::string::npos) << error;
      EXPECT_TRUE(bytesOf(file) == before) << "the file is left as it was";
    }
  }
  // As the marketplace wrote them, they are read back.
  MarketRun run(seeded);
  EXPECT_TRUE(run.ok()) << run.error;
}

// The deposit figures the dealer is served: the page's, and every record.
json depositOf(const DemoDealerClient& client, const DemoDealer& who) {
  const json page = client.deposit(who);
  return {{"available", textOf(page, "currActiveBalance")}, {"frozen", textOf(page, "currFreezeBalance")},
          {"records", client.records(who)}};
}

// A dealer whose available deposit (1500 yuan) cannot cover a leading bid's 2000 yuan hold: the
// control's bid is refused with why, no bid lands, the figures stay, and the file it leaves opens
// again; the bid endpoint refuses the dealer's own bid as it always has. The demo dealer's bid,
// which its deposit covers, is taken.
TEST(DepositHold, ABidWhoseHoldTheDepositCannotCoverIsNotPlacedAndTheFileOpensAgain) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  json figures;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok()) << run.error;
    const DemoDealerClient client = run.client();
    const DemoDealer low = client.signIn("lowfund", "lowfund2016");
    figures = depositOf(client, low);
    ASSERT_EQ(figures["available"], "1500");
    const std::string car = biddingCar(client);
    ASSERT_FALSE(car.empty());
    const json lot = lots(client)[car];

    const auto reply = app::test::call(run.port(), app::test::http::verb::post, "/demo/live-auction",
                                       app::test::formEncode({{"action", "bid"}, {"publishId", car}, {"vendorId", low.vendorId}}));
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body.find("deposit too low"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find("the available deposit of dealer " + low.vendorId + " (1500 yuan) cannot cover"), std::string::npos)
        << "the amount, not the id, is the deposit: " << reply.body;
    EXPECT_EQ(lots(client)[car], lot) << "no bid landed";

    const json bid = client.post("/AuctionBid/AuctionBidPrice.ashx",
                                 {{"sessionId", low.session},
                                  {"req", json{{"auctionId", car}, {"currentPrice", textOf(lot, "price")}, {"op", "auc1"}, {"pd", 500}}.dump()}});
    EXPECT_EQ(textOf(bid.value("data", json::object()), "result"), "-4") << bid.dump();
    EXPECT_EQ(lots(client)[car], lot) << "no bid landed";
    EXPECT_EQ(depositOf(client, low), figures);

    const DemoDealer demoDealer = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
    EXPECT_EQ(textOf(client.control({{"action", "bid"}, {"publishId", car}, {"vendorId", demoDealer.vendorId}}), "result"), "0");
    EXPECT_EQ(textOf(lots(client)[car], "finalTvaId"), demoDealer.vendorId);
  }
  MarketRun again(file);
  ASSERT_TRUE(again.ok()) << again.error;
  const DemoDealerClient client = again.client();
  EXPECT_EQ(depositOf(client, client.signIn("lowfund", "lowfund2016")), figures);
}

// The ledger itself takes no freeze that what is available cannot cover: it says so, writes no
// record and moves no figure, and the release that follows changes nothing. One that is covered is
// taken.
TEST(DepositHold, AFreezeTheAvailableDepositCannotCoverIsNotTaken) {
  Server server(Server::Options{0, {}, false});
  MoneyMarket money(installCoreEndpoints(server));
  const auto records = money.records("lowfund");
  ASSERT_EQ(money.availableFen("lowfund"), 150000);
  for (const auto kind : {DepositHold::Kind::Freeze, DepositHold::Kind::Release}) {
    EXPECT_EQ(money.moveHold({kind, "2002", "31001", "", "2026-12-15 04:00:00"}), kind != DepositHold::Kind::Freeze);
    EXPECT_EQ(money.availableFen("lowfund"), 150000);
    EXPECT_EQ(money.frozenFen("lowfund"), 0);
    EXPECT_EQ(money.records("lowfund"), records);
  }
  const int64_t available = *money.availableFen(kDemoDealerLogin);
  EXPECT_TRUE(money.moveHold({DepositHold::Kind::Freeze, "2001", "31001", "", "2026-12-15 04:00:00"}));
  EXPECT_EQ(money.availableFen(kDemoDealerLogin), available - kBidHoldFen);
  EXPECT_EQ(money.frozenFen(kDemoDealerLogin), kBidHoldFen);
}

// The seconds the marketplace's clock has run.
double clockOf(const MarketRun& run) { return run.part("sales").value("catalogue", json::object()).value("clock", -1.0); }

// The seconds the marketplace's clock had run at its last save of the sales, as the file holds them.
double storedClock(const fs::path& file) {
  return json::parse(partText(file, "sales"), nullptr, false).value("catalogue", json::object()).value("clock", -1.0);
}

// Moves the file's moments of the sales `seconds` ahead, as the machine's clock set back that far
// since the save makes them.
void clockSetBack(const fs::path& file, long long seconds) {
  ASSERT_NO_FATAL_FAILURE(changePart(file, "sales", [seconds](json sales) {
    for (const char* moment : {"savedAt", "wall"}) sales["catalogue"][moment] = sales["catalogue"][moment].get<long long>() + seconds;
    return sales.dump();
  }));
}

// A file saved five minutes ahead of the machine's clock opens and goes on with no time passed; saved
// again, it opens again (its save is never dated before the marketplace began).
TEST(ClockSetBack, AFileSavedAheadOfTheMachinesClockOpensWithNoTimePassedAndAgainAfterTheNextSave) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  { MarketRun run(file); ASSERT_TRUE(run.ok()) << run.error; }
  ASSERT_NO_FATAL_FAILURE(clockSetBack(file, 300));
  for (const char* start : {"after the clock was set back", "after the next save"}) {
    SCOPED_TRACE(start);
    const std::string saved = partText(file, "sales");
    const double stored = storedClock(file);
    {
      MarketRun run(file);
      ASSERT_TRUE(run.ok()) << run.error;
      const double resumed = clockOf(run);
      EXPECT_GE(resumed, stored);
      EXPECT_LT(resumed, stored + 60) << "no time passed";
      // A round starts, so that the sales are saved again.
      ASSERT_FALSE(biddingCar(run.client()).empty());
    }
    EXPECT_NE(partText(file, "sales"), saved) << "saved again";
  }
  MarketRun run(file);
  EXPECT_TRUE(run.ok()) << run.error;
}

// demo-market on a file saved five minutes ahead (and a half: the file is read within 30 seconds)
// says so in one line and serves.
TEST(ClockSetBack, DemoMarketSaysTheFileWasSavedAheadAndServes) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  { MarketRun run(file); ASSERT_TRUE(run.ok()) << run.error; }
  ASSERT_NO_FATAL_FAILURE(clockSetBack(file, 330));
  const fs::path out = folder / "out.txt";
  const fs::path errors = folder / "errors.txt";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string command = std::string("exec ") + DEMO_MARKET_BINARY + " --port 0 --state '" + file.string() + "' >'" +
                                out.string() + "' 2>'" + errors.string() + "'";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (bytesOf(out).find("listening on") == std::string::npos && bytesOf(errors).empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string said = bytesOf(out);
  EXPECT_NE(said.find("listening on"), std::string::npos) << said << bytesOf(errors);
  EXPECT_NE(said.find("demo marketplace: the state file was saved 5 minutes ahead of this machine's clock; going on from where it "
                      "stopped, with no time passed\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("catching up"), std::string::npos) << said;
}

}  // namespace
}  // namespace demo::stored_state_read_back_test
