// The demo marketplace run as demo-market runs it on a state file, fresh and after 60 days on its
// clock. The 60 days are lived an hour at a time: every hour two dealers ("demo" and "lowfund")
// each bid on a car that is bidding, tender on one that takes tenders, follow or let go of one and
// top their deposit up, and then the clock moves on an hour (action=clock), the live sales running
// through it. Each request below is timed in the process's CPU (the demo answers in this process),
// fresh and at day 60, the two marketplaces answering in turn:
//   BM_RequestThatSaves  a dealer following and letting go of a car: the request, its save and
//                        the reply, over loopback;
//   BM_TopUp             a top-up ordered and paid by the card network (two requests that save);
//   BM_MyBidList         the dealer's my-bid list, its first page of up to 100 rows ("rows": the
//                        page holds far fewer fresh than at day 60);
//   BM_CarList           the whole car list of every city;
//   BM_IdleWrites        what the process writes while nobody asks anything for five seconds
//                        (bytes a second, and the state file's size and its free pages);
//   BM_IdleCpu           the process's CPU over a minute in which nobody asks anything, the live
//                        sales running on their clock, ten seconds after the marketplace opened
//                        (milliseconds a minute; the ticker's wakes and CPU; what a wake of a
//                        thread that does nothing costs in this process, a probe's, not counted
//                        in the minute; and the resident memory; the fresh marketplace is closed
//                        before the one of day 60 is measured, so one marketplace runs). The
//                        process's threads spend the minute on one CPU, the one on which a
//                        probe's wake cost least just before ("cpu"): on a virtual machine a
//                        wake on a CPU another process keeps busy costs more the more memory the
//                        waking process holds (measured here: a day-60 wake 4x dearer on such a
//                        CPU, a fresh one 2.6x), so that the two minutes compare the marketplace
//                        and not where its threads happened to land;
//   BM_TicksOfAMinute    the live sales' own work for a minute of ticks: a copy of the marketplace's
//                        sales, its clock moved 0.05 s a tick, 1200 ticks, in the CPU of the thread
//                        that ticks (milliseconds; the steps run a minute);
//   BM_Restart/away:N    the day-60 file opened again after N seconds away (1 hour, 1 day, 7 days,
//                        30 days): from opening the file to the first car list answered (wall
//                        time, seconds);
//   BM_MemoryOver40000Requests  the resident memory after each 10,000 of 40,000 requests (car
//                        lists, car pages and saving requests in turn), against the memory
//                        before them.
// Run it from build/Release: bench/demo/bench_demo_market_store (in a network of its own). Living
// the 60 days takes a while: with KDM_BENCH_AGED_FILE=PATH the day-60 file is kept at PATH and
// taken from there by the next run (its saved moment set to the start of that run, so that it
// comes back with no time away). KDM_BENCH_DAYS=N lives N days instead (the figures are still
// named after60days).
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MarketStore.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using nlohmann::json;

// The client side: one connection kept open, as the app keeps one.
class Client {
 public:
  explicit Client(unsigned short port) : stream_(io_) {
    stream_.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port));
  }
  std::string send(http::verb verb, const std::string& target, const std::string& body) {
    http::request<http::string_body> request(verb, target, 11);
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
// The CPU the process has used, every thread's, in milliseconds.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::string textOf(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return "";
  const json& value = object.at(key);
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Runs SQL on a state file no marketplace holds; `query` answers its first column as a number.
void runSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  char* error = nullptr;
  const bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  const std::string why = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (!ok) throw std::runtime_error("cannot change " + file.string() + ": " + why);
}
long long query(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}
// Moves the moment a state file was saved by `seconds` (back: time away), or to now. A file moved
// back reads as that of a marketplace started and saved that much earlier: its wall time at the
// save moves back with it (its clock, which counts from the start, stays), so that the save falls
// within the marketplace's life however short the run that lived its days.
void moveSavedMoment(const fs::path& file, long long seconds) {
  if (seconds == 0) {
    runSql(file, "UPDATE market_state SET state = json_set(state, '$.catalogue.savedAt', " + std::to_string(demo::demoNow()) +
                     ") WHERE name = 'sales'");
    return;
  }
  const std::string back = " - " + std::to_string(seconds);
  runSql(file, "UPDATE market_state SET state = json_set(state, '$.catalogue.savedAt', json_extract(state, '$.catalogue.savedAt')" +
                   back + ", '$.catalogue.wall', json_extract(state, '$.catalogue.wall')" + back + ") WHERE name = 'sales'");
}

