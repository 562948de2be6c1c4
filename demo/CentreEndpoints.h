// The demo marketplace's pages for the personal centre and the more page: the help pages of the
// mobile web host ("常见问题", "车况等级", "关于我们").
#pragma once

#include "demo/Server.h"

namespace demo {

// Registers:
//   GET "/m/HtmlPage/CommonProblems.html"   the dealers' common questions
//   GET "/m/HtmlPage/Condition.html"        what the condition grades mean
//   GET "/m/HtmlPage/About.html"            about the marketplace
void installCentreEndpoints(Server& server);

}  // namespace demo
