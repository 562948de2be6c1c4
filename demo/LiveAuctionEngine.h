// The demo marketplace's live auctions and the auction channel ("/socket") that follows them.
//
// Sales run in several centre cities, each a run of cars whose bidding starts a few minutes apart.
// The sales take turns so that some car somewhere is bidding at every moment, each round of its
// own length: a dealer who comes at any time meets a live car. A car of a sale may first have a tender
// period, which closes at its own time; the car then waits for its bidding, which starts at its
// own time (neither time moves once told). While a car is bidding, rival dealers bid on a seeded
// schedule; at the end of its countdown the car is settled (a deal when the reserve price was
// reached, waiting for the seller when it was bid on below it, unsold without bids) and every
// subscriber gets its own "deal" push. A deal a dealer of the marketplace holds becomes that
// dealer's order.
//
// Each round is a listing of its own, under its own publish id, and its result stays there for
// good: the bids, tenders and outcome of every dealer on it, on the bid lists and its car page. A
// deal stands whoever holds it (a rival too): the car is never started again, and a new car of the
// catalogue's seeds comes on sale at the end of its city's sale, open for tenders, so a sale never
// runs dry. A round that ends below the reserve with a highest bidder waits for its seller, who
// answers three minutes later on the demo's clock by one fixed rule: the seller accepts when the
// high price is within 5% of the reserve (at least 95% of it), and declines otherwise. An accepted
// round is a deal at the high price, as any deal; a declined one is unsold. A car left unsold (or
// declined) comes round again as a new listing of the same car (its source id, plate, VIN,
// pictures and report) with a new publish id and a fresh tender period; the dealers who followed
// it follow the new listing.
//
// The deposit a bid holds: while a dealer of the marketplace holds the highest price (bid or
// tender) of a round not yet settled, 2000 yuan of that dealer's deposit is frozen for it. It is
// released when another price passes his, or when the round ends without a deal for him (unsold,
// declined, or another's deal), and when he wins it (the order is paid whole, see MoneyMarket). The engine tells each
// such move to its deposit listener, the dealers' deposit ledgers.
//
// The clock may be moved far ahead, and it runs on while the marketplace is stopped: the steps
// that fell due in between run in their time order, so the sales go on as if the time had passed.
// A round wholly past is settled in one step, its rivals' bids drawn from the round's own seed
// as they would have fallen, so it ends as it would have when watched, and its seller answers by
// the rule. A listing that ended for good (dealt, or its car come round again) that nobody holds,
// bid on or follows is dropped an hour after its end. After a long time away, a sale's next round
// goes on from two hours before now rather than from its end days ago: every round before would
// have been dropped by now, so a catch-up costs the same however long the time away.
//
// Prices are kept as whole units of 100 yuan, so that one bid step (500 yuan, 0.05 in the wire's
// ten-thousand-yuan texts) is exact: the price is always the start price plus 0.05 per bid; a bid
// the car already carries when its round opens counts as the steps up to it.
//
// The channel: "Login&<session id>" is checked against the marketplace's sessions;
// "AuctionDetail&<publish id>|<vendor id>" subscribes the connection to one car and tells it the
// car's round as it stands now (see standingPush);
// "LeaveAuctionDetail&<publish id>" leaves it; "SynchroData&iOS" is echoed with "iOS". A
// connection whose dealer's session ends elsewhere gets a push with "result" "1".
//
// Threads: the server's thread calls the socket handler, a ticker thread of the engine runs the
// clock, tests and the control endpoint call from theirs; one lock guards the state.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// One car of a live sale as the engine starts it.
struct LiveLotSeed {
  std::string publishId;
  std::string cityName;
  std::string saleName;
  int startHundreds = 0;        // start price, in hundreds of yuan
  int reserveHundreds = 0;      // the seller's reserve price
  int highTenderHundreds = 0;   // the highest sealed tender; 0 when none
  int promotionFeeYuan = 0;
  int agentFeeYuan = 500;       // the buyer's agent fee
  double firstStart = 0;        // seconds after the engine starts when the first round bids
  double tenderEnds = 0;        // seconds after the engine starts when its tender period ends; 0: none
  double biddingSeconds = 90;
};

