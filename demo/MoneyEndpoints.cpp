#include "demo/MoneyEndpoints.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "demo/Parsing.h"
#include "demo/Replies.h"
#include "demo/Snapshot.h"
#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

using nlohmann::json;

constexpr int kRecordPageLimit = 50;

Response moneyRefusal(const std::string& text, const std::string& result = "3") {
  return Response::json({{"result", result}, {"message", text}});
}

// Whole positive numbers written plainly ("1000"), at most 12 digits.
constexpr int64_t kMostPositive = 999'999'999'999;
std::optional<int64_t> positiveInteger(const std::string& text) {
  if (text.starts_with('0')) return std::nullopt;
  return wholeIn(text, 1, kMostPositive);
}

// "20000" or "20000.5" from a profile's "fund" (a text or a number) into fen; 0 when unreadable.
int64_t fenFromYuan(const json& value) {
  std::string text = value.is_string() ? value.get<std::string>() : value.is_number() ? value.dump() : "";
  std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  fraction = (fraction + "00").substr(0, 2);
  auto digits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  if (whole.empty() || !digits(whole) || !digits(fraction) || whole.size() > 12) {
    return 0;
  }
  return std::stoll(whole) * 100 + std::stoll(fraction);
}

// The dealer's signed text, or none when "sign" is not the dealer's key's encryption of a text.
std::optional<std::string> decryptSign(const Dealer& dealer, const Request& request) {
  const std::string key = dealer.profile.value("userKey", std::string());
  return platform::decryptWithKey(request.field("sign"), key);
}

// The kinds of record the marketplace writes (the records page's table of kinds).
constexpr int kTopUpKind = snapshot::kTopUpRecord;
constexpr int kFreezeKind = snapshot::kFreezeRecord;
constexpr int kReleaseKind = snapshot::kReleaseRecord;
constexpr int kTipKind = snapshot::kTipRecord;
constexpr int kPrizeKind = snapshot::kPrizeRecord;

// The detail of the top-up a dealer's balance opened with; a top-up the card network paid later
// names its order.
constexpr char kOpeningDetail[] = "银联在线充值";

// The detail of an order's prize record; the record is known by its beginning, which names the order.
std::string prizeDetailHead(const std::string& orderSerial) { return "订单" + orderSerial + "，"; }
constexpr int kBidDepositPayment = snapshot::kBidDepositRecord;  // a freeze or release of a bid's deposit

json feeRule(int bargin, int charge, int mainCity, double lower, double high, const std::string& fee,
             double rate = 0) {
  return {{"barginFeeType", bargin}, {"chargeFeeType", charge}, {"mainCityType", mainCity},
          {"lowerNumber", lower},    {"highNumber", high},      {"transferFee", fee},
          {"premiumRate", rate}};
}

// The charge rules of a city's market, for the fixed cars: the rows of the table the charge rules
// page sorts.
json cityFeeRules(const std::string& city) {
  if (city == "北京") {
    return {feeRule(1, 2, 1, 0, 9990000, "500"), feeRule(2, 2, 1, 0, 9990000, "300"), feeRule(2, 3, 1, 0, 9990000, "300.0")};
  }
  if (city == "上海") {
    return {feeRule(1, 2, 1, 0, 50000, "300"), feeRule(1, 2, 1, 50000, 100000, "500"),
            feeRule(1, 2, 1, 100000, 9990000, "800"), feeRule(2, 2, 1, 0, 9990000, "500"),
            feeRule(2, 3, 1, 0, 9990000, "300")};
  }
  if (city == "天津") {
    return {feeRule(1, 2, 1, 0, 9990000, "400"), feeRule(1, 3, 1, 0, 9990000, "400"),
            feeRule(2, 2, 1, 0, 100000, "200"), feeRule(2, 2, 1, 100000, 500000, "400"),
            feeRule(2, 2, 1, 500000, 9990000, "600")};
  }
  if (city == "杭州") {
    return {feeRule(1, 2, 1, 0, 9990000, "600"), feeRule(2, 2, 9, 0, 9990000, "300", 0.015),
            feeRule(2, 3, 9, 0, 9990000, "200"), feeRule(2, 2, 1, 0, 9990000, "900")};
  }
  return {feeRule(1, 2, 1, 0, 9990000, "450"), feeRule(2, 2, 1, 0, 9990000, "350")};
}

