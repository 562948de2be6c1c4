// A sale of the demo marketplace: the cars of one city session whose bidding starts on one day, as
// the hall lists them in one row. A session's cars make a sale for each day their bidding starts
// on, and each day's small circle (its partner cars, "车商圈") holds them instead of its day's
// sale. Every car on sale is in exactly one sale, which the hall row counts, the list it opens
// lists, the car page titles (its name, the car's place i and the count N) and its previous and
// next cars walk, all in one order: that of the publish ids, the order of the session's links.
//
// A sale is named by what the turn of the day does not change: its session and its day. A list
// opened before midnight and read again after it lists the same cars, the car page the same
// place; only the sale's name moves on with the marketplace's clock: tomorrow's sale ("明日专场")
// is the session's own once its day has come.
#pragma once

#include <ctime>
#include <string>

#include "demo/CarCatalogue.h"

namespace demo {

struct Sale {
  // The kinds of hall row a sale makes, as of a moment: its day and whether it is a small circle.
  enum class Kind { Today, Tomorrow, CircleToday, CircleTomorrow };
  static constexpr Kind kKinds[] = {Kind::Today, Kind::Tomorrow, Kind::CircleToday, Kind::CircleTomorrow};

  std::string chanelId;  // the session
  std::string day;       // "2026-12-17": the day its cars' bidding starts, on the marketplace's clock
  bool circle = false;   // the partner cars' small circle

  // The id the hall row gives it and the car lists get back as their "channelID": the session's
  // channel id and the sale's day ("71-20261217"), marked "-p" for a small circle ("71-20261217-p").
  std::string id() const;
  // Whether the sale's day is after the day of `now` (wall time on the marketplace's clock).
  bool tomorrow(std::time_t now) const;
  Kind kind(std::time_t now) const;
  // Its name as of `now`, as the hall row and the car page's title give it: the session's own
  // name (`sessionName`) for a sale of today or before, the city's "明日专场" for a later one, the
  // city's "车商圈" (`cityName`) for a small circle.
  std::string name(const std::string& sessionName, const std::string& cityName, std::time_t now) const;

  // The sale a car is in, whether on sale or not: that of the day its bidding starts (an ended
  // car's, the day its bidding ran).
  static Sale of(const CatalogueCar& car);

  bool operator==(const Sale&) const = default;
};

// The text of a kind of hall row ("today", "tomorrow", "circle today", "circle tomorrow").
const char* kindName(Sale::Kind kind);

// The order of a sale's cars: whether `a` comes before `b` (their publish ids as numbers).
bool comesBeforeInSale(const CatalogueCar& a, const CatalogueCar& b);

}  // namespace demo