// The live sales of the catalogue's cars in their tender period, waiting for their bidding or in
// it, leaving out cars already bought or sold: one sale per city (the car's own session). The cars
// waiting or bidding take turns across the cities' sales, one round after another, in publish-id
// order within a sale and at least three minutes apart there; a car in its tender period starts
// at the first free turn of its sale after its tender period and the wait after it. Prices,
// tender and promotion fee are the car's own.
std::vector<LiveLotSeed> liveSalesFrom(const CarCatalogue& catalogue);
// One car of a sale as the engine takes it, its times still to be set.
LiveLotSeed liveLotOf(const CatalogueCar& car);

enum class DealOutcome { Deal, Waiting, Unsold };

// A move of a dealer's deposit that a round made (see the notes above).
struct DepositHold {
  enum class Kind { Freeze, Release, Charge };
  Kind kind = Kind::Freeze;
  std::string vendorId;
  std::string publishId;
  std::string carTitle;
  std::string time;     // "2026-12-12 20:05:00", on the demo's clock
  bool seeded = false;  // a hold the dealer had when the marketplace opened
};
inline constexpr long long kBidHoldFen = 200000;  // 2000 yuan

// Faults of the channel, switched on for every connection.
struct ChannelFaults {
  bool noHeartbeatEcho = false;  // "SynchroData&iOS" goes unanswered
};

class LiveAuctionEngine : public SocketHandler, public std::enable_shared_from_this<LiveAuctionEngine> {
 public:
  struct Options {
    bool ticking = true;        // false: nothing happens on its own (tests drive every step)
    // The ticker runs what falls due, at most once every `tickSeconds`. While a connection is open
    // on the channel it sleeps until the next step's moment, at most `idleSeconds`; while none is,
    // it wakes every `idleSeconds` and runs the steps due meanwhile together (nobody watches them
    // land, and a request meets every step due by its moment: see findLocked), so that an idle
    // marketplace wakes as often whatever its sales. A clock moved by other means than moveClock
    // is noticed within `idleSeconds`. While a dealer's connection is logged in it ticks every
    // `tickSeconds`, so that a session ended elsewhere is told as soon.
    double tickSeconds = 0.05;
    double idleSeconds = 1;
    unsigned seed = 2016;       // the rivals' schedule
  };

  // With a `catalogue`, each lot's car there follows the sale: open for tenders ("0") until its
  // period closes, then waiting ("1"), bidding ("3") with the live price, bid count, the round's
  // end time and trade fee, ended ("2") after its deal, with the times its tenders close and its
  // bidding starts, and each marketplace dealer's bids as that dealer's stake (a dealer who bids
  // follows the car); so the car detail tells what the channel tells. A dealer's tender the car
  // carries when the sale takes it counts as a tender of the round. The engine then runs on the
  // catalogue's clock, and a dealt car's turn goes to a new car the engine adds to the catalogue.
  // A car of the catalogue whose round ended waiting for its seller is a round of the engine's too,
  // ended so (see takeWaitingRoundsLocked), as it is when a state is restored.
  LiveAuctionEngine(std::shared_ptr<CoreMarket> market, std::vector<LiveLotSeed> lots, Options options,
                    std::shared_ptr<CarCatalogue> catalogue = nullptr);
  ~LiveAuctionEngine() override;
  // Stops the clock (and a running load); call before the servers that use the engine go.
  void stop();

  // --- SocketHandler, on the server's thread.
  void onOpen(SocketSession& session) override;
  void onMessage(SocketSession& session, const std::string& text) override;
  void onClose(SocketSession& session) override;

