// The vehicle lookups of the demo marketplace, on the main API host: the plate lookup, the
// violation query, the emission standard of a car model, the emission areas, a city's standard
// with its vehicle offices, and the cities accepting an emission level. Every one needs a live
// session.
//
//   POST "/queryservices/GetEngineVin.ashx"           "licensenumber": the seeded plates and every
//                                                      plated car of the catalogue; an unknown plate
//                                                      answers empty data
//   POST "/queryservices/trafficviolation.ashx"       "req" {city, hphm, hpzl "02", engineno,
//                                                      classno}: the plate's violations in that
//                                                      city; inner "result" 1 for a city that is
//                                                      not supported or a needed number missing or
//                                                      wrong
//   POST "/QueryServices/EmissionQueryForV3.ashx"     "req" {Code, CarTrimID, ...}: models matching
//                                                      the text, or the trim's model
//   POST "/QueryServices/QueryAreas.ashx"             provinces and cities
//   POST "/QueryServices/QueryEmissionByCity.ashx"    "req" the bare city code
//   POST "/QueryServices/QueryCityByEmission.ashx"    "req" "5", "4", "3" or "2"
//
// Seeded plates (京A12345 with three violations in 北京, 沪B67890 with two, the clean 粤B88888 of
// 深圳, 津C24680 of the unsupported 天津) are in kLookupPlates; the catalogue's cars answer with
// their own numbers and city.
#pragma once

#include <memory>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

inline constexpr char kLookupUnsupportedCityText[] = "该城市暂不支持违章查询";
inline constexpr char kLookupMissingNumberText[] = "车架号或发动机号不正确";

void installLookupEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
