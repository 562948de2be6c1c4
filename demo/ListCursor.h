// How a list of cars paged by a cursor goes on from its cursor car: the last row the dealer has
// (the next page, and the car list's rebuild of the rows he had), or the car he opened (the
// rebuild of the pages through it on coming back from its page).
//
// The marketplace moves on between two requests: by the next one the cursor car may have left
// the list (its round ended unsold, dealt or waiting for its seller; the dealer unfollowed it; its
// delivery moved on). Such a car is placed where the list's own order puts it by the keys it had
// while listed (asListed), so that the next page goes on with the cars that stood after it and a
// rebuild gives the rows up to it; the list ends only after its last car. Every list that pages
// by a cursor reads its cars through readWithCursor, and pages them from the place it tells.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"

namespace demo {

// The paths of the lists the demo pages by a cursor: the car list (选车), the liked cars, the
// subscription list, and the dealer's followed, bid-on and bought cars. Their routes are
// registered under these names.
inline constexpr char kCarListPath[] = "/ChannelData/GetAuctionList.ashx";
inline constexpr char kLikedListPath[] = "/ChannelData/GetFavouriteAuctionList.ashx";
inline constexpr char kSubscriptionListPath[] = "/ChannelData/Subscribe.ashx";
inline constexpr char kFollowedListPath[] = "/MyBookmarked/MyAttention.ashx";
inline constexpr char kBidListPath[] = "/MyBookmarked/MyCarBid.ashx";
inline constexpr char kBoughtListPath[] = "/MyBookmarked/MyCarBuy.ashx";
const std::vector<std::string>& cursorListPaths();

// `car` with the keys it had while a list held it: a car whose round has ended (unsold, dealt, or
// waiting for its seller) as the bidding car it was when its countdown ran out, bidding with no
// time left; any other car (one still on sale, not yet bidding or bidding) as it reads.
CatalogueCar asListed(CatalogueCar car);

// Where a list's cursor car stands among the list's rows.
struct CursorPlace {
  // The cursor car's row; for a car that has left the list, the row of the first car after its
  // place (the count of the cars before it). None when no car has the cursor's publish id.
  std::optional<std::size_t> at;
  bool left = false;  // the cursor car is not one of the rows

  // The rows a rebuild through the cursor car gives: through a listed car, up to a left car's
  // place; none for an unknown cursor.
  std::optional<std::size_t> through() const;
  // The row a page after the cursor starts at, of a list of `rows` rows: the one after a listed
  // car, a left car's place; past the end for an unknown cursor.
  std::size_t after(std::size_t rows) const;
};

// A list's cars in its order, and where its cursor car stands among them.
struct CursorList : CursorPlace {
  std::vector<CatalogueCar> cars;

  std::size_t after() const { return CursorPlace::after(cars.size()); }
};

// The list's cars, as `keep` (under the catalogue's lock, on each car as kept) takes them and
// `listedNow` (when given, on each car as it reads now) keeps them, put in the list's order by
// `order` (given them in the catalogue's order; none keeps that order). The car `cursor` names,
// when the list does not take it, is read with them asListed, ordered among them by the same
// `order`, and taken out again where it stood.
using CarTest = std::function<bool(const CatalogueCar&)>;
CursorList readWithCursor(const CarCatalogue& catalogue, const CarTest& keep,
                          const std::function<void(std::vector<CatalogueCar>&)>& order, const std::string& cursor,
                          const CarTest& listedNow = nullptr);

}  // namespace demo
