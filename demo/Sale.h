// A sale of the demo marketplace: the cars of one city session on sale for one day, as the hall
// lists them in one row. A session's cars make up to four sales: today's (its cars bidding now or
// whose bidding starts today), tomorrow's (those whose bidding starts after today, "明日专场"), and
// each day's small circle (its partner cars, "车商圈"), which holds them instead of its day's
// sale. Every car on sale is in exactly one sale, which the hall row counts, the list it opens
// lists, the car page titles (its name, the car's place i and the count N) and its previous and
// next cars walk, all in one order: that of the publish ids, the order of the session's links.
//
// Which sale a car is in is read at the moment asked, on the marketplace's clock: a car of
// tomorrow's sale is in today's once the day turns.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "demo/CarCatalogue.h"

namespace demo {

struct Sale {
  std::string chanelId;  // the session
  bool tomorrow = false;
  bool circle = false;   // the partner cars' small circle

  // The id the hall row gives it and the car lists get back as their "channelID": the session's
  // channel id for today's sale ("71"), marked "-1" for tomorrow's ("71-1") and "-p" for a
  // small circle ("71-p", "71-1-p").
  std::string id() const;
  // Its name, as the hall row and the car page's title give it: the session's own name for
  // today's sale, the city's "明日专场" for tomorrow's, the city's "车商圈" for a small circle.
  // `sessionName` is the session's name, `cityName` its city's.
  std::string name(const std::string& sessionName, const std::string& cityName) const;

  // The sale a car is in as of `now` (wall time on the marketplace's clock), whether on sale or
  // not: an ended car is in the sale of the day its bidding ran.
  static Sale of(const CatalogueCar& car, std::time_t now);
  // The sale of a hall row's id; none for an id no sale has.
  static std::optional<Sale> fromId(const std::string& id);

  bool operator==(const Sale&) const = default;
};

// The order of a sale's cars: whether `a` comes before `b` (their publish ids as numbers).
bool comesBeforeInSale(const CatalogueCar& a, const CatalogueCar& b);

// Whether the car, bidding now or not, is in its session's sale of tomorrow (its bidding starts
// after today, `now` on the marketplace's clock) rather than today's.
bool inTomorrowsSale(const CatalogueCar& car, std::time_t now);

}  // namespace demo
