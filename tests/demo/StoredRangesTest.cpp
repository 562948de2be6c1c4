// What the demo marketplace stores has one range per value, used when the value is made and when
// it is read back: every member a used marketplace stores has its range in the table, each stored
// value at the edge of its range opens again, and past it the file is refused by the value's name
// and left as it was; a car driven through the control to the most its round takes is saved and
// opens again with every figure as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/Snapshot.h"
#include "demo/StoredRanges.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::stored_ranges_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::MarketRun;
using app::test::TempFolder;
using app::test::bytesOf;
using app::test::textOf;
using nlohmann::json;
namespace fs = std::filesystem;

std::string escaped(std::string name) {
  for (std::size_t at = 0; (at = name.find_first_of("~/", at)) != std::string::npos; at += 2)
    name.replace(at, 1, name[at] == '~' ? "~0" : "~1");
  return name;
}

// Every member of every stored part, as a seeded marketplace that has been used writes it: its
// pointer with each key of a record or map as it stands.
void eachStored(const json& value, const std::string& at, const std::function<void(const std::string&, const json&)>& each) {
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) eachStored(item, at + "/" + escaped(name), each);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) eachStored(value[i], at + "/" + std::to_string(i), each);
  } else if (!value.is_null()) {
    each(at, value);
  }
}

bool holds(const json& value, const std::string& at) {
  const json::json_pointer pointer(at);
  return value.contains(pointer) && !value.at(pointer).is_null();
}

// The names of the members that hold a map in the part being placed into (see placeOf).
std::set<std::string>& mapNames() {
  static std::set<std::string> names;
  return names;
}
void gatherMapNames(const json& value) {
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (item.is_object()) mapNames().insert(name);
      gatherMapNames(item);
    }
  } else if (value.is_array()) {
    for (const auto& item : value) gatherMapNames(item);
  }
}

// Where the member `steps` (its pointer's steps, "*" for any record or key) stands in `value`: the
// first place that holds it, or else the first place it can be put (into the first record, or a
// record of its own where its list is empty).
std::string placeOf(const json& value, const std::vector<std::string>& steps, std::size_t from = 0) {
  if (from == steps.size()) return "";
  const std::string& step = steps[from];
  std::vector<std::string> names;
  if (step != "*") {
    names.push_back(step);
  } else if (value.is_object()) {
    for (const auto& [name, item] : value.items()) names.push_back(name);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) names.push_back(std::to_string(i));
  }
  auto inside = [&](const std::string& name) -> const json* {
    const std::string at = "/" + escaped(name);
    return holds(value, at) ? &value.at(json::json_pointer(at)) : nullptr;
  };
  for (const auto& name : names) {
    if (const json* item = inside(name)) {
      const std::string rest = placeOf(*item, steps, from + 1);
      if (holds(*item, rest)) return "/" + escaped(name) + rest;
    }
  }
  // A list or map the part holds none of yet is made as another of its name is (a map where one
  // is an object), a list otherwise.
  const bool map = value.is_object() || (value.is_null() && from > 0 && mapNames().count(steps[from - 1]));
  const std::string name = !names.empty() ? names.front() : map ? "key" : "0";
  const json* item = inside(name);
  return "/" + escaped(name) + placeOf(item ? *item : json(), steps, from + 1);
}

// `value` with each list longer than a few records cut to its first few, but for the record the
// pointer `steps` goes through (from `from`), kept and placed right after them; `at` is made the
// pointer to the same member within what is returned.
constexpr std::size_t kKeptRecords = 4;
json cutShort(const json& value, const std::vector<std::string>& steps, std::string& at, std::size_t from = 0, std::string made = "") {
  const std::string* step = from < steps.size() ? &steps[from] : nullptr;
  if (value.is_object()) {
    json cut = json::object();
    for (const auto& [name, item] : value.items()) {
      cut[name] = step && *step == name ? cutShort(item, steps, at, from + 1, made + "/" + escaped(name))
                                        : cutShort(item, {}, at);
    }
    return cut;
  }
  if (!value.is_array()) {
    if (step == nullptr && !made.empty()) at = made;
    return value;
  }
  json cut = json::array();
  const std::size_t on = step && !step->empty() && step->find_first_not_of("0123456789") == std::string::npos ? std::stoul(*step) : value.size();
  for (std::size_t i = 0; i < value.size() && i < kKeptRecords; ++i) {
    cut.push_back(i == on ? cutShort(value[i], steps, at, from + 1, made + "/" + std::to_string(i)) : cutShort(value[i], {}, at));
  }
  if (on < value.size() && on >= kKeptRecords) {
    cut.push_back(cutShort(value[on], steps, at, from + 1, made + "/" + std::to_string(kKeptRecords)));
  }
  return cut;
}