  // --- Control (any thread). Each returns false for an unknown car or a step that does not apply
  // (a listing that ended neither starts again nor opens a tender).
  bool startBidding(const std::string& publishId);
  bool setSeconds(const std::string& publishId, int seconds);
  // One bid of 0.05 by `vendorId` (a rival when empty); pushes "update" to the car's followers.
  // False, with why in `refusal`, when the car is not bidding, or when the bid would make a dealer
  // of the marketplace hold 2000 yuan of a deposit whose available figure cannot cover them.
  bool placeBid(const std::string& publishId, const std::string& vendorId = "", std::string* refusal = nullptr);
  bool end(const std::string& publishId, std::optional<DealOutcome> outcome = std::nullopt);
  // The seller's answer to a round that waits for it, given now instead of at its time; false for
  // a round that does not wait.
  bool answer(const std::string& publishId, bool accept);
  // The seconds a seller takes to answer, and the rule of the answer.
  static constexpr double kSellerAnswersAfter = 180;
  static bool sellerAccepts(int highHundreds, int reserveHundreds);
  // Who is told each move of a deposit; at once it is told the holds that stand now, marked seeded.
  void setDepositListener(std::function<void(const DepositHold&)> listener);
  // A dealer's bid of one step on `priceHundreds`, the price the dealer saw: 0 taken (pushed as
  // above), -12 bidding has not begun, -3 it has ended, -6 the price has moved on, -9 no such car.
  int bidOn(const std::string& publishId, const std::string& vendorId, int priceHundreds);
  // Opens the tender period of a car that waits for its bidding: the catalogue shows it in state
  // "0" until the period closes, some minutes before its bidding starts (or until the bidding
  // starts, when that is near). True also for a car already open for tenders.
  bool openTender(const std::string& publishId);
  // A sealed tender the marketplace took from `vendorId`, in hundreds of yuan: it raises the car's
  // highest tender, and it wins the deal over bids that stay at or below it (a seeded tender has
  // no dealer of its own and only shows bidders where to go).
  bool takeTender(const std::string& publishId, const std::string& vendorId, int priceHundreds);
  // The deal of a car whose bidding has ended, as `vendorId` is told it ("deal" push keys); none
  // while it waits or bids, or for an unknown car.
  std::optional<nlohmann::json> dealFor(const std::string& publishId, const std::string& vendorId) const;
  // Runs every timed step that is due (the ticker calls it; tests with ticking off call it).
  void tick();
  // Moves the catalogue's clock `seconds` ahead and runs what fell due; false without a catalogue.
  bool moveClock(double seconds);
  // Pays the deal's order with this serial now, instead of at its time (CarCatalogue::moveOrderOn);
  // false without a catalogue, for an unknown order, or one that does not wait for payment.
  bool payOrder(const std::string& orderSerial);

  // Faults.
  void setFaults(ChannelFaults faults);
  // Drops every connection (no close frame); returns how many.
  std::size_t dropConnections();
  // Sends a text frame that is not JSON to every subscribed connection.
  std::size_t sendNotJson();
  // Sends the followers of `publishId` an "update" about another car.
  std::size_t pushForAnotherCar(const std::string& publishId);
  // Load mode: `count` "update" pushes for `publishId`, `perSecond` of them a second, to its
  // followers; each carries "sentAt" (microseconds of the steady clock at its send). Runs on a
  // thread of its own; returns at once.
  bool startLoad(const std::string& publishId, int perSecond, int count);
  // The most price (in hundreds) a round takes bids up to, from now on: the store's most unless a
  // test sets a lower one, to reach it in a few bids. False (nothing changed) outside 1 ..
  // snapshot::kMostHundreds. Not stored.
  bool setMostPrice(int hundreds);
  bool loadRunning() const { return loadRunning_; }

  // --- What tests read.
  struct LotView {
    std::string publishId;
    std::string phase;  // "tender", "waiting", "bidding", "ended"
    std::string price;  // ten-thousand yuan, two decimals
    int bidCount = 0;
    int secondsLeft = 0;
    std::string finalVendorId;
    bool awaitingSeller = false;  // ended below the reserve, until the seller answers
  };
  std::vector<LotView> lots() const;
  std::optional<LotView> lot(const std::string& publishId) const;
  std::size_t connectionCount() const;
  // The timed steps run so far: what a catch-up costs, counted.
  std::uint64_t stepCount() const;
  // The ticks run so far (the ticker's, tick()'s and moveClock's).
  std::uint64_t tickCount() const;
  std::size_t subscriberCount(const std::string& publishId) const;

