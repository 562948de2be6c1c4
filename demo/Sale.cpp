/*
 * Works out which sale a car belongs to, and the sale's id, kind and name. The day is kept as text
 * and compared with the day of the moment passed in, so kind and name can change with time while
 * the id cannot.
 */
#include "demo/Sale.h"

#include <algorithm>
#include <string_view>

namespace demo {

namespace {

// What follows a sale's day in the id of a small circle.
constexpr std::string_view kCircleMark = "-p";

std::string dayOf(std::time_t at) { return localTimeTextAt(at, "%Y-%m-%d"); }

}  // namespace

bool comesBeforeInSale(const CatalogueCar& a, const CatalogueCar& b) {
  // A shorter id comes first, which orders digit strings without leading zeros as numbers: "99"
  // before "100".
  return a.publishId.size() != b.publishId.size() ? a.publishId.size() < b.publishId.size() : a.publishId < b.publishId;
}

std::string Sale::id() const {
  std::string digits;
  std::copy_if(day.begin(), day.end(), std::back_inserter(digits), [](char c) { return c >= '0' && c <= '9'; });
  std::string id = chanelId + "-" + digits;
  if (circle) id += kCircleMark;
  return id;
}

// Year-first dates compare as text in date order; any later day counts, not just the next.
bool Sale::tomorrow(std::time_t now) const { return day > dayOf(now); }

Sale::Kind Sale::kind(std::time_t now) const {
  if (circle) return tomorrow(now) ? Kind::CircleTomorrow : Kind::CircleToday;
  return tomorrow(now) ? Kind::Tomorrow : Kind::Today;
}

const char* kindName(Sale::Kind kind) {
  switch (kind) {
    case Sale::Kind::Today: return "today";
    case Sale::Kind::Tomorrow: return "tomorrow";
    case Sale::Kind::CircleToday: return "circle today";
    case Sale::Kind::CircleTomorrow: return "circle tomorrow";
  }
  return "";
}

std::string Sale::name(const std::string& sessionName, const std::string& cityName, std::time_t now) const {
  // Tested first, so a small circle keeps this name whatever its day.
  if (circle) return cityName + "车商圈";
  if (tomorrow(now)) return cityName + "明日专场";
  return sessionName;
}

Sale Sale::of(const CatalogueCar& car) { return {car.chanelId, dayOf(car.biddingStartsAt), car.isPartner}; }

}  // namespace demo