std::vector<std::string> stepsOf(const std::string& pointer) {
  std::vector<std::string> steps;
  for (json::json_pointer at(pointer); !at.empty(); at = at.parent_pointer()) steps.insert(steps.begin(), at.back());
  return steps;
}

// The values a member is tried with: those any member is (far past any range, not whole, below
// nothing, past 31, 32, 40 and 63 bits, a text, a flag, none), and its own range's edges and what
// lies just past them.
std::vector<json> triedValues(const snapshot::StoredMember::Range& range) {
  using Form = snapshot::StoredMember::Range::Form;
  std::vector<json> values = {json::parse("1e300"), 1.5, -1, std::int64_t{1} << 31, std::int64_t{1} << 32,
                              std::int64_t{1} << 40, std::numeric_limits<std::int64_t>::max(), "a text", true, nullptr};
  switch (range.form) {
    case Form::Whole:
    case Form::TextOrWhole:
      for (long long value : {range.low, range.high}) values.push_back(value);
      if (range.low > std::numeric_limits<long long>::min()) values.push_back(range.low - 1);
      if (range.high < std::numeric_limits<long long>::max()) values.push_back(range.high + 1);
      values.push_back(static_cast<double>(range.high) + 0.5);
      break;
    case Form::WholeText:
      for (long long value : {range.low, range.high, range.high + 1}) values.push_back(std::to_string(value));
      values.push_back(std::to_string(range.low - 1));
      values.push_back("0" + std::to_string(range.high));
      values.push_back(" " + std::to_string(range.low));
      values.push_back("");
      break;
    case Form::DecimalText:
      for (long long value : {range.high, range.high + 1}) {
        values.push_back(std::to_string(value / 100) + "." + std::to_string(value % 100 / 10) + std::to_string(value % 10));
      }
      values.push_back(std::to_string(range.high / 100));
      values.push_back("0.5");
      values.push_back("-0.05");
      values.push_back("1.234");
      values.push_back("99999999999");
      values.push_back("");
      break;
    case Form::Number:
      for (double value : {range.lowNumber, range.highNumber, range.lowNumber * 1.5 - 1, range.highNumber * 1.5 + 1}) values.push_back(value);
      break;
    case Form::Kinds:
      for (long long kind : range.kinds) values.push_back(kind);
      values.push_back(*std::max_element(range.kinds.begin(), range.kinds.end()) + 1);
      values.push_back((std::int64_t{1} << 32) + range.kinds.front());  // what a cast to 32 bits takes for a kind
      break;
    case Form::Texts:
      for (const auto& text : range.texts) values.push_back(text);
      values.push_back(range.texts.back() + "9");
      break;
    case Form::Yuan:
      values.push_back("-" + std::to_string(range.high / 100) + ".5");
      values.push_back(std::to_string(range.high / 100 + 1));
      values.push_back("1.234");
      break;
    case Form::Word:
      values.push_back(std::numeric_limits<std::uint64_t>::max());
      break;
    case Form::Hex:
      values.push_back("0a1b");
      values.push_back("0A1B");
      values.push_back("0a1");
      break;
    case Form::Day:
      values.push_back("");
      values.push_back("2026-12-16");
      values.push_back("2026/12/16");
      break;
    case Form::Schedule:
      values.push_back("1 2 3");
      break;
    case Form::Text:
    case Form::Flag:
      values.push_back(false);
      break;
  }
  return values;
}

