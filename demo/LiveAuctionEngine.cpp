#include "demo/LiveAuctionEngine.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <queue>
#include <sstream>
#include <stdexcept>

#include "demo/Parsing.h"
#include "demo/Snapshot.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr int kStepHundreds = 5;           // one bid: 500 yuan, 0.05 in ten-thousand yuan
constexpr double kCarSpacing = 180;        // between the starts of two cars of one sale
constexpr double kNextRoundAfter = 900;    // from a car's end to the next round of its turn (or a new car's)
constexpr double kLeastTender = 120;       // a shorter tender period is not opened
constexpr double kMostAhead = 1e9;         // further ahead than any round is planned
constexpr double kKeepDealtSeconds = 3600; // a dealt car nobody holds stays this long
// Of the clock's time, between two prunes: each passes over every car kept, so a dealt car nobody
// holds goes between one hour and an hour and ten minutes after its end.
constexpr double kPruneEvery = 600;
// How much of a long time away a catch-up runs in full: a car ended before it would be gone by
// now, so a new round of a sale goes on from here rather than from a moment days ago.
constexpr double kCatchUpWindow = 2 * kKeepDealtSeconds;
constexpr char kNotJsonFrame[] = "<html><body>502 Bad Gateway</body></html>";

// "12.35" from 1235 hundreds of yuan.
std::string priceText(int hundreds) {
  const int whole = hundreds / 100;
  const int cents = std::abs(hundreds % 100);
  return std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

// Whole yuan as ten-thousand yuan, exactly, with at least two decimals: 350 -> "0.035".
std::string yuanAsTenThousands(long long yuan) {
  std::string digits = std::to_string(yuan % 10000);
  digits.insert(0, 4 - digits.size(), '0');
  while (digits.size() > 2 && digits.back() == '0') digits.pop_back();
  return std::to_string(yuan / 10000) + "." + digits;
}

// The buyer's fees of a lot at a price in hundreds of yuan.
BuyerFees feesAt(const LiveLotSeed& seed, int priceHundreds) {
  return CarCatalogue::buyerFees(priceHundreds * 100LL, seed.agentFeeYuan, seed.promotionFeeYuan);
}

bool startsWith(const std::string& text, const char* prefix, std::string& rest) {
  const std::string p(prefix);
  if (text.compare(0, p.size(), p) != 0) return false;
  rest = text.substr(p.size());
  return true;
}

// The first moment at or after `earliest` at least one car's spacing from every start in `starts`.
double freeTurn(std::vector<double> starts, double earliest) {
  std::sort(starts.begin(), starts.end());
  double turn = earliest;
  for (double start : starts)
    if (start > turn - kCarSpacing && start < turn + kCarSpacing) turn = start + kCarSpacing;
  return turn;
}

// Draw `index` of a round's own seed, uniform in [0, 1): a pure function of both, so a round's
// rivals draw the same whether the round runs step by step or is settled at once.
double roundDraw(std::uint64_t seed, std::uint64_t index) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull + 0x94D049BB133111EBull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<double>(x >> 11) * 0x1.0p-53;
}

// A car whose round ended below the reserve with a dealer's highest price, the seller not yet
// answered: told to its bidders as waiting ("1"), no order, not back in a sale.
bool waitsForItsSeller(const CatalogueCar& car) {
  if (car.state != "2" || car.order || car.sale) return false;
  for (const auto& [user, stake] : car.stakes)
    if (stake.outcome && stake.outcome->returnType == "1") return true;
  return false;
}

}  // namespace

LiveLotSeed liveLotOf(const CatalogueCar& car) {
  LiveLotSeed lot;
  lot.publishId = car.publishId;
  lot.cityName = car.cityName;
  lot.saleName = car.channelName;
  lot.startHundreds = CarCatalogue::hundreds(car.startPrice);
  lot.reserveHundreds = CarCatalogue::hundreds(car.resPrice);
  lot.highTenderHundreds = CarCatalogue::hundreds(car.tenderHighPrice);
  lot.promotionFeeYuan = std::atoi(car.promotionFee.c_str());
  lot.agentFeeYuan = std::atoi(car.buyerAgentFee.c_str());
  return lot;
}

std::vector<LiveLotSeed> liveSalesFrom(const CarCatalogue& catalogue) {
  constexpr double kFirstOffset = 0;  // the first sale's first car bids as the marketplace opens
  const std::time_t wallNow = catalogue.wallNow();
  std::map<std::string, std::vector<CatalogueCar>> byCity;  // publish-id order within a city
  std::vector<std::string> cityOrder;
  for (auto& car : catalogue.cars()) {
    if ((car.state != "0" && car.state != "1" && car.state != "3") || car.order || car.sale) continue;
    if (!byCity.count(car.cityName)) cityOrder.push_back(car.cityName);
    byCity[car.cityName].push_back(std::move(car));
  }
  // The cars that wait for their bidding take turns across the cities, each city's next car a
  // round's length after the last city's, so that the sales together keep one car bidding after
  // another; a city's own cars still start at least three minutes apart.
  std::vector<std::vector<LiveLotSeed>> sales(cityOrder.size());
  std::vector<std::vector<double>> starts(cityOrder.size());
  std::vector<std::deque<std::size_t>> waiting(cityOrder.size());  // the cars of each sale still to be given a turn
  for (std::size_t city = 0; city < cityOrder.size(); ++city) {
    auto& cars = byCity[cityOrder[city]];
    std::sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) {
      return std::make_pair(a.publishId.size(), a.publishId) < std::make_pair(b.publishId.size(), b.publishId);
    });
    for (std::size_t i = 0; i < cars.size(); ++i) {
      sales[city].push_back(liveLotOf(cars[i]));
      if (cars[i].state != "0") waiting[city].push_back(i);
    }
  }
  double turn = kFirstOffset;
  for (bool given = true; given;) {
    given = false;
    for (std::size_t city = 0; city < cityOrder.size(); ++city) {
      if (waiting[city].empty()) continue;
      const double start = starts[city].empty() ? turn : std::max(turn, starts[city].back() + kCarSpacing);
      LiveLotSeed& seed = sales[city][waiting[city].front()];
      seed.firstStart = start;
      starts[city].push_back(start);
      waiting[city].pop_front();
      turn = start + seed.biddingSeconds;
      given = true;
    }
  }
  std::vector<LiveLotSeed> lots;
  for (std::size_t city = 0; city < cityOrder.size(); ++city) {
    const auto& cars = byCity[cityOrder[city]];
    auto& sale = sales[city];
    // A car in its tender period bids at the first free turn after the period and the wait.
    for (std::size_t i = 0; i < cars.size(); ++i) {
      if (cars[i].state != "0") continue;
      sale[i].tenderEnds = std::max<double>(1, static_cast<double>(cars[i].tenderEndsAt - wallNow));
      sale[i].firstStart = freeTurn(starts[city], std::max(static_cast<double>(cars[i].biddingStartsAt - wallNow),
                                                           sale[i].tenderEnds + kWaitAfterTenderSeconds));
      starts[city].push_back(sale[i].firstStart);
    }
    lots.insert(lots.end(), sale.begin(), sale.end());
  }
  return lots;
}

struct LiveAuctionEngine::Lot {
  LiveLotSeed seed;
  enum class Phase { Tender, Waiting, Bidding, Ended } phase = Phase::Waiting;
  double tenderEndsAt = 0;  // of the tender period (in the tender phase)
  double startsAt = 0;      // of the next (or current) round
  double endsAt = 0;
  int priceHundreds = 0;
  int bidCount = 0;
  std::string finalVendorId;
  std::map<std::string, int> bestByVendor;
  std::optional<DealOutcome> outcome;  // of the round, once ended
  bool sold = false;                   // dealt: no more rounds of its own
  bool relisted = false;               // unsold: its car came round again as another listing
  double answerAt = 0;                 // when the seller answers a round waiting for it; 0: none
  std::string holder;                  // the vendor id whose deposit the round holds; "" none
  std::map<std::string, int> tenders;  // taken this round, by vendor id
  // Only in a state kept before each round was a listing of its own: the round that ended before
  // this one under the same publish id, told until the next round bids.
  std::shared_ptr<const Lot> lastRound;
  double nextRivalAt = 0;
  int rivalLimitHundreds = 0;
  // The round's own seed and the draws taken from it: its rivals' limit, bids and pauses.
  std::uint64_t roundSeed = 0;
  std::uint64_t rivalDraws = 0;
  // Not kept in the state: the lot's key, its next moment as last queued (see due_) and the
  // queuing that made it, and whether the prune watches it as a listing ended for good.
  std::uint64_t key = 0;
  std::optional<double> queuedAt;
  std::uint64_t queued = 0;
  bool endedForGood = false;

  // The count of draws stays within what its stored form takes: at the most it starts again from 0
  // (the draws go on as another stretch of the same stream), so a round read at that edge is
  // written back readable.
  double draw() {
    const double drawn = roundDraw(roundSeed, rivalDraws);
    rivalDraws = rivalDraws >= snapshot::kMostCount ? 0 : rivalDraws + 1;
    return drawn;
  }
  int drawBetween(int low, int high) { return low + std::min(high - low, static_cast<int>(draw() * (high - low + 1))); }
  double drawBetween(double low, double high) { return low + draw() * (high - low); }

