// The demo marketplace's cars: one catalogue that every car endpoint reads (detail, reports, car
// lists, my cars, the live auction), so that a car looks the same wherever the client meets it.
//
// A car is one listing (publish) of one car source. Prices are texts in ten-thousand yuan with two
// decimals, fees whole yuan. The catalogue is shared between the server's handlers and whoever runs
// the live sales, so every read hands out a copy and every change goes through update(), under one
// lock.
//
// Photos live on the demo's own host: "<base>/images/car-<carSourceId>-<n>.jpg", n from 1 to
// photoCount; the picture route serves a small generated picture for any such name.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo/Snapshot.h"

namespace demo {

struct Sale;

// The user id of the default demo dealer ("demo"), whose bids, purchases and sales are seeded.
inline constexpr char kDemoDealerUserId[] = "10086";
inline constexpr char kDemoDealerVendorId[] = "2001";

// How an ended auction turned out for one dealer who bid on it, as the my-bid detail tells it
// (texts as the server sends them). A stake without one has it worked out from the car's prices.
struct BidOutcome {
  std::string isHighPrice;        // "1" the dealer's price was the highest
  std::string returnType;         // "1" waiting for the seller, "2" unsold, "3"/"4" dealt
  std::string highPriceSource;    // "1" tender, else bidding
  std::string myHighPriceType;    // "1" local, "2" moved away, "0" neither
  std::string myHighPriceSource;  // "1" tender, "2" bidding
};

// What one dealer has done on a listing.
struct DealerStake {
  std::string myPrice;        // last live bid, "" when none
  std::string myTenderPrice;  // sealed tender, "" when none
  bool attention = false;     // follows the car
  std::optional<BidOutcome> outcome;  // of the round that ended last, as this dealer was told it
};

// The order of a car a dealer bought (the my-bought detail's order keys, as served).
struct CarOrder {
  std::string buyerUserId;
  std::string orderSerial;
  std::string copePayTotal;  // ten-thousand yuan
  std::string payTotal;      // ten-thousand yuan
  std::string carPrice;      // ten-thousand yuan
  std::string tradeServiceFee;     // yuan
  std::string serviceDeliveryFee;  // yuan
  std::string dealTime;
  std::string voucherFee;     // yuan
  std::string lotteryAmount;  // yuan
  std::string canLottery;     // "0" none, "1" may draw, "2" drawn
  std::string lotteryAddress;
  std::string publishStatus;  // "1" waiting for payment, "2" waiting for collection, "3" done
  std::string tstBuyerResult; // "3" the trade failed
  std::string isTradeServiceFee;
  std::string isAbrStatus;
  std::string isArbCar;
  std::string arbitrationBargainAmount;  // yuan
  std::string arbAddress;
  std::string sellPrice;  // resale price, "" when not resold
  std::string isOldData;  // the bought lists' flag for this order; "" leaves it to the list
};

// A lottery prize drawn on an order. The lottery opens only once the order is paid, so the prize
// comes off a payment already made: it is paid back to the buyer's deposit (MoneyMarket::payPrize).
struct LotteryPrize {
  std::string buyerUserId;
  std::string orderSerial;
  std::string carTitle;
  std::string amountYuan;
  // Drawn before the marketplace opened (a seeded draw): the buyer's opening figure holds it.
  bool beforeOpening = false;
};

// The sale of a car a dealer sold.
struct CarSale {
  std::string sellerUserId;
  std::string sellerVendorId;  // "" in a store written before sales named it: the demo dealer's
  std::string payTotal;   // ten-thousand yuan
  std::string sellPrice;  // ten-thousand yuan
  std::string sellTime;
  std::string publishStatus;
};

struct CatalogueCar {
  // Identity.
  std::string publishId;
  std::string carSourceId;
  std::string tvaid;  // the selling dealer's account
  // The car.
  std::string brandName;
  std::string seriesName;
  std::string auctionName;  // brand, series and model as one title
  std::string color;
  std::string mile;        // ten thousand kilometres
  std::string registDate;  // "2012-05-01"; "" for a new car
  std::string carPlaceCity;  // plate area, "京A"; "未上" for a car without plates
  std::string conditionGrade;       // "A级", ... or "需看车"
  std::string conditionGradeSmall;  // the grade shown: the letter grade, "--" for a car to be seen on site
  std::string carUseType;   // "非营运", "营运"
  std::string seatsNumber;  // "5", "7"
  std::string licenseNumber;
  std::string vin;
  std::string engineNumber;
  std::string fuelType;
  std::string effluent;  // emission standard
  bool newCar = false;
  int reportVersion = 2;  // 2 or 3
  int photoCount = 0;
  // Where it is sold and viewed.
  std::string cityId;
  std::string cityName;
  std::string marketName;
  std::string placeAddress;
  std::string lng;
  std::string lat;
  std::string parkingNumber;
  // The sale session it belongs to. A car on sale is read (readNow) with the name of its sale
  // (see Sale) and its place n/count among that sale's cars as of the moment read; as kept, the
  // name is the session's and the place the last it had in its sale (kept on leaving).
  std::string chanelId;
  std::string channelName;
  std::string channelType;  // "0" online, "2" on site, "3" quick
  std::string currentIndex;
  std::string channelCount;
  // The session's links, in publish-id order: every car it ever had, on sale or not.
  std::string priPublishID;
  std::string nextPublishID;  // "0" for the last of its session
  // Prices and the state of the sale.
  std::string state;  // "0" tender period, "1" waiting for bidding, "3" bidding, "2" ended
  std::string startPrice;
  std::string resPrice;
  std::string highPrice;
  std::string tenderHighPrice;
  int auctionCount = 0;
  int tenderSeconds = 0;  // the length of a seeded tender period
  // Left of the price bidding. A car whose round has an end time has it worked out from that end
  // on the catalogue's clock each time the car is read, so every reply tells the seconds left at
  // the moment it is served.
  int bidSeconds = 0;
  std::optional<double> bidEndsAt;  // on the catalogue's clock; none outside a live round
  // When the price bidding (next) starts, and when a tender period ends (it waits for its bidding
  // in between), on the demo clock. Neither moves once told: a live sale sets both when it takes
  // the car in, and again only for another round.
  std::time_t biddingStartsAt = 0;
  std::time_t tenderEndsAt = 0;
  bool isOut = false;     // start price labelled as the reserve
  bool isPartner = false;
  bool isLottery = false;
  bool centre = false;    // a centre-city listing (product type "4")
  bool agentTransfer = false;
  bool canCostRule = true;
  std::string promotionFee = "0";  // yuan
  std::string buyerAgentFee;       // yuan
  std::string buyerTradeFee;       // yuan
  std::string carSourceType;
  std::string isRelocation;
  std::string transferType;
  std::string transferAdr;
  std::string documentProvided;
  std::string payTypeSelect;
  std::string carDemand;
  std::string expectTransferExpired;
  std::vector<std::string> specialItems;
  // Dealers' own dealings, by user id.
  std::map<std::string, DealerStake> stakes;
  std::optional<CarOrder> order;
  std::optional<CarSale> sale;
};

// What a buyer pays for a car at a price. Every endpoint and push of the demo quotes these, so one
// car at one price costs the same on every page: the trade fee by the price's tier, the car's own
// agent fee (none where the marketplace does not transfer for the buyer) and its promotion. The
// total is the price plus both fees, before the promotion, in ten-thousand yuan with two decimals.
struct BuyerFees {
  int tradeYuan = 0;
  int agentYuan = 0;
  int promotionYuan = 0;
  std::string total;
};

// The vendor id of the dealer who made the sale.
std::string sellerVendorOf(const CarSale& sale);

// Still offered: not ended, not sold.
bool onSale(const CatalogueCar& car);

// Whether the dealer `userId` follows the car.
inline bool follows(const CatalogueCar& car, const std::string& userId) {
  const auto stake = car.stakes.find(userId);
  return stake != car.stakes.end() && stake->second.attention;
}

// The dealer's highest price of a round: his live bid or his tender, whichever is higher (the bid
// on a tie), the price his deal tells him. Every list and page that shows "his price" reads this.
const std::string& highestOwnPrice(const DealerStake& stake);

// A copy of `car` that is a car of its own under these ids (another plate of the same province,
// VIN and engine number, drawn from the publish id), alone in its sale, with no dealer's stake,
// order or sale in it yet. Its mileage is the copier's to set.
CatalogueCar carOfItsOwn(const CatalogueCar& car, const std::string& publishId, const std::string& carSourceId);

// Where a bought car's delivery stands, as the bought lists' "after" tabs count it: read from its
// order alone, so it never depends on which other cars the dealer bought.
enum class Delivery { Delivering = 1, Complete = 2, Disputed = 3 };
Delivery deliveryOf(const CarOrder& order);

// The machine's wall clock: seconds since the epoch now. A catalogue reads it once, when it is
// made; from then on its own clock moves wall time (CarCatalogue::wallNow).
std::time_t demoNow();
// When the car's price bidding starts (the same whenever asked), and the seconds left of its
// tender period as of `now` (0 outside one, and once it has ended).
std::time_t biddingStartOf(const CatalogueCar& car, std::time_t now);
int tenderSecondsLeft(const CatalogueCar& car, std::time_t now);
// A seeded tender period ends this long before the car's bidding starts: the car waits between.
inline constexpr int kWaitAfterTenderSeconds = 420;
// The machine's local time now, as strftime writes it with `format`, for records kept apart from
// the catalogue (a top-up); whatever a car tells is dated by its catalogue's wallNow().
std::string localTimeText(const char* format = "%Y-%m-%d %H:%M:%S");
// A moment in the marketplace's local time, in the records' one form ("2026-12-12 20:05:00").
std::string localTimeTextAt(std::time_t at, const char* format = "%Y-%m-%d %H:%M:%S");

class CarCatalogue {
 public:
  // `baseUrl` is the demo's own address ("http://127.0.0.1:<port>"), used for photo addresses.
  explicit CarCatalogue(std::string baseUrl);
  CarCatalogue(std::string baseUrl, std::vector<CatalogueCar> cars);

