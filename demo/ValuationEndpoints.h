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
#include <string>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The price of a trim as the demo prices it, in 10,000 yuan, for a car first registered in
// `registrationYear`, valued in `valuationYear`, in mileage band 1..6 and in `cityId`;
// `sourceFactor` tells the sources apart. None for an unknown trim.
std::optional<double> demoValuation(const std::string& trimId, int registrationYear, int valuationYear, int band,
                                    const std::string& cityId, double sourceFactor);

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
// The first trim of a car's model: its series by name, else the brand's name and the series' (the
// catalogue writes "哈弗H6" where a listing says "哈弗" and "H6").
std::optional<DemoTrim> demoTrimOfModel(const std::string& brandName, const std::string& seriesName);
std::optional<DemoTrim> demoTrim(const std::string& trimId);
// The names behind the car-choice page's ids: a brand's "modelid", a series' "carmodelid".
std::optional<std::string> demoBrandNameOfModelId(const std::string& modelId);
std::optional<std::string> demoSeriesNameOfCarModelId(const std::string& carModelId);

// `cars`: the catalogue whose my-cars lists the dealer's car counts count (none: no counts).
void installValuationEndpoints(Server& server, const std::shared_ptr<CoreMarket>& market,
                               std::shared_ptr<CarCatalogue> cars = nullptr);

}  // namespace demo