  // Whether one more bid keeps the price and the count within what a store holds: a round at
  // its most price (`mostHundreds`, at most the store's) takes no more bids, whoever makes them.
  bool takesAnotherBid(int mostHundreds) const {
    return priceHundreds <= mostHundreds - kStepHundreds && bidCount < snapshot::kMostBids;
  }

  int secondsLeft(double now) const {
    if (phase != Phase::Bidding) return 0;
    return std::max(0, snapshot::toInt(std::ceil(endsAt - now - 1e-9)));
  }
};

struct LiveAuctionEngine::Connection {
  SocketSession* session = nullptr;
  std::string sessionId;  // of a successful login
  bool loggedIn = false;
  bool toldSessionEnded = false;
  std::string publishId;  // the car followed
  std::string vendorId;   // as the subscription gave it
};

const std::vector<std::string>& LiveAuctionEngine::rivalVendorIds() {
  static const std::vector<std::string> ids = {"3101", "3102", "3103", "3104", "3105"};
  return ids;
}

LiveAuctionEngine::LiveAuctionEngine(std::shared_ptr<CoreMarket> market, std::vector<LiveLotSeed> lots,
                                     Options options, std::shared_ptr<CarCatalogue> catalogue)
    : market_(std::move(market)),
      catalogue_(std::move(catalogue)),
      options_(options),
      epoch_(std::chrono::steady_clock::now()),
      random_(options.seed) {
  // The demo dealer's stakes are seeded; other dealers become known as they bid.
  vendorByUser_[kDemoDealerUserId] = kDemoDealerVendorId;
  const double opened = clock();
  for (auto& seed : lots) {
    Lot lot;
    lot.startsAt = opened + seed.firstStart;
    if (seed.tenderEnds > 0) {
      lot.phase = Lot::Phase::Tender;
      lot.tenderEndsAt = opened + seed.tenderEnds;
    }
    lot.seed = std::move(seed);
    // Tenders the marketplace's dealers gave before the sale took the car are the round's own.
    if (const auto car = catalogue_ ? catalogue_->byPublishId(lot.seed.publishId) : std::nullopt) {
      for (const auto& [user, stake] : car->stakes) {
        const auto vendor = vendorByUser_.find(user);
        if (vendor != vendorByUser_.end() && CarCatalogue::hundreds(stake.myTenderPrice) > 0)
          lot.tenders[vendor->second] = CarCatalogue::hundreds(stake.myTenderPrice);
      }
    }
    openLocked(lot);
    mirrorLocked(lot, opened);  // nothing else sees the engine yet
    addLotLocked(std::move(lot));
  }
  takeWaitingRoundsLocked();
  // A car due at the opening bids from the first moment anyone can ask, not a tick later.
  if (options_.ticking && !lots_.empty()) tickLocked(opened);
  if (options_.ticking) {
    ticker_ = std::thread([this] {
      pthread_setname_np(pthread_self(), "live-ticker");  // told apart in top, ps and the benchmark
      // Asleep until the next step falls due or a change wakes it, but never ticking again within
      // a tick period: each wake of an idle process costs more the more memory the process holds.
      const auto after = [](std::chrono::steady_clock::time_point from, double seconds) {
        return from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
      };
      auto earliest = std::chrono::steady_clock::now();
      auto wakeAt = after(earliest, options_.tickSeconds);
      std::unique_lock lock(stopMutex_);
      while (true) {
        stopSignal_.wait_until(lock, wakeAt, [this] { return stopping_ || tickNow_; });
        if (stopping_ || stopSignal_.wait_until(lock, earliest, [this] { return stopping_; })) break;
        tickNow_ = false;
        lock.unlock();
        const auto started = std::chrono::steady_clock::now();
        const double wait = tickForTicker();
        lock.lock();
        earliest = after(started, options_.tickSeconds);
        wakeAt = after(started, wait);
      }
    });
  }
}

LiveAuctionEngine::~LiveAuctionEngine() { stop(); }

void LiveAuctionEngine::stop() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  if (loader_.joinable()) loader_.join();
}