struct Dealer {
  std::string login, session, userId, vendorId, userKey, followed, followedSource;
};

// One marketplace on a state file, as demo-market runs it; closed as demo-market stops (a last save).
class Market {
 public:
  explicit Market(const fs::path& file) {
    std::string error;
    store_ = demo::MarketStore::open(file.string(), error);
    if (!store_) throw std::runtime_error(error);
    server_ = std::make_unique<demo::Server>(demo::Server::Options{0, {}, false});
    demo::applySeed(*server_, "default");
    if (error = store_->restore(*server_); !error.empty()) throw std::runtime_error(error);
    store_->keep(*server_);
    server_->serve();
    client_ = std::make_unique<Client>(server_->port());
  }
  ~Market() {
    client_.reset();
    store_->save(*server_);
    server_.reset();
    store_.reset();
  }

  std::string post(const std::string& target, const std::map<std::string, std::string>& fields) {
    return client_->send(http::verb::post, target, app::test::formEncode(fields));
  }
  json postJson(const std::string& target, const std::map<std::string, std::string>& fields) {
    return json::parse(post(target, fields), nullptr, false);
  }

  Dealer signIn(const std::string& login, const std::string& password) {
    const json data = postJson("/AuctionBid/Login.ashx", app::test::loginForm(login, password)).value("data", json::object());
    Dealer dealer{login, textOf(data, "sessionId"), textOf(data, "userId"), textOf(data, "vendorId"), textOf(data, "userKey")};
    if (dealer.session.empty()) throw std::runtime_error(login + " cannot sign in");
    return dealer;
  }