// Every member a used marketplace stores is listed with its range, and each listed member, tried
// at its range's edges and past them: what its range takes the part reads, runs an hour on (its
// rounds settled, cars added to its sales) and writes back within the ranges, and reads again;
// what its range refuses is refused by the member's name before the part reads anything.
TEST(EveryStoredMember, HasItsRangeAndIsTakenWithinItAndRefusedByNamePastIt) {
  demo::Server server;
  // On a clock that stands, so that one read at its edge is written back there.
  ASSERT_TRUE(demo::applySeed(server, "default", [] { return 100.0; }));
  const DemoDealerClient client(server.port());
  {
    // Used: a dealer signed in (his deposit's records), bidding on a car (a hold, a freeze).
    const DemoDealer dealer = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
    const std::string car = app::test::biddingCar(client);
    EXPECT_EQ(textOf(client.control({{"action", "bid"}, {"publishId", car}, {"vendorId", dealer.vendorId}}), "result"), "0");
    // A scanned code's coupons: an activity taken part in.
    std::map<std::string, std::string> coupon{{"dealer_id", dealer.vendorId}, {"dealer_userid", dealer.userId}, {"type", "9"},
                                              {"aid", demo::kCodeActivity}};
    coupon["sn"] = demo::phpSn(coupon);
    coupon["sessionId"] = dealer.session;
    EXPECT_EQ(textOf(client.post("/php/api/api_activity/get_coupon", coupon), "code"), "1");
  }
  std::map<std::string, const demo::StatePart*> parts;
  const auto stateParts = server.stateParts();
  for (const auto& part : stateParts) parts[part.name] = &part;
  std::map<std::string, json> stored;
  for (const auto& part : stateParts) {
    stored[part.name] = part.save();
    SCOPED_TRACE(part.name);
    EXPECT_NO_THROW(snapshot::StoredMember::check(part.name, stored[part.name]));
    eachStored(stored[part.name], "", [&](const std::string& at, const json&) {
      EXPECT_NE(snapshot::StoredMember::listedAt(part.name, at), nullptr) << "a stored member without its range: " << part.name << " " << at;
    });
  }
  for (const auto& member : snapshot::StoredMember::all()) {
    ASSERT_TRUE(parts.count(member.part)) << "no part " << member.part;
    const demo::StatePart& part = *parts[member.part];
    mapNames().clear();
    gatherMapNames(stored[member.part]);
    std::string at = placeOf(stored[member.part], stepsOf(member.at));
    // The part with its long lists cut short (it reads and writes far faster so), the member kept.
    const json as = cutShort(stored[member.part], stepsOf(at), at);
    ASSERT_EQ(snapshot::StoredMember::listedAt(member.part, at), &member) << member.part << " " << member.at << " at " << at;
    for (const json& value : triedValues(member.range)) {
      SCOPED_TRACE(member.part + " " + at + " = " + value.dump());
      json state = as;
      state[json::json_pointer(at)] = value;
      if (member.range.takes(value)) {
        // Its edge depends on what it is read with: tried as the marketplace writes it.
        if (member.alongside) continue;
        EXPECT_NO_THROW(snapshot::StoredMember::check(member.part, state));
        try {
          part.load(state);
          // An hour on: the rounds run and settle, the sales add cars. The control refuses a move
          // past the furthest moment kept, as at the clock's own edge; the clock's members are read
          // alongside the wall and not tried here, so every move here is taken.
          const json moved = client.control({{"action", "clock"}, {"seconds", "3600"}});
          EXPECT_EQ(textOf(moved, "result"), "0") << "the clock did not move on: " << moved.dump();
          const json written = part.save();
          EXPECT_NO_THROW(snapshot::StoredMember::check(member.part, written));
          part.load(written);
        } catch (const std::exception& e) {
          ADD_FAILURE() << "a value within its range is not read: " << e.what();
        }
      } else {
        try {
          snapshot::StoredMember::check(member.part, state);
          ADD_FAILURE() << "taken past its range";
        } catch (const std::out_of_range& e) {
          EXPECT_EQ(std::string(e.what()), "a stored " + member.name + " is out of range");
        }
      }
    }
  }
}

struct StoredValue {
  const char* part;
  const char* list;  // the list kept in rows whose first record holds it; "" for the part's text
  const char* at;
  std::string name;                 // as the refusal names it
  std::vector<std::string> taken;   // at the edge of its range: the file opens, and again after its save
  std::vector<std::string> refused; // past it
};

// Through the file: the marketplace opens at the edge of a range, and past it stops with the
// member's name, its file as it was.
// A count the marketplace moves by itself (each rival's draw) read at the most its range takes goes
// on within that range, so the file it writes opens again.
TEST(ACountReadAtItsMost, IsWrittenBackWithinItsRange) {
  demo::Server server;
  ASSERT_TRUE(demo::applySeed(server, "default", [] { return 100.0; }));
  const DemoDealerClient client(server.port());
  app::test::biddingCar(client);
  const auto stateParts = server.stateParts();
  const auto sales = std::find_if(stateParts.begin(), stateParts.end(), [](const auto& part) { return part.name == "sales"; });
  ASSERT_NE(sales, stateParts.end());
  json state = sales->save();
  ASSERT_FALSE(state["lots"].empty());
  for (auto& lot : state["lots"]) lot["rivalDraws"] = snapshot::kMostCount;
  sales->load(state);
  // An hour of the marketplace: its rounds draw their rivals and moments.
  for (int minute = 0; minute < 60; ++minute) {
    ASSERT_EQ(textOf(client.control({{"action", "clock"}, {"seconds", "60"}}), "result"), "0");
  }
  const json written = sales->save();
  std::size_t drawn = 0;
  for (const auto& lot : written["lots"]) drawn += lot.value("rivalDraws", std::uint64_t{0}) != snapshot::kMostCount;
  EXPECT_GT(drawn, 0u) << "no round drew";
  EXPECT_NO_THROW(snapshot::StoredMember::check("sales", written));
}