double LiveAuctionEngine::clock() const {
  // The catalogue's clock, when there is one, so that the seconds left it serves count to the
  // same end as the rounds here.
  if (catalogue_) return catalogue_->now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

std::string LiveAuctionEngine::vendorOfUserLocked(const std::string& userId) {
  if (const auto met = vendorByUser_.find(userId); met != vendorByUser_.end()) return met->second;
  const auto dealer = market_ ? market_->dealerForUserId(userId) : std::nullopt;
  const std::string vendor = dealer ? vendorIdOf(*dealer) : "";
  if (!vendor.empty()) {
    vendorByUser_[userId] = vendor;
    ++changes_;
  }
  return vendor;
}

std::string LiveAuctionEngine::userOfVendorLocked(const std::string& vendorId) {
  for (const auto& [user, vendor] : vendorByUser_)
    if (vendor == vendorId) return user;
  const auto& rivals = rivalVendorIds();
  if (vendorId.empty() || !market_ || std::find(rivals.begin(), rivals.end(), vendorId) != rivals.end()) return "";
  const auto dealer = market_->dealerForVendorId(vendorId);
  if (!dealer) return "";
  const std::string user = userIdOf(*dealer);
  if (!user.empty()) {
    vendorByUser_[user] = vendorId;
    ++changes_;
  }
  return user;
}

LiveAuctionEngine::Lot* LiveAuctionEngine::findLocked(const std::string& publishId) {
  catchUpLocked();
  // One of lots_, which this call may change.
  Lot* lot = const_cast<Lot*>(lotLocked(publishId));
  if (!lot) return nullptr;
  // Handed out to change: told to the store with the next save, and its next moment queued anew
  // before the next step runs.
  lotsTold_.changed(publishId);
  touched_.push_back(lot->key);
  wakeTickerLocked();
  return lot;
}

const LiveAuctionEngine::Lot* LiveAuctionEngine::lotLocked(const std::string& publishId) const {
  for (const auto& [key, lot] : lots_)
    if (lot.seed.publishId == publishId) return &lot;
  return nullptr;
}

void LiveAuctionEngine::catchUpLocked() {
  if (!options_.ticking) return;  // the test runs each step itself
  queueTouchedLocked();
  if (const double now = clock(); !due_.empty() && due_.top().at <= now) tickLocked(now);
}

void LiveAuctionEngine::addLotLocked(Lot lot) {
  lotsTold_.changed(lot.seed.publishId);
  lotsTold_.keysChanged();
  const std::uint64_t key = nextLot_++;
  lot.key = key;
  touched_.push_back(key);
  lots_.emplace(key, std::move(lot));
  wakeTickerLocked();
}

void LiveAuctionEngine::wakeTickerLocked() {
  if (!options_.ticking) return;
  {
    std::lock_guard wake(stopMutex_);
    tickNow_ = true;
  }
  stopSignal_.notify_all();
}

void LiveAuctionEngine::queueLocked(Lot& lot) {
  // The earliest its next step can be: a round whose end has passed is settled at its end, later
  // than its rivals' next move, which the tick tells when it comes to the lot.
  const auto at = dueAt(lot, -std::numeric_limits<double>::infinity());
  if (at != lot.queuedAt) {
    lot.queuedAt = at;
    ++lot.queued;
    if (at) due_.push({*at, lot.key, lot.queued});
  }
  if (lot.sold || lot.phase == Lot::Phase::Ended) {
    open_.erase(lot.key);
  } else {
    open_.insert(lot.key);
  }
  if (!lot.endedForGood && lot.phase == Lot::Phase::Ended && (lot.sold || lot.relisted)) {
    lot.endedForGood = true;
    endedForGood_.insert(lot.key);
  }
}

void LiveAuctionEngine::queueTouchedLocked() {
  std::vector<std::uint64_t> touched;
  touched.swap(touched_);
  for (const std::uint64_t key : touched)
    if (const auto lot = lots_.find(key); lot != lots_.end()) queueLocked(lot->second);
}

// ---- the channel -------------------------------------------------------------------------------

void LiveAuctionEngine::onOpen(SocketSession& session) {
  std::lock_guard lock(mutex_);
  connections_[&session].session = &session;
  wakeTickerLocked();  // from now on each step runs at its moment
}

void LiveAuctionEngine::onClose(SocketSession& session) {
  std::lock_guard lock(mutex_);
  connections_.erase(&session);
}

void LiveAuctionEngine::onMessage(SocketSession& session, const std::string& text) {
  std::lock_guard lock(mutex_);
  auto& connection = connections_[&session];
  connection.session = &session;
  std::string rest;
  if (text == "SynchroData&iOS") {
    if (!faults_.noHeartbeatEcho) session.send("iOS");
  } else if (startsWith(text, "Login&", rest)) {
    Request probe;
    probe.formFields["sessionId"] = rest;
    const bool valid = !rest.empty() && market_ && market_->sessionDealer(probe).has_value();
    connection.loggedIn = valid;
    connection.sessionId = valid ? rest : "";
    connection.toldSessionEnded = false;
    if (valid) wakeTickerLocked();  // its session is watched from the next tick on
    session.send(json{{"result", valid ? "0" : "1"}, {"message", valid ? "登录成功" : "登录失败"}}.dump());
  } else if (startsWith(text, "AuctionDetail&", rest)) {
    // A connection follows one car at a time: the next car's subscription replaces the last.
    if (!connection.loggedIn) return;
    // The steps due by now are told to the car's followers before this one joins them, so that
    // it hears of each move once.
    catchUpLocked();
    const auto bar = rest.find('|');
    connection.publishId = rest.substr(0, bar);
    connection.vendorId = bar == std::string::npos ? "" : rest.substr(bar + 1);
    // The round may have moved since the follower read the car (its detail can take long to
    // arrive): it is told the round as it stands, in the push that moved it there.
    if (const Lot* lot = lotLocked(connection.publishId)) {
      if (const auto told = standingPush(*lot, connection, clock())) session.send(*told);
    }
  } else if (startsWith(text, "LeaveAuctionDetail&", rest)) {
    if (connection.publishId == rest) connection.publishId.clear();
  }
}

void LiveAuctionEngine::pushLocked(const Lot& lot, const std::function<std::string(const Connection&)>& text) {
  for (auto& [session, connection] : connections_) {
    if (connection.loggedIn && connection.publishId == lot.seed.publishId) session->send(text(connection));
  }
}

void LiveAuctionEngine::openLocked(Lot& lot) const {
  lot.priceHundreds = lot.seed.startHundreds;
  lot.bidCount = 0;
  lot.finalVendorId.clear();
  lot.bestByVendor.clear();
  if (!catalogue_) return;
  const auto car = catalogue_->byPublishId(lot.seed.publishId);
  if (!car) return;
  // A bid the car already carries is never undercut: a highest price below it would show the
  // bidder's own price above the car's. It counts as the steps it made, so that the price stays
  // the start price plus one step per bid, as the channel's followers check.
  int highest = 0;
  std::string highestUser;
  for (const auto& [user, stake] : car->stakes) {
    const int bid = stake.myPrice.empty() ? 0 : CarCatalogue::hundreds(stake.myPrice);
    if (bid > highest) highest = bid, highestUser = user;
  }
  if (highest <= lot.seed.startHundreds) return;
  lot.bidCount = (highest - lot.seed.startHundreds + kStepHundreds - 1) / kStepHundreds;
  lot.priceHundreds = lot.seed.startHundreds + lot.bidCount * kStepHundreds;
  const auto vendor = vendorByUser_.find(highestUser);
  if (vendor != vendorByUser_.end() && highest == lot.priceHundreds) {
    lot.finalVendorId = vendor->second;
    lot.bestByVendor[vendor->second] = highest;
  }
}

void LiveAuctionEngine::mirrorLocked(const Lot& lot, double now) {
  if (!catalogue_) return;
  // Every dealer of the marketplace who bid holds the best of their bids as their stake.
  std::map<std::string, int> dealerBids;
  for (const auto& [vendor, best] : lot.bestByVendor)
    if (const std::string user = userOfVendorLocked(vendor); !user.empty()) dealerBids[user] = best;
  // The times as wall times of their moments, so a time once told is told the same again.
  const std::time_t biddingStarts = catalogue_->wallAt(lot.startsAt);
  const std::time_t tenderEnds = catalogue_->wallAt(lot.tenderEndsAt);
  catalogue_->update(lot.seed.publishId, [&](CatalogueCar& car) {
    using Phase = Lot::Phase;
    car.state = lot.phase == Phase::Bidding ? "3" : lot.phase == Phase::Ended ? "2" : lot.phase == Phase::Tender ? "0" : "1";
    car.highPrice = priceText(lot.priceHundreds);
    car.auctionCount = lot.bidCount;
    car.bidSeconds = lot.secondsLeft(now);
    car.bidEndsAt = lot.phase == Phase::Bidding ? std::optional<double>(lot.endsAt) : std::nullopt;
    car.biddingStartsAt = biddingStarts;
    if (lot.phase == Phase::Tender) car.tenderEndsAt = tenderEnds;
    car.buyerTradeFee = std::to_string(feesAt(lot.seed, lot.priceHundreds).tradeYuan);
    car.buyerAgentFee = std::to_string(lot.seed.agentFeeYuan);
    for (const auto& [user, best] : dealerBids) car.stakes[user].myPrice = priceText(best);
  });
}

void LiveAuctionEngine::settleLocked(Lot& lot, DealOutcome outcome, double at) {
  if (!catalogue_) return;
  const Standing standing = standingOf(lot);
  // Each dealer's car page of the bid tells what the deal push told that dealer.
  auto toldTo = [&](const std::string& vendorId) {
    Connection asker;
    asker.vendorId = vendorId;
    const json told = dealPush(lot, asker, outcome);
    auto text = [&](const char* key) { return told.value(key, std::string()); };
    return BidOutcome{text("isHighPrice"), text("returnType"), text("highPriceSource"), text("myHighPriceType"),
                      text("myHighPriceSource")};
  };
  std::optional<Dealer> buyer;
  if (outcome == DealOutcome::Deal && market_) buyer = market_->dealerForVendorId(standing.vendorId);
  const std::time_t dealtAt = catalogue_->wallAt(at);
  const std::string dealDay = localTimeTextAt(dealtAt, "%Y%m%d");
  const std::string dealTime = localTimeTextAt(dealtAt);
  catalogue_->update(lot.seed.publishId, [&](CatalogueCar& car) {
    // The price that stood is the car's highest, as the deal push tells it.
    car.highPrice = priceText(standing.highHundreds);
    for (auto& [user, stake] : car.stakes) {
      const auto vendor = vendorByUser_.find(user);
      const bool bid = !stake.myPrice.empty() || !stake.myTenderPrice.empty();
      stake.outcome.reset();
      if (bid && vendor != vendorByUser_.end()) stake.outcome = toldTo(vendor->second);
    }
    if (!buyer) return;
    // The deal makes the buyer's order, waiting for payment, at the price that stood.
    const CarOrder order = CarCatalogue::newOrder(car, userIdOf(*buyer),
                                                  "DD" + dealDay + lot.seed.publishId, dealTime,
                                                  standing.highHundreds);
    car.order = order;
    car.stakes[order.buyerUserId].attention = true;
    lot.sold = true;
  });
}

std::string LiveAuctionEngine::updateText(const Lot& lot, const char* kind, double now) const {
  const int price = lot.priceHundreds;
  const int tender = highestTender(lot).first;
  const BuyerFees fees = feesAt(lot.seed, price);
  return json{
      {"result", "0"},
      {"uType", kind},
      {"publishID", lot.seed.publishId},
      {"currPrice", priceText(price)},
      {"dealTvaid", lot.finalVendorId},
      {"highTenderPrice", tender > 0 ? priceText(tender) : ""},
      {"isOverHighTenderPrice", tender > 0 && price > tender ? "1" : "0"},
      {"isOverReservationPrice", price >= lot.seed.reserveHundreds ? "1" : "0"},
      {"resPrice", std::to_string(lot.seed.reserveHundreds * 100)},
      {"restTime", std::to_string(lot.secondsLeft(now))},
      {"state", "3"},
      {"totalBidCount", std::to_string(lot.bidCount)},
      {"promotionFee", std::to_string(lot.seed.promotionFeeYuan)},
      {"finalTvaId", lot.finalVendorId},
      {"buyerAgentFee", yuanAsTenThousands(fees.agentYuan)},
      {"buyerTradeFee", yuanAsTenThousands(fees.tradeYuan)},
      {"buyerTotalFee", fees.total},
  }
      .dump();
}

std::optional<std::string> LiveAuctionEngine::standingPush(const Lot& lot, const Connection& follower, double now) const {
  if (lot.phase == Lot::Phase::Bidding) return updateText(lot, lot.bidCount > 0 ? "update" : "add", now);
  if (lot.phase == Lot::Phase::Ended && lot.outcome) return dealPush(lot, follower, *lot.outcome).dump();
  return std::nullopt;
}

const LiveAuctionEngine::Lot* LiveAuctionEngine::endedRound(const Lot& lot) {
  if (lot.phase == Lot::Phase::Ended) return &lot;
  return lot.phase == Lot::Phase::Bidding ? nullptr : lot.lastRound.get();
}

std::pair<int, std::string> LiveAuctionEngine::highestTender(const Lot& lot) {
  std::pair<int, std::string> best{lot.seed.highTenderHundreds, ""};
  for (const auto& [vendor, hundreds] : lot.tenders)
    if (hundreds > best.first || (hundreds == best.first && best.second.empty())) best = {hundreds, vendor};
  return best;
}

LiveAuctionEngine::Standing LiveAuctionEngine::standingOf(const Lot& lot) {
  const bool bidOn = lot.bidCount > 0;
  const auto [tender, tenderer] = highestTender(lot);
  if (!tenderer.empty() && (!bidOn || tender >= lot.priceHundreds)) return {tender, true, tenderer};
  if (!bidOn && tender > 0) return {tender, true, ""};
  // Nobody bid and nobody tendered: the start price, worded as a tender as the marketplace does.
  return {lot.priceHundreds, !bidOn, bidOn ? lot.finalVendorId : ""};
}

bool LiveAuctionEngine::sellerAccepts(int highHundreds, int reserveHundreds) {
  return highHundreds * 100LL >= reserveHundreds * 95LL;
}

DealOutcome LiveAuctionEngine::naturalOutcome(const Lot& lot) {
  const Standing standing = standingOf(lot);
  if (standing.vendorId.empty()) return DealOutcome::Unsold;
  return standing.highHundreds >= lot.seed.reserveHundreds ? DealOutcome::Deal : DealOutcome::Waiting;
}

json LiveAuctionEngine::dealPush(const Lot& lot, const Connection& follower, DealOutcome outcome) const {
  const Standing standing = standingOf(lot);
  // The follower's best: its highest bid or its tender, whichever is higher (the bid on a tie).
  std::optional<std::pair<int, const char*>> mine;
  if (auto bid = lot.bestByVendor.find(follower.vendorId); bid != lot.bestByVendor.end()) mine = {{bid->second, "2"}};
  if (auto own = lot.tenders.find(follower.vendorId); own != lot.tenders.end() && (!mine || own->second > mine->first))
    mine = {{own->second, "1"}};
  const bool isHighest = !standing.vendorId.empty() && !follower.vendorId.empty() && standing.vendorId == follower.vendorId;
  // The wire swaps 1 and 2: "2" unsold, "1" waiting for the seller; "3" a deal for its buyer,
  // "4" a deal seen by the others.
  const char* returnType = outcome == DealOutcome::Unsold    ? "2"
                           : outcome == DealOutcome::Waiting ? "1"
                           : isHighest                       ? "3"
                                                             : "4";
  json deal{
      {"result", "0"},
      {"uType", "deal"},
      {"publishId", lot.seed.publishId},
      {"dealTvaid", standing.vendorId},
      {"highPrice", priceText(standing.highHundreds)},
      {"highPriceType", "1"},
      {"highPriceSource", standing.byTender ? "1" : "2"},
      {"tradeServiceFee", std::to_string(feesAt(lot.seed, standing.highHundreds).tradeYuan)},
      {"serviceDeliveryFee", std::to_string(feesAt(lot.seed, standing.highHundreds).agentYuan)},
      {"isHighPrice", isHighest ? "1" : "0"},
      {"promotionFee", std::to_string(lot.seed.promotionFeeYuan)},
      {"returnType", returnType},
  };
  if (mine) {
    deal["myHighPrice"] = priceText(mine->first);
    deal["myHighPriceType"] = "1";
    deal["myHighPriceSource"] = mine->second;
  } else {
    deal["myHighPrice"] = "";
    deal["myHighPriceType"] = "0";
  }
  return deal;
}

// ---- the clock ---------------------------------------------------------------------------------

void LiveAuctionEngine::startLocked(Lot& lot, double now) {
  lot.phase = Lot::Phase::Bidding;
  lot.startsAt = now;
  lot.endsAt = now + lot.seed.biddingSeconds;
  openLocked(lot);
  lot.outcome.reset();
  lot.lastRound.reset();
  // Each round draws from a seed of its own, so that a round nobody saw is settled at once as it
  // would have run. Rivals stop somewhere around the reserve price, so some cars sell, some wait
  // for the seller and a few go unsold.
  lot.roundSeed = random_();
  lot.rivalDraws = 0;
  lot.rivalLimitHundreds = lot.seed.reserveHundreds + kStepHundreds * lot.drawBetween(-4, 6);
  lot.nextRivalAt = now + lot.drawBetween(3.0, 9.0);
  pushLocked(lot, [&](const Connection&) { return updateText(lot, "add", now); });
  mirrorLocked(lot, now);
  holdLocked(lot, now);
}

void LiveAuctionEngine::bidLocked(Lot& lot, const std::string& vendorId, double now) {
  lot.priceHundreds += kStepHundreds;
  ++lot.bidCount;
  lot.finalVendorId = vendorId;
  lot.bestByVendor[vendorId] = lot.priceHundreds;
  pushLocked(lot, [&](const Connection&) { return updateText(lot, "update", now); });
  mirrorLocked(lot, now);
  holdLocked(lot, now);
  // A dealer who bids on a car follows it, as one who tenders does.
  if (const std::string user = userOfVendorLocked(vendorId); !user.empty() && catalogue_)
    catalogue_->update(lot.seed.publishId, [&](CatalogueCar& car) { car.stakes[user].attention = true; });
}

void LiveAuctionEngine::endLocked(Lot& lot, std::optional<DealOutcome> outcome, double now) {
  lot.phase = Lot::Phase::Ended;
  lot.endsAt = now;
  const DealOutcome result = outcome.value_or(naturalOutcome(lot));
  lot.outcome = result;
  pushLocked(lot, [&](const Connection& follower) { return dealPush(lot, follower, result).dump(); });
  mirrorLocked(lot, now);
  // The round's result stays with its listing, whatever it is.
  settleLocked(lot, result, now);
  if (result == DealOutcome::Deal) {
    // A deal stands, whoever holds it: the car never comes round again, and another takes its turn.
    lot.sold = true;
    holdLocked(lot, now);
    renewLocked(lot, now);
    return;
  }
  if (result == DealOutcome::Waiting) {
    lot.answerAt = now + kSellerAnswersAfter;
    return;
  }
  holdLocked(lot, now);
  relistLocked(lot, now);
}

void LiveAuctionEngine::takeWaitingRoundsLocked() {
  if (!catalogue_) return;
  const double now = clock();
  const std::time_t wallNow = catalogue_->wallNow();
  for (const auto& car : catalogue_->carsWhere(waitsForItsSeller)) {
    if (lotLocked(car.publishId)) continue;
    Lot lot;
    lot.seed = liveLotOf(car);
    // Its round bid for a round's length up to its end, as the car tells it; the live sales' clock
    // counts from the first seed, so a round that ended before it is taken as ended then.
    const double endedAt = now + static_cast<double>(car.biddingStartsAt - wallNow) + lot.seed.biddingSeconds;
    endWaitingLocked(lot, car, std::max(std::min(endedAt, now), 0.0));
    addLotLocked(std::move(lot));
  }
}

void LiveAuctionEngine::endWaitingLocked(Lot& lot, const CatalogueCar& car, double at) {
  openLocked(lot);
  // Each dealer's bid and tender the car carries are his best of the round; the one told his price
  // was the highest leads it, and a highest price above every dealer's was a rival's. The round
  // stands at the car's highest price, counted as one bid a step from the start.
  std::string leader;
  for (const auto& [user, stake] : car.stakes) {
    const std::string vendor = vendorOfUserLocked(user);
    if (vendor.empty()) continue;
    if (!stake.myPrice.empty()) lot.bestByVendor[vendor] = CarCatalogue::hundreds(stake.myPrice);
    if (CarCatalogue::hundreds(stake.myTenderPrice) > 0) lot.tenders[vendor] = CarCatalogue::hundreds(stake.myTenderPrice);
    if (stake.outcome && stake.outcome->isHighPrice == "1") leader = vendor;
  }
  const int high = std::max(CarCatalogue::hundreds(car.highPrice), lot.seed.startHundreds);
  lot.bidCount = std::max(1, (high - lot.seed.startHundreds + kStepHundreds - 1) / kStepHundreds);
  lot.priceHundreds = high;
  lot.finalVendorId = leader.empty() ? rivalVendorIds().front() : leader;
  lot.phase = Lot::Phase::Bidding;
  lot.startsAt = std::max(at - lot.seed.biddingSeconds, 0.0);
  lot.endsAt = at;
  holdLocked(lot, at);
  endLocked(lot, DealOutcome::Waiting, at);
}

void LiveAuctionEngine::answerLocked(Lot& lot, bool accept, double at) {
  lot.answerAt = 0;
  const DealOutcome result = accept ? DealOutcome::Deal : DealOutcome::Unsold;
  lot.outcome = result;
  pushLocked(lot, [&](const Connection& follower) { return dealPush(lot, follower, result).dump(); });
  settleLocked(lot, result, at);
  if (accept) {
    lot.sold = true;
    holdLocked(lot, at);
    renewLocked(lot, at);
    return;
  }
  holdLocked(lot, at);
  relistLocked(lot, at);
}

void LiveAuctionEngine::holdLocked(Lot& lot, double at, bool seeded) {
  // The holder of the round's highest price while the round is not settled.
  const bool settled = lot.phase == Lot::Phase::Ended && lot.answerAt == 0;
  std::string holder;
  if (!settled) {
    const std::string vendor = standingOf(lot).vendorId;
    if (!userOfVendorLocked(vendor).empty()) holder = vendor;
  }
  const bool charged = settled && lot.sold && lot.outcome == DealOutcome::Deal && !lot.holder.empty() &&
                       standingOf(lot).vendorId == lot.holder;
  if (holder == lot.holder && !charged) return;
  std::string title;
  if (const auto car = catalogue_ ? catalogue_->byPublishId(lot.seed.publishId) : std::nullopt) title = car->auctionName;
  const std::string time = catalogue_ ? localTimeTextAt(catalogue_->wallAt(at)) : localTimeText();
  auto tell = [&](DepositHold::Kind kind, const std::string& vendorId) {
    if (depositListener_) depositListener_({kind, vendorId, lot.seed.publishId, title, time, seeded});
  };
  if (!lot.holder.empty()) tell(charged ? DepositHold::Kind::Charge : DepositHold::Kind::Release, lot.holder);
  if (!holder.empty()) tell(DepositHold::Kind::Freeze, holder);
  lot.holder = holder;
}

bool LiveAuctionEngine::payOrder(const std::string& orderSerial) { return catalogue_ && catalogue_->payOrderNow(orderSerial); }

void LiveAuctionEngine::setDepositListener(std::function<void(const DepositHold&)> listener) {
  std::lock_guard lock(mutex_);
  depositListener_ = std::move(listener);
  // The holds that stand now were made before anybody listened.
  const double now = clock();
  for (auto& [key, lot] : lots_) {
    lotsTold_.changed(lot.seed.publishId);
    lot.holder.clear();
    holdLocked(lot, now, true);
  }
}

double LiveAuctionEngine::freeTurnLocked(const std::string& city, double earliest, const Lot* except) const {
  std::vector<double> starts;
  // The rounds still to bid or bidding, every city's: from when to when each bids.
  std::vector<std::pair<double, double>> rounds;
  std::set<std::uint64_t> mayBeOpen(open_);
  mayBeOpen.insert(touched_.begin(), touched_.end());
  for (const std::uint64_t key : mayBeOpen) {
    const auto found = lots_.find(key);
    if (found == lots_.end()) continue;
    const Lot& other = found->second;
    if (&other == except || other.sold || other.phase == Lot::Phase::Ended) continue;
    rounds.emplace_back(other.startsAt, other.phase == Lot::Phase::Bidding ? other.endsAt : other.startsAt + other.seed.biddingSeconds);
    if (other.seed.cityName == city) starts.push_back(other.startsAt);
  }
  // The first moment from `earliest` on at which no round bids, and the start of the next round
  // after it: a round in between keeps a car bidding somewhere, where its own sale allows it and
  // no later than the wait of a next round past `earliest`.
  std::sort(rounds.begin(), rounds.end());
  double idle = earliest;
  auto next = rounds.begin();
  for (; next != rounds.end() && next->first <= idle; ++next) idle = std::max(idle, next->second);
  const double idleUntil = next == rounds.end() ? idle + kMostAhead : next->first;
  if (const double gap = freeTurn(starts, idle); gap < idleUntil && gap <= earliest + kNextRoundAfter) return gap;
  return freeTurn(std::move(starts), earliest);
}

void LiveAuctionEngine::scheduleLocked(Lot& lot, double at) {
  double earliest = at + kNextRoundAfter;
  // A round that would have bid and ended long before now, while nobody watched, would be gone
  // by now with every round after it: the sale goes on from the catch-up's window instead.
  if (catchUpFrom_ && earliest < *catchUpFrom_) earliest = *catchUpFrom_;
  lot.startsAt = freeTurnLocked(lot.seed.cityName, earliest, &lot);
  lot.tenderEndsAt = lot.startsAt - kWaitAfterTenderSeconds;
  lot.phase = lot.tenderEndsAt - at >= kLeastTender ? Lot::Phase::Tender : Lot::Phase::Waiting;
  lot.outcome.reset();
  openLocked(lot);
  mirrorLocked(lot, at);
}

void LiveAuctionEngine::relistLocked(Lot& ended, double at) {
  ended.relisted = true;
  if (!catalogue_) return;
  if (const auto added = catalogue_->relist(ended.seed.publishId)) joinLocked(ended, *added, at);
}

void LiveAuctionEngine::renewLocked(const Lot& dealt, double at) {
  if (!catalogue_) return;
  const auto car = catalogue_->byPublishId(dealt.seed.publishId);
  const auto added = car ? catalogue_->addToSale(car->chanelId) : std::nullopt;
  if (added) joinLocked(dealt, *added, at);
}

void LiveAuctionEngine::joinLocked(const Lot& from, const CatalogueCar& added, double at) {
  Lot lot;
  lot.seed = liveLotOf(added);
  lot.seed.biddingSeconds = from.seed.biddingSeconds;
  scheduleLocked(lot, at);
  addLotLocked(std::move(lot));  // `from` stays where it is: a lot keeps its address
}

void LiveAuctionEngine::pruneLocked(double now) {
  if (!catalogue_) return;
  std::vector<std::string> gone;
  for (auto watched = endedForGood_.begin(); watched != endedForGood_.end();) {
    const auto lot = lots_.find(*watched);
    if (lot != lots_.end() && lot->second.endsAt >= now - kKeepDealtSeconds) {
      ++watched;
      continue;
    }
    // Held now, held for good: the lot stays, and is no prune's business any more.
    if (lot != lots_.end() && !catalogue_->isHeld(lot->second.seed.publishId)) {
      gone.push_back(lot->second.seed.publishId);
      lots_.erase(lot);
    }
    watched = endedForGood_.erase(watched);
  }
  if (gone.empty()) return;
  ++changes_;
  lotsTold_.keysChanged();
  catalogue_->remove(gone);
  freedSinceTrim_ = true;
}

void LiveAuctionEngine::checkSessionsLocked() {
  if (!market_) return;
  for (auto& [session, connection] : connections_) {
    if (!connection.loggedIn || connection.toldSessionEnded) continue;
    Request probe;
    probe.formFields["sessionId"] = connection.sessionId;
    if (market_->sessionDealer(probe)) continue;
    connection.toldSessionEnded = true;
    session->send(json{{"result", "1"}, {"uType", "update"}, {"publishID", connection.publishId},
                       {"message", "您的账号已在其他设备登录"}}
                      .dump());
  }
}

std::optional<double> LiveAuctionEngine::dueAt(const Lot& lot, double now) {
  if (lot.sold) return std::nullopt;
  switch (lot.phase) {
    case Lot::Phase::Tender:
      return lot.tenderEndsAt;
    case Lot::Phase::Waiting:
      return lot.startsAt;
    case Lot::Phase::Bidding:
      // A round whose end is past is settled at its end, its rivals' bids with it.
      return lot.endsAt <= now ? lot.endsAt : std::min(lot.endsAt, lot.nextRivalAt);
    case Lot::Phase::Ended:
      if (lot.answerAt > 0) return lot.answerAt;
      break;
  }
  return std::nullopt;
}

void LiveAuctionEngine::stepLocked(Lot& lot, double at, double now) {
  lotsTold_.changed(lot.seed.publishId);
  if (lot.phase == Lot::Phase::Tender) {
    // Tenders close; the car waits for its bidding.
    lot.phase = Lot::Phase::Waiting;
    mirrorLocked(lot, at);
    return;
  }
  if (lot.phase == Lot::Phase::Waiting) {
    startLocked(lot, at);
    return;
  }
  if (lot.phase == Lot::Phase::Ended) {
    // The seller answers by the rule.
    answerLocked(lot, sellerAccepts(standingOf(lot).highHundreds, lot.seed.reserveHundreds), at);
    return;
  }
  if (lot.endsAt <= now) {
    // The rest of the round is past (the clock moved on): its rivals' bids as they fell, at once,
    // and its end. Its followers are told the price that stood, and its result.
    bool raised = false;
    while (lot.nextRivalAt < lot.endsAt) raised = rivalStepLocked(lot, lot.nextRivalAt, false) || raised;
    if (raised) {
      mirrorLocked(lot, lot.endsAt);
      holdLocked(lot, lot.endsAt);
    }
    endLocked(lot, std::nullopt, lot.endsAt);
    return;
  }
  if (lot.endsAt <= lot.nextRivalAt) {
    endLocked(lot, std::nullopt, at);
    return;
  }
  rivalStepLocked(lot, at, true);
}

bool LiveAuctionEngine::rivalStepLocked(Lot& lot, double at, bool told) {
  const auto& rivals = rivalVendorIds();
  bool bid = false;
  if (lot.priceHundreds + kStepHundreds <= lot.rivalLimitHundreds && lot.takesAnotherBid(mostHundreds_)) {
    std::size_t pick = static_cast<std::size_t>(lot.drawBetween(0, static_cast<int>(rivals.size()) - 1));
    if (rivals[pick] == lot.finalVendorId) pick = (pick + 1) % rivals.size();
    if (told) {
      bidLocked(lot, rivals[pick], at);
    } else {
      lot.priceHundreds += kStepHundreds;
      ++lot.bidCount;
      lot.finalVendorId = rivals[pick];
      lot.bestByVendor[lot.finalVendorId] = lot.priceHundreds;
    }
    bid = true;
  }
  lot.nextRivalAt = at + lot.drawBetween(2.0, 8.0);
  return bid;
}

void LiveAuctionEngine::tickLocked(double now) {
  // Every step that is due, in the order of their moments, taken from the queue of the lots' next
  // moments. A new round of a sale after a long time away goes on from the catch-up's window
  // rather than from its end days ago (scheduleLocked), so a catch-up runs as many steps however
  // long the time away; the cars dealt long before a step's moment go as the steps run.
  ++ticks_;
  catchUpFrom_ = now - kCatchUpWindow;
  queueTouchedLocked();
  while (!due_.empty()) {
    const Due next = due_.top();
    // Nothing due yet: told from the queue alone, so that a tick with nothing to do touches no lot
    // (a wasted entry waits at its moment, to be dropped then).
    if (next.at > now) break;
    const auto found = lots_.find(next.lot);
    if (found == lots_.end() || found->second.queued != next.queued) {
      due_.pop();  // the lot went, or was queued anew since
      continue;
    }
    Lot& lot = found->second;
    const auto due = dueAt(lot, now);
    if (due != next.at) {
      // A round whose end has passed is settled at its end: its place in the queue is there.
      due_.pop();
      if (due) due_.push({*due, next.lot, next.queued});
      continue;
    }
    const double at = *due;
    if (!prunedAt_ || at - *prunedAt_ >= kPruneEvery) {
      prunedAt_ = at;
      pruneLocked(at);
      continue;
    }
    due_.pop();
    lot.queuedAt.reset();  // its queued moment is taken
    stepLocked(lot, at, now);
    ++steps_;
    ++changes_;
    // The lot stepped, and the cars its step put on sale.
    queueLocked(lot);
    queueTouchedLocked();
  }
  if (!prunedAt_ || now - *prunedAt_ >= kPruneEvery || now < *prunedAt_) {
    prunedAt_ = now;
    pruneLocked(now);
  }
  catchUpFrom_.reset();
  checkSessionsLocked();
  if (freedSinceTrim_) {
    // What the cars that went held is given back, once a tick however many prunes it ran, so that
    // the marketplace's resident memory follows what it keeps rather than the most it ever held.
    freedSinceTrim_ = false;
    malloc_trim(0);
  }
}

void LiveAuctionEngine::tick() {
  std::lock_guard lock(mutex_);
  tickLocked(clock());
}

double LiveAuctionEngine::tickForTicker() {
  std::lock_guard lock(mutex_);
  const double now = clock();
  tickLocked(now);
  // A session ended elsewhere is told within a tick period, as long as one is to be watched.
  if (market_) {
    for (const auto& [session, connection] : connections_)
      if (connection.loggedIn && !connection.toldSessionEnded) return options_.tickSeconds;
  }
  // Nobody on the channel: the steps due within the next while run together at its end.
  if (connections_.empty()) return std::max(options_.idleSeconds, options_.tickSeconds);
  // The next step's moment (or a wasted entry's, which costs a wake that drops it), and the next prune;
  // both on the engine's clock, which runs as the machine's unless a test holds it (the longest
  // sleep bounds how late a clock moved by other means is noticed).
  double wait = options_.idleSeconds;
  if (!due_.empty()) wait = std::min(wait, due_.top().at - now);
  if (catalogue_ && prunedAt_) wait = std::min(wait, *prunedAt_ + kPruneEvery - now);
  return std::max(wait, options_.tickSeconds);
}

bool LiveAuctionEngine::moveClock(double seconds) {
  if (!catalogue_ || seconds <= 0) return false;
  std::lock_guard lock(mutex_);
  // The clock's moments are stored: a move past what a stored moment holds is refused.
  if (static_cast<double>(catalogue_->wallAt(clock() + seconds)) > snapshot::kMostClockSeconds) return false;
  catalogue_->moveClock(seconds);
  tickLocked(clock());
  // The ticker's sleep was told on the clock before the move.
  wakeTickerLocked();
  return true;
}

// ---- control -----------------------------------------------------------------------------------

bool LiveAuctionEngine::startBidding(const std::string& publishId) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  // A round that ended is a listing's result for good: its car comes round as another listing.
  if (!lot || lot->sold || lot->phase == Lot::Phase::Ended) return false;
  startLocked(*lot, clock());
  return true;
}

