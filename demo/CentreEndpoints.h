// The demo marketplace's endpoints for the personal centre and the more page: the dealer's
// figures, the CRM status of a mobile number (refusing a wrong "sn") and the help pages of the
// mobile web host ("常见问题", "车况等级", "关于我们").
#pragma once

#include <memory>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// Registers:
//   POST "/Activity/GetVendorInfo.ashx"     the session dealer's figures and car counts
//   POST "/crm/api_mobile/get_status"       the CRM status of "mobilephone"
//   GET "/m/HtmlPage/CommonProblems.html"   the dealers' common questions
//   GET "/m/HtmlPage/Condition.html"        what the condition grades mean
//   GET "/m/HtmlPage/About.html"            about the marketplace
void installCentreEndpoints(Server& server, std::shared_ptr<CoreMarket> core);

}  // namespace demo
