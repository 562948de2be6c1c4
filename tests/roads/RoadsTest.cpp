// The main roads a dealer takes, driven on the built programs as a dealer drives them: the demo
// marketplace and the client in its console, each road on a marketplace and a data folder of its
// own, the screen's controls tapped through their handles. Each road checks a figure on the screen
// against the marketplace's own reply: its routes asked with the client's session, its control
// endpoint, and what the client's requests carried (its request log).
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/roads/OwnNetwork.h"
#include "tests/roads/Road.h"

namespace app::roads {
namespace {

using nlohmann::json;

// The figure after `caption` in a row's texts ("当前价 | 13.65 | 万元"); empty when none.
std::string figureAfter(const std::string& screen, const std::string& caption) {
  std::smatch m;
  if (!std::regex_search(screen, m, std::regex(caption + " \\| (-?[0-9.]+)"))) return {};
  return m[1];
}

// The requests the marketplace kept for `path`, oldest first.
json requestsTo(const std::string& path) {
  const auto kept = DemoMarket::get("/demo/requests?path=" + path).json();
  return kept.is_array() ? kept : json::array();
}

std::string text(const json& value);

// The car of the live car page opened last: the one its detail was asked for.
std::string openedCar() {
  const json asked = requestsTo("/ChannelData/GetAuctionDetail.ashx");
  return asked.empty() ? std::string() : text(asked.back()["fields"]["req"]);
}

std::string text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.is_null() ? std::string() : value.dump();
}

// The page `tap` opens shows the paragraph the marketplace serves at `path`.
void expectPageShows(Road& road, const std::string& path) {
  const std::string paragraph = Road::firstParagraph(path);
  ASSERT_FALSE(paragraph.empty()) << "the marketplace serves no paragraph at " << path;
  EXPECT_TRUE(road.console().awaitText(paragraph, 30)) << "the page of " << path << " never showed \"" << paragraph
                                                      << "\"\n"
                                                      << road.seen();
}

// A tab's page: a tap while a page still slides (the day's pop-up leaving, a sign-in's home coming)
// is dropped as a finger's would be, so the tab is tapped until it shows selected; the day's pop-up
// may come over home meanwhile.
bool openTab(Console& c, const std::string& tab) {
  return c.awaitScreen([&](const std::string& s) {
    if (s.find("(" + tab + ") selected") != std::string::npos) return true;
    c.closeDaysPopUp();
    if (const auto h = c.handle("(" + tab + ")"); !h.empty()) c.command("tap " + h);
    return false;
  });
}

void signInReachesHome(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  // Home counts the cars on sale in the chosen city as the marketplace does.
  const auto banners = road.ask("/ChannelData/GetBannerList.ashx", {{"req", "北京"}}).json();
  ASSERT_TRUE(banners.is_object() && banners.contains("data")) << banners.dump();
  const std::string count = text(banners["data"]["auctioningCarNum"]);
  EXPECT_TRUE(road.console().awaitText("(选车 | 共有" + count + "辆车)")) << road.seen();
}

// 选车, a car in its live round, 出价: the marketplace's price and leader move, and the page agrees.
void bidOnALiveCar(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  // A car of the dealer's city in its round (there may be others by now), each round long enough
  // for the road.
  ASSERT_EQ(DemoMarket::post("/demo/live-auction", {{"action", "start"}, {"publishId", "31002"}}).status, 200);
  const json rounds = DemoMarket::get("/demo/live-auction").json();
  for (const auto& live : rounds["cars"])
    if (text(live["phase"]) == "bidding")
      DemoMarket::post("/demo/live-auction", {{"action", "seconds"}, {"publishId", text(live["publishId"])}, {"seconds", "900"}});
  ASSERT_TRUE(c.tap("(选车 |")) << road.seen();
  ASSERT_TRUE(c.tap("正在竞价")) << road.seen();
  ASSERT_TRUE(c.awaitScreen([&](const std::string&) {
    if (!c.handle("(我知道了)").empty()) c.command("tap " + c.handle("(我知道了)"));
    return !c.handle("(出价)").empty();
  })) << road.seen();
  // The car the page is of: the one it asked the marketplace for.
  const std::string car = openedCar();
  ASSERT_FALSE(car.empty()) << road.seen();
  const json before = DemoMarket::liveCar(car);
  ASSERT_TRUE(before.is_object()) << "the marketplace lists no car " << car;
  ASSERT_TRUE(c.tap("(出价)")) << road.seen();
  // The bid went in: the round counts more bids, led by the dealer at a higher price (the rivals
  // bid on after it, not at once).
  const std::string dealer = road.signedInField("vendorId");
  json led;
  EXPECT_TRUE(holdsWithin(30, [&] {
    led = DemoMarket::liveCar(car);
    return led.value("bidCount", 0) > before.value("bidCount", 0) && text(led["finalTvaId"]) == dealer;
  })) << "the marketplace never had the dealer " << dealer << " lead: " << before.dump() << " then " << led.dump() << "\n"
      << road.seen();
  EXPECT_GT(std::stod(text(led["price"])), std::stod(text(before["price"]))) << before.dump() << " then " << led.dump();
  const json bids = requestsTo("/AuctionBid/AuctionBidPrice.ashx");
  ASSERT_FALSE(bids.empty()) << "no bid was sent";
  EXPECT_NE(bids.back()["fields"].dump().find(car), std::string::npos) << "the bid was for another car: " << bids.back().dump();
  // The page shows the round's price as the marketplace has it, whoever leads by then.
  std::string shown, price;
  EXPECT_TRUE(c.awaitScreen([&](const std::string& s) {
    shown = figureAfter(s, "当前价");
    price = text(DemoMarket::liveCar(car)["price"]);
    return !shown.empty() && shown == price;
  })) << "the page shows " << shown << ", the marketplace " << price << "\n"
      << road.seen();
}

// A car in its tender period: a tender through the page's field and its confirmation.
void tenderInItsPeriod(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  ASSERT_TRUE(c.tap("(选车 |")) << road.seen();
  // The cars of a sale still taking tenders show the sale's name.
  ASSERT_TRUE(c.tap("(现场)")) << road.seen();
  ASSERT_TRUE(c.awaitScreen([&](const std::string& s) {
    if (!c.handle("(我知道了)").empty()) c.command("tap " + c.handle("(我知道了)"));
    return s.find("投标中") != std::string::npos && !c.handle("(确认投标)").empty();
  })) << road.seen();
  const std::string screen = c.screen();
  const std::string car = openedCar();
  ASSERT_FALSE(car.empty()) << road.seen();
  ASSERT_EQ(text(DemoMarket::liveCar(car)["phase"]), "tender") << road.seen();
  const std::string offer = figureAfter(screen, "投标价");
  ASSERT_FALSE(offer.empty()) << road.seen();
  char tender[32];
  std::snprintf(tender, sizeof tender, "%.2f", std::stod(offer) + 0.2);
  ASSERT_TRUE(c.type("field \"" + offer + "\"", tender)) << road.seen();
  ASSERT_TRUE(c.tap("(确认投标)")) << road.seen();
  // The confirmation's own button.
  ASSERT_TRUE(c.awaitText(std::string("您的投标金额：") + tender + "万元")) << road.seen();
  ASSERT_TRUE(c.tap("(确认投标)")) << road.seen();
  EXPECT_TRUE(c.awaitText("（您是投标最高价）")) << road.seen();
  const auto detail = road.ask("/ChannelData/GetAuctionDetail.ashx", {{"req", car}}).json();
  ASSERT_TRUE(detail.is_object() && detail.contains("data")) << detail.dump();
  EXPECT_EQ(text(detail["data"]["myTenderPrice"]), tender);
  EXPECT_NE(c.screen().find(std::string("您的投标金额：") + text(detail["data"]["myTenderPrice"]) + "万元"), std::string::npos)
      << road.seen();
}

// The 更多 tab's help pages, each opened by a tap on its row and left with back.
void helpPagesFromMore(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::pair<const char*, const char*> pages[] = {{"] 常见问题", "/m/HtmlPage/CommonProblems.html"},
                                                       {"] 车况等级", "/m/HtmlPage/Condition.html"}};
  for (const auto& [row, path] : pages) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(openTab(road.console(), "更多")) << road.seen();
    ASSERT_TRUE(road.console().tap(row)) << road.seen();
    expectPageShows(road, path);
    road.console().command("back");
  }
}

