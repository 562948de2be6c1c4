// A notice's page tells what the notice says, for every notice the list gives an address, and a
// home banner's page what the banner offers; an address no notice or banner has is not found.
#include <gtest/gtest.h>

#include <string>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::notice_page_test {
namespace {

using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

TEST(ANoticesPage, TellsWhatTheNoticeSays) {
  Server server;
  // The list, the sign-in and the pages all rest on this seed, so a failure here ends the test at
  // once.
  ASSERT_TRUE(applySeed(server, "default"));
  const DemoDealerClient client(server.port());
  const auto dealer = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  // A reply without data or list becomes an empty array instead of throwing, so the loop below
  // simply runs no rounds; the page count after it is what catches that.
  const json list = client.post("/Activity/GetPushNotificationList.ashx", {{"sessionId", dealer.session}})
                        .value("data", json::object())
                        .value("list", json::array());
  int pages = 0;
  for (const auto& notice : list) {
    const std::string address = textOf(notice, "redirectURI");
    // A notice may come without an address; it has no page to fetch and doesn't count.
    if (address.empty()) continue;
    SCOPED_TRACE(address);
    // rfind with position 0 matches only at the very start, so this means "begins with the
    // server's own base". It must hold before the next line cuts that many characters off to get
    // the path.
    ASSERT_EQ(address.rfind(server.baseUrl(), 0), 0u);
    const std::string path = address.substr(server.baseUrl().size());
    const auto page = app::test::call(server.port(), app::test::http::verb::get, path);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(textOf(notice, "messageTitle")), std::string::npos) << page.body;
    EXPECT_NE(page.body.find(textOf(notice, "sendTime")), std::string::npos) << page.body;
    // A page that merely echoed the requested path would show it in its body.
    EXPECT_EQ(page.body.find(path), std::string::npos) << "not its own address: " << page.body;
    ++pages;
  }
  // Without this, an empty list or one with no addresses would pass unchecked.
  EXPECT_GT(pages, 0);
  EXPECT_EQ(app::test::call(server.port(), app::test::http::verb::get, "/m/Notice/1.html").status, 404);
}

TEST(ABannersPage, TellsWhatTheBannerSays) {
  Server server;
  ASSERT_TRUE(applySeed(server, "default"));
  const DemoDealerClient client(server.port());
  const auto dealer = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const json banners = client.post("/ChannelData/GetBannerList.ashx", {{"sessionId", dealer.session}, {"req", "[]"}})
                           .value("data", json::object())
                           .value("innerBanner", json::array());
  // Guards the loop as the page count does for notices.
  ASSERT_FALSE(banners.empty());
  for (const auto& banner : banners) {
    const std::string address = textOf(banner, "data");
    SCOPED_TRACE(address);
    // No banner is skipped: one with an empty address fails here.
    ASSERT_EQ(address.rfind(server.baseUrl(), 0), 0u);
    const std::string path = address.substr(server.baseUrl().size());
    const auto page = app::test::call(server.port(), app::test::http::verb::get, path);
    EXPECT_EQ(page.status, 200);
    // The key is spelled "bannerTitel" in the reply, so correcting it here alone would break the
    // lookup.
    EXPECT_NE(page.body.find(textOf(banner, "bannerTitel")), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find(path), std::string::npos) << "not its own address: " << page.body;
  }
  EXPECT_EQ(app::test::call(server.port(), app::test::http::verb::get, "/m/Banner/99.html").status, 404);
}

}  // namespace
}  // namespace demo::notice_page_test
