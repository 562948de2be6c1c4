// The demo marketplace's car-discovery endpoints: the centre cities, the city info of a selection
// (counts, unread notices and home banners), the car list and the follow toggle.
//
// The car list serves the catalogue's cars that are still on sale, filtered by the "req" the client
// sends (cities; the hall row's sale, see Sale and inHallSale, in its order; small-circle cars),
// twenty a page after a publish-id cursor (see ListCursor: a cursor car that has left the list
// since is placed where it stood), "-1" once nothing follows. A "currentPage" of 0 asks for the
// rows again from the start up to and including the cursor's car, a page at least (the client
// rebuilding the rows it had before opening a car). A "req"
// that is not the JSON the client writes (keys missing or of the wrong type) is refused. Follows
// are the catalogue's own stakes, so a car followed here is followed on its car page too.
#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// A centre city as the list serves it.
struct DemoCenterCity {
  std::string id;
  std::string name;
  std::string shortName;
};

// The served centre cities: the eight the client has built in, and 西安, whose sale has no cars yet.
const std::vector<DemoCenterCity>& demoCenterCities();

// One car as the car list serves it to the dealer `userId` (its follow and bid marks are the
// dealer's).
nlohmann::json carListItemJson(const CarCatalogue& catalogue, const CatalogueCar& car, const std::string& userId);

// The option codes of the filter page, which a subscription's condition holds too: start price
// bands in ten thousand yuan, age bands in years counted from `year` (the marketplace's year now,
// yearAt its wall time), condition grades and the sale's kind (on site or online).
int yearAt(std::time_t wallTime);
bool priceMatches(const CatalogueCar& car, const std::string& code);
bool ageMatches(const CatalogueCar& car, const std::string& code, int year);
bool conditionMatches(const CatalogueCar& car, const std::string& code);
bool auctionTypeMatches(const CatalogueCar& car, const std::string& code);

// The refusal of a car list "req" that is not what the client writes.
inline constexpr char kCarListBadRequestText[] = "请求参数错误";

// One of a dealer's car-source preferences: a car matches when it is of one of the brands, in one
// of the price bands and of one of the condition grades (an empty list allows any).
struct LikedCarsPreference {
  using Map = std::map<std::string, std::vector<LikedCarsPreference>>;  // by user id
  std::vector<std::string> brandIds;
  std::vector<std::string> priceCodes;
  std::vector<std::string> conditionCodes;
};

// The sort codes the car list orders by ("0" the catalogue's or the sale's order), and those
// the liked list orders by.
const std::vector<std::string>& carListSortCodes();
const std::vector<std::string>& likedListSortCodes();

// The seeded preferences: the demo dealer has three; the other dealers have none.
const LikedCarsPreference::Map& seededLikedCarsPreferences();

// Registers:
//   POST "/ChannelData/GetCenterCityList.ashx"  the centre cities ("sessionid" may be empty)
//   POST "/ChannelData/GetBannerList.ashx"      counts and banners of "req" (names by ",", or 全国)
//   POST "/ChannelData/GetAuctionList.ashx"     the car list (cities, session, brand, series, price,
//                                               age, condition, sale kind, sort)
//   POST "/ChannelData/GetOnAuctioningBrand.ashx" the brands, manufacturers and series on sale in
//                                               the cities or session asked, by index letter, with
//                                               counts and the hot brands' places
//   POST "/ChannelData/GetFavouriteAuctionList.ashx" the cars on sale that match the dealer's
//                                               preferences ("12" followed first, "10" soonest
//                                               bidding first), paged as the car list, "3" when
//                                               asked past the last page
//   POST "/AuctionBid/AuctionAttention.ashx"    follows or unfollows a car
//   GET  "/m/Banner/*"                          the banners' pages
void installDiscoveryEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                               std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
