// The demo marketplace's deposit endpoints and the card-payment host.
//
// Each dealer's deposit is kept in whole fen (exact) and is what its own records say: the balance
// a seeded dealer came with (its "fund", one top-up before the marketplace opened; a dealer who
// signs up comes with none), its top-ups, the freezes and releases its bids made (see
// LiveAuctionEngine: 2000 yuan frozen while the dealer holds a round's highest price) and its tips.
// The available figure is the sum of the records' signed amounts; the frozen figure is what the
// freezes took less what the releases gave back. A top-up that the card network pays is credited
// once, and the available figure becomes the dealer's "fund" of later logins, so every figure of
// the client shows the one balance.
//
// A won car's deposit hold: the 2000 yuan frozen for the winning bid is released at the deal
// (解冻出价保证金, "…成交，出价保证金解冻"), and nothing of the deposit goes toward the order. The
// order is paid whole, outside the app: its payable total is the car price, the trade commission
// and the delivery fee (less an amount agreed in arbitration), and its commission flag
// ("isTradeServiceFee") is "0", so no page tells a commission taken from the deposit. A voucher is
// taken off what the order pays. A lottery prize is drawn only once the order is paid, so it comes
// back to the dealer: it is paid to the available deposit as one 代金券充值 record naming the order
// and the prize, and the order's paid total is what he paid less what came back.
//
// The card-payment host checks "sign" as the real one does: it is decrypted with the dealer's
// key and must read exactly the texts the client signs; anything else is refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Server.h"

namespace demo {

// The top-up amounts offered, in yuan.
inline const std::vector<int> kDemoChargeAmounts = {500, 1000, 2000, 5000};

class MoneyMarket {
 public:
  // Records are dated by the marketplace's clock: `catalogue`'s wall time (the machine's without one).
  explicit MoneyMarket(std::shared_ptr<CoreMarket> core, std::shared_ptr<const CarCatalogue> catalogue = nullptr);

  // The dealer's available deposit in fen (none for an unknown dealer).
  std::optional<int64_t> availableFen(const std::string& login);
  int64_t frozenFen(const std::string& login);
  // The dealer's records, newest first; the figures follow the records set.
  std::vector<nlohmann::json> records(const std::string& login);
  void setRecords(const std::string& login, std::vector<nlohmann::json> records);
  // A move a round made of a dealer's deposit, once for each car (a second freeze of one car, or a
  // release of a car not held, changes nothing); a deal's move releases the hold as above. A seeded
  // freeze was funded with the dealer's opening balance: its available figure stays as it came.
  // Any other freeze (a seeded one too, of a dealer who came with no balance) is taken from what is
  // available, and only when that covers it: a freeze it cannot cover is not taken (false; no
  // record, and the release that follows changes nothing), so the available figure never goes
  // below zero. False too for an unknown dealer.
  bool moveHold(const DepositHold& hold);

  // A tip of `amountFen` to the dealer's customer manager, paid from what is available as a record
  // of its own; false (nothing taken) for an unknown dealer or when too little is available.
  bool payTip(const std::string& login, int64_t amountFen, const std::string& detail);

  // The prize drawn on an order, paid back to its buyer's available deposit as one record of its
  // own (代金券充值) naming the order and the prize. Once for each order: a prize whose record the
  // deposit holds already changes nothing (true). False for an unknown buyer or a prize that is
  // not a positive amount. A prize drawn before the marketplace opened is held in the balance the
  // dealer came with, so his available figure stays as it came; when that balance cannot hold it
  // (he came with less than the prize, or with none) it is paid on top, as a prize drawn later is.
  bool payPrize(const LotteryPrize& prize);

  // A new order of `amountFen` for the dealer; its transaction number.
  std::string openOrder(const std::string& login, int64_t amountFen);
  // The card network paid the order: credits it once. False for an unknown order; true again
  // (crediting nothing) for an order already paid.
  bool payOrder(const std::string& tn);
  struct Order {
    std::string login;
    int64_t amountFen = 0;
    bool paid = false;
  };
  std::optional<Order> order(const std::string& tn) const;

  // "20000", "1234.5" written as the server writes yuan: no trailing zeros.
  static std::string yuanText(int64_t fen);

  CoreMarket& core() { return *core_; }

  // Every dealer's deposit and records, the orders and both counters, as the marketplace's store
  // keeps them.
  // A record the store still holds as it is (`unchanged`) is written as held, not whole.
  nlohmann::json snapshot(const snapshot::Unchanged& unchanged = {}) const;
  void restore(const nlohmann::json& state);
  // A number that changes with every change of what snapshot() writes.
  std::uint64_t version() const;