// The rules of the fixed charge-rule cars: their seller city ("" none), in the table's order.
struct FixedRuleCar {
  const char* publishId;
  const char* cityName;
  const char* cityId;
};
constexpr FixedRuleCar kFixedRuleCars[] = {
    {kCostRuleCarBeijing, "北京", "110100"}, {kCostRuleCarShanghai, "上海", "310100"},
    {kCostRuleCarTianjin, "天津", "120100"}, {kCostRuleCarHangzhou, "杭州", "330100"},
    {kCostRuleCarXian, "西安", "610100"},    {kCostRuleCarNoRule, "北京", "110100"},
};

// The charge rules of a catalogue car: the buyer's fees the marketplace takes for it
// (CarCatalogue::buyerFees), so the rules page tells what the deal then charges. The trade
// commission by the tiers of the price, the same for every car; the delivery service fee the car's
// own, for a company and a private account alike (Hangzhou lists its delivery fees as its own city's).
json catalogueFeeRules(const CatalogueCar& car) {
  constexpr long long kTiers[] = {0, 50000, 100000, 200000, 9990000};
  json rules = json::array();
  for (std::size_t i = 0; i + 1 < std::size(kTiers); ++i) {
    rules.push_back(feeRule(1, 2, 1, static_cast<double>(kTiers[i]), static_cast<double>(kTiers[i + 1]),
                            std::to_string(CarCatalogue::tradeFeeYuan(kTiers[i]))));
  }
  const std::string delivery = std::to_string(CarCatalogue::buyerFees(car, 0).agentYuan);
  const int mainCity = car.cityName == "杭州" ? 9 : 1;
  rules.push_back(feeRule(2, 2, mainCity, 0, 9990000, delivery));
  rules.push_back(feeRule(2, 3, mainCity, 0, 9990000, delivery));
  return rules;
}

// A car's charge rules: the fixed cars', else the catalogue car's.
std::optional<json> costRule(const std::string& publishId, const CarCatalogue* catalogue) {
  const std::string attention = "注意：以上费用在车辆成交后收取，成交后因买方原因取消交易的，所收费用不予退还。";
  json rule = {{"feeRuleAttention", attention}, {"transferInstr", "买家需在成交后|个工作日内完成过户，押金"},
               {"transferMoney", "3000"},       {"tvaid", "T" + publishId},
               {"deliveryType", "1"},           {"transferDeposit", "3000"},
               {"tradeType", "1"},              {"isIntroSeller", "0"}};
  for (const auto& fixed : kFixedRuleCars) {
    if (publishId != fixed.publishId) continue;
    rule["sellerCityName"] = fixed.cityName;
    rule["sellerCityID"] = fixed.cityId;
    rule["auctionFeeRuleList"] = publishId == kCostRuleCarNoRule ? json::array() : cityFeeRules(fixed.cityName);
    return rule;
  }
  const auto car = catalogue ? catalogue->byPublishId(publishId) : std::nullopt;
  if (!car) return std::nullopt;
  rule["tvaid"] = car->tvaid;
  rule["sellerCityName"] = car->cityName;
  rule["sellerCityID"] = car->cityId;
  rule["auctionFeeRuleList"] = catalogueFeeRules(*car);
  return rule;
}

Response depositDetail(MoneyMarket& market, const Request& request) {
  auto dealer = market.core().sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  const int64_t available = market.availableFen(dealer->login).value_or(0);
  const int64_t frozen = market.frozenFen(dealer->login);
  json amounts = json::array();
  for (int yuan : kDemoChargeAmounts) amounts.push_back(yuan);
  return accepted({{"currActiveBalance", MoneyMarket::yuanText(available)},
                   {"currFreezeBalance", MoneyMarket::yuanText(frozen)},
                   {"currTotalBalance", MoneyMarket::yuanText(available + frozen)},
                   {"totalPunish", "0"},
                   {"isMobileRegist", 0},
                   {"chargeMoney", amounts}});
}