  // The rivals' vendor ids.
  static const std::vector<std::string>& rivalVendorIds();
  // The marketplace's dealers (null when the engine runs without them).
  const std::shared_ptr<CoreMarket>& market() const { return market_; }

  // The sales as the marketplace's store keeps them: every lot, the dealers met and the rivals'
  // schedule, with the catalogue's cars and clock taken under the same lock, so that a round and
  // its car are always saved as one. A restored round whose end passed while the marketplace was
  // stopped ends at the next tick. Each lot of "/lots" and car of "/catalogue/cars" that
  // `unchanged` (by its publish id and digest) says the store holds is written as held.
  nlohmann::json snapshot(const snapshot::Unchanged& unchanged = {}) const;
  void restore(const nlohmann::json& state);
  // A version of what snapshot() writes (but the clock): it moves with every change to the lots,
  // the dealers met or the catalogue's cars, so a save passes over them only after a change.
  std::uint64_t version() const;

 private:
  struct Lot;
  // A digest of a lot as snapshot() writes it, with its seed and the round that ended last.
  static std::uint64_t lotDigest(const Lot& lot);
  struct Connection;

  void tickLocked(double now);
  // The ticker's tick: runs what is due, and tells the seconds until the ticker should tick next.
  double tickForTicker();
  // Wakes the ticker for a change to the lots, or a connection whose session is to be watched
  // (mutex_ held; takes stopMutex_ briefly, the one order the two are ever taken in).
  void wakeTickerLocked();
  // The moment of the lot's next timed step, as a tick up to `now` runs it; none when nothing of
  // its own is due.
  static std::optional<double> dueAt(const Lot& lot, double now);
  // Runs the lot's step due `at` (at most `now`). A round whose end is past ends in this one step,
  // with its rivals' bids up to its end.
  void stepLocked(Lot& lot, double at, double now);
  // One move of the round's rivals `at`: a bid when the price is below their limit (pushed and
  // mirrored when `told`), then the pause until their next. True when they bid.
  bool rivalStepLocked(Lot& lot, double at, bool told);
  // The first turn of `city`'s sale at or after `earliest` that keeps three minutes from the start of
  // every other car of the sale still to bid (or bidding), `except` left out; or, when one comes
  // before it, the first moment from `earliest` on at which no car of any sale would be bidding
  // and the sale allows a turn, so that the sales together keep a car bidding at every moment.
  double freeTurnLocked(const std::string& city, double earliest, const Lot* except) const;
  // Gives a car its next turn after `at`: open for tenders (when the turn leaves time for it), then
  // waiting, its price where the round opens.
  void scheduleLocked(Lot& lot, double at);
  // The car of an unsold listing comes round again `at` as a new listing at the end of its sale.
  void relistLocked(Lot& ended, double at);
  // A new car of the catalogue's seeds at the end of `lot`'s sale, for a car dealt `at`.
  void renewLocked(const Lot& dealt, double at);
  // Puts `added`, a car just added to the catalogue, on sale after `at`, as `from`'s sale runs.
  void joinLocked(const Lot& from, const CatalogueCar& added, double at);
  // The catalogue's cars whose round ended below the reserve, waiting for their seller, that are
  // no round of the engine's (a seeded one, or one of a state kept before such a car was the
  // engine's): each becomes one, ended so when its car tells (at the first seed's moment at the
  // earliest), its leader's deposit held until its seller answers by the rule.
  void takeWaitingRoundsLocked();
  // Ends `lot`, the round of `car`, `at` as a round below the reserve that waits for its seller,
  // the way a live round ends so: the prices the car carries are its bids.
  void endWaitingLocked(Lot& lot, const CatalogueCar& car, double at);
  // The seller's answer to a round waiting for it.
  void answerLocked(Lot& lot, bool accept, double at);
  // Settles the deposit the lot holds after a change `at`: freezes for a new holder of its highest
  // price, releases for the one who lost it, charges the buyer of a deal.
  void holdLocked(Lot& lot, double at, bool seeded = false);
  // Drops the listings ended more than an hour before `now` (dealt, or come round again) that no
  // dealer holds, bid on or follows.
  void pruneLocked(double now);
  void startLocked(Lot& lot, double now);
  void bidLocked(Lot& lot, const std::string& vendorId, double now);
  void endLocked(Lot& lot, std::optional<DealOutcome> outcome, double now);
  // Writes the ended round into the catalogue: the price that stood, the outcome each dealer who
  // bid or tendered was told and, for a deal a dealer of the marketplace holds, that dealer's order.
  void settleLocked(Lot& lot, DealOutcome outcome, double at);
  void checkSessionsLocked();
  void pushLocked(const Lot& lot, const std::function<std::string(const Connection&)>& text);
  void mirrorLocked(const Lot& lot, double now);
  // Sets where a round's price starts: the start price, or the car's highest bid when that is
  // higher, with the steps up to it counted as bids (the demo dealer's holding it when it is theirs).
  void openLocked(Lot& lot) const;
  std::string updateText(const Lot& lot, const char* kind, double now) const;
  // The "deal" push `follower` is told; the car page and dealFor read it as it is, unwritten.
  nlohmann::json dealPush(const Lot& lot, const Connection& follower, DealOutcome outcome) const;
  // The push that tells `follower` the round as it stands `now`: the start's ("add") while no bid
  // has come, the last bid's ("update") after one, the end's ("deal") once it ended (the latest
  // outcome while it waits for its seller or after the answer); none before bidding begins. A car
  // back in its sale tells nothing here, although dealFor tells its last round's deal: the page
  // that joins it shows the car waiting for its next round, which a deal would end.
  std::optional<std::string> standingPush(const Lot& lot, const Connection& follower, double now) const;
  // The round whose deal the car tells: the lot's own once it ended; for a car back in its sale,
  // the round that ended before it, until the next one bids; none while it bids.
  static const Lot* endedRound(const Lot& lot);
  // The car's highest tender in hundreds (0 for none) and the dealer who gave it ("" for a seeded one).
  static std::pair<int, std::string> highestTender(const Lot& lot);
  // The price that stands at the end: a taken tender that no bid went past, else the bids' price
  // (a seeded tender stands only when nobody bid); and the vendor who gave it ("" for none).
  struct Standing {
    int highHundreds = 0;
    bool byTender = false;
    std::string vendorId;
  };
  static Standing standingOf(const Lot& lot);
  static DealOutcome naturalOutcome(const Lot& lot);
  // The lot with this publish id, handed out to change, after every step due by now has run: a
  // request never meets a round whose end or tender period has passed as if it ran on (the ticker
  // may run the steps due up to a second late).
  Lot* findLocked(const std::string& publishId);
  // The lot with this publish id as it is, to read (mutex_ held); none for an unknown car.
  const Lot* lotLocked(const std::string& publishId) const;
  // Runs the steps due by now, when the ticker runs them (mutex_ held).
  void catchUpLocked();
  // The user id of the marketplace dealer with this vendor id; "" for a rival or an unknown one.
  std::string userOfVendorLocked(const std::string& vendorId);
  // The vendor id of the marketplace dealer with this user id; "" for an unknown one.
  std::string vendorOfUserLocked(const std::string& userId);
  // Seconds on the catalogue's clock when there is a catalogue, else since the engine started.
  double clock() const;

