// The demo marketplace's my-cars lists of a signed-in dealer: the cars followed, bid on and bought,
// twenty a page after a cursor, and the cars sold on by page number, from the one car catalogue.
//
// The server checks the session, that "req" is a JSON object and that its vendor id is the signed-
// in dealer's; a followed list follows the catalogue's follow marks, so an unfollow through the
// follow toggle takes the car off the list. A load with a current publish id (and page "0") answers
// the rows from the start through that car, with its row as "index" and the pages they fill as
// "currentPage". "ticks" is the server's time in the form of the tender stop times.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The refusal text of a list request whose "req" is not as the client sends it.
inline constexpr char kMyCarsBadRequestText[] = "请求参数错误";

// The followed-list record of a car (the keys of the client's followed-car record).
nlohmann::json followedCarJson(const CarCatalogue& catalogue, const CatalogueCar& car, const std::string& userId,
                               const std::string& now);

// The rows of a dealer's four lists, in the order the list endpoints page them; the personal
// centre counts the same rows, so its figures are what the lists hold. `userId` and `vendorId` are
// the dealer's profile ids as text; `now` is the server time the rows carry (only stamped in). A
// car without plates has the plate text "0" in these rows; a car the dealer bought offers
// ("promotions") its order's voucher only while the order waits for payment.
// The cars followed and still on sale.
std::vector<nlohmann::json> followedCarRows(const CarCatalogue& catalogue, const std::string& userId,
                                            const std::string& now);
// The cars bid on, live and ended.
std::vector<nlohmann::json> bidCarRows(const CarCatalogue& catalogue, const std::string& userId, const std::string& now);
// The cars bought, in every delivery state.
std::vector<nlohmann::json> boughtCarRows(const CarCatalogue& catalogue, const std::string& userId);
// The cars the dealer (by vendor id) sold on, the latest sale first (the sold list's records).
std::vector<nlohmann::json> soldCarRows(const CarCatalogue& catalogue, const std::string& vendorId);

// The bought list's tabs ("after"): "0" all, "1" delivering, "2" complete, "3" disputed.
const std::vector<std::string>& boughtListTabs();

// The followed, bid-on and bought lists page after a cursor ("splitPoint") or, coming back from a
// car's page, through that car ("currentPublishId" with "currentPage" "0"); a cursor car that has
// left the list since is placed where it stood (see ListCursor).
// Marks the demo dealer's followed cars, gives the demo dealer earlier purchases (ended copies of
// every fourth car, each with its order, in every delivery state) and registers:
//   POST "/MyBookmarked/MyAttention.ashx"   the followed cars (list, "violation" and "filterCount" forms)
//   POST "/MyBookmarked/MyCarBid.ashx"      the cars bid on
//   POST "/MyBookmarked/MyCarBuy.ashx"      the cars bought ("after" 0 all, 1 delivering, 2 complete, 3 disputed)
//   POST "/increment/GetSelledCarList.ashx" the cars sold on (page numbers, "token" checked)
//   GET  "/m/Order/DeliverySchedule.aspx"   an order's delivery progress ("orderid")
//   GET  "/m/HtmlPage/DisputeRules.html"    the rules of a delivery dispute
void installMyCarsEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
