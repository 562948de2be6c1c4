// The demo marketplace run as demo-market runs it on a state file, fresh and after 60 days on its
// clock (moved a day at a time with action=clock, the live sales running through them):
//   BM_RequestThatSaves  a dealer following and unfollowing a car: the request, its save and the
//                        reply, over loopback (ms);
//   BM_CarList           the whole car list of every city (ms);
//   BM_IdleWrites        what the process writes while nobody asks anything for five seconds
//                        (bytes a second, and the state file's size);
//   BM_MemoryOver40000Requests  the resident memory after each 10,000 of 40,000 requests (car
//                        lists, car pages and saving requests in turn), against the memory
//                        before them.
// Run it from build/Release: bench/demo/bench_demo_market_store (in a network of its own).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "demo/CoreEndpoints.h"
#include "demo/MarketStore.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using nlohmann::json;

// The client side: one connection kept open, as the app keeps one.
class Client {
 public:
  explicit Client(unsigned short port) : stream_(io_) {
    stream_.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port));
  }
  std::string post(const std::string& target, const std::string& body) {
    http::request<http::string_body> request(http::verb::post, target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.keep_alive(true);
    request.body() = body;
    request.prepare_payload();
    http::write(stream_, request);
    http::response<http::string_body> response;
    http::read(stream_, buffer_, response);
    return response.body();
  }

 private:
  net::io_context io_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

long long procField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size()));
  return -1;
}
long long writtenBytes() { return procField("/proc/self/io", "wchar: "); }
long long residentKb() { return procField("/proc/self/status", "VmRSS:"); }

// One marketplace on a state file of its own, as demo-market runs it, with the demo dealer signed in.
class Market {
 public:
  Market() {
    folder_ = std::filesystem::temp_directory_path() / ("bench-market-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::string error;
    store_ = demo::MarketStore::open((folder_ / "market.sqlite").string(), error);
    if (!store_) throw std::runtime_error(error);
    server_ = std::make_unique<demo::Server>(demo::Server::Options{0, {}, false});
    demo::applySeed(*server_, "default");
    if (error = store_->restore(*server_); !error.empty()) throw std::runtime_error(error);
    store_->keep(*server_);
    server_->serve();
    client_ = std::make_unique<Client>(server_->port());
    const json req = {{"userName", demo::kDemoDealerLogin},
                      {"password", platform::md5Lower(std::string(demo::kDemoDealerPassword) + "123456")},
                      {"randomNum", "123456"},
                      {"networkingMode", "1"},
                      {"mobileType", "2"}};
    const json login = json::parse(client_->post("/AuctionBid/Login.ashx", app::test::formEncode({{"req", req.dump()}})));
    session_ = login.at("data").at("sessionId").get<std::string>();
  }
  ~Market() {
    client_.reset();
    server_.reset();
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string carList() {
    const json req = {{"brandSearch", json::array()}, {"serialSearch", json::array()}, {"conditionSearch", json::array()},
                      {"moneySearch", json::array()}, {"yearSearch", json::array()},   {"orderNum", json::array()},
                      {"onLineSearch", json::array()}, {"citySearch", json::array({"0"})}, {"attentionSearch", "0"},
                      {"channelID", "0"},              {"lastPublishID", "0"},          {"currentPublishID", ""},
                      {"partnerSearch", 0},            {"pageSize", 1000},              {"currentPage", 1}};
    return client_->post("/ChannelData/GetAuctionList.ashx", app::test::formEncode({{"sessionId", session_}, {"req", req.dump()}}));
  }
  // Follows or unfollows a car on sale: a change the store writes before the reply.
  std::string toggleFollow() {
    if (followed_.empty()) {
      const json list = json::parse(carList());
      const json& first = list.at("data").at("auctionListEntity").at(0);
      const json& id = first.at("id");
      followed_ = id.is_string() ? id.get<std::string>() : id.dump();
      followedSource_ = first.at("carSourceID").get<std::string>();
    }
    const json req = {{"auctionId", followed_}, {"carSourceID", followedSource_}, {"source", "5"}};
    return client_->post("/AuctionBid/AuctionAttention.ashx", app::test::formEncode({{"sessionId", session_}, {"req", req.dump()}}));
  }
  std::string carPage() {
    return client_->post("/ChannelData/GetAuctionDetail.ashx", "sessionId=" + session_ + "&req=" + followed_);
  }
  void moveClock(int days) {
    for (int day = 0; day < days; ++day) client_->post("/demo/live-auction", "action=clock&seconds=86400");
  }
  std::uintmax_t fileBytes() const { return std::filesystem::file_size(folder_ / "market.sqlite"); }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<demo::MarketStore> store_;
  std::unique_ptr<demo::Server> server_;
  std::unique_ptr<Client> client_;
  std::string session_, followed_, followedSource_;
};

// The benchmarks of one age of the marketplace; `ready` runs first in each (the aging, once).
void registerAll(Market& market, const std::string& age, const std::function<void()>& ready) {
  benchmark::RegisterBenchmark(("BM_RequestThatSaves/" + age).c_str(), [&market, ready](benchmark::State& state) {
    ready();
    for (auto _ : state) benchmark::DoNotOptimize(market.toggleFollow());
  })->Unit(benchmark::kMillisecond)->MinTime(2.0);
  benchmark::RegisterBenchmark(("BM_CarList/" + age).c_str(), [&market, ready](benchmark::State& state) {
    ready();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = market.carList().size();
    state.counters["replyBytes"] = static_cast<double>(bytes);
  })->Unit(benchmark::kMillisecond)->MinTime(2.0);
  benchmark::RegisterBenchmark(("BM_IdleWrites/" + age).c_str(), [&market, ready](benchmark::State& state) {
    ready();
    double bytesPerSecond = 0;
    for (auto _ : state) {
      const long long before = writtenBytes();
      std::this_thread::sleep_for(std::chrono::seconds(5));
      bytesPerSecond = static_cast<double>(writtenBytes() - before) / 5;
    }
    state.counters["writtenBytesPerSecond"] = bytesPerSecond;
    state.counters["stateFileBytes"] = static_cast<double>(market.fileBytes());
  })->Iterations(1)->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Market market;
  // The benchmarks run in the order they are registered: the fresh ones, then the 60 days.
  registerAll(market, "fresh", [] {});
  auto aged = std::make_shared<bool>(false);
  registerAll(market, "after60days", [&market, aged] {
    if (*aged) return;
    *aged = true;
    const auto aging = std::chrono::steady_clock::now();
    market.moveClock(60);
    std::fprintf(stderr, "60 days moved in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - aging).count());
  });
  benchmark::RegisterBenchmark("BM_MemoryOver40000Requests/after60days", [&market](benchmark::State& state) {
    for (auto _ : state) {
      const long long before = residentKb();
      for (int n = 1; n <= 40000; ++n) {
        switch (n % 3) {
          case 0: benchmark::DoNotOptimize(market.carList()); break;
          case 1: benchmark::DoNotOptimize(market.carPage()); break;
          default: benchmark::DoNotOptimize(market.toggleFollow()); break;
        }
        if (n % 10000 == 0) state.counters["rssKbAfter" + std::to_string(n)] = static_cast<double>(residentKb());
      }
      state.counters["rssKbBefore"] = static_cast<double>(before);
    }
  })->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