  const std::shared_ptr<CoreMarket> market_;
  const std::shared_ptr<CarCatalogue> catalogue_;
  const Options options_;
  const std::chrono::steady_clock::time_point epoch_;

  mutable std::mutex mutex_;
  // By the order they came in (a restore's in the order read): a lot keeps its place, and its
  // address, while others come and go.
  std::map<std::uint64_t, Lot> lots_;
  std::uint64_t nextLot_ = 0;
  std::map<SocketSession*, Connection> connections_;
  std::map<std::string, std::string> vendorByUser_;  // the marketplace dealers met, user id -> vendor id
  ChannelFaults faults_;
  std::mt19937 random_;  // draws each round's own seed
  // While a tick runs: the start of the window of a catch-up that runs in full (see tickLocked).
  std::optional<double> catchUpFrom_;
  std::uint64_t steps_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t changes_ = 0;  // every change to the lots or the dealers met counts one
  std::optional<double> prunedAt_;  // the clock's moment of the last prune
  // What changed since the lots were last told to a store, by publish id: the lots handed out to
  // change (findLocked, a step, a new lot). A store that holds them as told then is told only these.
  mutable snapshot::ChangeLog lotsTold_;
  // A lot kept from now on (mutex_ held).
  void addLotLocked(Lot lot);