TEST(StoredValuesOfTheTable, OpenAtTheEdgeOfTheirRangeAndPastItTheFileIsRefusedByNameAndLeftAsItWas) {
  const std::string mostBids = std::to_string(snapshot::kMostBids);
  const std::string mostPrice = std::to_string(snapshot::kMostHundreds);
  const std::string mostPhotos = std::to_string(snapshot::kMostPhotos);
  const StoredValue values[] = {
      {"core", "", "/updateForm", "update form is out of range", {"0", "2"}, {"3", "-1", "1e300", "4294967296", "4294967298"}},
      {"sales", "/lots", "/phase", "phase is out of range", {"0", "3"}, {"4", "-1", "1e300", "4294967296"}},
      {"sales", "/lots", "/outcome", "outcome is out of range", {"null", "0", "2"}, {"3", "-1", "1e300", "4294967296"}},
      {"sales", "/lots", "/bidCount", "bid count is out of range", {"1001", mostBids}, {std::to_string(snapshot::kMostBids + 1), "-1"}},
      {"sales", "/lots", "/priceHundreds", "price is out of range", {mostPrice}, {std::to_string(snapshot::kMostHundreds + 1), "-5"}},
      {"sales", "/catalogue/cars", "/auctionCount", "car's bid count is out of range", {"1001", mostBids},
       {std::to_string(snapshot::kMostBids + 1), "-1"}},
      {"sales", "/catalogue/cars", "/photoCount", "car's photo count is out of range", {mostPhotos},
       {std::to_string(snapshot::kMostPhotos + 1), "-1"}},
      // The record list pages by its records' ids, which are texts.
      {"money", "/ledgerRecords", "/id", "deposit record's id is out of range", {"\"1\""}, {"7", "null", "[]"}},
      // The ids the sales number new cars after: at the top of their range the marketplace runs
      // (and adds no car past it); past it, or past what a long long holds, the file is refused.
      {"sales", "/catalogue/cars", "/publishId", "car's publishId is out of range", {"\"9999999\""},
       {"\"10000000\"", "\"9223372036854775806\"", "\"-1\"", "41001"}},
      {"sales", "/catalogue/cars", "/carSourceId", "car's carSourceId is out of range", {"\"9999999\""},
       {"\"10000000\"", "\"9223372036854775806\""}},
      // The deposit is what its records come to: a record that takes it below nothing is refused.
      {"money", "/ledgerRecords", "/billAmount", "deposit record's amount is out of range", {}, {"\"-1\"", "\"-20000.01\""}},
      // A kind past the kinds, which a cast to 32 bits would take for a freeze.
      {"money", "/ledgerRecords", "/guaFundBillType", "deposit record's kind is out of range", {"1", "16"},
       {"4294967298", "4", "0", "1.5", "\"2\""}},
      {"managers", "", "/2001/0/state", "manager's state is out of range", {"6"}, {"4294967305", "4", "-1"}},
  };
  TempFolder folder;
  const fs::path seeded = folder / "seeded.sqlite";
  {
    MarketRun run(seeded);
    ASSERT_TRUE(run.ok()) << run.error;
    // A top-up, so that every dealer's deposit has a record of its own.
    run.client().signIn(kDemoDealerLogin, kDemoDealerPassword);
  }
  for (const auto& value : values) {
    auto store = [&](const fs::path& file, const std::string& stored) {
      auto change = [&](json state) { return app::test::withValue(std::move(state), value.at, stored); };
      if (*value.list) {
        app::test::changeFirstRecord(file, value.part, value.list, change);
      } else {
        app::test::changePart(file, value.part, change);
      }
    };
    for (const auto& stored : value.taken) {
      SCOPED_TRACE(std::string(value.part) + value.list + value.at + " = " + stored + " (at its edge)");
      const fs::path file = folder / "edge.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(store(file, stored));
      { MarketRun run(file); EXPECT_TRUE(run.ok()) << run.error; }
      MarketRun again(file);
      EXPECT_TRUE(again.ok()) << "saved as read, it opens again: " << again.error;
    }
    for (const auto& stored : value.refused) {
      SCOPED_TRACE(std::string(value.part) + value.list + value.at + " = " + stored + " (past its edge)");
      const fs::path file = folder / "past.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(store(file, stored));
      const std::string before = bytesOf(file);
      std::string error;
      {
        MarketRun run(file);
        EXPECT_FALSE(run.ok());
        error = run.error;
      }
      EXPECT_NE(error.find(std::string("holds a damaged \"") + value.part + "\""), std::string::npos) << error;
      EXPECT_NE(error.find(value.name), std::string::npos) << error;
      EXPECT_TRUE(bytesOf(file) == before) << "the file is left as it was";
    }
  }
}

