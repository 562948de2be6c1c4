// A change the marketplace cannot keep is never a success: when its file can no longer be written
// (here the process may write no file at all, a limit that holds for the superuser too), the
// request that made the change gets no success, the marketplace stops with why, and the file stays
// at its last good save. A file it cannot write is refused at the start, saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "demo/CoreEndpoints.h"
#include "demo/MarketStore.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::lost_save_test {
namespace {

using app::test::DemoDealerClient;
using app::test::FileSizeLimit;
using app::test::MarketRun;
using app::test::TempFolder;
using app::test::bytesOf;
using app::test::textOf;
using nlohmann::json;
namespace fs = std::filesystem;

struct TopUp {
  std::string session, userKey;
};

TopUp signIn(const DemoDealerClient& client) {
  const json data = client.post("/AuctionBid/Login.ashx", app::test::loginForm(kDemoDealerLogin, kDemoDealerPassword)).value("data", json::object());
  return {textOf(data, "sessionId"), textOf(data, "userKey")};
}

// A top-up of 1000 yuan ordered; its order number.
std::string order(const DemoDealerClient& client, const TopUp& who) {
  const std::string sign = platform::encryptWithKey("amt=100000&sessionId=" + who.session, who.userKey);
  return textOf(client.post("/pay/UnionPay/AppConsume.ashx", {{"sessionId", who.session}, {"amt", "100000"}, {"sign", sign}})
                    .value("data", json::object()),
                "tn");
}

// The payment of the order: the card network's reply.
app::test::Reply pay(unsigned short port, const std::string& tn) {
  return app::test::call(port, app::test::http::verb::post, "/pay/demo/cardnetwork/pay", app::test::formEncode({{"tn", tn}}));
}

bool succeeded(const app::test::Reply& reply) {
  return reply.status == 200 && textOf(json::parse(reply.body, nullptr, false), "result") == "0";
}

// In one process: the paid top-up whose save fails is answered with why, the store tells why once,
// and nothing is written after, even once the file could be written again; the file opens with the
// deposit of the last good save.
TEST(AChangeThatCannotBeKept, IsNoSuccessAndLeavesTheFileAtItsLastGoodSave) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  // The dealer's whole deposit: what a top-up adds. A rival's bid between the runs (the restart
  // settles the seconds the marketplace was stopped) moves a hold between the available and the
  // frozen part, never the whole.
  std::string deposit;
  {
    std::string error;
    auto store = MarketStore::open(file.string(), error);
    ASSERT_TRUE(store) << error;
    Server server;
    // The clock held: a rival's bid against the dealer's seeded bid would move the deposit.
    ASSERT_TRUE(applySeed(server, "default", [] { return 0.0; }));
    ASSERT_EQ(store->restore(server), "");
    std::vector<std::string> lost;
    store->keep(server, 0, [&lost](const std::string& why) { lost.push_back(why); });
    const DemoDealerClient client(server.port());
    const TopUp who = signIn(client);
    ASSERT_TRUE(succeeded(pay(server.port(), order(client, who))));
    deposit = textOf(client.deposit({kDemoDealerLogin, who.session, "", ""}), "currTotalBalance");
    const std::string tn = order(client, who);
    ASSERT_FALSE(tn.empty());
    const std::string before = bytesOf(file);
    app::test::Reply reply;
    {
      FileSizeLimit none(0);
      reply = pay(server.port(), tn);
    }
    EXPECT_FALSE(succeeded(reply)) << reply.status << " " << reply.body;
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("could not keep this change"), std::string::npos) << reply.body;
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_NE(lost[0].find("cannot write " + file.string()), std::string::npos) << lost[0];
    // The file could be written again: the lost change is still not written, nor any later one.
    const auto later = app::test::call(server.port(), app::test::http::verb::post, "/Deposit/Detail.ashx",
                                       app::test::formEncode({{"sessionId", who.session}}));
    EXPECT_EQ(later.status, 500) << later.body;
    EXPECT_EQ(lost.size(), 1u) << "told once";
    EXPECT_TRUE(bytesOf(file) == before) << "the file is at its last good save";
    server.setStateWriter(nullptr, 0);
  }
  MarketRun again(file, [] { return 0.0; });
  ASSERT_TRUE(again.ok()) << again.error;
  const DemoDealerClient client = again.client();
  EXPECT_EQ(textOf(client.deposit(client.signIn(kDemoDealerLogin, kDemoDealerPassword)), "currTotalBalance"), deposit);
}