  std::string carList(const Dealer& who) {
    const json req = {{"brandSearch", json::array()}, {"serialSearch", json::array()}, {"conditionSearch", json::array()},
                      {"moneySearch", json::array()}, {"yearSearch", json::array()},   {"orderNum", json::array()},
                      {"onLineSearch", json::array()}, {"citySearch", json::array({"0"})}, {"attentionSearch", "0"},
                      {"channelID", "0"},              {"lastPublishID", "0"},          {"currentPublishID", ""},
                      {"partnerSearch", 0},            {"pageSize", 1000},              {"currentPage", 1}};
    return post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
  }
  json cars(const Dealer& who) {
    return json::parse(carList(who), nullptr, false).value("data", json::object()).value("auctionListEntity", json::array());
  }
  // Follows or lets go of a car on sale (the first of the list, kept from then on).
  std::string toggleFollow(Dealer& who) {
    if (who.followed.empty()) {
      const json list = cars(who);
      if (list.empty()) throw std::runtime_error("no car on sale");
      who.followed = textOf(list.at(0), "id");
      who.followedSource = textOf(list.at(0), "carSourceID");
    }
    const json req = {{"auctionId", who.followed}, {"carSourceID", who.followedSource}, {"source", "5"}};
    return post("/AuctionBid/AuctionAttention.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
  }
  // A top-up of 100 yuan, ordered and paid.
  std::string topUp(const Dealer& who) {
    const std::string sign = platform::encryptWithKey("amt=10000&sessionId=" + who.session, who.userKey);
    const json order = postJson("/pay/UnionPay/AppConsume.ashx", {{"sessionId", who.session}, {"amt", "10000"}, {"sign", sign}});
    return post("/pay/demo/cardnetwork/pay", {{"tn", textOf(order.value("data", json::object()), "tn")}});
  }
  std::string myBids(const Dealer& who) {
    const json req = {{"vendorId", who.vendorId}, {"pageSize", "100"}, {"splitPoint", ""}};
    return post("/MyBookmarked/MyCarBid.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
  }
  std::string carPage(const Dealer& who) {
    return post("/ChannelData/GetAuctionDetail.ashx", {{"sessionId", who.session}, {"req", who.followed}});
  }
  // The live sales as the store saves them.
  json salesState() {
    for (const auto& part : server_->stateParts())
      if (part.name == "sales") return part.save();
    throw std::runtime_error("no live sales");
  }
  void moveClock(long long seconds) { post("/demo/live-auction", {{"action", "clock"}, {"seconds", std::to_string(seconds)}}); }

  // An hour of the two dealers' dealing; the number of bids and tenders taken.
  int dealAnHour(std::vector<Dealer>& dealers) {
    int taken = 0;
    const json lots = json::parse(client_->send(http::verb::get, "/demo/live-auction", ""), nullptr, false).value("cars", json::array());
    for (std::size_t d = 0; d < dealers.size(); ++d) {
      Dealer& who = dealers[d];
      topUp(who);
      // A bid at the price a car bidding shows (each dealer its own car where there are two).
      std::size_t seen = 0;
      for (const auto& lot : lots) {
        if (textOf(lot, "phase") != "bidding" || seen++ != d) continue;
        const json req = {{"auctionId", textOf(lot, "publishId")}, {"currentPrice", textOf(lot, "price")}, {"op", "auc1"}, {"pd", 500}};
        const json bid = postJson("/AuctionBid/AuctionBidPrice.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
        taken += textOf(bid.value("data", json::object()), "result") == "0";
        break;
      }
      // A tender at the start price on the first car taking tenders that the dealer has not tendered on.
      for (const auto& car : cars(who)) {
        if (textOf(car, "isBid") == "1") continue;
        const std::string id = textOf(car, "id");
        const json page = postJson("/ChannelData/GetAuctionDetail.ashx", {{"sessionId", who.session}, {"req", id}})
                              .value("data", json::object());
        if (textOf(page, "state") != "0" || textOf(page, "tenderEndTime") == "0") continue;
        const json req = {{"userId", who.userId}, {"auctionId", id}, {"tenderPrice", textOf(page, "startPrice")},
                          {"op", "tender"}, {"currTvaId", who.vendorId}};
        const json reply = postJson("/AuctionBid/AuctionTender.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
        taken += textOf(reply.value("data", json::object()), "result") == "0";
        break;
      }
      toggleFollow(who);
    }
    moveClock(3600);
    return taken;
  }

 private:
  std::shared_ptr<demo::MarketStore> store_;
  std::unique_ptr<demo::Server> server_;
  std::unique_ptr<Client> client_;
};

// A marketplace of its own folder, with its two dealers signed in.
struct Run {
  explicit Run(const std::string& name) : folder(fs::temp_directory_path() / ("bench-market-" + std::to_string(getpid()) + "-" + name)) {
    fs::create_directories(folder);
  }
  ~Run() {
    market.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path file() const { return folder / "market.sqlite"; }
  void open() {
    market = std::make_unique<Market>(file());
    dealers = {market->signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword), market->signIn("lowfund", "lowfund2016")};
  }
  fs::path folder;
  std::unique_ptr<Market> market;
  std::vector<Dealer> dealers;
};

// A thread's CPU and the times it was put on a CPU (its wakes, near enough for a thread that
// sleeps between them), from the scheduler's own count.
struct ThreadTime {
  double cpuMs = 0;
  long long wakes = 0;
  ThreadTime operator-(const ThreadTime& other) const { return {cpuMs - other.cpuMs, wakes - other.wakes}; }
};
ThreadTime threadTime(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double ns = 0, waited = 0;
  long long slices = 0;
  in >> ns >> waited >> slices;
  return {ns / 1e6, slices};
}
// The id of this process's thread of that name; 0 when there is none.
long threadNamed(const std::string& name) {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "comm");
    std::string comm;
    std::getline(in, comm);
    if (comm == name) return std::stol(task.path().filename().string());
  }
  return 0;
}
// A thread of this process that wakes `times` times, once a second, `offset` seconds into each,
// and does nothing else: what its wakes cost.
ThreadTime wakeOnceASecond(int times, double offset) {
  ThreadTime spent;
  std::thread probe([&] {
    const long self = static_cast<long>(gettid());
    const auto start = std::chrono::steady_clock::now();
    const ThreadTime before = threadTime(self);
    for (int n = 0; n < times; ++n)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(n + offset)));
    std::this_thread::sleep_until(start + std::chrono::seconds(times));
    spent = threadTime(self) - before;
  });
  probe.join();
  return spent;
}

// The CPU, of those this process may use, on which a wake of one of its threads costs least: on
// each at once, a probe (wakeOnceASecond, started from a thread held on that CPU) wakes `times`
// times. -1 when the process's CPUs cannot be read.
int cheapestCpuToWake(int times) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  std::vector<double> wakeUs(cpus.size(), 0);
  std::vector<std::thread> holders;
  for (std::size_t n = 0; n < cpus.size(); ++n) {
    holders.emplace_back([&, n] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpus[n], &one);
      sched_setaffinity(0, sizeof one, &one);  // the probe takes this thread's CPU
      const ThreadTime spent = wakeOnceASecond(times, 0.5);
      wakeUs[n] = spent.wakes ? spent.cpuMs * 1e3 / static_cast<double>(spent.wakes) : 0;
    });
  }
  for (auto& holder : holders) holder.join();
  const auto cheapest = std::min_element(wakeUs.begin(), wakeUs.end());
  return cheapest == wakeUs.end() ? -1 : cpus[static_cast<std::size_t>(cheapest - wakeUs.begin())];
}

