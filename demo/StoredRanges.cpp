#include "demo/StoredRanges.h"

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <algorithm>

#include "demo/Parsing.h"
#include "demo/Snapshot.h"

namespace demo::snapshot {

namespace {

using nlohmann::json;
using Range = StoredMember::Range;

}  // namespace

Range Range::text() { return {}; }
Range Range::flag() {
  Range range;
  range.form = Form::Flag;
  return range;
}
Range Range::whole(long long low, long long high) {
  Range range;
  range.form = Form::Whole;
  range.low = low;
  range.high = high;
  return range;
}
Range Range::number(double low, double high) {
  Range range;
  range.form = Form::Number;
  range.lowNumber = low;
  range.highNumber = high;
  return range;
}
Range Range::oneOf(std::initializer_list<long long> kinds) {
  Range range;
  range.form = Form::Kinds;
  range.kinds = kinds;
  return range;
}
Range Range::word() {
  Range range;
  range.form = Form::Word;
  return range;
}
Range Range::oneOf(std::initializer_list<const char*> texts) {
  Range range;
  range.form = Form::Texts;
  range.texts.assign(texts.begin(), texts.end());
  return range;
}
Range Range::textOrWhole(long long low, long long high) {
  Range range = whole(low, high);
  range.form = Form::TextOrWhole;
  return range;
}
Range Range::wholeText(long long low, long long high) {
  Range range = whole(low, high);
  range.form = Form::WholeText;
  return range;
}
Range Range::decimalText(long long mostHundredths) {
  Range range;
  range.form = Form::DecimalText;
  range.high = mostHundredths;
  return range;
}
Range Range::yuan(long long mostFen) {
  Range range;
  range.form = Form::Yuan;
  range.high = mostFen;
  return range;
}
Range Range::hex() {
  Range range;
  range.form = Form::Hex;
  return range;
}
Range Range::dayOrNone() {
  Range range;
  range.form = Form::Day;
  return range;
}
Range Range::schedule() {
  Range range;
  range.form = Form::Schedule;
  return range;
}
Range Range::orNull() const {
  Range range = *this;
  range.orNone = true;
  return range;
}
Range Range::orEmptyText() const {
  Range range = *this;
  range.orEmpty = true;
  return range;
}

bool Range::takes(const json& value) const {
  if (value.is_null()) return orNone;
  switch (form) {
    case Form::Text:
      return value.is_string();
    case Form::Flag:
      return value.is_boolean();
    case Form::Whole: {
      const auto number = wholeOf(value);
      return number && *number >= low && *number <= high;
    }
    case Form::TextOrWhole: {
      if (value.is_string()) return true;
      const auto number = wholeOf(value);
      return number && *number >= low && *number <= high;
    }
    case Form::WholeText: {
      if (!value.is_string()) return false;
      const auto& text = value.get_ref<const std::string&>();
      if (text.empty()) return orEmpty;
      // At most 18 digits: what a long long holds whole.
      if (text.size() > 18 || (text.size() > 1 && text[0] == '0') ||
          !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
      }
      const long long number = std::stoll(text);
      return number >= low && number <= high;
    }
    case Form::DecimalText: {
      if (!value.is_string()) return false;
      const auto& text = value.get_ref<const std::string&>();
      if (text.empty()) return orEmpty;
      return hundredthsIn(text, high).has_value();
    }
    case Form::Word:
      return value.is_number_unsigned() || (value.is_number_integer() && value.get<long long>() >= 0);
    case Form::Texts:
      return value.is_string() && std::find(texts.begin(), texts.end(), value.get<std::string>()) != texts.end();
    case Form::Hex: {
      if (!value.is_string()) return false;
      const auto& hex = value.get_ref<const std::string&>();
      return hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    }
    case Form::Day: {
      if (!value.is_string()) return false;
      const auto& day = value.get_ref<const std::string&>();
      return day.empty() || (day.size() == 10 && day[4] == '-' && day[7] == '-' &&
                             std::all_of(day.begin(), day.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); }));
    }
    case Form::Schedule: {
      if (!value.is_string()) return false;
      std::istringstream in(value.get<std::string>());
      constexpr std::size_t kWords = 624;
      for (std::size_t i = 0; i <= kWords; ++i) {
        unsigned long long word = 0;
        if (!(in >> word) || word > (i < kWords ? 0xffffffffull : kWords)) return false;
      }
      in >> std::ws;
      return in.eof();
    }
    case Form::Number:
      return value.is_number() && value.get<double>() >= lowNumber && value.get<double>() <= highNumber;
    case Form::Kinds: {
      const auto number = wholeOf(value);
      return number && std::find(kinds.begin(), kinds.end(), *number) != kinds.end();
    }
    case Form::Yuan: {
      if (!value.is_string()) return false;
      if (value.get<std::string>().empty()) return orEmpty;
      const auto fen = hundredthsOf(value.get<std::string>());
      return fen && *fen <= high;  // either way: a record moves the deposit down as up
    }
  }
  return false;
}