// An order's figures are what its payment is reckoned from: a file whose order holds a figure past
// what a price can be (a price of 2147483648 or 25000000 ten-thousand yuan, a fee or a voucher past
// what 64 bits hold) is refused by the figure's name, left as it was; at the edge of its range the
// marketplace opens, reckons and opens again.
TEST(AnOrdersFigures, PastWhatAPriceCanBeTheFileIsRefusedByNameAndAtTheEdgeItOpens) {
  struct Figure {
    const char* member;
    std::vector<std::string> taken, refused;
  };
  const Figure figures[] = {
      {"copePayTotal", {"40000.00", ""}, {"2147483648", "25000000", "40000.01", "-1", "1e300", "nan", "text"}},
      {"carPrice", {"10000.00"}, {"2147483648", "25000000", "-5"}},
      {"tradeServiceFee", {"100000000", "-100000000", "0.8"}, {"9223372036854775807", "99999999999999999999", "1e300", "nan"}},
      {"serviceDeliveryFee", {"100000000"}, {"100000000.01", "nan"}},
      {"arbitrationBargainAmount", {"0.8", "300"}, {"9223372036854775807", "text"}},
      {"voucherFee", {"100000000", ""}, {"9223372036854775807", "-1", "100000001", "0.5"}},
      {"lotteryAmount", {"100000000"}, {"9223372036854775807", "-9223372036854775808"}},
  };
  TempFolder folder;
  const fs::path seeded = folder / "seeded.sqlite";
  {
    MarketRun run(seeded);
    ASSERT_TRUE(run.ok()) << run.error;
  }
  const std::string key = app::test::firstText(
      seeded, "SELECT key FROM market_records WHERE part = 'sales' AND list = '/catalogue/cars' AND record LIKE ? ORDER BY key LIMIT 1",
      {"%\"copePayTotal\"%"});
  ASSERT_FALSE(key.empty()) << "no stored car with an order";
  const auto store = [&](const fs::path& file, const char* member, const std::string& stored) {
    const std::string text = app::test::firstText(
        file, "SELECT record FROM market_records WHERE part = 'sales' AND list = '/catalogue/cars' AND key = ?", {key});
    json record = json::parse(text, nullptr, false);
    ASSERT_TRUE(record.contains("order")) << text;
    record["order"][member] = stored;
    app::test::runOn(file, "UPDATE market_records SET record = ? WHERE part = 'sales' AND list = '/catalogue/cars' AND key = ?",
                     {record.dump(), key});
  };
  for (const auto& figure : figures) {
    for (const auto& stored : figure.taken) {
      SCOPED_TRACE(std::string("order's ") + figure.member + " = " + stored + " (in range)");
      const fs::path file = folder / "edge.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(store(file, figure.member, stored));
      {
        MarketRun run(file);
        ASSERT_TRUE(run.ok()) << run.error;
        // An hour on: the orders are reckoned again as the sales settle.
        EXPECT_EQ(textOf(run.client().control({{"action", "clock"}, {"seconds", "3600"}}), "result"), "0");
      }
      MarketRun again(file);
      EXPECT_TRUE(again.ok()) << again.error;
    }
    for (const auto& stored : figure.refused) {
      SCOPED_TRACE(std::string("order's ") + figure.member + " = " + stored + " (past its range)");
      const fs::path file = folder / "past.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(store(file, figure.member, stored));
      const std::string before = bytesOf(file);
      std::string error;
      {
        MarketRun run(file);
        EXPECT_FALSE(run.ok());
        error = run.error;
      }
      EXPECT_NE(error.find(std::string("order's ") + figure.member + " is out of range"), std::string::npos) << error;
      EXPECT_TRUE(bytesOf(file) == before) << "the file is left as it was";
    }
  }
}