// Puts every thread of this process on `cpus` (new threads take the mask of the thread that
// starts them); the mask they had before, to be put back.
cpu_set_t pinProcess(const cpu_set_t& cpus) {
  cpu_set_t was;
  CPU_ZERO(&was);
  sched_getaffinity(0, sizeof was, &was);
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof cpus, &cpus);
  return was;
}

// The CPU the calling thread has used, in seconds.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lives 60 days on `run`'s file, or takes them from KDM_BENCH_AGED_FILE when it holds them.
void age(Run& run) {
  const char* kept = std::getenv("KDM_BENCH_AGED_FILE");
  if (kept && fs::exists(kept)) {
    fs::copy_file(kept, run.file(), fs::copy_options::overwrite_existing);
    moveSavedMoment(run.file(), 0);
    run.open();
    std::fprintf(stderr, "60 days taken from %s\n", kept);
    return;
  }
  run.open();
  const auto start = std::chrono::steady_clock::now();
  int taken = 0;
  const char* days = std::getenv("KDM_BENCH_DAYS");
  const int hours = 24 * (days ? std::max(1, std::atoi(days)) : 60);
  for (int hour = 1; hour <= hours; ++hour) {
    taken += run.market->dealAnHour(run.dealers);
    if (hour % 24 == 0) std::fprintf(stderr, "day %d lived (%.0f s, %d bids and tenders taken)\n", hour / 24, secondsSince(start), taken);
  }
  // Closed and opened again, as the stop and start of demo-market would.
  run.market.reset();
  if (kept) fs::copy_file(run.file(), kept, fs::copy_options::overwrite_existing);
  run.open();
}

