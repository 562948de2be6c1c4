/*
 * Finds where a paged list resumes with one read of the catalogue. The cursor car is collected
 * even when the list refuses it, sorted among the others, located, and then removed if refused.
 * CursorPlace turns the resulting index and its left flag into page and rebuild bounds.
 */
#include "demo/ListCursor.h"

#include <algorithm>

namespace demo {

const std::vector<std::string>& cursorListPaths() {
  static const std::vector<std::string> paths = {kCarListPath,       kLikedListPath, kSubscriptionListPath,
                                                 kFollowedListPath,  kBidListPath,   kBoughtListPath};
  return paths;
}

CatalogueCar asListed(CatalogueCar car) {
  if (car.state == "2") {
    // Every round that ends has bid: it ran out as the bidding car with the least time left.
    car.state = "3";
    car.bidSeconds = 0;
    car.bidEndsAt.reset();
  }
  return car;
}

std::optional<std::size_t> CursorPlace::through() const {
  if (!at) return std::nullopt;
  // With at = 4, a listed car gives 5, counting its own row; a departed one gives 4, as row 4 now
  // holds its successor.
  return left ? *at : *at + 1;
}

std::size_t CursorPlace::after(std::size_t rows) const { return through().value_or(rows); }

CursorList readWithCursor(const CarCatalogue& catalogue, const CarTest& keep,
                          const std::function<void(std::vector<CatalogueCar>&)>& order, const std::string& cursor,
                          const CarTest& listedNow) {
  CursorList list;
  bool cursorKept = false;
  list.cars = catalogue.carsWhere([&](const CatalogueCar& car) {
    const bool kept = keep(car);
    if (car.publishId != cursor || cursor.empty()) return kept;
    cursorKept = kept;
    return true;
  });
  auto isCursor = [&](const CatalogueCar& car) { return !cursor.empty() && car.publishId == cursor; };
  if (listedNow) {
    std::erase_if(list.cars, [&](const CatalogueCar& car) {
      if (listedNow(car)) return false;
      if (!isCursor(car)) return true;
      // Passed keep but fails now: it stays only to be sorted, then goes as a departed car.
      cursorKept = false;
      return false;
    });
  }
  // Must precede the sort, so that order sees the restored keys.
  if (!cursorKept) {
    for (auto& car : list.cars)
      if (isCursor(car)) car = asListed(std::move(car));
  }
  if (order) order(list.cars);
  const auto at = std::find_if(list.cars.begin(), list.cars.end(), isCursor);
  if (at == list.cars.end()) return list;
  // Taken before the erase, which invalidates the iterator; the index then names the next car, or
  // equals the size if none follows.
  list.at = static_cast<std::size_t>(at - list.cars.begin());
  if (!cursorKept) {
    list.left = true;
    list.cars.erase(at);
  }
  return list;
}

}  // namespace demo