bool LiveAuctionEngine::setSeconds(const std::string& publishId, int seconds) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot || lot->phase != Lot::Phase::Bidding || seconds < 0) return false;
  const double now = clock();
  lot->endsAt = now + seconds;
  // Rivals keep quiet for the rest of a shortened countdown, so what happens is what was asked.
  lot->nextRivalAt = lot->endsAt + 1;
  pushLocked(*lot, [&](const Connection&) { return updateText(*lot, "update", now); });
  mirrorLocked(*lot, now);
  return true;
}

namespace {

// Whether the dealer's available deposit covers a leading bid's hold: the profile's "fund", which
// the deposit ledger carries there after each move and the bid endpoint checks, in whole yuan.
// The available deposit as the dealer's profile carries it ("1500"); "" when it carries none.
std::string availableDeposit(const Dealer& dealer) {
  const auto fund = dealer.profile.find("fund");
  return fund == dealer.profile.end() ? "" : fund->is_string() ? fund->get<std::string>() : fund->is_number() ? fund->dump() : "";
}

bool coversHold(const Dealer& dealer) {
  const std::string text = availableDeposit(dealer);
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  return std::strtoll(text.c_str(), nullptr, 10) >= kBidHoldFen / 100;
}

}  // namespace

bool LiveAuctionEngine::placeBid(const std::string& publishId, const std::string& vendorId, std::string* refusal) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot || lot->phase != Lot::Phase::Bidding) {
    if (refusal) *refusal = "not bidding";
    return false;
  }
  std::string bidder = vendorId;
  if (bidder.empty()) {
    const auto& rivals = rivalVendorIds();
    bidder = rivals[static_cast<std::size_t>(lot->bidCount) % rivals.size()];
  }
  // A marketplace dealer's leading bid holds 2000 yuan of the deposit: a bid whose hold the
  // available deposit cannot cover is not placed (the bid endpoint refuses it likewise).
  const auto dealer = market_ && bidder != lot->holder && !userOfVendorLocked(bidder).empty() ? market_->dealerForVendorId(bidder) : std::nullopt;
  if (dealer && !coversHold(*dealer)) {
    const std::string available = availableDeposit(*dealer);
    if (refusal) {
      *refusal = "deposit too low: the available deposit of dealer " + bidder + " (" +
                 (available.empty() ? std::string("none") : available + " yuan") + ") cannot cover the 2000 yuan a leading bid holds";
    }
    return false;
  }
  if (!lot->takesAnotherBid(mostHundreds_)) {
    if (refusal) *refusal = "the price is at its most (" + priceText(lot->priceHundreds) + " ten-thousand yuan, " +
                            std::to_string(lot->bidCount) + " bids): the round takes no more bids";
    return false;
  }
  bidLocked(*lot, bidder, clock());
  return true;
}