// What demo-market wrote on stdout and stderr, and how it ended; it runs with `limit` on the size
// of the files it may write (none when negative).
struct Ended {
  int status = -1;
  std::string said;
};

class DemoMarket {
 public:
  DemoMarket(const fs::path& file, const fs::path& folder, long limit = -1) : out_(folder / "out.txt") {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Its stderr is a pipe: a file could not be written under the limit.
      dup2(pipeEnds[1], STDERR_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      if (limit >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit fileSize{};
        getrlimit(RLIMIT_FSIZE, &fileSize);
        fileSize.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &fileSize);
      }
      execl(DEMO_MARKET_BINARY, DEMO_MARKET_BINARY, "--port", "0", "--state", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    errors_ = pipeEnds[0];
    fcntl(errors_, F_SETFL, O_NONBLOCK);
  }
  ~DemoMarket() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (errors_ >= 0) close(errors_);
  }
  DemoMarket(const DemoMarket&) = delete;
  DemoMarket& operator=(const DemoMarket&) = delete;

  pid_t pid() const { return pid_; }
  // The port it listens on, once it says so (at most 30 seconds); 0 when it does not.
  unsigned short port() const {
    const std::string mark = "listening on http://127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string said = bytesOf(out_);
      if (const auto at = said.find(mark); at != std::string::npos) return static_cast<unsigned short>(std::stoi(said.substr(at + mark.size())));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // Waits (at most 30 seconds) for it to end; its stderr.
  Ended ended() {
    Ended result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      char buffer[4096];
      for (ssize_t n; (n = read(errors_, buffer, sizeof buffer)) > 0;) result.said.append(buffer, static_cast<std::size_t>(n));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        for (ssize_t n; (n = read(errors_, buffer, sizeof buffer)) > 0;) result.said.append(buffer, static_cast<std::size_t>(n));
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
      }
      if (std::chrono::steady_clock::now() > deadline) return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  fs::path out_;
  pid_t pid_ = -1;
  int errors_ = -1;
  bool ended_ = false;
};

// demo-market whose file becomes unwritable: the top-up paid then is no success, it stops with why
// (status 1), and the file is as the last good save left it.
TEST(DemoMarketWhoseFileBecomesUnwritable, StopsWithWhyAndTheTopUpIsNoSuccess) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  DemoMarket market(file, folder / "");
  const unsigned short port = market.port();
  ASSERT_NE(port, 0);
  const DemoDealerClient client(port);
  const TopUp who = signIn(client);
  const std::string tn = order(client, who);
  ASSERT_FALSE(tn.empty());
  const std::string before = bytesOf(file);
  {
    FileSizeLimit none(0, market.pid());
    EXPECT_FALSE(succeeded(pay(port, tn)));
  }
  const Ended ended = market.ended();
  EXPECT_EQ(ended.status, 1) << ended.said;
  EXPECT_NE(ended.said.find("demo-market: stopping: a change could not be kept: cannot write " + file.string()), std::string::npos)
      << ended.said;
  EXPECT_NE(ended.said.find("the state file keeps its last good save"), std::string::npos) << ended.said;
  EXPECT_TRUE(bytesOf(file) == before) << "the file is at its last good save";
}

// A file the marketplace could read but not write is refused at the start, saying why, and left as
// it was.
TEST(DemoMarketOnAFileItCannotWrite, RefusesItAtTheStartSayingWhy) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  { MarketRun run(file); ASSERT_TRUE(run.ok()) << run.error; }
  const std::string before = bytesOf(file);
  DemoMarket market(file, folder / "", /*limit=*/0);
  const Ended ended = market.ended();
  EXPECT_EQ(ended.status, 1) << ended.said;
  EXPECT_NE(ended.said.find("the state file " + file.string() + " cannot be used: its journal cannot be"), std::string::npos)
      << ended.said;
  EXPECT_TRUE(bytesOf(file) == before) << "the file is left as it was";
}

}  // namespace
}  // namespace demo::lost_save_test