// Waits for `done`, at most two minutes: a load of a few hundred bids ends in well under a second.
template <typename Done>
bool waitFor(const Done& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The control's load, its longest countdown and bids drive one car to the most its round takes
// (a most lowered by the control, so that a few hundred bids reach it): the load stops there, and
// a further bid through the control or the bid endpoint is refused, moving nothing. Stopped and
// started again, the marketplace opens with the car's figures as they were.
TEST(ACarDrivenToItsLimits, IsSavedAndOpensAgainWithEveryFigureAsItWas) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  json driven;
  json detail;
  std::string car;
  int most = 0;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok()) << run.error;
    const DemoDealerClient client = run.client();
    const DemoDealer dealer = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
    car = app::test::biddingCar(client);
    ASSERT_FALSE(car.empty());
    EXPECT_EQ(textOf(client.control({{"action", "bid"}, {"publishId", car}, {"vendorId", dealer.vendorId}}), "result"), "0");
    EXPECT_EQ(textOf(client.control({{"action", "seconds"}, {"publishId", car}, {"seconds", "9999999"}}), "result"), "0");
    // Past the store's most, or none, is refused; three hundred bids above the price is taken.
    for (const std::string& refused : std::vector<std::string>{std::to_string(snapshot::kMostHundreds + 1), "0", ""}) {
      EXPECT_NE(textOf(client.control({{"action", "most"}, {"hundreds", refused}}), "result"), "0") << refused;
    }
    most = CarCatalogue::hundreds(textOf(app::test::lots(client)[car], "price")) + 300 * 5;
    ASSERT_EQ(textOf(client.control({{"action", "most"}, {"hundreds", std::to_string(most)}}), "result"), "0");
    // As many bids as the control lets a load make, at the fastest rate it takes.
    EXPECT_EQ(textOf(client.control({{"action", "load"}, {"publishId", car}, {"rate", "9999999"}, {"count", "9999999"}}), "result"), "0");
    // A load that ended lets the next one start; one on a car at its most adds nothing.
    ASSERT_TRUE(waitFor([&] {
      return textOf(client.control({{"action", "load"}, {"publishId", car}, {"rate", "9999999"}, {"count", "1"}}), "result") == "0";
    })) << "the load stops where the round takes no more bids";
    ASSERT_TRUE(waitFor([&] {
      return textOf(client.control({{"action", "load"}, {"publishId", car}, {"rate", "1"}, {"count", "1"}}), "result") == "0";
    }));
    driven = app::test::lots(client)[car];
    EXPECT_GE(driven.value("bidCount", 0), 300);
    EXPECT_GT(CarCatalogue::hundreds(textOf(driven, "price")), most - 5) << "the price at its most: " << driven.dump();
    EXPECT_LE(CarCatalogue::hundreds(textOf(driven, "price")), most);

    const auto refused = app::test::call(run.port(), app::test::http::verb::post, "/demo/live-auction",
                                         app::test::formEncode({{"action", "bid"}, {"publishId", car}, {"vendorId", dealer.vendorId}}));
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.find("at its most"), std::string::npos) << refused.body;
    const json bid = client.post("/AuctionBid/AuctionBidPrice.ashx",
                                 {{"sessionId", dealer.session},
                                  {"req", json{{"auctionId", car}, {"currentPrice", textOf(driven, "price")}, {"op", "auc1"}, {"pd", 500}}.dump()}});
    EXPECT_EQ(textOf(bid.value("data", json::object()), "result"), "-3") << bid.dump();
    EXPECT_EQ(app::test::lots(client)[car], driven) << "no bid landed";
    detail = client.detail(dealer, "/ChannelData/GetAuctionDetail.ashx", car).value("data", json::object());
    EXPECT_EQ(detail.value("auctionCount", json()), driven.value("bidCount", json())) << "the car's page counts every bid";
  }
  MarketRun again(file);
  ASSERT_TRUE(again.ok()) << again.error;
  const DemoDealerClient client = again.client();
  EXPECT_EQ(app::test::lots(client)[car], driven);
  const json page = client.detail(client.signIn(kDemoDealerLogin, kDemoDealerPassword), "/ChannelData/GetAuctionDetail.ashx", car);
  EXPECT_EQ(page.value("data", json::object()).value("auctionCount", json()), detail.value("auctionCount", json()));
}

}  // namespace
}  // namespace demo::stored_ranges_test