namespace {

// The table by part, as a tree of the pointers' steps: a step "*" stands for any.
struct Step {
  std::map<std::string, std::unique_ptr<Step>> next;
  const StoredMember* member = nullptr;
};

const std::map<std::string, Step>& tree() {
  static const std::map<std::string, Step> built = [] {
    std::map<std::string, Step> parts;
    for (const auto& member : StoredMember::all()) {
      Step* step = &parts[member.part];
      // Each step of the pointer, unescaped as json_pointer reads it.
      std::vector<std::string> steps;
      for (json::json_pointer at(member.at); !at.empty(); at = at.parent_pointer()) steps.insert(steps.begin(), at.back());
      for (const auto& name : steps) {
        auto& next = step->next[name];
        if (!next) next = std::make_unique<Step>();
        step = next.get();
      }
      if (step->member) throw std::logic_error("the stored member " + member.part + member.at + " is listed twice");
      step->member = &member;
    }
    return parts;
  }();
  return built;
}

const Step* stepOf(const Step& step, const std::string& name) {
  if (const auto named = step.next.find(name); named != step.next.end()) return named->second.get();
  if (const auto any = step.next.find("*"); any != step.next.end()) return any->second.get();
  return nullptr;
}

void checkAt(const Step& step, const json& value) {
  if (step.member) {
    if (!step.member->range.takes(value)) throw std::out_of_range("a stored " + step.member->name + " is out of range");
    return;
  }
  if (value.is_object()) {
    for (const auto& [name, item] : value.items())
      if (const Step* next = stepOf(step, name)) checkAt(*next, item);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      if (const Step* next = stepOf(step, std::to_string(i))) checkAt(*next, value[i]);
  }
}

}  // namespace

const StoredMember* StoredMember::listedAt(const std::string& part, const std::string& pointer) {
  const auto found = tree().find(part);
  if (found == tree().end()) return nullptr;
  const Step* step = &found->second;
  std::vector<std::string> steps;
  for (json::json_pointer at(pointer); !at.empty(); at = at.parent_pointer()) steps.insert(steps.begin(), at.back());
  for (const auto& name : steps) {
    step = stepOf(*step, name);
    if (!step) return nullptr;
  }
  return step->member;
}

void StoredMember::check(const std::string& part, const json& state) {
  const auto found = tree().find(part);
  if (found != tree().end()) checkAt(found->second, state);
}

}  // namespace demo::snapshot