int LiveAuctionEngine::bidOn(const std::string& publishId, const std::string& vendorId, int priceHundreds) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot) return -9;
  if (lot->phase == Lot::Phase::Tender || lot->phase == Lot::Phase::Waiting) return -12;
  if (lot->phase == Lot::Phase::Ended) return -3;
  if (priceHundreds != lot->priceHundreds) return -6;
  // A round at its most price takes no more bids, as an ended one takes none.
  if (!lot->takesAnotherBid(mostHundreds_)) return -3;
  bidLocked(*lot, vendorId, clock());
  return 0;
}

bool LiveAuctionEngine::setMostPrice(int hundreds) {
  if (hundreds <= 0 || hundreds > snapshot::kMostHundreds) return false;
  std::lock_guard lock(mutex_);
  mostHundreds_ = hundreds;
  return true;
}

bool LiveAuctionEngine::openTender(const std::string& publishId) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot || lot->sold || lot->phase == Lot::Phase::Bidding || lot->phase == Lot::Phase::Ended) return false;
  if (lot->phase == Lot::Phase::Tender) return true;
  const double now = clock();
  // Tenders close the usual wait before the bidding; when the bidding is too near for that, at its start.
  const double closes = lot->startsAt - kWaitAfterTenderSeconds;
  lot->tenderEndsAt = closes - now >= kLeastTender ? closes : lot->startsAt;
  lot->phase = Lot::Phase::Tender;
  mirrorLocked(*lot, now);
  return true;
}