Response usedRecords(MoneyMarket& market, const Request& request) {
  auto dealer = market.core().sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto req = jsonObject(request.field("req"));
  if (!req) return moneyRefusal("请求参数错误");
  auto page = textMember(*req, "currentPage");
  auto size = textMember(*req, "pageSize");
  auto cursor = textMember(*req, "splitPoint");
  if (!page || !size || !cursor || !positiveInteger(*page) || !positiveInteger(*size)) {
    return moneyRefusal("请求参数错误");
  }
  const auto pageSize = static_cast<std::size_t>(std::min<int64_t>(*positiveInteger(*size), kRecordPageLimit));
  auto records = market.records(dealer->login);
  std::size_t start = 0;
  if (!cursor->empty()) {
    auto at = std::find_if(records.begin(), records.end(),
                           [&](const json& r) { return r.value("id", std::string()) == *cursor; });
    if (at == records.end()) return moneyRefusal("分页参数错误");
    start = static_cast<std::size_t>(at - records.begin()) + 1;
  }
  json page_ = json::array();
  for (std::size_t i = start; i < records.size() && page_.size() < pageSize; ++i) page_.push_back(records[i]);
  const std::string next = page_.empty() ? *cursor : page_.back().value("id", std::string());
  return accepted({{"count", std::to_string(records.size())}, {"splitPoint", next}, {"record", page_}});
}

Response costRules(MoneyMarket& market, const CarCatalogue* catalogue, const Request& request) {
  if (!market.core().sessionDealer(request)) return CoreMarket::sessionInvalidReply();
  auto req = jsonObject(request.field("req"));
  if (!req) return moneyRefusal("请求参数错误");
  auto publishId = textMember(*req, "publishid");
  if (!publishId || !textMember(*req, "tvaid")) return moneyRefusal("请求参数错误");
  auto rule = costRule(*publishId, catalogue);
  if (!rule) return moneyRefusal("未找到该车辆的收费规则");
  return accepted(*rule);
}

Response appConsume(MoneyMarket& market, const Request& request) {
  auto dealer = market.core().sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto amount = positiveInteger(request.field("amt"));
  if (!amount) return moneyRefusal("充值金额错误");
  auto signed_ = decryptSign(*dealer, request);
  if (!signed_ || *signed_ != "amt=" + request.field("amt") + "&sessionId=" + request.field("sessionId")) {
    return moneyRefusal("签名错误");
  }
  const std::string tn = market.openOrder(dealer->login, *amount);
  return accepted({{"tn", tn}, {"mode", "01"}});
}

Response frontQuery(MoneyMarket& market, const Request& request) {
  auto dealer = market.core().sessionDealer(request);
  if (!dealer) return CoreMarket::sessionInvalidReply();
  auto signed_ = decryptSign(*dealer, request);
  const std::string prefix = "amt=";
  const std::size_t split = signed_ ? signed_->find("&tn=") : std::string::npos;
  if (!signed_ || !signed_->starts_with(prefix) || split == std::string::npos) return moneyRefusal("签名错误");
  auto amount = positiveInteger(signed_->substr(prefix.size(), split - prefix.size()));
  auto order = market.order(signed_->substr(split + 4));
  if (!amount || !order || order->login != dealer->login || order->amountFen != *amount) {
    return moneyRefusal("订单不存在");
  }
  if (!order->paid) return moneyRefusal("订单未支付", "5");
  return Response::json({{"result", "9"}, {"message", "支付成功"}});
}

}  // namespace

MoneyMarket::MoneyMarket(std::shared_ptr<CoreMarket> core, std::shared_ptr<const CarCatalogue> catalogue)
    : core_(std::move(core)), catalogue_(std::move(catalogue)) {}

std::time_t MoneyMarket::now() const { return catalogue_ ? catalogue_->wallNow() : demoNow(); }

std::string MoneyMarket::nowText() const { return localTimeTextAt(now()); }

MoneyMarket::Ledger& MoneyMarket::ledger(const std::string& login) {
  Ledger& entry = ledgers_[login];
  if (!entry.loaded) {
    ++changes_;
    entry.loaded = true;
    // The balance the dealer came with, topped up online before the marketplace opened.
    const auto dealer = core_->dealerForLogin(login);
    const int64_t opening = dealer ? fenFromYuan(dealer->profile.value("fund", json("0"))) : 0;
    if (opening > 0) {
      addRecord(entry, kTopUpKind, opening, kOpeningDetail,
                localTimeTextAt(now() - 3 * 24 * 3600, "%Y-%m-%d 09:30:00"), 0);
    }
  }
  return entry;
}

void MoneyMarket::openLedger(const std::string& login) {
  std::lock_guard lock(mutex_);
  ledger(login);
}

