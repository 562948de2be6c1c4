// How the demo marketplace's state is written out as JSON and read back (see MarketStore): each
// kind of record names its members once, in one list that serves both directions, so a member
// added to a record is kept as soon as it is added to its list.
//
//   constexpr auto kOrderMembers = [](auto& order, auto&& member) {
//     member("serial", order.serial);
//     member("paid", order.paid);
//   };
//   json out = snapshot::write(order, kOrderMembers);
//   snapshot::read(out, order, kOrderMembers);
//
// A member missing from what is read keeps the value it has (a file written before the member
// was added reads as the seed has it); a member of the wrong type throws nlohmann::json's error. A
// whole number is read whole or refused: one that is not whole (1.5) or that its member cannot hold
// (2^33 in an int, 2^64-1 in an int64_t) throws std::out_of_range rather than being cut to fit.
// An optional member is its value, or null when it has none.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace demo::snapshot {

// A stored number as the whole number type T, checked: not a number throws nlohmann::json's type
// error; a number that is not whole, or that T cannot hold, std::out_of_range naming `name`.
template <typename T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
T whole(const nlohmann::json& in, const std::string& name = "number") {
  using Limits = std::numeric_limits<T>;
  auto refuse = [&] { return std::out_of_range("a stored " + name + " is out of range"); };
  if (in.is_number_unsigned()) {
    const auto value = in.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(Limits::max())) throw refuse();
    return static_cast<T>(value);
  }
  if (in.is_number_integer()) {
    const auto value = in.get<std::int64_t>();
    if (value < 0 ? (!Limits::is_signed || value < static_cast<std::int64_t>(Limits::min()))
                  : static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(Limits::max())) {
      throw refuse();
    }
    return static_cast<T>(value);
  }
  if (in.is_number_float()) {
    // Whole and within [min, max]: max + 1 is a power of two, exact as a double.
    const double value = in.get<double>();
    const double above = std::ldexp(1.0, Limits::digits);
    if (!(value == std::trunc(value) && value >= static_cast<double>(Limits::min()) && value < above)) throw refuse();
    return static_cast<T>(value);
  }
  throw nlohmann::json::type_error::create(302, "a stored " + name + " is not a number", &in);
}

// A number served as an int (seconds left, a count worked out from stored moments): the nearest
// int, so that a moment far off (a damaged or hand-made file) reads as the furthest an int tells
// rather than as whatever the conversion makes of it; not a number reads 0.
inline int toInt(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// A member's value as JSON and back, by its type.
template <typename T>
void put(nlohmann::json& out, const T& value) {
  out = value;
}
template <typename T>
void put(nlohmann::json& out, const std::optional<T>& value) {
  if (value) {
    put(out, *value);
  } else {
    out = nullptr;
  }
}
template <typename T>
void take(const nlohmann::json& in, T& value);
template <typename T>
void take(const nlohmann::json& in, std::optional<T>& value) {
  if (in.is_null()) {
    value.reset();
  } else {
    T read{};
    take(in, read);
    value = std::move(read);
  }
}
template <typename T>
void take(const nlohmann::json& in, std::vector<T>& values) {
  if (!in.is_array()) throw nlohmann::json::type_error::create(302, "a stored list is not an array", &in);
  std::vector<T> read;
  read.reserve(in.size());
  for (const auto& item : in) {
    T value{};
    take(item, value);
    read.push_back(std::move(value));
  }
  values = std::move(read);
}
template <typename V>
void take(const nlohmann::json& in, std::map<std::string, V>& values) {
  if (!in.is_object()) throw nlohmann::json::type_error::create(302, "a stored map is not an object", &in);
  std::map<std::string, V> read;
  for (const auto& [key, item] : in.items()) take(item, read[key]);
  values = std::move(read);
}
template <typename T>
void take(const nlohmann::json& in, T& value) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    value = whole<T>(in);
  } else if constexpr (std::is_enum_v<T>) {
    // Read through its number's checks: a kind far past any (1e300, 2^32) is refused rather than
    // converted to whatever the cast makes of it. Whether the number names one of the kinds is
    // the record's own check.
    value = static_cast<T>(whole<std::underlying_type_t<T>>(in, "kind"));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!in.is_number()) throw nlohmann::json::type_error::create(302, "a stored number is not a number", &in);
    value = in.get<T>();
  } else {
    in.get_to(value);
  }
}

template <typename T, typename Members>
nlohmann::json write(const T& value, const Members& members) {
  nlohmann::json out = nlohmann::json::object();
  members(value, [&out](const char* name, const auto& member) { put(out[name], member); });
  return out;
}