  // The default seed: cars of the eight centre cities, used and new, in every state of a sale,
  // their times distances from `now` (wall time, seconds since the epoch).
  static std::vector<CatalogueCar> seededCars(std::time_t now = demoNow());

  const std::string& baseUrl() const { return baseUrl_; }

  // The marketplace's clock, in seconds: by default the steady time since the catalogue was made.
  // The live sales time their rounds by it; a test sets a clock it moves itself.
  void setClock(std::function<double()> clock);
  double now() const;
  // Moves the clock `seconds` ahead for good (the control endpoint's "clock"): every time the demo
  // serves moves with it.
  void moveClock(double seconds);
  // The wall time of a moment on that clock; a moment keeps its wall time however often it is asked.
  std::time_t wallAt(double clockSeconds) const;
  // Wall time on that clock, seconds since the epoch: the wall clock when the catalogue was made,
  // moved on as the catalogue's clock moves (a clock set later goes on from the wall time of that
  // moment). Tender periods, bidding starts, deal and record times are all told by it, so one move
  // of the clock moves every time the demo serves.
  std::time_t wallNow() const;
  std::string wallTimeText(const char* format = "%Y-%m-%d %H:%M:%S") const;

  std::vector<CatalogueCar> cars() const;
  // The cars `keep` takes, each as it reads now; no other car is copied (a list reads only what it
  // lists). `keep` sees each car as kept, under the catalogue's lock: it must not call the catalogue.
  std::vector<CatalogueCar> carsWhere(const std::function<bool(const CatalogueCar&)>& keep) const;
  // Of the cars `keep` takes, only the run `pick` chooses, each as it reads now: `pick` is given
  // the publish ids of all the cars kept, in the catalogue's order, and answers the first and one
  // past the last place to copy. So a page of a long list copies only its page, and its places
  // are those of one moment of the catalogue. Both run under the catalogue's lock.
  using Run = std::pair<std::size_t, std::size_t>;
  std::vector<CatalogueCar> carsWhere(const std::function<bool(const CatalogueCar&)>& keep,
                                      const std::function<Run(const std::vector<std::string>& publishIds)>& pick) const;
  std::optional<CatalogueCar> byPublishId(const std::string& publishId) const;
  // Hands `each` the cars with these publish ids in turn, each as it reads now, and the wall time
  // they read at: a car that reads now as it is kept is handed in place, without a copy (a page
  // of a long list). Stops at a publish id no car has, or when `each` answers false, and answers
  // whether every car was handed. `each` runs under the catalogue's lock: it must not call the
  // catalogue, but for what reads no state of it (photoUrl).
  bool readEachNow(const std::vector<std::string>& publishIds, std::size_t from, std::size_t to,
                   const std::function<bool(const CatalogueCar& car, std::time_t wallNow)>& each) const;
  // Whether the car with this publish id is still someone's: a dealer's stake in it, its order or
  // its sale (false when there is no such car). Reads it in place, without a copy.
  bool isHeld(const std::string& publishId) const;
  std::optional<CatalogueCar> byCarSourceId(const std::string& carSourceId) const;