// The benchmarks of one marketplace; `ready` runs first in each (the aging, once), `alone` before
// the idle CPU is measured (it closes any other marketplace of the process).
void registerAll(Run& run, const std::string& age, const std::function<void()>& ready, const std::function<void()>& alone) {
  auto timed = [&](const char* name, std::function<std::string(Run&)> request) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + age).c_str(), [&run, ready, request](benchmark::State& state) {
      ready();
      std::string reply;
      for (auto _ : state) reply = request(run);
      state.counters["replyBytes"] = static_cast<double>(reply.size());
      // The rows a list answered (a page of the my-bid list holds up to 100, fresh far fewer).
      const json data = json::parse(reply, nullptr, false).value("data", json::object());
      if (data.contains("items")) state.counters["rows"] = static_cast<double>(data["items"].size());
      if (data.contains("auctionListEntity")) state.counters["rows"] = static_cast<double>(data["auctionListEntity"].size());
    })->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
  };
  timed("BM_RequestThatSaves", [](Run& r) { return r.market->toggleFollow(r.dealers[0]); });
  timed("BM_TopUp", [](Run& r) { return r.market->topUp(r.dealers[1]); });
  timed("BM_MyBidList", [](Run& r) { return r.market->myBids(r.dealers[0]); });
  timed("BM_CarList", [](Run& r) { return r.market->carList(r.dealers[0]); });
  benchmark::RegisterBenchmark(("BM_IdleWrites/" + age).c_str(), [&run, ready](benchmark::State& state) {
    ready();
    double bytesPerSecond = 0;
    for (auto _ : state) {
      const long long before = writtenBytes();
      std::this_thread::sleep_for(std::chrono::seconds(5));
      bytesPerSecond = static_cast<double>(writtenBytes() - before) / 5;
    }
    state.counters["writtenBytesPerSecond"] = bytesPerSecond;
    state.counters["stateFileBytes"] = static_cast<double>(fs::file_size(run.file()));
  })->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(("BM_IdleCpu/" + age).c_str(), [ready, alone](benchmark::State& state) {
    ready();
    alone();
    // What a start leaves to do (the first tick's catch-up, the first prune) is done by then.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long ticker = threadNamed("live-ticker");
    const int cpu = cheapestCpuToWake(7);
    cpu_set_t one;
    CPU_ZERO(&one);
    if (cpu >= 0) CPU_SET(cpu, &one);
    const cpu_set_t was = cpu >= 0 ? pinProcess(one) : cpu_set_t{};
    double cpuMs = 0;
    ThreadTime tickerTime, probeTime;
    for (auto _ : state) {
      const ThreadTime tickerBefore = threadTime(ticker);
      const double before = processCpuMs();
      probeTime = wakeOnceASecond(60, 0.5);  // the idle minute, the probe waking between the ticker's wakes
      const double probeMs = probeTime.cpuMs;
      cpuMs = processCpuMs() - before - probeMs;
      tickerTime = threadTime(ticker) - tickerBefore;
    }
    if (cpu >= 0) pinProcess(was);
    state.counters["cpu"] = cpu;
    state.counters["cpuMsPerMinute"] = cpuMs;
    state.counters["tickerWakes"] = static_cast<double>(tickerTime.wakes);
    state.counters["tickerMs"] = tickerTime.cpuMs;
    // A wake of a thread that does nothing else, in this process: on a machine whose wakes cost
    // more the more memory a process holds, that part of the ticker's CPU is the machine's.
    state.counters["bareWakeUs"] = probeTime.wakes ? probeTime.cpuMs * 1e3 / static_cast<double>(probeTime.wakes) : 0;
    state.counters["rssKb"] = static_cast<double>(residentKb());
  })->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark(("BM_TicksOfAMinute/" + age).c_str(), [&run, ready](benchmark::State& state) {
    ready();
    auto catalogue = std::make_shared<demo::CarCatalogue>("http://127.0.0.1:9");
    demo::LiveAuctionEngine::Options quiet;
    quiet.ticking = false;
    auto engine = std::make_shared<demo::LiveAuctionEngine>(nullptr, std::vector<demo::LiveLotSeed>{}, quiet, catalogue);
    engine->restore(run.market->salesState());
    auto now = std::make_shared<std::atomic<double>>(catalogue->now());
    catalogue->setClock([now] { return now->load(); });
    engine->tick();  // what fell due since the copy was taken
    const std::uint64_t stepsBefore = engine->stepCount();
    for (auto _ : state) {
      const double before = threadCpuSeconds();
      for (int tick = 0; tick < 1200; ++tick) {
        *now = *now + 0.05;
        engine->tick();
      }
      state.SetIterationTime(threadCpuSeconds() - before);
    }
    state.counters["lots"] = static_cast<double>(engine->lots().size());
    state.counters["stepsPerMinute"] = static_cast<double>(engine->stepCount() - stepsBefore) / static_cast<double>(state.iterations());
    engine->stop();
  })->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Run fresh("fresh"), aged("aged");
  fresh.open();
  // The benchmarks run in the order they are registered: the fresh ones, then the 60 days.
  registerAll(fresh, "fresh", [] {}, [] {});
  auto isAged = std::make_shared<bool>(false);
  auto ready = [&aged, isAged] {
    if (*isAged) return;
    *isAged = true;
    const auto start = std::chrono::steady_clock::now();
    age(aged);
    std::fprintf(stderr, "60 days ready in %.1f s\n", secondsSince(start));
  };
  // The fresh marketplace's benchmarks have run by then: its sales stop ticking beside day 60's.
  registerAll(aged, "after60days", ready, [&fresh] { fresh.market.reset(); });
  // The day-60 file opened after time away: the first car list answered from a copy of it.
  for (long long away : {3600LL, 86400LL, 7 * 86400LL, 30 * 86400LL}) {
    benchmark::RegisterBenchmark(("BM_Restart/away:" + std::to_string(away)).c_str(), [&aged, ready, away](benchmark::State& state) {
      ready();
      const fs::path copy = aged.folder / "restart.sqlite";
      for (auto _ : state) {
        aged.market.reset();  // its last save, as at a stop
        fs::copy_file(aged.file(), copy, fs::copy_options::overwrite_existing);
        aged.open();
        moveSavedMoment(copy, away);
        const auto start = std::chrono::steady_clock::now();
        Market restarted(copy);
        benchmark::DoNotOptimize(restarted.carList(restarted.signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword)));
        state.SetIterationTime(secondsSince(start));
      }
      state.counters["freePages"] = static_cast<double>(query(copy, "PRAGMA freelist_count"));
      state.counters["pages"] = static_cast<double>(query(copy, "PRAGMA page_count"));
    })->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
  }
  benchmark::RegisterBenchmark("BM_MemoryOver40000Requests/after60days", [&aged, ready](benchmark::State& state) {
    ready();
    for (auto _ : state) {
      const long long before = residentKb();
      Dealer& who = aged.dealers[0];
      for (int n = 1; n <= 40000; ++n) {
        switch (n % 3) {
          case 0: benchmark::DoNotOptimize(aged.market->carList(who)); break;
          case 1: benchmark::DoNotOptimize(aged.market->carPage(who)); break;
          default: benchmark::DoNotOptimize(aged.market->toggleFollow(who)); break;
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