MoneyMarket::Ledger MoneyMarket::ledgerToRead(const std::string& login) {
  if (const auto found = ledgers_.find(login); found != ledgers_.end() && found->second.loaded) return found->second;
  const auto counter = recordCounter_;
  const auto changes = changes_;
  Ledger entry = ledger(login);
  ledgers_.erase(login);
  recordCounter_ = counter;
  changes_ = changes;
  return entry;
}

void MoneyMarket::addRecord(Ledger& entry, int kind, int64_t amountFen, const std::string& detail,
                            const std::string& time, int paymentType) {
  ++changes_;
  entry.records.insert(entry.records.begin(), json{{"id", std::to_string(++recordCounter_)},
                                                   {"billAmount", yuanText(amountFen)},
                                                   {"billDetail", detail},
                                                   {"createTime", time},
                                                   {"currActiveBalance", ""},
                                                   {"guaFundBillType", kind},
                                                   {"rechargeType", kind == kTopUpKind ? 1 : 0},
                                                   {"paymentType", paymentType}});
  entry.changed(entry.records.size() - 1);
  // The newest record moves the figures the older ones add up to by its own amount alone.
  if (entry.balanced) {
    takeIn(entry, entry.records.front());
  } else {
    rebalance(entry);
  }
}

namespace {

// What a record moves the figures by, available and frozen. Every record moves what is available
// by its signed amount, so the records add up to it; a freeze moves its amount into the frozen
// part and a release takes it back out.
std::pair<int64_t, int64_t> movedBy(const json& record) {
  const std::string amount = record.value("billAmount", std::string());
  const bool negative = amount.starts_with("-");
  const int64_t fen = fenFromYuan(json(negative ? amount.substr(1) : amount));
  const int kind = record.value("guaFundBillType", 0);
  const int64_t signedFen = negative ? -fen : fen;
  return {signedFen, (kind == kFreezeKind || kind == kReleaseKind) ? -signedFen : 0};
}

}  // namespace

void MoneyMarket::takeIn(Ledger& entry, json& record) {
  const auto [available, frozen] = movedBy(record);
  entry.availableFen += available;
  entry.frozenFen += frozen;
  record["currActiveBalance"] = yuanText(entry.availableFen);
}

void MoneyMarket::rebalance(Ledger& entry) {
  entry.availableFen = 0;
  entry.frozenFen = 0;
  entry.balanced = true;
  entry.changedAll();  // every record's balance is written anew
  for (auto record = entry.records.rbegin(); record != entry.records.rend(); ++record) {
    takeIn(entry, *record);
  }
}

bool MoneyMarket::moveHold(const DepositHold& hold) {
  const auto dealer = core_->dealerForVendorId(hold.vendorId);
  if (!dealer) return false;
  int64_t available = 0;
  {
    std::lock_guard lock(mutex_);
    Ledger& entry = ledger(dealer->login);
    const auto held = std::find(entry.holds.begin(), entry.holds.end(), hold.publishId);
    const std::string car = hold.carTitle.empty() ? "车辆：" + hold.publishId : "车辆：" + hold.carTitle;
    switch (hold.kind) {
      case DepositHold::Kind::Freeze:
        if (held != entry.holds.end()) return true;
        // A seeded hold was funded with the opening balance; any other is taken from what is available.
        if (!(hold.seeded && fundFromOpeningLocked(entry, kBidHoldFen)) && entry.availableFen < kBidHoldFen) return false;
        entry.holds.push_back(hold.publishId);
        addRecord(entry, kFreezeKind, -kBidHoldFen, car + "，最高出价", hold.time, kBidDepositPayment);
        break;
      case DepositHold::Kind::Release:
      case DepositHold::Kind::Charge:
        if (held == entry.holds.end()) return true;
        entry.holds.erase(held);
        // A deal releases the hold too: the order is paid whole, nothing of it from the deposit.
        addRecord(entry, kReleaseKind, kBidHoldFen, hold.kind == DepositHold::Kind::Charge ? car + "，成交，出价保证金解冻" : car,
                  hold.time, kBidDepositPayment);
        break;
    }
    available = entry.availableFen;
  }
  carryFund(*dealer, available);
  return true;
}