  // The car's neighbour in its sale as of now (see Sale) that is still on sale: the next car of
  // that sale after it, or the one before it when not `forward`; "0" when none follows. An
  // ended car leads to the cars of the sale it ended in.
  std::string neighbourOnSale(const CatalogueCar& car, bool forward) const;

  // Adds a car, or replaces the one with the same publish id (a copy as read, whose name is its
  // sale's, keeps the name of its session).
  void put(CatalogueCar car);
  // A new car at the end of the sale session `chanelId`, waiting for its bidding: a car of the
  // seeds of the session's city (brand, series, trim wording, report, pictures) with a publish id,
  // a car source, a model year, registration, mileage, colour, start and reserve of its own,
  // linked after the session's last car; none when there is no such session, or when the new
  // car's ids would pass what a stored id holds (snapshot::kMostCarId). No car on sale or ended
  // within a day shares its plate or VIN, nor its title, mileage and start together.
  std::optional<CatalogueCar> addToSale(const std::string& chanelId);
  // The car of the ended listing `publishId` on sale again as a new listing, linked after the last
  // car of its session: the same car (source id, plate, VIN, engine number, pictures, report,
  // start and reserve) under a new publish id, waiting for its bidding without prices or bids;
  // the dealers who followed the ended listing follow the new one instead. None for an unknown car,
  // or when its new publish id would pass what a stored id holds.
  std::optional<CatalogueCar> relist(const std::string& publishId);
  // Takes the cars out of the catalogue and their sessions' links (dealt cars nobody holds).
  void remove(const std::vector<std::string>& publishIds);
  // Changes the car with this publish id under the catalogue's lock; false when there is none.
  bool update(const std::string& publishId, const std::function<void(CatalogueCar&)>& change);