  // The ticker's queue of the lots' next moments, kept between ticks: a lot's next moment changes
  // only when the lot does, so a settled lot, whose result is only history, is never visited. Two
  // steps due at one moment run in the order their lots came in. An entry is passed over when its
  // lot has been queued anew since, or is gone.
  struct Due {
    double at = 0;
    std::uint64_t lot = 0;     // the lot's key in lots_
    std::uint64_t queued = 0;  // the lot's queuing it was made by
    bool operator>(const Due& other) const { return std::tie(at, lot) > std::tie(other.at, other.lot); }
  };
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
  // The lots handed out to change (findLocked, a new lot) since their next moments were queued.
  std::vector<std::uint64_t> touched_;
  // The listings ended for good (dealt, or come round again) that a prune has still to look at: one
  // a dealer still holds an hour after its end stays for good (a car's stakes, order and sale are
  // never taken back after its listing ended for good), so no prune looks at it again.
  std::set<std::uint64_t> endedForGood_;
  // The lots still to bid or bidding as last queued (with touched_, every lot that may be): the
  // rounds a new round's turn is fitted among, without passing over every listing ever kept.
  std::set<std::uint64_t> open_;
  // A prune removed cars since the freed memory was last given back (see tickLocked).
  bool freedSinceTrim_ = false;
  // Queues the lot's next moment anew when it moved; a listing ended for good joins endedForGood_.
  void queueLocked(Lot& lot);
  void queueTouchedLocked();
  std::function<void(const DepositHold&)> depositListener_;

  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  bool tickNow_ = false;  // a tick is due before the ticker's sleep ends (a change, a restore's catch-up)
  std::thread ticker_;
  std::thread loader_;
  std::atomic<bool> loadRunning_{false};
  int mostHundreds_ = snapshot::kMostHundreds;  // see setMostPrice (mutex_ held)
};

// Registers the engine as the channel of `server` and its control endpoint:
//   POST "/demo/live-auction"  action=start|tender|seconds|bid|end|answer|fault|load|most|clock|pay,
//     publishId=..., and seconds=N (seconds; clock: how far to move the demo's clock ahead),
//     action=pay&orderId=<order serial>: the order is paid now,
//     vendorId=V (bid; a rival when absent), outcome=deal|waiting|unsold (end; by the price when
//     absent), answer=accept|decline (answer: the seller's, at once),
//     fault=drop|no-echo|echo|not-json|other-car (fault), rate=N&count=N (load),
//     hundreds=N (most: the most price a round takes, lowered for a test; see setMostPrice).
//   GET  "/demo/live-auction"  the cars' phases and prices, as JSON.
void installLiveAuction(Server& server, const std::shared_ptr<LiveAuctionEngine>& engine);
// The control endpoint's actions, as its help and its refusal of another action list them.
inline constexpr char kLiveAuctionActions[] = "start|tender|seconds|bid|end|answer|fault|load|most|clock|pay";

}  // namespace demo