bool LiveAuctionEngine::takeTender(const std::string& publishId, const std::string& vendorId, int priceHundreds) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot || lot->phase != Lot::Phase::Tender || vendorId.empty() || priceHundreds <= 0 || priceHundreds > snapshot::kMostHundreds) return false;
  lot->tenders[vendorId] = priceHundreds;
  holdLocked(*lot, clock());
  return true;
}

std::optional<nlohmann::json> LiveAuctionEngine::dealFor(const std::string& publishId, const std::string& vendorId) const {
  std::lock_guard lock(mutex_);
  const Lot* lot = lotLocked(publishId);
  const Lot* ended = lot ? endedRound(*lot) : nullptr;
  if (!ended || !ended->outcome) return std::nullopt;
  Connection asker;
  asker.vendorId = vendorId;
  return dealPush(*ended, asker, *ended->outcome);
}

bool LiveAuctionEngine::end(const std::string& publishId, std::optional<DealOutcome> outcome) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot || lot->phase != Lot::Phase::Bidding) return false;
  endLocked(*lot, outcome, clock());
  return true;
}

bool LiveAuctionEngine::answer(const std::string& publishId, bool accept) {
  std::lock_guard lock(mutex_);
  ++changes_;
  Lot* lot = findLocked(publishId);
  if (!lot || lot->phase != Lot::Phase::Ended || lot->answerAt == 0) return false;
  answerLocked(*lot, accept, clock());
  return true;
}

