// The valuation's and the lookups' endpoints of the demo marketplace: the car catalogue (brands in
// letter groups with logos, series by maker, trims by model year), the valuation and violation
// cities, the dealer's car counts and the streamed price list.
//
// The catalogue, counts and prices check their salted "token"; the city lists check the session.
// The price list answers with its head at once and then each source's message, with its separator,
// in pieces over about two seconds; the CutShort fault hangs up after two messages.
#pragma once

#include <memory>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// One valuation source's figures for a car, in 10,000 yuan: retail (b2c), trade (b2b) and trade-in
// (c2b), each to two decimals.
struct DemoQuote {
  std::string source;
  double retail = 0, trade = 0, tradeIn = 0;
};

// The mileage band (1..6) the valuation form sends for a mileage in 10,000 km ("8.62"): up to 1, 3,
// 6, 10, 20 and beyond.
int demoMileageBand(const std::string& mile);

// What each source values a car of the trim at, as the price list serves it: first registered in
// the month of `registration` ("2014-7-1", "2014-07"), in mileage band 1..6 and in `cityId`, valued
// at `at` on the demo's clock. None for an unknown trim.
std::vector<DemoQuote> demoValuationQuotes(const std::string& trimId, const std::string& registration, int band,
                                           const std::string& cityId, std::time_t at);

// What the market says a listed car is worth at `at` on the demo's clock, in hundreds of yuan: the
// highest retail figure of the sources for its own trim, valued as the client values a listed car
// (registered on the first of its registration month, this month when it has no plates, in its
// mileage band and its city); its reserve price where the catalogue has no trim for it.
int demoMarketValueHundreds(const CatalogueCar& car, std::time_t at);

// Registers:
//   POST "/increment/getmodels.ashx"                   brands ("token")
//   POST "/increment/getmodelserials.ashx"             series of a brand ("token", "modelname")
//   POST "/increment/getserialtrims.ashx"              trims ("token", "modelname", "serialid", "serialname")
//   POST "/increment/partner_car/get_area_list.ashx"   valuation cities ("sessionid")
//   POST "/queryservices/getcitys.ashx"                violation cities with need flags ("sessionid")
//   POST "/increment/GetCarCount.ashx"                 the dealer's car counts ("token", "dealer_id")
//   POST "/increment/GetPriceListAsync.ashx"           the streamed prices
//   GET  "/Images/brands/logo.png", "/Images/valuation/<source>.png"   pictures
// A trim of the catalogue the car-choice page serves: the first trim of the series of that name
// (the lookups and the followed cars use it), or the trim of that id.
struct DemoTrim {
  std::string id, name, brand, seriesName, year;
};
std::optional<DemoTrim> demoTrimOfSeries(const std::string& seriesName);
// The trim of a listed car's own model, under its series found by name, else by the brand's name
// and the series' (the catalogue writes "哈弗H6" where a listing says "哈弗" and "H6"). None when the
// catalogue has no such series.
std::optional<DemoTrim> demoTrimOfCar(const CatalogueCar& car);
std::optional<DemoTrim> demoTrim(const std::string& trimId);
// The names behind the car-choice page's ids: a brand's "modelid", a series' "carmodelid".
std::optional<std::string> demoBrandNameOfModelId(const std::string& modelId);
std::optional<std::string> demoSeriesNameOfCarModelId(const std::string& carModelId);

// `cars`: the catalogue whose my-cars lists the dealer's car counts count (none: no counts).
void installValuationEndpoints(Server& server, const std::shared_ptr<CoreMarket>& market,
                               std::shared_ptr<CarCatalogue> cars = nullptr);

}  // namespace demo