 private:
  struct Ledger {
    int64_t availableFen = 0;
    int64_t frozenFen = 0;
    std::vector<nlohmann::json> records;  // newest first
    bool loaded = false;
    // The figures are worked out from the records as they stand (not taken from a stored file):
    // a new record then moves them by its own amount.
    bool balanced = false;
    std::vector<std::string> holds;  // the publish ids whose rounds hold this deposit
    // Each record's digest as snapshot() writes it, by its place from the oldest, worked out when
    // a save asks and kept until the record changes (a record once written rarely does).
    mutable std::map<std::size_t, std::uint64_t> digests;
    // The places of the records changed since the records were last told to a store (every
    // record's when `allChangedSinceTold`).
    mutable std::set<std::size_t> changedSinceTold;
    mutable bool allChangedSinceTold = true;
    // Marks the record at `place` changed, or every record.
    void changed(std::size_t place) {
      digests.erase(place);
      changedSinceTold.insert(place);
    }
    void changedAll() {
      digests.clear();
      allChangedSinceTold = true;
    }
  };
  Ledger& ledger(const std::string& login);  // mutex_ held
  // The dealer's ledger as a read sees it: one not yet made is made aside, not kept (a read
  // stores nothing); mutex_ held.
  Ledger ledgerToRead(const std::string& login);

 public:
  // Makes the dealer's ledger (his opening top-up) when it is not made yet: at his sign-in, so
  // that a read finds it made.
  void openLedger(const std::string& login);

 private:
  // A new record, newest; the figures follow (mutex_ held).
  void addRecord(Ledger& entry, int kind, int64_t amountFen, const std::string& detail, const std::string& time,
                 int paymentType);
  // Later logins, the centre and a bid's check of the deposit read the available figure from the
  // dealer's profile: it is carried there after each move (called without mutex_ held).
  void carryFund(Dealer dealer, int64_t availableFen);
  // Moves the dealer's opening top-up (his oldest record: the balance he came with) by `deltaFen`
  // for what the seed holds in it, and the figures and every balance after it follow (mutex_
  // held). False, and nothing changed, when he came with no such top-up or it holds less than a
  // negative `deltaFen` takes: the caller then moves what is available instead.
  bool fundFromOpeningLocked(Ledger& entry, int64_t deltaFen);
  // Works the figures and each record's balance after it out from the records, oldest first.
  static void rebalance(Ledger& entry);
  // The figures moved by `record`, the record after those they add up to, and its balance set.
  static void takeIn(Ledger& entry, nlohmann::json& record);

  // The marketplace's wall time now, and as a record's "createTime".
  std::time_t now() const;
  std::string nowText() const;

  std::shared_ptr<CoreMarket> core_;
  std::shared_ptr<const CarCatalogue> catalogue_;
  mutable std::mutex mutex_;
  std::map<std::string, Ledger> ledgers_;
  std::map<std::string, Order> orders_;
  // The top-ups opened or paid since the orders were last told to a store, and the save they were
  // told in (see snapshot::Unchanged): a store that holds them as told then is told only these.
  mutable snapshot::ChangeLog ordersTold_;
  // Likewise of the deposit records, but for which of them changed: each ledger knows its own.
  mutable snapshot::ChangeLog recordsTold_;
  std::uint64_t orderCounter_ = 0;
  std::uint64_t recordCounter_ = 0;
  std::uint64_t changes_ = 0;  // the version
};

// Registers:
//   POST "/Deposit/Detail.ashx"                    the deposit and the top-up amounts
//   POST "/Deposit/UsedRecord.ashx"                the records, 20 a page after a cursor
//   POST "/ChannelData/GetCostRule.ashx"           a car's charge rules: those of its city's market
//                                                  for every car of `catalogue`, and the fixed cars
//   POST "/pay/UnionPay/AppConsume.ashx"           an order and its transaction number
//   POST "/pay/UnionPay/MobileFrontQuery.ashx"     whether an order was paid ("result" "9")
//   POST "/pay/demo/cardnetwork/pay"               demo only: the card network pays order "tn"
//   GET  "/m/HtmlPage/CommonProblemsMargin.html"   the deposit's common questions
std::shared_ptr<MoneyMarket> installMoneyEndpoints(Server& server, std::shared_ptr<CoreMarket> core,
                                                   std::shared_ptr<CarCatalogue> catalogue = nullptr);

// Cars outside the catalogue with fixed charge rules, one for each kind of rule table; the last one
// has no rule at all.
inline constexpr char kCostRuleCarBeijing[] = "30001";
inline constexpr char kCostRuleCarShanghai[] = "30002";
inline constexpr char kCostRuleCarTianjin[] = "30003";
inline constexpr char kCostRuleCarHangzhou[] = "30004";
inline constexpr char kCostRuleCarXian[] = "30005";
inline constexpr char kCostRuleCarNoRule[] = "30006";

}  // namespace demo
