// The demo marketplace's endpoints for the personal centre and the more page: the dealer's
// figures, the notices, the U-coin shop, the CRM status of a mobile number (refusing a wrong "sn") and the help pages of the
// mobile web host ("常见问题", "车况等级", "关于我们").
#pragma once

#include <memory>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

class CarCatalogue;
class CouponMarket;
class MoneyMarket;

// Registers:
//   POST "/Activity/GetVendorInfo.ashx"     the session dealer's figures and car counts
//   POST "/crm/api_mobile/get_status"       the CRM status of "mobilephone"
//   POST "/Activity/GetPushNotificationList.ashx"   the notices, read marks per dealer: the seeded
//                                                   ones and one per order the dealer's deals made
//   POST "/Activity/PushNotificationLongIsRead.ashx" marks the "req" notice read
//   POST "/php/api/api_buyer_record/master_list"  the dealer's customer managers (signed "sn")
//   POST "/php/api/api_buyer_record/appraise"     rates a manager once a month (signed "sn"); a
//                                                 tip takes 100 from the dealer's deposit
//   POST "/php/api/api_buyer_record/cancel_change_master"   withdraws a change request (signed)
//   POST "/php/api/api_buyer_record/appraise_record_history" the ratings by month (signed)
//   GET "/m/Notice/*"                       the web notices' pages
//   GET "/share/m/Default.aspx"             the U-coin shop ("sessionId" in the query)
//   GET "/m/HtmlPage/CommonProblems.html"   the dealers' common questions
//   GET "/m/HtmlPage/Condition.html"        what the condition grades mean
//   GET "/m/HtmlPage/About.html"            about the marketplace
//   GET "/m/HtmlPage/Protocol.html"         the dealers' agreement, accepted at sign-up
//   GET the pages of "/m/HtmlPage/" and "/m/Order/DeliverySchedule.aspx" at the root as well
//       ("/HtmlPage/Protocol.html"), those of other areas included: install this after them
// With `coupons`, a dealer's coupon count is the number of unused coupons the coupon market holds
// for them (so a coupon taken at log-in shows in the centre); without, the seeded figure. The four
// car counts are the sizes of the dealer's my-cars lists built from `cars` (so following a car moves
// the followed count); without a catalogue the dealer holds no cars and they are zero.
// With `money`, a tip to a customer manager is paid from the dealer's deposit records; without, from
// the profile's figure alone.
void installCentreEndpoints(Server& server, std::shared_ptr<CoreMarket> core,
                            std::shared_ptr<CouponMarket> coupons = nullptr,
                            std::shared_ptr<CarCatalogue> cars = nullptr,
                            std::shared_ptr<MoneyMarket> money = nullptr);

}  // namespace demo