void LiveAuctionEngine::setFaults(ChannelFaults faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

std::size_t LiveAuctionEngine::dropConnections() {
  std::lock_guard lock(mutex_);
  for (auto& [session, connection] : connections_) session->drop();
  return connections_.size();
}

std::size_t LiveAuctionEngine::sendNotJson() {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (auto& [session, connection] : connections_) {
    if (connection.publishId.empty()) continue;
    session->send(kNotJsonFrame);
    ++count;
  }
  return count;
}

std::size_t LiveAuctionEngine::pushForAnotherCar(const std::string& publishId) {
  std::lock_guard lock(mutex_);
  Lot* lot = findLocked(publishId);
  if (!lot) return 0;
  const Lot* other = nullptr;
  for (const auto& [key, candidate] : lots_)
    if (candidate.seed.publishId != publishId) other = &candidate;
  if (!other) return 0;
  const std::string text = updateText(*other, "update", clock());
  std::size_t count = 0;
  pushLocked(*lot, [&](const Connection&) {
    ++count;
    return text;
  });
  return count;
}

bool LiveAuctionEngine::startLoad(const std::string& publishId, int perSecond, int count) {
  if (perSecond <= 0 || count <= 0 || loadRunning_.exchange(true)) return false;
  {
    std::lock_guard lock(mutex_);
    ++changes_;
    Lot* lot = findLocked(publishId);
    if (!lot || lot->sold || lot->phase == Lot::Phase::Ended) {
      loadRunning_ = false;
      return false;
    }
    if (lot->phase != Lot::Phase::Bidding) startLocked(*lot, clock());
    // Long enough for the whole run, and no rivals in between.
    lot->endsAt = clock() + static_cast<double>(count) / perSecond + 3600;
    lot->nextRivalAt = lot->endsAt + 1;
  }
  if (loader_.joinable()) loader_.join();
  loader_ = std::thread([this, publishId, perSecond, count] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(static_cast<double>(i) / perSecond));
      {
        std::unique_lock lock(stopMutex_);
        if (stopSignal_.wait_until(lock, due, [this] { return stopping_; })) break;
      }
      std::lock_guard lock(mutex_);
      ++changes_;
      Lot* lot = findLocked(publishId);
      // A load stops where the round takes no more bids.
      if (!lot || !lot->takesAnotherBid(mostHundreds_)) break;
      lot->priceHundreds += kStepHundreds;
      ++lot->bidCount;
      lot->finalVendorId = rivalVendorIds()[static_cast<std::size_t>(i) % rivalVendorIds().size()];
      const double now = clock();
      // One text for every follower, each copy's send time spliced in before its closing brace:
      // the load runs on the client's machine, so it should cost as little as a server's send.
      const std::string text = updateText(*lot, "update", now);
      pushLocked(*lot, [&](const Connection&) {
        const auto sentAt = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        std::string stamped = text;
        stamped.insert(stamped.rfind('}'), ",\"sentAt\":" + std::to_string(sentAt));
        return stamped;
      });
      mirrorLocked(*lot, now);
    }
    loadRunning_ = false;
  });
  return true;
}

// ---- what tests read ---------------------------------------------------------------------------

std::vector<LiveAuctionEngine::LotView> LiveAuctionEngine::lots() const {
  std::lock_guard lock(mutex_);
  const double now = clock();
  std::vector<LotView> views;
  views.reserve(lots_.size());
  for (const auto& [key, lot] : lots_) {
    using Phase = Lot::Phase;
    const char* phase = lot.phase == Phase::Bidding  ? "bidding"
                        : lot.phase == Phase::Ended  ? "ended"
                        : lot.phase == Phase::Tender ? "tender"
                                                     : "waiting";
    views.push_back({lot.seed.publishId, phase, priceText(lot.priceHundreds), lot.bidCount, lot.secondsLeft(now),
                     lot.finalVendorId, lot.answerAt > 0});
  }
  return views;
}

std::optional<LiveAuctionEngine::LotView> LiveAuctionEngine::lot(const std::string& publishId) const {
  for (auto& view : lots())
    if (view.publishId == publishId) return view;
  return std::nullopt;
}

std::uint64_t LiveAuctionEngine::stepCount() const {
  std::lock_guard lock(mutex_);
  return steps_;
}

std::uint64_t LiveAuctionEngine::tickCount() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}

std::size_t LiveAuctionEngine::connectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

std::size_t LiveAuctionEngine::subscriberCount(const std::string& publishId) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(), [&](const auto& entry) {
    return entry.second.loggedIn && entry.second.publishId == publishId;
  }));
}

// ---- the control endpoint ----------------------------------------------------------------------

// The control endpoint's seconds, hundreds, rate and count: at most seven digits.
constexpr long long kMostControlNumber = 9'999'999;

void installLiveAuction(Server& server, const std::shared_ptr<LiveAuctionEngine>& engine) {
  server.setSocketHandler(engine);
  server.route("GET", "/demo/live-auction", [engine](const Request&) {
    json cars = json::array();
    for (const auto& lot : engine->lots()) {
      cars.push_back({{"publishId", lot.publishId}, {"phase", lot.phase}, {"price", lot.price},
                      {"bidCount", lot.bidCount}, {"secondsLeft", lot.secondsLeft}, {"finalTvaId", lot.finalVendorId},
                      {"awaitingSeller", lot.awaitingSeller}});
    }
    return Response::json({{"result", "0"}, {"cars", cars}, {"connections", engine->connectionCount()}});
  });
  server.route("POST", "/demo/live-auction", [engine](const Request& r) {
    const std::string action = r.field("action");
    const std::string publishId = r.field("publishId");
    auto done = [](bool ok, const std::string& refusal) {
      return ok ? Response::json({{"result", "0"}}) : Response::text(refusal, 400);
    };
    auto number = [&](const char* key, int fallback) {
      return static_cast<int>(wholeIn(r.field(key), 0, kMostControlNumber).value_or(fallback));
    };
    if (action == "start") return done(engine->startBidding(publishId), "unknown car, or a listing that ended");
    if (action == "tender") return done(engine->openTender(publishId), "unknown car, or bidding");
    if (action == "seconds") return done(engine->setSeconds(publishId, number("seconds", -1)), "not bidding, or no seconds");
    if (action == "bid") {
      // No vendorId: one of the rivals bids. A named bidder is a rival or a dealer of the
      // marketplace: a car is never dealt to an id that names no one.
      const bool named = r.queryFields.count("vendorId") || r.formFields.count("vendorId");
      const std::string vendorId = r.field("vendorId");
      const auto& rivals = LiveAuctionEngine::rivalVendorIds();
      if (named && std::find(rivals.begin(), rivals.end(), vendorId) == rivals.end() &&
          !(engine->market() && engine->market()->dealerForVendorId(vendorId))) {
        return done(false, "vendorId names no dealer of the marketplace and no rival");
      }
      std::string refusal;
      return done(engine->placeBid(publishId, vendorId, &refusal), refusal);
    }
    if (action == "end") {
      const std::string outcome = r.field("outcome");
      std::optional<DealOutcome> chosen;
      if (outcome == "deal") chosen = DealOutcome::Deal;
      else if (outcome == "waiting") chosen = DealOutcome::Waiting;
      else if (outcome == "unsold") chosen = DealOutcome::Unsold;
      else if (!outcome.empty()) return done(false, "outcome must be deal, waiting or unsold");
      return done(engine->end(publishId, chosen), "not bidding");
    }
    if (action == "answer") {
      const std::string answer = r.field("answer");
      if (answer != "accept" && answer != "decline") return done(false, "answer must be accept or decline");
      return done(engine->answer(publishId, answer == "accept"), "not waiting for its seller");
    }
    if (action == "fault") {
      const std::string fault = r.field("fault");
      if (fault == "drop") return done(engine->dropConnections() > 0, "no connection");
      if (fault == "no-echo" || fault == "echo") {
        engine->setFaults({fault == "no-echo"});
        return done(true, "");
      }
      if (fault == "not-json") return done(engine->sendNotJson() > 0, "no subscribed connection");
      if (fault == "other-car") return done(engine->pushForAnotherCar(publishId) > 0, "no follower of that car");
      return done(false, "fault must be drop, no-echo, echo, not-json or other-car");
    }
    if (action == "clock") return done(engine->moveClock(number("seconds", 0)), "no seconds, no catalogue, or a move past the furthest moment the marketplace keeps");
    if (action == "pay") return done(engine->payOrder(r.field("orderId")), "no such order waiting for payment");
    if (action == "most") return done(engine->setMostPrice(number("hundreds", -1)), "hundreds must be from 1 to the most a store keeps");
    if (action == "load") {
      return done(engine->startLoad(publishId, number("rate", 1000), number("count", 1000)),
                  "unknown car, or a load already runs");
    }
    return done(false, std::string("action must be one of ") + kLiveAuctionActions);
  }, RouteShape{{NumberField::whole("seconds", 0, kMostControlNumber, "30").orEmptyText(),
                 NumberField::whole("hundreds", 0, kMostControlNumber, "500").orEmptyText(),
                 NumberField::whole("rate", 0, kMostControlNumber, "1000").orEmptyText(),
                 NumberField::whole("count", 0, kMostControlNumber, "1000").orEmptyText()},
                {}, false, {}});
}

}  // namespace demo

// ---- the store's snapshot ----------------------------------------------------------------------

