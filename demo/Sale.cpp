#include "demo/Sale.h"

#include <string_view>

namespace demo {

namespace {

// What follows a session's channel id in the id of its sale of tomorrow, and of a small circle.
constexpr std::string_view kTomorrowMark = "-1";
constexpr std::string_view kCircleMark = "-p";

}  // namespace

bool inTomorrowsSale(const CatalogueCar& car, std::time_t now) {
  return car.state != "3" && localTimeTextAt(biddingStartOf(car, now), "%Y-%m-%d") > localTimeTextAt(now, "%Y-%m-%d");
}

bool comesBeforeInSale(const CatalogueCar& a, const CatalogueCar& b) {
  return a.publishId.size() != b.publishId.size() ? a.publishId.size() < b.publishId.size() : a.publishId < b.publishId;
}

std::string Sale::id() const {
  std::string id = chanelId;
  if (tomorrow) id += kTomorrowMark;
  if (circle) id += kCircleMark;
  return id;
}

std::string Sale::name(const std::string& sessionName, const std::string& cityName) const {
  if (circle) return cityName + "车商圈";
  if (tomorrow) return cityName + "明日专场";
  return sessionName;
}

Sale Sale::of(const CatalogueCar& car, std::time_t now) {
  return {car.chanelId, inTomorrowsSale(car, now), car.isPartner};
}

std::optional<Sale> Sale::fromId(const std::string& id) {
  Sale sale;
  std::string rest = id;
  if (rest.ends_with(kCircleMark)) {
    sale.circle = true;
    rest.resize(rest.size() - kCircleMark.size());
  }
  if (rest.ends_with(kTomorrowMark)) {
    sale.tomorrow = true;
    rest.resize(rest.size() - kTomorrowMark.size());
  }
  if (rest.empty()) return std::nullopt;
  sale.chanelId = rest;
  return sale;
}

}  // namespace demo