template <typename T, typename Members>
void read(const nlohmann::json& in, T& value, const Members& members) {
  if (!in.is_object()) throw nlohmann::json::type_error::create(302, "a stored record is not an object", &in);
  members(value, [&in](const char* name, auto& member) {
    const auto found = in.find(name);
    if (found == in.end()) return;
    // A number outside what its member holds is refused by the member's name.
    try {
      take(*found, member);
    } catch (const std::out_of_range&) {
      throw std::out_of_range(std::string("a stored ") + name + " is out of range");
    }
  });
}

// A stored count that only grows (the numbers given to sessions, coupons, orders, records): a
// whole number from 0 up to what a JSON number holds exactly, so that it never wraps to give a
// number twice.
inline constexpr std::uint64_t kMostCount = std::uint64_t{1} << 53;
inline std::uint64_t counter(const nlohmann::json& in, const std::string& name) {
  const auto value = whole<std::uint64_t>(in, name);
  if (value > kMostCount) throw std::out_of_range("a stored " + name + " is out of range");
  return value;
}

// A list of records, each by its members.
template <typename T, typename Members>
nlohmann::json writeAll(const std::vector<T>& values, const Members& members) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& value : values) out.push_back(write(value, members));
  return out;
}

// Runs each(i) for every i below `count`, on every processor at once when there are enough: a
// file of a long history holds thousands of records, and a restarted marketplace answers nothing
// until they are read. Each i is run once; what one throws is thrown here, the lowest i's when
// several throw, so a damaged file is told the same way however the work was shared.
template <typename Each>
void atOnce(std::size_t count, const Each& each) {
  constexpr std::size_t kLeastPerThread = 256;  // below this a thread costs more than it saves
  const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                                    count / kLeastPerThread + 1);
  std::vector<std::exception_ptr> thrown(threads);
  std::vector<std::size_t> thrownAt(threads, count);
  auto share = [&](std::size_t first) {
    for (std::size_t i = first; i < count; i += threads) {
      try {
        each(i);
      } catch (...) {
        thrown[first] = std::current_exception();
        thrownAt[first] = i;
        return;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t first = 1; first < threads; ++first) {
    try {
      helpers.emplace_back(share, first);
    } catch (const std::system_error&) {
      share(first);  // no thread to be had: this one does that share too
    }
  }
  share(0);
  for (auto& helper : helpers) helper.join();
  const auto lowest = std::min_element(thrownAt.begin(), thrownAt.end());
  if (*lowest < count) std::rethrow_exception(thrown[static_cast<std::size_t>(lowest - thrownAt.begin())]);
}

template <typename T, typename Members>
std::vector<T> readAll(const nlohmann::json& in, const Members& members, const T& blank = T{}) {
  if (!in.is_array()) throw nlohmann::json::type_error::create(302, "a stored list is not an array", &in);
  std::vector<T> values(in.size(), blank);
  atOnce(values.size(), [&](std::size_t i) { read(in[i], values[i], members); });
  return values;
}

// What the marketplace stores, each value's range written once, here. Both sides use it: what
// makes a value (a request, the control, the live sales) keeps within it, refusing what would
// carry a value past it, and what reads the file back refuses a value outside it as damaged, with
// std::out_of_range naming it, as a record of the wrong type is refused. So a file the marketplace
// wrote always opens again, and one it could not have written never does.
//
//   value                       range                    made by
//   a price, bid or tender      0 .. kMostHundreds       the seed, bids (control, endpoint, rivals, load), tenders
//   a bid count (round, car)    0 .. kMostBids           one a bid: a bid raises the price by at least a hundred
//   a car's photo count         0 .. kMostPhotos         the seed
//   a moment or span (seconds)  ±kMostSeconds            the clocks
//   one on the market's clock   0 .. kMostClockSeconds   the live sales, the clock's moves
//   a count that only grows     0 .. kMostCount          the numbers given to sessions, orders, records
//   a deposit or a top-up       0 .. kMostFigureFen,     top-ups, holds, tips
//                               a record kMostRecordFen
//   a kind or a state           its own kinds            the code that names them
//   a car's id (publish, source) 0 .. kMostCarId,         the seed, each listing the sales add
//                               digits in a text         (none once the next id would pass it)
//
// Every stored member, of every record, with its range: StoredMember (StoredRanges.h).
inline constexpr int kMostHundreds = 1'000'000;  // a price of a hundred million yuan, in hundreds
// What an order comes to at most: a price at its most with its fees (each at most a price).
inline constexpr int kMostPayHundreds = 4 * kMostHundreds;
inline constexpr int kMostBids = kMostHundreds;
inline constexpr int kMostPhotos = 1000;
inline constexpr double kMostSeconds = 1e11;     // a moment or span, some three thousand years
// A moment on the marketplace's clock (a round's times, the clock itself): half of what a stored
// moment holds, so that a wall time worked out from one (the wall at the save, and how far the
// moment lies from the clock) stays within kMostSeconds. The clock is moved no further.
inline constexpr double kMostClockSeconds = kMostSeconds / 2;
// A deposit record moves at most what a top-up can (12 digits of fen); a deposit holds at most a
// million records, and so its figures stay far within what int64_t holds.
inline constexpr std::int64_t kMostRecordFen = 999'999'999'999;
inline constexpr std::size_t kMostRecords = 1'000'000;
inline constexpr std::int64_t kMostFigureFen = kMostRecordFen * static_cast<std::int64_t>(kMostRecords);
// A car's publish and source ids, read as numbers: the sales number each listing they add after
// the highest id kept (a publish id one on, a source id three on) and add none past this. A new
// car is drawn from its publish id's place in the sales' numbering, in int arithmetic that takes
// it a hundred and twenty times over (its tender period), so ids stay well within that.
inline constexpr long long kMostCarId = 9'999'999;
// The kinds of deposit record (as the records page's table names them), and the payment kind of
// a bid's hold.
inline constexpr int kTopUpRecord = 1;
inline constexpr int kFreezeRecord = 2;
inline constexpr int kReleaseRecord = 3;
inline constexpr int kPrizeRecord = 10;  // 代金券充值: a lottery prize paid back to the deposit
inline constexpr int kTipRecord = 16;
inline constexpr int kBidDepositRecord = 11;
template <typename T>
void within(const T& value, const T& low, const T& high, const std::string& name) {
  if (!(value >= low && value <= high)) throw std::out_of_range("a stored " + name + " is out of range");
}
template <typename T>
void within(const std::optional<T>& value, const T& low, const T& high, const std::string& name) {
  if (value) within(*value, low, high, name);
}
inline void price(int hundreds, const std::string& name) { within(hundreds, 0, kMostHundreds, name); }
template <typename T>
  requires std::is_arithmetic_v<T>
void moment(const T& seconds, const std::string& name) {
  within<double>(static_cast<double>(seconds), -kMostSeconds, kMostSeconds, name);
}
template <typename T>
void moment(const std::optional<T>& seconds, const std::string& name) {
  if (seconds) moment(*seconds, name);
}

// A digest of a record's members, far cheaper than writing it out: a store that finds a part's
// digest unchanged need not write the part again. A record kind nested in another needs a
// `feed(Digest&, const Kind&)` beside it (found by argument-dependent lookup).
class Digest {
 public:
  // Eight bytes at a time, and a long text in four lanes of them (a record's texts make up most
  // of what is fed).
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    if (size >= 32) {
      std::uint64_t lanes[4] = {value_, value_ ^ 0x243f6a8885a308d3ull, value_ ^ 0x13198a2e03707344ull,
                                value_ ^ 0xa4093822299f31d0ull};
      for (; size >= 32; p += 32, size -= 32) {
        for (int lane = 0; lane < 4; ++lane) {
          std::uint64_t word;
          std::memcpy(&word, p + 8 * lane, 8);
          lanes[lane] = mixed(lanes[lane], word);
        }
      }
      for (std::uint64_t lane : lanes) mix(lane);
    }
    for (; size >= 8; p += 8, size -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      mix(word);
    }
    if (size > 0) {
      // The few bytes left, with their count in the top byte they leave free.
      std::uint64_t word = 0;
      std::memcpy(&word, p, size);
      mix(word ^ (static_cast<std::uint64_t>(size) << 56));
    }
  }
  std::uint64_t value() const { return value_; }

 private:
  static std::uint64_t mixed(std::uint64_t value, std::uint64_t word) {
    value = (value ^ word) * 0x9e3779b97f4a7c15ull;
    return value ^ (value >> 29);
  }
  void mix(std::uint64_t word) { value_ = mixed(value_, word); }

  std::uint64_t value_ = 14695981039346656037ull;
};