  // "<base>/images/car-<carSourceId>-<n>.jpg", n counted from 1.
  std::string photoUrl(const CatalogueCar& car, int n) const;
  std::vector<std::string> photoUrls(const CatalogueCar& car) const;

  // The buyer's fees of a price in whole yuan (a tender price may carry four decimals), with the
  // agent fee and promotion of the car.
  static BuyerFees buyerFees(long long priceYuan, int agentYuan, int promotionYuan);
  static BuyerFees buyerFees(const CatalogueCar& car, long long priceYuan);
  // The fees at the car's current high price.
  static BuyerFees buyerFees(const CatalogueCar& car);
  // What a buyer pays at the car's current high price with its fees, in ten-thousand yuan.
  static std::string buyerTotalFee(const CatalogueCar& car);
  // Sets the order's car price, fees and payable total from the car's fees at `priceHundreds`, and
  // its voucher: the car's promotion.
  static void priceOrder(CarOrder& order, const CatalogueCar& car, int priceHundreds);
  // The order's payable total from its own lines: the car price and both fees, less the amount
  // agreed in arbitration. Call after any of those lines changes.
  static void settleTotal(CarOrder& order);
  // The order's paid total: nothing while it waits for payment ("publishStatus" 1), else its
  // payable total less its voucher and less the lottery prize drawn: what the dealer paid less
  // what came back (the prize is paid back to the deposit, see drawLottery). Whole hundreds of yuan read with two decimals, anything finer with four ("30.2012").
  // Call after settleTotal; a sale of the car reads the paid total again (settleSale).
  static void settlePayTotal(CarOrder& order);
  // The car's sale, when it has one and an order behind it, tells the order's paid total.
  static void settleSale(CatalogueCar& car);

  // Draws the lottery of the car's order: "canLottery" 1 becomes 2 with a prize (88 to 388 yuan,
  // the same for the same car), taken off the paid total, and the prize listener is told of it.
  // False (nothing drawn, nothing told) when the car has no order that may draw. Every draw goes
  // through here: the lottery page's link, the demo's switch.
  bool drawLottery(const std::string& publishId);
  // Told of each prize drawn, outside the catalogue's lock; when set, it is told at once of every
  // prize the cars hold drawn already (the seeded draws), so the listener must take a prize it
  // was told before as told (MoneyMarket::payPrize pays each order's prize once).
  void setPrizeListener(std::function<void(const LotteryPrize&)> listener);