bool MoneyMarket::fundFromOpeningLocked(Ledger& entry, int64_t deltaFen) {
  if (entry.records.empty()) return false;
  json& opening = entry.records.back();
  if (opening.value("guaFundBillType", 0) != kTopUpKind || opening.value("billDetail", std::string()) != kOpeningDetail) return false;
  const int64_t openingFen = fenFromYuan(json(opening.value("billAmount", std::string())));
  if (openingFen + deltaFen < 0) return false;
  ++changes_;
  opening["billAmount"] = yuanText(openingFen + deltaFen);
  // Every balance after it moves with it (and so every record is marked changed, this one too).
  rebalance(entry);
  return true;
}

void MoneyMarket::carryFund(Dealer dealer, int64_t availableFen) {
  dealer.profile["fund"] = yuanText(availableFen);
  core_->addDealer(std::move(dealer));
}

bool MoneyMarket::payTip(const std::string& login, int64_t amountFen, const std::string& detail) {
  const auto dealer = core_->dealerForLogin(login);
  if (!dealer) return false;
  int64_t available = 0;
  {
    std::lock_guard lock(mutex_);
    Ledger& entry = ledger(login);
    if (amountFen <= 0 || entry.availableFen < amountFen) return false;
    addRecord(entry, kTipKind, -amountFen, detail, nowText(), 0);
    available = entry.availableFen;
  }
  carryFund(*dealer, available);
  return true;
}

bool MoneyMarket::payPrize(const LotteryPrize& prize) {
  const auto dealer = core_->dealerForUserId(prize.buyerUserId);
  const int64_t fen = fenFromYuan(json(prize.amountYuan));
  if (!dealer || fen <= 0) return false;
  int64_t available = 0;
  {
    std::lock_guard lock(mutex_);
    Ledger& entry = ledger(dealer->login);
    const std::string head = prizeDetailHead(prize.orderSerial);
    for (const auto& record : entry.records)
      if (record.value("guaFundBillType", 0) == kPrizeKind && record.value("billDetail", std::string()).starts_with(head)) return true;
    // A prize drawn before the marketplace opened is held in the figure the dealer came with: his
    // opening top-up is that figure less the prize, which comes back here.
    if (prize.beforeOpening) fundFromOpeningLocked(entry, -fen);
    addRecord(entry, kPrizeKind, fen, head + "车辆：" + prize.carTitle + "，抽奖奖金" + yuanText(fen) + "元", nowText(), 0);
    available = entry.availableFen;
  }
  carryFund(*dealer, available);
  return true;
}