void homeBannerPage(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  const auto banners = road.ask("/ChannelData/GetBannerList.ashx", {{"req", "北京"}}).json();
  ASSERT_TRUE(banners.is_object() && banners.contains("data") && !banners["data"]["innerBanner"].empty()) << banners.dump();
  // The banners turn by themselves: whichever shows when tapped opens its page.
  std::vector<std::string> paragraphs;
  for (const auto& banner : banners["data"]["innerBanner"]) {
    const std::string address = text(banner["data"]);
    paragraphs.push_back(Road::firstParagraph(address.substr(address.find("/m/"))));
  }
  ASSERT_TRUE(c.tap("(picture)")) << road.seen();
  std::string shown;
  EXPECT_TRUE(c.awaitScreen([&](const std::string& s) {
    for (const auto& p : paragraphs)
      if (!p.empty() && s.find(p) != std::string::npos) return true;
    return false;
  })) << "no banner's page showed (" << paragraphs.front() << "...)\n"
      << road.seen();
}

void pushedPageOfTypeTwo(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string path = "/m/Notice/9009.html";
  road.console().command(R"(push {"type":"2","activityurl":"http://127.0.0.1:8100)" + path + "\"}");
  expectPageShows(road, path);
}

void agreementOnSignUp(Road& road) {
  Console& c = road.console();
  ASSERT_TRUE(c.tap("(注册)", 60)) << road.seen();
  ASSERT_TRUE(c.tap("(我已阅读并同意《多凡特买家用户使用协议》)")) << road.seen();
  expectPageShows(road, "/m/HtmlPage/Protocol.html");
}

void deliveryProgressPage(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  ASSERT_TRUE(c.tap("(售后服务)")) << road.seen();
  ASSERT_TRUE(c.tap("] 车辆交付进度")) << road.seen();
  ASSERT_TRUE(c.tap("(交付进度)")) << road.seen();
  // The page of the order the client asked for, as the marketplace serves it.
  json asked;
  for (const auto& request : requestsTo(""))
    if (text(request["path"]).find("DeliverySchedule.aspx") != std::string::npos) asked = request;
  ASSERT_FALSE(asked.is_null()) << "no delivery page was asked for\n" << road.seen();
  // The page's address carries a token of the dealer's session beside the order.
  const json& fields = asked["fields"];
  expectPageShows(road, text(asked["path"]) + "?orderid=" + text(fields["orderid"]) +
                            (fields.contains("t") ? "&t=" + text(fields["t"]) : std::string()));
}

void lotteryDrawnInTheApp(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  ASSERT_TRUE(openTab(c, "个人中心")) << road.seen();
  ASSERT_TRUE(c.tap("拍到的车")) << road.seen();
  // A paid car whose lottery is still to draw.
  const std::string car = "丰田锐志 2012款";
  ASSERT_TRUE(c.awaitScreen([&](const std::string& s) {
    if (!c.handle(car).empty()) return true;
    if (const auto list = c.handle("] table"); !list.empty() && s.find("努力加载中") == std::string::npos)
      c.command("scroll " + list + " down");
    return false;
  })) << road.seen();
  ASSERT_TRUE(c.tap(car)) << road.seen();
  ASSERT_TRUE(c.awaitScreen([&](const std::string& s) {
    if (!c.handle("(我知道了)").empty()) c.command("tap " + c.handle("(我知道了)"));
    if (!c.handle("(点击抽奖)").empty()) return true;
    if (const auto list = c.handle("] table"); !list.empty() && s.find("实付总计") == std::string::npos)
      c.command("scroll " + list + " down");
    return false;
  })) << road.seen();
  const json before = road.deposit();
  ASSERT_TRUE(c.tap("(点击抽奖)")) << road.seen();
  ASSERT_TRUE(c.tap("(抽奖)")) << road.seen();
  ASSERT_TRUE(c.awaitText("恭喜您抽中")) << road.seen();
  std::smatch m;
  const std::string screen = c.screen();
  ASSERT_TRUE(std::regex_search(screen, m, std::regex("恭喜您抽中([0-9]+)元"))) << road.seen();
  const long prize = std::stol(m[1]);
  // The prize lands in the deposit, with a record of its own.
  const json after = road.deposit();
  EXPECT_EQ(std::stol(text(after["currActiveBalance"])), std::stol(text(before["currActiveBalance"])) + prize)
      << before.dump() << " then " << after.dump();
  const json record = road.newestDepositRecord();
  EXPECT_EQ(text(record["billAmount"]), std::to_string(prize)) << record.dump();
  // And the deposit page says so.
  c.command("home");
  ASSERT_TRUE(openTab(c, "个人中心")) << road.seen();
  EXPECT_TRUE(c.awaitText(text(after["currActiveBalance"]) + "元 可用保证金")) << road.seen();
}

void topUpThroughThePaymentSheet(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  const json before = road.deposit();
  ASSERT_TRUE(openTab(c, "个人中心")) << road.seen();
  ASSERT_TRUE(c.tap("元 可用保证金)")) << road.seen();
  ASSERT_TRUE(c.tap("(充值)")) << road.seen();
  ASSERT_TRUE(c.tap("(1000元)")) << road.seen();
  ASSERT_TRUE(c.tap("(确认充值)")) << road.seen();
  ASSERT_TRUE(c.awaitText("银联在线支付")) << road.seen();
  ASSERT_TRUE(c.tap("(确认付款)")) << road.seen();
  const json sent = requestsTo("/pay/UnionPay/AppConsume.ashx");
  ASSERT_FALSE(sent.empty()) << "no order was asked for\n" << road.seen();
  EXPECT_NE(sent.back()["fields"].dump().find("1000"), std::string::npos) << sent.back().dump();
  json after;
  EXPECT_TRUE(holdsWithin(30, [&] {
    after = road.deposit();
    return after.is_object() && std::stol(text(after["currActiveBalance"])) ==
                                    std::stol(text(before["currActiveBalance"])) + 1000;
  })) << before.dump() << " then " << after.dump() << "\n"
      << road.seen();
  c.command("back");
  EXPECT_TRUE(c.awaitText("可用金额 | " + text(after["currActiveBalance"]) + "元")) << road.seen();
}

void violationQuery(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  ASSERT_TRUE(c.tap("(违章查询)")) << road.seen();
  ASSERT_TRUE(c.type("(请输入车牌号)", "A12345")) << road.seen();
  ASSERT_TRUE(c.tap("(请选择查询城市)")) << road.seen();
  ASSERT_TRUE(c.tap("] 北京")) << road.seen();
  // The province's cities stand beside it: its one city.
  ASSERT_TRUE(c.awaitScreen([&](const std::string&) { return c.handles("] 北京").size() > 1; })) << road.seen();
  c.command("tap " + c.handles("] 北京").back());
  ASSERT_TRUE(c.tap("(查询)")) << road.seen();
  ASSERT_TRUE(c.awaitText("条未处理的违章记录")) << road.seen();
  // The marketplace's answer to the query the client sent.
  const json sent = requestsTo("/queryservices/trafficviolation.ashx");
  ASSERT_FALSE(sent.empty()) << road.seen();
  std::map<std::string, std::string> form;
  for (const auto& [key, value] : sent.back()["fields"].items()) form[key] = text(value);
  const auto reply = DemoMarket::post("/queryservices/trafficviolation.ashx", form).json();
  ASSERT_TRUE(reply.is_object() && reply.contains("data")) << reply.dump();
  const json& data = reply["data"];
  const std::string screen = c.screen();
  EXPECT_NE(screen.find("您有" + text(data["count"]) + "条未处理的违章记录"), std::string::npos) << reply.dump() << "\n" << road.seen();
  EXPECT_NE(screen.find("共扣" + text(data["score"]) + "分"), std::string::npos) << reply.dump() << "\n" << road.seen();
  EXPECT_NE(screen.find("共罚款" + text(data["fine"]) + "元"), std::string::npos) << reply.dump() << "\n" << road.seen();
}

void valuationOfABoughtCar(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  ASSERT_TRUE(c.tap("(车辆估价)")) << road.seen();
  ASSERT_TRUE(c.tap("(从拍到车辆查询")) << road.seen();
  ASSERT_TRUE(c.awaitScreen([&](const std::string&) { return c.handles("万公里").size() > 0; })) << road.seen();
  c.command("tap " + c.handle("万公里"));
  ASSERT_TRUE(c.awaitText("== 查询结果 ==")) << road.seen();
  // The prices as the marketplace streams them for the request the client sent.
  const json sent = requestsTo("/increment/GetPriceListAsync.ashx");
  ASSERT_FALSE(sent.empty()) << road.seen();
  std::map<std::string, std::string> form;
  for (const auto& [key, value] : sent.back()["fields"].items()) form[key] = text(value);
  const std::string streamed = DemoMarket::post("/increment/GetPriceListAsync.ashx", form).body;
  std::vector<std::string> rows;
  const std::string separator = "**<br>**";
  for (std::size_t at = 0, end; (end = streamed.find(separator, at)) != std::string::npos; at = end + separator.size()) {
    const auto message = json::parse(streamed.substr(at, end - at), nullptr, false);
    if (!message.is_object() || message.value("msgtype", 0) != 1) continue;
    const json& d = message["data"];
    rows.push_back(text(d["name"]) + " | " + text(d["b2c"]) + " | " + text(d["b2b"]) + " | " + text(d["c2b"]));
  }
  ASSERT_FALSE(rows.empty()) << "the marketplace streamed no price: " << streamed;
  for (const auto& row : rows) EXPECT_TRUE(c.awaitText(row)) << row << "\n" << road.seen();
}

void signOutAndIn(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  const std::string first = road.sessionId();
  ASSERT_TRUE(openTab(c, "更多")) << road.seen();
  ASSERT_TRUE(c.tap("] 退出登录")) << road.seen();
  // A confirmation, where there is one.
  ASSERT_TRUE(c.awaitScreen([&](const std::string& s) {
    if (!c.handle("(确认)").empty() && s.find("退出后") != std::string::npos) c.command("tap " + c.handle("(确认)"));
    return !c.handle("(登录)").empty();
  })) << road.seen();
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string second = road.sessionId();
  EXPECT_NE(second, first) << "a sign-in keeps the session it signed out of";
  EXPECT_FALSE(road.deposit().is_null()) << "the marketplace refuses the new session";
  EXPECT_TRUE(openTab(c, "个人中心")) << road.seen();
  EXPECT_TRUE(c.awaitText(text(road.deposit()["currActiveBalance"]) + "元 可用保证金")) << road.seen();
}

void restartKeepsEverything(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string session = road.sessionId();
  const json deposit = road.deposit();
  ASSERT_TRUE(deposit.is_object()) << road.seen();
  road.stopBoth();
  road.startBoth();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Console& c = road.console();
  // Still signed in, in the city chosen: home comes without the login page or the city chooser.
  ASSERT_TRUE(c.awaitScreen([&](const std::string&) { return !c.handle("(首页) selected").empty(); }, 60)) << road.seen();
  EXPECT_EQ(c.screen().find("选择城市"), std::string::npos) << road.seen();
  EXPECT_EQ(road.sessionId(), session);
  EXPECT_EQ(road.deposit(), deposit) << "the marketplace lost the dealer's session or deposit";
  EXPECT_TRUE(openTab(c, "个人中心")) << road.seen();
  EXPECT_TRUE(c.awaitText(text(deposit["currActiveBalance"]) + "元 可用保证金")) << road.seen();
}

// In the window (on a display of its own), driven from the console beside it.
void webPageInTheWindow(Road& road) {
  road.signIn();
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  ASSERT_TRUE(openTab(road.console(), "更多")) << road.seen();
  ASSERT_TRUE(road.console().tap("] 车况等级")) << road.seen();
  expectPageShows(road, "/m/HtmlPage/Condition.html");
}

struct Row {
  const char* name;  // the road, as the test's name tells it
  void (*drive)(Road&);
  bool window = false;
};

const Row kRows[] = {
    {"SignInReachesHome", signInReachesHome},
    {"BidOnALiveCar", bidOnALiveCar},
    {"TenderInItsPeriod", tenderInItsPeriod},
    {"HelpPagesFromMore", helpPagesFromMore},
    {"HomeBannerPage", homeBannerPage},
    {"PushedPageOfTypeTwo", pushedPageOfTypeTwo},
    {"AgreementOnSignUp", agreementOnSignUp},
    {"DeliveryProgressPage", deliveryProgressPage},
    {"LotteryDrawnInTheApp", lotteryDrawnInTheApp},
    {"TopUpThroughThePaymentSheet", topUpThroughThePaymentSheet},
    {"ViolationQuery", violationQuery},
    {"ValuationOfABoughtCar", valuationOfABoughtCar},
    {"SignOutAndIn", signOutAndIn},
    {"RestartKeepsEverything", restartKeepsEverything},
    {"WebPageInTheWindow", webPageInTheWindow, true},
};

// A failing row prints its road.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class RoadTest : public testing::TestWithParam<Row> {};

TEST_P(RoadTest, Drives) {
  const Row& row = GetParam();
  if (row.window && access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb on this machine";
  switch (runInOwnNetwork()) {
    case Network::Done:
      return;
    case Network::Shared:
      if (const std::string taken = takenPort(); !taken.empty()) FAIL() << taken;
      break;
    case Network::Own:
      break;
  }
  Road road(row.name);
  road.startBoth(row.window);
  ASSERT_FALSE(HasFatalFailure());
  row.drive(road);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::roads