template <typename T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void feed(Digest& digest, T value) {
  digest.bytes(&value, sizeof value);
}
inline void feed(Digest& digest, const std::string& text) {
  feed(digest, text.size());
  digest.bytes(text.data(), text.size());
}
template <typename T>
void feed(Digest& digest, const std::optional<T>& value) {
  feed(digest, value.has_value());
  if (value) feed(digest, *value);
}
template <typename T>
void feed(Digest& digest, const std::vector<T>& values) {
  feed(digest, values.size());
  for (const auto& value : values) feed(digest, value);
}
template <typename K, typename V>
void feed(Digest& digest, const std::map<K, V>& values) {
  feed(digest, values.size());
  for (const auto& [key, value] : values) {
    feed(digest, key);
    feed(digest, value);
  }
}

template <typename T, typename Members>
void feedMembers(Digest& digest, const T& value, const Members& members) {
  members(value, [&digest](const char*, const auto& member) { feed(digest, member); });
}

// What a store asks of a part whose records it keeps one by one, so that a save costs what changed
// rather than all that was ever kept.
//  - Whether it still holds the record `key` of the list `list` (a JSON pointer within the part)
//    as it was when its digest was `digest`: such a record is written as heldRecord(key) instead of
//    whole. Equal digests stand for equal records.
//  - For a part that tracks its own changes: whether it holds the list `list` as the part told it
//    in the save `toldIn` (a number this store gave, see `save`; kToldAtRestore for a list as the
//    store read it back). Then the part may write the list as listChanges(): the records changed
//    since, and its keys only when they changed. Whatever the answer, the part has told the list in
//    `save` once it wrote it; it asks with that number next time.
struct Unchanged {
  std::function<bool(const std::string& list, const std::string& key, std::uint64_t digest)> record;
  std::function<bool(const std::string& list, std::uint64_t toldIn)> list = {};
  std::uint64_t save = 0;