std::optional<int64_t> MoneyMarket::availableFen(const std::string& login) {
  if (!core_->dealerForLogin(login)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return ledgerToRead(login).availableFen;
}

int64_t MoneyMarket::frozenFen(const std::string& login) {
  std::lock_guard lock(mutex_);
  return ledgerToRead(login).frozenFen;
}

std::vector<json> MoneyMarket::records(const std::string& login) {
  std::lock_guard lock(mutex_);
  return ledgerToRead(login).records;
}

void MoneyMarket::setRecords(const std::string& login, std::vector<json> records) {
  std::lock_guard lock(mutex_);
  Ledger& entry = ledger(login);
  ++changes_;
  entry.records = std::move(records);
  recordsTold_.keysChanged();
  rebalance(entry);
}

std::string MoneyMarket::openOrder(const std::string& login, int64_t amountFen) {
  std::lock_guard lock(mutex_);
  ++changes_;
  std::string tn = "20161212" + std::to_string(100000 + ++orderCounter_);
  orders_[tn] = Order{login, amountFen, false};
  ordersTold_.changed(tn);
  return tn;
}

bool MoneyMarket::payOrder(const std::string& tn) {
  std::optional<Dealer> dealer;
  int64_t available = 0;
  {
    std::lock_guard lock(mutex_);
    auto found = orders_.find(tn);
    if (found == orders_.end()) return false;
    Order& order = found->second;
    if (order.paid) return true;
    order.paid = true;
    ordersTold_.changed(tn);
    Ledger& entry = ledger(order.login);
    addRecord(entry, kTopUpKind, order.amountFen, "银联在线充值，流水号" + tn, nowText(), 0);
    dealer = core_->dealerForLogin(order.login);
    available = entry.availableFen;
  }
  if (dealer) carryFund(*dealer, available);
  return true;
}

std::optional<MoneyMarket::Order> MoneyMarket::order(const std::string& tn) const {
  std::lock_guard lock(mutex_);
  auto found = orders_.find(tn);
  if (found == orders_.end()) return std::nullopt;
  return found->second;
}

std::string MoneyMarket::yuanText(int64_t fen) {
  const bool negative = fen < 0;
  const int64_t magnitude = negative ? -fen : fen;
  std::string text = std::to_string(magnitude / 100);
  const int64_t cents = magnitude % 100;
  if (cents != 0) {
    text += "." + std::to_string(cents / 10);
    if (cents % 10 != 0) text += std::to_string(cents % 10);
  }
  return negative ? "-" + text : text;
}

namespace {

constexpr auto kLedgerMembers = [](auto& ledger, auto&& member) {
  member("availableFen", ledger.availableFen);
  member("frozenFen", ledger.frozenFen);
  member("loaded", ledger.loaded);
  member("holds", ledger.holds);
};

constexpr auto kTopUpOrderMembers = [](auto& order, auto&& member) {
  member("login", order.login);
  member("amountFen", order.amountFen);
  member("paid", order.paid);
};

// Each deposit record is kept on its own, under its dealer's login and its place counted from the
// oldest: a move adds one record and leaves the places of the others as they were. (A file of an
// earlier run holds each ledger's records inside the ledger, as "records".)
constexpr char kRecordsMember[] = "records";
constexpr char kRecordPlaceMark = '#';
std::string recordKey(const std::string& login, std::size_t place) {
  std::string number = std::to_string(place);
  return login + kRecordPlaceMark + std::string(number.size() < 10 ? 10 - number.size() : 0, '0') + number;
}

// What a stored ledger can hold (see the table in Snapshot.h).
using snapshot::kMostFigureFen;
using snapshot::kMostRecordFen;
using snapshot::kMostRecords;

// A stored ledger as it may be read back: each record readable and within what a record holds,
// and the figures what the records add up to.
template <typename Ledger>
void checkLedger(const Ledger& ledger, const std::string& login) {
  for (int64_t fen : {ledger.availableFen, ledger.frozenFen}) snapshot::within<int64_t>(fen, 0, kMostFigureFen, login + "'s deposit");
  if (ledger.records.size() > kMostRecords) throw std::out_of_range("a stored deposit of " + login + " has too many records");
  for (const auto& record : ledger.records) {
    // Read as the figures are worked out from it (MoneyMarket::rebalance): its amount a text, its
    // kind a whole number; and as the record list pages it: its id a text.
    if (!record.is_object() || !record.value("billAmount", json("")).is_string() ||
        !record.value("guaFundBillType", json(0)).is_number_integer() || !record.value("id", json("")).is_string()) {
      throw std::invalid_argument("a stored deposit record of " + login + " is damaged");
    }
    const std::string amount = record.value("billAmount", std::string());
    const int64_t fen = fenFromYuan(json(amount.starts_with("-") ? amount.substr(1) : amount));
    snapshot::within<int64_t>(fen, 0, kMostRecordFen, "deposit record of " + login);
  }
  // The figures are the records added up, oldest first, as every move works them out: no record
  // takes either below nothing (nor past what a figure holds), and the stored figures are what
  // the records come to. So the first move after the start, which works them out anew, finds
  // them as they were read.
  int64_t available = 0, frozen = 0;
  for (auto record = ledger.records.rbegin(); record != ledger.records.rend(); ++record) {
    const auto [availableBy, frozenBy] = movedBy(*record);
    available += availableBy;
    frozen += frozenBy;
    const bool below = available < 0 || frozen < 0;
    if (below || available > kMostFigureFen || frozen > kMostFigureFen) {
      throw std::out_of_range("a stored deposit record's amount is out of range: record " + record->value("id", std::string()) +
                              " of " + login + " takes the deposit " + (below ? "below nothing" : "past its most"));
    }
  }
  if (available != ledger.availableFen) throw std::out_of_range("a stored available deposit is out of range");
  if (frozen != ledger.frozenFen) throw std::out_of_range("a stored frozen deposit is out of range");
}

}  // namespace

json MoneyMarket::snapshot(const snapshot::Unchanged& unchanged) const {
  std::lock_guard lock(mutex_);
  json ledgers = json::object();
  json records = json::object();
  const bool recordsHeld = recordsTold_.heldBy(unchanged, "/ledgerRecords");
  for (const auto& [login, ledger] : ledgers_) {
    ledgers[login] = snapshot::write(ledger, kLedgerMembers);
    const std::size_t count = ledger.records.size();
    if (recordsHeld) {
      // The store holds every record as last told: only those that changed since.
      auto tell = [&records, &who = login, &held = ledger, count](std::size_t place) {
        records[recordKey(who, place)] = held.records[count - 1 - place];
      };
      if (ledger.allChangedSinceTold) {
        for (std::size_t place = 0; place < count; ++place) tell(place);
      } else {
        for (std::size_t place : ledger.changedSinceTold)
          if (place < count) tell(place);
      }
      continue;
    }
    for (std::size_t place = 0; place < count; ++place) {
      const json& record = ledger.records[count - 1 - place];
      std::string key = recordKey(login, place);
      if (unchanged) {
        auto [kept, added] = ledger.digests.try_emplace(place, 0);
        if (added) {
          snapshot::Digest digest;
          snapshot::feed(digest, record.dump());
          kept->second = digest.value();
        }
        if (unchanged("/ledgerRecords", key, kept->second)) {
          records[key] = snapshot::heldRecord(key);
          continue;
        }
      }
      records[std::move(key)] = record;
    }
  }
  if (recordsHeld) {
    std::optional<std::vector<std::string>> keys;
    if (recordsTold_.keysChangedSince()) {
      keys.emplace();
      for (const auto& [login, ledger] : ledgers_)
        for (std::size_t place = 0; place < ledger.records.size(); ++place) keys->push_back(recordKey(login, place));
    }
    records = snapshot::listChanges(std::move(records), std::move(keys));
  }
  if (unchanged.list) {
    for (const auto& [login, ledger] : ledgers_) {
      ledger.changedSinceTold.clear();
      ledger.allChangedSinceTold = false;
    }
    recordsTold_.told(unchanged);
  }
  json orders = json::object();
  if (ordersTold_.heldBy(unchanged, "/orders")) {
    // Top-ups are never taken back: only those opened or paid since are told.
    json changed = json::object();
    for (const auto& tn : ordersTold_.changedKeys())
      if (const auto order = orders_.find(tn); order != orders_.end()) changed[tn] = snapshot::write(order->second, kTopUpOrderMembers);
    orders = snapshot::listChanges(std::move(changed), std::nullopt);
  } else {
    for (const auto& [tn, order] : orders_) orders[tn] = snapshot::write(order, kTopUpOrderMembers);
  }
  ordersTold_.told(unchanged);
  return {{"ledgers", ledgers},
          {"ledgerRecords", records},
          {"orders", orders},
          {"orderCounter", orderCounter_},
          {"recordCounter", recordCounter_}};
}

std::uint64_t MoneyMarket::version() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

void MoneyMarket::restore(const json& state) {
  std::map<std::string, Ledger> ledgers;
  for (const auto& [login, item] : state.at("ledgers").items()) {
    Ledger& ledger = ledgers[login];
    snapshot::read(item, ledger, kLedgerMembers);
    // Records kept in the ledger's own text (by an earlier run) are not rows of the file yet.
    const auto kept = item.find(kRecordsMember);
    if (kept != item.end()) snapshot::take(*kept, ledger.records);
    ledger.allChangedSinceTold = kept != item.end();
  }
  if (const auto kept = state.find("ledgerRecords"); kept != state.end()) {
    // By login, each record by its place from the oldest.
    std::map<std::string, std::map<std::size_t, json>> placed;
    for (const auto& [key, record] : kept->items()) {
      const auto mark = key.rfind(kRecordPlaceMark);
      const std::string place = mark == std::string::npos ? "" : key.substr(mark + 1);
      if (place.empty() || place.size() > 10 || !std::all_of(place.begin(), place.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        throw std::invalid_argument("a stored deposit record \"" + key + "\" has no place");
      }
      const std::string login = key.substr(0, mark);
      if (!ledgers.count(login)) throw std::invalid_argument("a stored deposit record \"" + key + "\" is of no dealer's deposit");
      placed[login][std::stoull(place)] = record;
    }
    for (auto& [login, records] : placed) {
      auto& into = ledgers[login].records;
      ledgers[login].allChangedSinceTold = false;
      into.clear();
      for (auto at = records.rbegin(); at != records.rend(); ++at) into.push_back(std::move(at->second));
    }
  }
  for (const auto& [login, ledger] : ledgers) checkLedger(ledger, login);
  std::map<std::string, Order> orders;
  for (const auto& [tn, item] : state.at("orders").items()) {
    Order& order = orders[tn];
    snapshot::read(item, order, kTopUpOrderMembers);
    snapshot::within<int64_t>(order.amountFen, 0, kMostRecordFen, "top-up");
  }
  const auto orderCounter = snapshot::counter(state.at("orderCounter"), "order counter");
  const auto recordCounter = snapshot::counter(state.at("recordCounter"), "record counter");
  std::lock_guard lock(mutex_);
  ledgers_ = std::move(ledgers);
  orders_ = std::move(orders);
  // As the store read them back.
  ordersTold_.restored();
  recordsTold_.restored();
  orderCounter_ = orderCounter;
  recordCounter_ = recordCounter;
  ++changes_;
}

std::shared_ptr<MoneyMarket> installMoneyEndpoints(Server& server, std::shared_ptr<CoreMarket> core,
                                                   std::shared_ptr<CarCatalogue> catalogue) {
  auto market = std::make_shared<MoneyMarket>(std::move(core), catalogue);
  market->core().onSignIn([weak = std::weak_ptr<MoneyMarket>(market)](const std::string& login) {
    if (const auto money = weak.lock()) money->openLedger(login);
  });
  const RouteShape readsInSession{{}, {Signing::Kind::Session, {}}, true, {}};
  const RouteShape readsDeposit{{}, {Signing::Kind::Session, {}}, true, [market](const Request& request) {
                                  return market->core().sessionDealer(request) ? moneyRefusal("请求参数错误")
                                                                              : CoreMarket::sessionInvalidReply();
                                }};
  server.route("POST", "/Deposit/Detail.ashx", [market](const Request& r) { return depositDetail(*market, r); }, readsDeposit);
  RouteShape readsRecords = readsDeposit;
  readsRecords.numbers = {NumberField::whole("req.currentPage", 1, 1'000'000, "1"),
                          NumberField::whole("req.pageSize", 1, 1'000'000, "20")};
  server.route("POST", "/Deposit/UsedRecord.ashx", [market](const Request& r) { return usedRecords(*market, r); }, readsRecords);
  server.route("POST", "/ChannelData/GetCostRule.ashx",
               [market, catalogue](const Request& r) { return costRules(*market, catalogue.get(), r); }, readsInSession);
  // A top-up's amount, in fen.
  server.route("POST", "/pay/UnionPay/AppConsume.ashx", [market](const Request& r) { return appConsume(*market, r); },
               RouteShape{{NumberField::whole("amt", 1, kMostPositive, "100000")}, {Signing::Kind::Session, {}}, false,
                          [market](const Request& request) {
                            return market->core().sessionDealer(request) ? moneyRefusal("充值金额错误")
                                                                         : CoreMarket::sessionInvalidReply();
                          }});
  server.route("POST", "/pay/UnionPay/MobileFrontQuery.ashx",
               [market](const Request& r) { return frontQuery(*market, r); }, readsInSession);
  // The card network's side: the bank pays the serial it was given, no dealer signs it.
  server.route("POST", "/pay/demo/cardnetwork/pay", [market](const Request& r) {
    if (!market->payOrder(r.field("tn"))) return moneyRefusal("交易不存在");
    return Response::json({{"result", "0"}, {"message", "支付成功"}});
  }, RouteShape{});
  server.route("GET", "/m/HtmlPage/CommonProblemsMargin.html", [](const Request&) {
    Response page = Response::text(
        "<html><head><title>常见问题</title></head><body><h3>保证金有什么用？</h3>"
        "<p>保证金用于参与竞价，可用保证金不足2000元时无法出价。</p>"
        "<h3>如何充值？</h3><p>在保证金页点击充值，选择金额后通过银联在线支付。</p></body></html>");
    page.contentType = "text/html; charset=utf-8";
    return page;
  }, RouteShape{{}, {}, true, {}});
  // Each dealer's ledger, each of its records and each top-up are kept on their own; the part is
  // written only after a move.
  server.keepState({"money", [market] { return market->snapshot(); }, [market](const json& state) { market->restore(state); },
                    [market] { return market->version(); }, {{"/ledgers"}, {"/ledgerRecords"}, {"/orders"}},
                    [market](const snapshot::Unchanged& unchanged) { return market->snapshot(unchanged); }});
  return market;
}

}  // namespace demo