namespace demo {

namespace {

constexpr auto kLotSeedMembers = [](auto& seed, auto&& member) {
  member("publishId", seed.publishId);
  member("cityName", seed.cityName);
  member("saleName", seed.saleName);
  member("startHundreds", seed.startHundreds);
  member("reserveHundreds", seed.reserveHundreds);
  member("highTenderHundreds", seed.highTenderHundreds);
  member("promotionFeeYuan", seed.promotionFeeYuan);
  member("agentFeeYuan", seed.agentFeeYuan);
  member("firstStart", seed.firstStart);
  member("biddingSeconds", seed.biddingSeconds);
  member("tenderEnds", seed.tenderEnds);
};

constexpr auto kLotMembers = [](auto& lot, auto&& member) {
  member("phase", lot.phase);
  member("tenderEndsAt", lot.tenderEndsAt);
  member("startsAt", lot.startsAt);
  member("endsAt", lot.endsAt);
  member("priceHundreds", lot.priceHundreds);
  member("bidCount", lot.bidCount);
  member("finalVendorId", lot.finalVendorId);
  member("bestByVendor", lot.bestByVendor);
  member("outcome", lot.outcome);
  member("sold", lot.sold);
  member("relisted", lot.relisted);
  member("answerAt", lot.answerAt);
  member("holder", lot.holder);
  member("tenders", lot.tenders);
  member("nextRivalAt", lot.nextRivalAt);
  member("rivalLimitHundreds", lot.rivalLimitHundreds);
  member("roundSeed", lot.roundSeed);
  member("rivalDraws", lot.rivalDraws);
};

// A lot read back holds only what a round can: a phase and outcome of their kinds, prices and
// counts from nothing up, moments within reach (throws std::out_of_range otherwise).
template <typename Lot>
void checkLot(const Lot& lot) {
  snapshot::within(static_cast<int>(lot.phase), 0, static_cast<int>(Lot::Phase::Ended), "round's phase");
  if (lot.outcome) snapshot::within(static_cast<int>(*lot.outcome), 0, static_cast<int>(DealOutcome::Unsold), "round's outcome");
  for (double at : {lot.tenderEndsAt, lot.startsAt, lot.endsAt, lot.nextRivalAt, lot.answerAt}) snapshot::moment(at, "round's time");
  snapshot::price(lot.priceHundreds, "round's price");
  snapshot::price(lot.rivalLimitHundreds, "rivals' limit");
  snapshot::within(lot.bidCount, 0, snapshot::kMostBids, "round's bid count");
  for (const auto& [vendor, hundreds] : lot.bestByVendor) snapshot::price(hundreds, "bid");
  for (const auto& [vendor, hundreds] : lot.tenders) snapshot::price(hundreds, "tender");
}

void checkSeed(const LiveLotSeed& seed) {
  for (int hundreds : {seed.startHundreds, seed.reserveHundreds, seed.highTenderHundreds}) snapshot::price(hundreds, "car's price");
  for (int yuan : {seed.promotionFeeYuan, seed.agentFeeYuan}) snapshot::within(yuan, 0, snapshot::kMostHundreds * 100, "car's fee");
  for (double at : {seed.firstStart, seed.tenderEnds}) snapshot::moment(at, "car's time");
  snapshot::within(seed.biddingSeconds, 0.0, snapshot::kMostSeconds, "round's length");
}

// The rivals' schedule as the generator writes it (its words and its place), each word within 32
// bits: a word past them would draw past the end of the rivals' list. None for any other text.
std::optional<std::mt19937> scheduleOf(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream checked;
  constexpr std::size_t kWords = std::mt19937::state_size;
  for (std::size_t i = 0; i <= kWords; ++i) {
    unsigned long long word = 0;
    if (!(in >> word)) return std::nullopt;
    if (word > (i < kWords ? 0xffffffffull : kWords)) return std::nullopt;
    checked << (i ? " " : "") << word;
  }
  if (in >> std::ws; !in.eof()) return std::nullopt;
  std::mt19937 random;
  std::istringstream words(checked.str());
  if (!(words >> random)) return std::nullopt;
  return random;
}

}  // namespace

nlohmann::json LiveAuctionEngine::snapshot(const snapshot::Unchanged& unchanged) const {
  std::lock_guard lock(mutex_);
  const auto written = [](const Lot& lot) {
    json item = snapshot::write(lot, kLotMembers);
    item["seed"] = snapshot::write(lot.seed, kLotSeedMembers);
    // The round that ended last is told until the next one bids, so it is kept too.
    if (lot.lastRound) item["lastRound"] = snapshot::write(*lot.lastRound, kLotMembers);
    return item;
  };
  json lots = json::array();
  if (lotsTold_.heldBy(unchanged, "/lots")) {
    // The store holds every lot as last told: only those handed out to change since, and the
    // keys when a lot came or went.
    json changed = json::object();
    for (const auto& [key, lot] : lots_)
      if (lotsTold_.changedSince(lot.seed.publishId)) changed[lot.seed.publishId] = written(lot);
    std::optional<std::vector<std::string>> keys;
    if (lotsTold_.keysChangedSince()) {
      keys.emplace();
      for (const auto& [key, lot] : lots_) keys->push_back(lot.seed.publishId);
    }
    lots = snapshot::listChanges(std::move(changed), std::move(keys));
  } else {
    for (const auto& [key, lot] : lots_) {
      if (unchanged && unchanged("/lots", lot.seed.publishId, lotDigest(lot))) {
        lots.push_back(snapshot::heldRecord(lot.seed.publishId));
        continue;
      }
      lots.push_back(written(lot));
    }
  }
  lotsTold_.told(unchanged);
  std::ostringstream random;
  random << random_;
  json state = {{"lots", lots}, {"vendorByUser", vendorByUser_}, {"random", random.str()}};
  if (catalogue_) state["catalogue"] = catalogue_->snapshot(unchanged.within("/catalogue"));
  return state;
}

std::uint64_t LiveAuctionEngine::lotDigest(const Lot& lot) {
  snapshot::Digest digest;
  snapshot::feedMembers(digest, lot, kLotMembers);
  snapshot::feedMembers(digest, lot.seed, kLotSeedMembers);
  snapshot::feed(digest, lot.lastRound != nullptr);
  if (lot.lastRound) snapshot::feedMembers(digest, *lot.lastRound, kLotMembers);
  return digest.value();
}

std::uint64_t LiveAuctionEngine::version() const {
  std::lock_guard lock(mutex_);
  snapshot::Digest digest;
  snapshot::feed(digest, changes_);
  if (catalogue_) snapshot::feed(digest, catalogue_->version());
  return digest.value();
}

void LiveAuctionEngine::restore(const nlohmann::json& state) {
  auto random = scheduleOf(state.at("random").get<std::string>());
  if (!random) throw std::invalid_argument("the rivals' schedule is damaged");
  const json& items = state.at("lots");
  if (!items.is_array()) throw json::type_error::create(302, "the stored lots are not an array", &items);
  std::vector<Lot> read(items.size());
  snapshot::atOnce(read.size(), [&](std::size_t i) {
    const json& item = items[i];
    Lot& lot = read[i];
    snapshot::read(item, lot, kLotMembers);
    snapshot::read(item.at("seed"), lot.seed, kLotSeedMembers);
    checkLot(lot);
    checkSeed(lot.seed);
    if (item.contains("lastRound")) {
      Lot ended;
      snapshot::read(item.at("lastRound"), ended, kLotMembers);
      checkLot(ended);
      ended.seed = lot.seed;
      lot.lastRound = std::make_shared<const Lot>(std::move(ended));
    }
  });
  std::map<std::uint64_t, Lot> lots;
  std::unordered_set<std::string> drawn;  // the lots whose round drew its seed now
  for (std::size_t i = 0; i < read.size(); ++i) {
    // A state kept while every round drew from the one schedule: a round it left bidding draws
    // its own seed from that schedule now, in the lots' order.
    if (!items[i].contains("roundSeed")) {
      read[i].roundSeed = (*random)();
      drawn.insert(read[i].seed.publishId);
    }
    read[i].key = i;
    lots.emplace_hint(lots.end(), i, std::move(read[i]));
  }
  auto vendors = state.at("vendorByUser").get<std::map<std::string, std::string>>();
  // The ticker waits on the lock while the cars and the lots change together.
  std::lock_guard lock(mutex_);
  if (catalogue_ && state.contains("catalogue")) catalogue_->restore(state.at("catalogue"));
  lots_ = std::move(lots);
  nextLot_ = lots_.size();
  // Every lot read back is queued at the next tick; what was queued before is gone with its lots.
  due_ = {};
  endedForGood_.clear();
  open_.clear();
  touched_.clear();
  for (const auto& [key, lot] : lots_) touched_.push_back(key);
  ++changes_;
  // As the store read them back, but for the seeds drawn now.
  lotsTold_.restored(std::move(drawn));
  prunedAt_.reset();  // a moment of the clock before the restore
  vendorByUser_ = std::move(vendors);
  random_ = *random;
  // A state kept before a round the marketplace opened with as waiting for its seller was the
  // engine's: the round joins the lots as it ended, and its seller answers by the rule as the time
  // away is caught up on.
  takeWaitingRoundsLocked();
  // The time away is caught up on at once, beside whatever is read back after the sales, rather
  // than when the ticker's sleep ends.
  wakeTickerLocked();
}

}  // namespace demo