  // How an order moves on, on the demo's clock. An order waiting for payment (its trade neither
  // failed nor under arbitration) is paid kPayAfterDealSeconds after its deal: its delivery starts
  // ("publishStatus" 2), its voucher's coupon is used, and its lottery opens when its listing
  // carries one. The car is handed over (交易成功, "3") kHandOverAfterDealSeconds after the deal,
  // unless an arbitration is under way. Applied whenever a car is read or changed, so every page
  // tells the order as it stands at the moment it is served.
  static constexpr int kPayAfterDealSeconds = 600;
  static constexpr int kHandOverAfterDealSeconds = 3600;
  static void moveOrderOn(CatalogueCar& car, std::time_t wallNow);
  // Whether the order may still move on with time (it waits for payment or for the hand-over).
  static bool orderMayMoveOn(const CarOrder& order);
  // Pays the order now (the demo's switch): false when no car has an order of this serial, or the
  // order does not wait for payment.
  bool payOrderNow(const std::string& orderSerial);
  // Pays `car`'s order waiting for payment: see moveOrderOn. False when it does not wait.
  static bool payOrder(CatalogueCar& car);
  // The price a car page shows its fees beside, for `userId`: the dealer's tender before the
  // bidding, the first tender price (the start price and 0.01) in a tender period
  // without one, else the high price. In hundreds of yuan.
  static int shownPriceHundreds(const CatalogueCar& car, const std::string& userId);
  // A deal's new order for `buyerUserId`, waiting for payment, at `priceHundreds`: nothing paid, the
  // car's promotion as its voucher, no lottery (it opens at payment) or dispute, and the trade
  // commission in its payable total (no commission is taken from the deposit).
  static CarOrder newOrder(const CatalogueCar& car, const std::string& buyerUserId, const std::string& orderSerial,
                           const std::string& dealTime, int priceHundreds);
  // Prices as units of 100 yuan and back: "9.80" <-> 980; a text that is not such a price is 0.
  static int hundreds(const std::string& price);
  static std::string priceText(int hundreds);
  // The buyer's trade commission in yuan at a price in ten-thousand yuan.
  static std::string tradeFeeForPrice(const std::string& price);
  static int tradeFeeYuan(long long priceYuan);

  // The cars and the clock, as the marketplace's store keeps them. The clock restored goes on
  // from the clock saved plus the wall time that passed since it was saved (the marketplace's
  // time runs while it is stopped), as does its wall time; from the clock saved, with no time
  // passed, when the save is dated ahead of the machine's clock (the clock set back since). Each car of "/cars" that `unchanged`
  // (by its publish id and digest) says the store holds is written as held.
  nlohmann::json snapshot(const snapshot::Unchanged& unchanged = {}) const;
  void restore(const nlohmann::json& state);
  // A count of the changes to the cars (not the clock): it moves whenever what snapshot() writes
  // of them may have changed, so a save passes over the cars only after a change.
  std::uint64_t version() const;

 private:
  // A copy of `car` as it reads now: the seconds left of its round from the round's end, and for
  // a car on sale the name of its sale and its place there.
  CatalogueCar readNow(const CatalogueCar& car) const;
  // Whether readNow's copy of `car` would read as `car` does (nothing in it moves with time).
  bool readsNowAsKeptLocked(const CatalogueCar& car) const;
  // Whether the car is on sale in a session, and so in one of its sales.
  static bool inASaleLocked(const CatalogueCar& car);
  // The cars on sale of `sale`, in its order (their publish ids').
  std::vector<const CatalogueCar*> saleCarsLocked(const Sale& sale) const;
  // The car's place n and the count of its sale, among the sale's cars on sale and itself (a car
  // that just left counts where it stood).
  std::pair<std::size_t, std::size_t> placeInSaleLocked(const CatalogueCar& car) const;
  // Gives `car` (as kept, on sale) its sale's name as of `wallNow` and its place there.
  void placeInItsSaleLocked(CatalogueCar& car, std::time_t wallNow) const;