namespace demo::snapshot {

namespace {

constexpr long long kIntMost = std::numeric_limits<int>::max();
constexpr long long kIntLeast = std::numeric_limits<int>::min();
constexpr long long kMostMoment = static_cast<long long>(kMostSeconds);
// (kMostClockSeconds: see Snapshot.h.)

// The members of one record wherever it stands (`at`, ending in "/"), each by its name.
struct Listed {
  const char* member;
  const char* name;
  Range range;
  const char* alongside = nullptr;
};
void add(std::vector<StoredMember>& table, const std::string& part, const std::string& at, std::initializer_list<Listed> members) {
  for (const auto& listed : members) table.push_back({part, at + listed.member, listed.name, listed.range, listed.alongside});
}

std::vector<StoredMember> builtTable() {
  using R = Range;
  const R text = R::text(), flag = R::flag();
  const R count = R::whole(0, static_cast<long long>(kMostCount));
  // A moment of the wall (a car's times), and one on the marketplace's clock (a round's times,
  // the clock's own), which a wall time is worked out from.
  const R moment = R::number(-kMostSeconds, kMostSeconds);
  // The clock counts from the first seed, so none of its moments lies before it.
  const R onClock = R::number(0, kMostClockSeconds);
  const R price = R::whole(0, kMostHundreds);
  std::vector<StoredMember> table;

  // Dealers, with what a log-in tells of each (ids and some figures a text or a number, as the
  // server sends them), their sessions and the update the start page offers.
  add(table, "core", "/dealers/*/", {{"login", "dealer's login", text}, {"password", "dealer's password", text}});
  add(table, "core", "/dealers/*/profile/",
      {{"userId", "dealer's user id", R::textOrWhole(0, kIntMost)},
       {"vendorId", "dealer's vendor id", R::textOrWhole(0, kIntMost)},
       {"userName", "dealer's name", text},
       {"userKey", "dealer's key", text},
       {"fund", "dealer's fund", R::yuan(kMostFigureFen)},
       {"levelName", "dealer's level", text},
       {"currUCoins", "dealer's coins", R::textOrWhole(0, kIntMost)},
       {"companyType", "dealer's company type", R::oneOf({"1", "2"})},
       {"cityId", "dealer's city id", text},
       {"vendorName", "dealer's company", text},
       {"cityName", "dealer's city", text},
       {"userPhone", "dealer's phone", R::textOrWhole(0, 99'999'999'999)}});
  add(table, "core", "/", {{"sessions/*", "session", text}, {"sessionCounter", "session counter", count},
                           {"updateForm", "update form", R::oneOf({0, 1, 2})}});

  // Sign-ups: the codes sent, feedback, uploaded pictures (as hex) and the applications made.
  add(table, "accounts", "/", {{"codes/*", "verification code", text}, {"codeCounter", "code counter", count},
                               {"feedback/*", "feedback", text}, {"pictures/*", "picture", R::hex()}});
  add(table, "accounts", "/applications/*/",
      {{"type", "application's type", R::oneOf({"1", "2"})}, {"mobilephone", "application's phone", text},
       {"number", "application's id number", text}, {"license_no", "application's licence", text},
       {"pic_1_1", "application's picture", text}, {"pic_1_2", "application's picture", text},
       {"pic_3_1", "application's picture", text}, {"pic_2_1", "application's picture", text},
       {"pic_2_2", "application's picture", text}, {"pic_2_3", "application's picture", text}});

  // Each buyer's customer managers and their rating this month; the notices each dealer read.
  add(table, "managers", "/*/*/",
      {{"masterName", "manager's login", text}, {"fullName", "manager's name", text}, {"city", "manager's city", text},
       {"mobile", "manager's phone", text}, {"state", "manager's state", R::oneOf({0, 1, 2, 3, 6, 9})},
       {"recorded", "manager's rating", R::oneOf({0, 1, 2, 3, 10})}});
  add(table, "notices read", "/*/", {{"*", "notice read", text}});

  // Coupons by dealer and kind, the activities taken part in, the log-in activity.
  add(table, "coupons", "/coupons/*/", {{"dealer", "coupon's dealer", text}, {"kind", "coupon kind", R::oneOf({1, 2, 3})}});
  add(table, "coupons", "/coupons/*/coupons/*/",
      {{"couponId", "coupon's id", text}, {"datePoint", "coupon's day", text}, {"faceValue", "coupon's value", text},
       {"getMethod", "coupon's way", text}, {"useCarName", "coupon's car", text}});
  add(table, "coupons", "/",
      {{"takenActivities/*/*", "activity taken", text}, {"couponCounter", "coupon counter", count},
       {"loginRemaining", "count of login coupons", R::whole(0, kIntMost)}, {"loginEnd", "login activity's end", text}});
  add(table, "coupons", "/loginProgress/*/",
      {{"loginTimes", "count of log-ins", R::whole(0, kIntMost)}, {"own", "count of login coupons taken", R::whole(0, kIntMost)},
       {"reportedOn", "reportedOn", R::dayOrNone()}, {"reportedToday", "reportedToday", flag}});

  // Each dealer's deposit, its records (kept in rows; a file of an earlier run keeps them in the
  // ledger) and the top-ups.
  // The figures are what the records come to, each record taking them neither below nothing nor
  // past their most: the figures, each record's amount and kind are read with one another
  // (MoneyMarket::restore refuses them by name where they do not add up).
  add(table, "money", "/ledgers/*/",
      {{"availableFen", "available deposit", R::whole(0, kMostFigureFen), "/ledgerRecords"},
       {"frozenFen", "frozen deposit", R::whole(0, kMostFigureFen), "/ledgerRecords"},
       {"loaded", "deposit's seeding", flag},
       {"holds/*", "deposit's hold", text}});
  for (const char* records : {"/ledgerRecords/*/", "/ledgers/*/records/*/"}) {
    add(table, "money", records,
        {{"id", "deposit record's id", text},
         {"billAmount", "deposit record's amount", R::yuan(kMostRecordFen), "/ledgers"},
         {"billDetail", "deposit record's detail", text},
         {"createTime", "deposit record's time", text},
         {"currActiveBalance", "deposit record's balance", text},
         {"guaFundBillType", "deposit record's kind", R::oneOf({kTopUpRecord, kFreezeRecord, kReleaseRecord, kPrizeRecord, kTipRecord}), "/ledgers"},
         {"rechargeType", "deposit record's top-up kind", R::oneOf({0, 1})},
         {"paymentType", "deposit record's payment kind", R::oneOf({0, kBidDepositRecord})}});
  }
  add(table, "money", "/orders/*/",
      {{"login", "top-up's dealer", text}, {"amountFen", "top-up", R::whole(0, kMostRecordFen)}, {"paid", "top-up's payment", flag}});
  add(table, "money", "/", {{"orderCounter", "order counter", count}, {"recordCounter", "record counter", count}});

  // The orders each dealer shared, by his user id (an earlier file lists the orders alone).
  add(table, "share rewards", "/*/", {{"*", "share reward", text}});
  for (const char* key : {"brandSearch", "serialSearch", "moneySearch", "yearSearch", "conditionSearch", "onLineSearch", "citySearch"})
    table.push_back({"subscriptions", std::string("/*/") + key + "/*", "subscription's condition", text});

  // The live sales: each listing's round (and the round that ended last), its seed, the rivals'
  // schedule; and the catalogue's cars with each dealer's stake, order and sale.
  for (const char* round : {"/lots/*/", "/lots/*/lastRound/"}) {
    add(table, "sales", round,
        {{"phase", "round's phase", R::oneOf({0, 1, 2, 3})},
         {"tenderEndsAt", "round's time", onClock},
         {"startsAt", "round's time", onClock},
         {"endsAt", "round's time", onClock},
         {"priceHundreds", "round's price", price},
         {"bidCount", "round's bid count", R::whole(0, kMostBids)},
         {"finalVendorId", "round's leader", text},
         {"bestByVendor/*", "bid", price},
         {"outcome", "round's outcome", R::oneOf({0, 1, 2}).orNull()},
         {"sold", "round's deal", flag},
         {"relisted", "round's relisting", flag},
         {"answerAt", "round's time", onClock},
         {"holder", "round's holder", text},
         {"tenders/*", "tender", price},
         {"nextRivalAt", "round's time", onClock},
         {"rivalLimitHundreds", "rivals' limit", price},
         {"roundSeed", "round's seed", R::word()},
         {"rivalDraws", "round's count of draws", count}});
  }
  add(table, "sales", "/lots/*/seed/",
      {{"publishId", "car's publish id", text},
       {"cityName", "car's city", text},
       {"saleName", "car's sale", text},
       {"startHundreds", "car's price", price},
       {"reserveHundreds", "car's price", price},
       {"highTenderHundreds", "car's price", price},
       {"promotionFeeYuan", "car's fee", R::whole(0, kMostHundreds * 100LL)},
       {"agentFeeYuan", "car's fee", R::whole(0, kMostHundreds * 100LL)},
       {"firstStart", "car's time", onClock},
       {"biddingSeconds", "round's length", R::number(1, kMostClockSeconds / 2)},
       {"tenderEnds", "car's time", onClock}});
  add(table, "sales", "/", {{"vendorByUser/*", "dealer's vendor id", text}, {"random", "rivals' schedule", R::schedule()}});
  // The clock counts from the first seed and runs on; it, the wall at the save and the save's
  // moment are read together (the save no earlier than the first seed, the wall less the clock).
  table.push_back({"sales", "/catalogue/clock", "clock", R::number(0, kMostClockSeconds), "/catalogue/wall"});
  table.push_back({"sales", "/catalogue/wall", "wall time", R::whole(0, kMostMoment), "/catalogue/savedAt"});
  table.push_back({"sales", "/catalogue/savedAt", "moment of the save", R::whole(0, kMostMoment), "/catalogue/wall"});
  const std::string car = "/catalogue/cars/*/";
  // What the car's readers take as numbers: the ids the sales number new listings after (see
  // kMostCarId); its prices and mileage in ten thousands (a price as a round holds it); its fees
  // in yuan (as a round holds them); its seats.
  add(table, "sales", car,
      {{"publishId", "car's publishId", R::wholeText(0, kMostCarId)},
       {"carSourceId", "car's carSourceId", R::wholeText(0, kMostCarId)},
       {"seatsNumber", "car's seatsNumber", R::wholeText(0, 99).orEmptyText()}});
  for (const char* member : {"startPrice", "resPrice", "highPrice", "tenderHighPrice", "mile"})
    table.push_back({"sales", car + member, std::string("car's ") + member, R::decimalText(kMostHundreds).orEmptyText()});
  for (const char* member : {"promotionFee", "buyerAgentFee", "buyerTradeFee"})
    table.push_back({"sales", car + member, std::string("car's ") + member, R::wholeText(0, kMostHundreds * 100LL).orEmptyText()});
  for (const char* member : {"tvaid", "brandName", "seriesName", "auctionName", "color",
                             "registDate", "carPlaceCity", "conditionGrade", "conditionGradeSmall", "carUseType",
                             "licenseNumber", "vin", "engineNumber", "fuelType", "effluent", "cityId", "cityName", "marketName",
                             "placeAddress", "lng", "lat", "parkingNumber", "chanelId", "channelName", "currentIndex",
                             "channelCount", "priPublishID", "nextPublishID",
                             "transferAdr", "documentProvided", "payTypeSelect", "carDemand",
                             "expectTransferExpired", "specialItems/*"}) {
    table.push_back({"sales", car + member, std::string("car's ") + member, text});
  }
  add(table, "sales", car,
      {{"newCar", "car's newness", flag},
       {"reportVersion", "car's report version", R::whole(2, 3)},
       {"photoCount", "car's photo count", R::whole(0, kMostPhotos)},
       {"channelType", "car's channel type", R::oneOf({"0", "2", "3"})},
       {"state", "car's state", R::oneOf({"0", "1", "2", "3"})},
       {"carSourceType", "car's source kind", R::oneOf({"", "1", "2"})},
       {"isRelocation", "car's relocation kind", R::oneOf({"", "1", "2", "3"})},
       {"transferType", "car's transfer kind", R::oneOf({"", "1", "2"})},
       {"auctionCount", "car's bid count", R::whole(0, kMostBids)},
       {"tenderSeconds", "car's seconds", R::whole(kIntLeast, kIntMost)},
       {"bidSeconds", "car's seconds", R::whole(kIntLeast, kIntMost)},
       {"bidEndsAt", "car's round end", onClock.orNull()},
       {"biddingStartsAt", "car's time", R::whole(-kMostMoment, kMostMoment)},
       {"tenderEndsAt", "car's time", R::whole(-kMostMoment, kMostMoment)},
       {"isOut", "car's reserve label", flag},
       {"isPartner", "car's partnership", flag},
       {"isLottery", "car's lottery", flag},
       {"centre", "car's centre listing", flag},
       {"agentTransfer", "car's agent transfer", flag},
       {"canCostRule", "car's charge rules", flag}});
  add(table, "sales", car + "stakes/*/",
      {{"myPrice", "stake's bid", R::decimalText(kMostHundreds).orEmptyText()},
       {"myTenderPrice", "stake's tender", R::decimalText(kMostHundreds).orEmptyText()},
       {"attention", "stake's following", flag}});
  add(table, "sales", car + "stakes/*/outcome/",
      {{"isHighPrice", "outcome's highest", R::oneOf({"", "0", "1"})},
       {"returnType", "outcome's kind", R::oneOf({"", "1", "2", "3", "4"})},
       {"highPriceSource", "outcome's source", R::oneOf({"", "1", "2"})},
       {"myHighPriceType", "outcome's place", R::oneOf({"", "0", "1", "2"})},
       {"myHighPriceSource", "outcome's own source", R::oneOf({"", "1", "2"})}});
  for (const char* member : {"buyerUserId", "orderSerial", "payTotal", "dealTime", "lotteryAddress", "publishStatus",
                             "arbAddress", "sellPrice"}) {
    table.push_back({"sales", car + "order/" + member, std::string("order's ") + member, text});
  }
  // An order's figures that its payment and its total are reckoned from: prices in ten
  // thousands, fees and the agreed amount in yuan (with fen), the voucher and the prize in whole
  // yuan, each at most what a price can be. The pay total and the sell price are shown as kept.
  table.push_back({"sales", car + "order/copePayTotal", "order's copePayTotal", R::decimalText(kMostPayHundreds).orEmptyText()});
  table.push_back({"sales", car + "order/carPrice", "order's carPrice", R::decimalText(kMostHundreds).orEmptyText()});
  for (const char* member : {"tradeServiceFee", "serviceDeliveryFee", "arbitrationBargainAmount"})
    table.push_back({"sales", car + "order/" + member, std::string("order's ") + member, R::yuan(kMostHundreds * 10000LL).orEmptyText()});
  for (const char* member : {"voucherFee", "lotteryAmount"})
    table.push_back({"sales", car + "order/" + member, std::string("order's ") + member, R::wholeText(0, kMostHundreds * 100LL).orEmptyText()});
  // An order's kinds and flags as its pages read them ("" where a list works it out).
  add(table, "sales", car + "order/",
      {{"canLottery", "order's draw", R::oneOf({"", "0", "1", "2"})},
       {"tstBuyerResult", "order's trade result", R::oneOf({"", "1", "3"})},
       {"isTradeServiceFee", "order's trade fee flag", R::oneOf({"", "0", "1"})},
       {"isAbrStatus", "order's arbitration", R::oneOf({"", "0", "1"})},
       {"isArbCar", "order's arbitration flag", R::oneOf({"", "0", "1"})},
       {"isOldData", "order's list flag", R::oneOf({"", "0", "1"})}});
  for (const char* member : {"sellerUserId", "sellerVendorId", "payTotal", "sellPrice", "sellTime", "publishStatus"})
    table.push_back({"sales", car + "sale/" + member, std::string("sale's ") + member, text});
  return table;
}

}  // namespace

const std::vector<StoredMember>& StoredMember::all() {
  static const std::vector<StoredMember> table = builtTable();
  return table;
}

}  // namespace demo::snapshot