  explicit operator bool() const { return static_cast<bool>(record); }
  bool operator()(const std::string& list, const std::string& key, std::uint64_t digest) const {
    return record && record(list, key, digest);
  }
  bool holdsList(const std::string& name, std::uint64_t toldIn) const { return list && list(name, toldIn); }
  // The same questions of a part kept within another, at `prefix` within it.
  Unchanged within(const std::string& prefix) const {
    Unchanged inner{nullptr, nullptr, save};
    if (record) inner.record = [outer = record, prefix](const std::string& l, const std::string& k, std::uint64_t d) { return outer(prefix + l, k, d); };
    if (list) inner.list = [outer = list, prefix](const std::string& l, std::uint64_t told) { return outer(prefix + l, told); };
    return inner;
  }
};
inline constexpr char kHeldMember[] = "@held";
inline nlohmann::json heldRecord(const std::string& key) { return {{kHeldMember, key}}; }
// The save a list was told in when it is what the store read back at the start.
inline constexpr std::uint64_t kToldAtRestore = ~std::uint64_t{0};
// A list written as what changed since the store last held it: `records` by key (each whole), and
// `keys`, every key in order, when a record went since, or came to an ordered list (else they are
// as they were, with those of `records` added).
inline constexpr char kChangesMember[] = "@changes";
inline nlohmann::json listChanges(nlohmann::json records, std::optional<std::vector<std::string>> keys) {
  nlohmann::json changes = {{kChangesMember, true}, {"records", std::move(records)}};
  if (keys) changes["keys"] = std::move(*keys);
  return changes;
}

// What changed in a part's list since it was last told to a store: the keys of the records that
// changed or went, whether a record came or went, and the save the list was told in.
class ChangeLog {
 public:
  void changed(const std::string& key) { changed_.insert(key); }
  void keysChanged() { keysChanged_ = true; }
  // As a store read the list back: nothing to tell but the records in `changed`.
  void restored(std::unordered_set<std::string> changed = {}) {
    changed_ = std::move(changed);
    keysChanged_ = false;
    toldIn_ = kToldAtRestore;
  }
  // Whether the store asking holds the list `list` as it was last told: then only the changes
  // need telling.
  bool heldBy(const Unchanged& unchanged, const std::string& list) const { return unchanged.holdsList(list, toldIn_); }
  bool changedSince(const std::string& key) const { return changed_.count(key) != 0; }
  const std::unordered_set<std::string>& changedKeys() const { return changed_; }
  bool keysChangedSince() const { return keysChanged_; }
  // The list was written for the store asking (when it asks for lists): changes count from now.
  void told(const Unchanged& unchanged) {
    if (!unchanged.list) return;
    changed_.clear();
    keysChanged_ = false;
    toldIn_ = unchanged.save;
  }

 private:
  std::unordered_set<std::string> changed_;
  bool keysChanged_ = true;
  std::uint64_t toldIn_ = 0;
};

// Bytes that need not be UTF-8 (a stored picture), as lower-case hex text, and back.
std::string hexOf(const std::string& bytes);
std::string bytesOfHex(const std::string& hex);  // throws std::invalid_argument for bad hex

}  // namespace demo::snapshot