  std::time_t wallNowLocked() const;
  double nowLocked() const;
  // Where the car with this publish id is in `cars_`; none when there is no such car.
  std::optional<std::size_t> positionLocked(const std::string& publishId) const;
  // The last car of the session whose links pass through the car at `at`.
  std::size_t lastLinkedLocked(std::size_t at) const;
  // A publish id no car has had, in the range of the cars that come on sale while the demo runs;
  // none once it would pass the most a stored id holds.
  std::optional<std::string> newPublishIdLocked() const;
  // A car source id no car has had, after the highest, as the seeded ones step; none once it
  // would pass the most a stored id holds.
  std::optional<std::string> newSourceIdLocked() const;
  // Links `car` after `last` of its session and keeps it; the car as read now.
  CatalogueCar appendLocked(CatalogueCar car, std::size_t last);
  // Numbers the cars still on sale of each sale of each session as of now, in publish-id order
  // (the order of its links): every page's n/count counts the cars the hall row counts. A car that
  // left keeps its last place.
  void placeInSalesLocked();
  // The same for the one session a change touched, looking at its cars alone.
  void placeInSessionLocked(const std::string& chanelId);
  void numberSessionLocked(std::vector<CatalogueCar*>& session);
  // The publish ids of a session's cars, and of those of them on sale.
  struct SessionCars {
    std::set<std::string> all, onSale;
    // The end of the links from the session's first car, once worked out: moved on as a car is
    // added after it, forgotten when links change otherwise.
    std::optional<std::string> last;
  };
  // The position of the end of the links from a session's first car (the one the first car with
  // no car before it leads to), if the session has such a car.
  std::optional<std::size_t> sessionLastLocked(const std::string& chanelId);
  void forgetSessionEndsLocked();
  // Every session's cars: `sessionCars_`, made again from `cars_` when not whole.
  const std::map<std::string, SessionCars>& sessionsLocked() const;
  const SessionCars& sessionCarsLocked(const std::string& chanelId) const;
  // Puts the car in its session's sets as it stands now, and notes it among `offSaleOfLate_` when
  // it is one of them.
  void indexCarLocked(const CatalogueCar& car, std::time_t wallNow) const;

  const std::string baseUrl_;
  mutable std::mutex mutex_;
  std::vector<CatalogueCar> cars_;
  std::function<double()> clock_;
  std::function<void(const LotteryPrize&)> prizeListener_;  // guarded by prizeMutex_
  mutable std::mutex prizeMutex_;
  // Wall time is `wallAnchor_` when the clock reads `clockAnchor_`.
  std::time_t wallAnchor_ = 0;
  double clockAnchor_ = 0;
  double clockShift_ = 0;  // seconds the clock was moved ahead (moveClock)
  std::uint64_t changes_ = 0;  // the version: every change to `cars_` counts one
  // A lookup of the cars' positions by publish id, worked out again from `cars_` whenever it misses.
  mutable std::unordered_map<std::string, std::size_t> positions_;
  // Whether `positions_` holds every car (cars added since are added to it too).
  mutable bool positionsWhole_ = false;
  // The publish ids of each session's cars, so that a change to a session, or a car added to it,
  // looks at that session's cars rather than every car ever kept; made again from `cars_` after a
  // change that may move a car between sessions (a put, a change of session, a restore) or a clock
  // set anew, and kept as cars are added, changed or removed.
  mutable std::map<std::string, SessionCars> sessionCars_;
  // The cars off sale whose round started within the last day, when they were noted (with the cars
  // on sale, those a new car must not repeat): kept whole with `sessionCars_`.
  mutable std::set<std::string> offSaleOfLate_;
  // The cars whose links name a car, by that car's publish id, kept whole with `sessionCars_` (a
  // link changed since leaves a name too many, which a reader checks against the car).
  mutable std::unordered_map<std::string, std::set<std::string>> linkedFrom_;
  void noteLinksLocked(const CatalogueCar& car) const;
  mutable bool sessionsWhole_ = false;
  // The cars met in the marketplace of late: on sale, or off sale with a round started within a day.
  std::vector<const CatalogueCar*> metOfLateLocked(std::time_t wallNow) const;
  // The highest publish id and car source id of the cars kept, as numbers: worked out from the
  // cars when not known (at first, and after cars went), raised as cars come or change.
  mutable std::optional<long long> highestPublishId_, highestSourceId_;
  std::pair<long long, long long> highestIdsLocked() const;
  void raiseHighestIdsLocked(const CatalogueCar& car);
  // Each car's digest as snapshot() writes it, by publish id, worked out when a save asks and
  // dropped whenever the car changes: a save after one change digests that car alone.
  mutable std::unordered_map<std::string, std::uint64_t> digests_;
  // What changed since the cars were last told to a store, by publish id: a store that still
  // holds them as told then is told only these.
  mutable snapshot::ChangeLog told_;
  // Drops the digest of the car with this publish id (it changed).
  void changedLocked(const std::string& publishId) {
    digests_.erase(publishId);
    told_.changed(publishId);
  }
};

}  // namespace demo
