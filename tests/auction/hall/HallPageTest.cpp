// The auction hall against scripted replies: how items are read (hours, kinds, sections), the row
// texts and looks, the sections and separators, loading and its failures, and the tap into the
// car list of one sale. Pictures go to hall-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "auction/HallViewController.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/LocationManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using nlohmann::json;

// Builds one sale as the server sends it: by default an online sale today at 14:30 that has not
// started. Entries in extra replace defaults of the same key or add new ones; a null is stored as
// null and does not remove the key. Numbers and strings are mixed on purpose of the reader, which
// has to accept both.
json sale(std::string id, json extra = json::object()) {
  json s = {{"id", id},           {"channelTitle", "精品专场"}, {"cityName", "北京"},  {"marketName", "花乡市场"},
            {"auctionSum", 12},   {"attentionNum", "0"},       {"channelStatus", "0"}, {"beginTime", "14"},
            {"beginMinTime", "30"}, {"channelType", 0}};
  for (auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

std::string fieldOf(const platform::ScriptedHttpClient::Record& record, const std::string& name) {
  for (const auto& [k, v] : record.request.fields)
    if (k == name) return v;
  return "<none>";
}

std::string replyOf(const json& sales, const std::string& result = "0") {
  // In a braced json list, pairs that start with a string become an object, so this gives
  // {"result": ..., "data": {"channelEntityList": [...]}}. The result is a string, as in the
  // server's replies.
  return json{{"result", result}, {"data", {{"channelEntityList", sales}}}}.dump();
}

// ---- items ----

TEST(HallDataItemTest, ReadsHoursKindsAndSections) {
  // One item and what is read from it. The day is set for the small circle alone, since the other
  // two sections already say it, and partner is the kind of a small circle sale, whose own kind
  // stays empty.
  struct Case {
    json item;
    std::string beginTime;
    int64_t section;
    std::optional<std::string> day;
    std::string kind;
    std::optional<std::string> partner;
  };
  // An hour of 100 or more means tomorrow: "114" is 14 tomorrow and 109 is 9. Channel type 1 puts
  // a sale into the small circle whatever its day, and its kind then comes from channelSmallType,
  // numbered one higher than channelType: 在线拍 is 0 there and 1 here, 现场拍 2 and 3, 快拍 3 and 4. A
  // type that is no number reads as 0, while an unknown number such as 7 gives an empty kind.
  const Case cases[] = {
      {sale("1"), "14:30", HallDataItem::kToday, std::nullopt, "在线拍", std::nullopt},
      {sale("2", {{"beginTime", "114"}}), "14:30", HallDataItem::kTomorrow, std::nullopt, "在线拍", std::nullopt},
      {sale("3", {{"beginTime", 109}, {"beginMinTime", "05"}, {"channelType", 2}}), "9:05", HallDataItem::kTomorrow,
       std::nullopt, "现场拍", std::nullopt},
      {sale("4", {{"beginTime", "110"}, {"beginMinTime", "00"}, {"channelType", 1}, {"channelSmallType", 3}}), "10:00",
       HallDataItem::kSmallCircle, "明日", "", "现场拍"},
      {sale("5", {{"channelType", "1"}, {"channelSmallType", 4}}), "14:30", HallDataItem::kSmallCircle, "今日", "", "快拍"},
      {sale("6", {{"channelType", 3}}), "14:30", HallDataItem::kToday, std::nullopt, "快拍", std::nullopt},
      // Odd input: an hour that is no number, a missing hour and minutes, a kind of no name.
      {sale("7", {{"beginTime", "早上"}}), "早上:30", HallDataItem::kToday, std::nullopt, "在线拍", std::nullopt},
      {json{{"id", "8"}}, ":", HallDataItem::kToday, std::nullopt, "在线拍", std::nullopt},
      {sale("9", {{"channelType", 7}, {"channelSmallType", 9}}), "14:30", HallDataItem::kToday, std::nullopt, "",
       std::nullopt},
      {sale("10", {{"channelType", "x"}, {"channelSmallType", 1}}), "14:30", HallDataItem::kToday, std::nullopt,
       "在线拍", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.dump());
    HallDataItem item(c.item);
    EXPECT_EQ(item.beginTime, c.beginTime);
    EXPECT_EQ(item.hallDataType, c.section);
    EXPECT_EQ(item.todayOrTommorrow, c.day);
    EXPECT_EQ(item.channelType, c.kind);
    EXPECT_EQ(item.partnerType, c.partner);
  }
  // Numeric counts are turned into strings, while the status is also kept as an integer for
  // choosing the row's look.
  HallDataItem numbers(sale("11", {{"auctionSum", 12}, {"attentionNum", 3}, {"channelStatus", 2}}));
  EXPECT_EQ(numbers.auctionSum, "12");
  EXPECT_EQ(numbers.attentionNum, "3");
  EXPECT_EQ(numbers.status, 2);
}

TEST(HallDataItemTest, TheReplySkipsElementsThatAreNoDictionaries) {
  KDMHallDataResponse reply;
  // The 5 and the "x" are passed over without leaving gaps, so the sale with id 2 moves from
  // position 3 to index 1.
  reply.initWithDictionary(json{{"channelEntityList", json::array({sale("1"), 5, "x", sale("2")})}});
  ASSERT_EQ(reply.channelEntityList().size(), 2u);
  EXPECT_EQ(reply.channelEntityList()[1]->Id, "2");
  KDMHallDataResponse mistyped;
  // A list of the wrong type gives an empty hall when the reply is read directly like this.
  mistyped.initWithDictionary(json{{"channelEntityList", "none"}});
  EXPECT_TRUE(mistyped.channelEntityList().empty());
}

TEST(HallDataItemTest, TheRequestSendsTheCityIdsJoinedByCommas) {
  KDMHallDataAPI api(std::string("S1"), {"201", "2401"});
  EXPECT_EQ(api.apiPath(), "/ChannelData/GetChannelData.ashx");
  EXPECT_EQ(api.httpMethod(), "POST");
  const auto params = api.params();
  EXPECT_EQ(*params.at("req").text(), "201,2401");
  EXPECT_EQ(*params.at("sessionId").text(), "S1");
  // Without a session the field is still sent, with an empty value.
  EXPECT_EQ(*KDMHallDataAPI(std::nullopt, {"0"}).params().at("sessionId").text(), "");
}

// ---- row texts ----

TEST(HallRowTextTest, TimeTextAndState) {
  // The section is the heading the row stands under, passed separately from the item because the
  // text depends on both.
  struct Case {
    json item;
    const char* section;
    std::string text;
    int status;
    bool running;
  };
  // The second line tells the status, but for today's sales alone. A sale of tomorrow with status
  // 2 shows just its time and reports status 0, so its look is the plain one too. In the small
  // circle the day takes a line of its own above the time for tomorrow, and the status follows the
  // time for today.
  const Case cases[] = {
      {sale("1", {{"channelStatus", "1"}}), "今日场", "14:30场\n正在竞拍", 1, true},
      {sale("1", {{"channelStatus", "2"}}), "今日场", "14:30场\n即将开拍", 2, false},
      {sale("1", {{"channelStatus", "2"}, {"beginTime", "114"}}), "明日场", "14:30场", 0, false},
      {sale("1"), "今日场", "14:30场", 0, false},
      {sale("1", {{"channelType", 1}, {"beginTime", "110"}, {"beginMinTime", "00"}}), "小圈子", "明日\n10:00场", 0, false},
      {sale("1", {{"channelType", 1}, {"channelStatus", 2}}), "小圈子", "14:30场\n即将开拍", 2, false},
      {sale("1", {{"channelType", 1}, {"channelStatus", 2}, {"beginTime", "114"}}), "小圈子", "明日\n14:30场", 0, false},
      {sale("1", {{"channelType", 1}, {"channelStatus", "1"}}), "小圈子", "14:30场\n正在竞拍", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.dump());
    const auto time = HallViewController::timeText(HallDataItem(c.item), c.section);
    EXPECT_EQ(time.text, c.text);
    EXPECT_EQ(time.status, c.status);
    EXPECT_EQ(time.running, c.running);
  }
}

TEST(HallRowTextTest, SiteTextOnNarrowAndWideScreens) {
  struct Case {
    json item;
    const char* section;
    double width;
    std::string site;
  };
  // On-site sales are the ones whose text depends on the width, so the same item is tried on both
  // screens.
  const json onSite = sale("1", {{"channelType", 2}});
  // At 320 points an on-site sale breaks before the title, and at 375 city and market run
  // together. Other kinds keep spaces between the parts, an empty market leaves no double space,
  // and the small circle omits the city.
  const Case cases[] = {
      {onSite, "今日场", 320, "北京 花乡市场 \n精品专场 12辆"},
      {onSite, "今日场", 375, "北京花乡市场 精品专场 12辆"},
      {sale("1"), "今日场", 320, "北京 花乡市场 精品专场 12辆"},
      {sale("1"), "明日场", 375, "北京 花乡市场 精品专场 12辆"},
      {sale("1", {{"marketName", ""}}), "今日场", 375, "北京 精品专场 12辆"},
      {sale("1", {{"channelType", 1}}), "小圈子", 375, "花乡市场 精品专场 12辆"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    EXPECT_EQ(HallViewController::siteText(HallDataItem(c.item), c.section, c.width), c.site);
  }
}

TEST(HallRowTextTest, ListTitles) {
  struct Case {
    json item;
    const char* section;
    std::string title;
  };
  // The day comes from the section, which is why an item at 14 under 明日场 reads 明日14:30场. An empty
  // or null title falls back to the kind for online and quick sales, but not for on-site ones,
  // where the text ends in a space. A small circle sale takes the day from the item and always
  // shows its partner kind in place of the title; the unknown kind 8 leaves that part empty.
  const Case cases[] = {
      {sale("1", {{"channelTitle", ""}}), "今日场", "今日14:30场 在线拍"},
      {sale("1", {{"channelTitle", nullptr}, {"channelType", 3}}), "今日场", "今日14:30场 快拍"},
      {sale("1"), "明日场", "明日14:30场 精品专场"},
      {sale("1", {{"channelType", 2}}), "今日场", "今日14:30场 精品专场"},
      {sale("1", {{"channelType", 2}, {"channelTitle", ""}}), "今日场", "今日14:30场 "},
      {sale("1", {{"channelType", 1}, {"channelSmallType", 1}, {"beginTime", "110"}, {"beginMinTime", "00"}}), "小圈子",
       "明日10:00场 在线拍"},
      {sale("1", {{"channelType", 1}, {"channelSmallType", 8}}), "小圈子", "今日14:30场 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(HallViewController::listTitle(HallDataItem(c.item), c.section), c.title);
  }
}

TEST(HallRowLookTest, RunningSalesAreOrangeAndTheFollowedNoteHasItsOwnLine) {
  const platform::Color orange = platform::Color::rgb(255, 132, 0);
  const platform::Color dark = platform::Color::rgb(38, 43, 47);
  const platform::Color grey = platform::Color::rgb(153, 153, 153);
  HallListTableViewCell cell;
  cell.setTimeLabelText("14:30场\n正在竞拍", 1);
  // A copy of the text, so it has to be fetched again after each change to the cell.
  auto time = *cell.timeLabel()->attributedText();
  EXPECT_EQ(time.attributesAt(0).color, orange);
  EXPECT_EQ(time.attributesAt(0).font->size, 14);
  // Positions count characters: 14:30 takes 0 to 4, 场 is 5 and the line break 6, so 7 is the first
  // character of the status line, in the smaller font.
  EXPECT_EQ(time.attributesAt(7).font->size, 12);
  EXPECT_EQ(cell.circleImage()->image()->name(), "hallCircleAction1");
  cell.setTimeLabelText("14:30场\n即将开拍", 2);
  time = *cell.timeLabel()->attributedText();
  EXPECT_EQ(time.attributesAt(0).color, dark);
  EXPECT_EQ(time.attributesAt(7).color, grey);
  EXPECT_EQ(cell.circleImage()->image()->name(), "hallCircleAction2");

  // The arguments are the site text, the number of followed cars and whether the sale is running.
  // Running colours both lines orange; otherwise the site is dark and the note grey.
  cell.setAuctionSiteLabelText("北京 精品专场 12辆", "3", true);
  auto content = *cell.contentLabel()->attributedText();
  EXPECT_EQ(content.string(), "北京 精品专场 12辆\n本场有您关注的3辆车");
  EXPECT_EQ(content.attributesAt(0).color, orange);
  EXPECT_EQ(content.attributesAt(0).font->size, 16);
  EXPECT_EQ(content.attributesAt(content.length() - 1).color, orange);
  EXPECT_EQ(content.attributesAt(content.length() - 1).font->size, 13);
  EXPECT_EQ(content.attributesAt(0).paragraph->lineSpacing, 1.5);
  cell.setAuctionSiteLabelText("北京 精品专场 12辆", "3", false);
  content = *cell.contentLabel()->attributedText();
  EXPECT_EQ(content.attributesAt(0).color, dark);
  EXPECT_EQ(content.attributesAt(content.length() - 1).color, grey);
  // A count of "0" adds no second line, so the label holds the site text alone.
  cell.setAuctionSiteLabelText("北京 精品专场 12辆", "0", false);
  EXPECT_EQ(cell.contentLabel()->text(), "北京 精品专场 12辆");
}

// ---- the page ----

class HallPageTest : public PageTestBase {
 protected:
  // The screen is 375 points wide, so rows use the wide form of the site text.
  HallPageTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-hall", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    // The car list that a row opens is one of these pages, so they are registered before a test
    // taps a row.
    registerDiscoveryPages();
    // These two cities become the ids 201 and 2401 in the request. They are saved before the page
    // exists, so saving them here starts no load.
    LocationManager::saveSelectedCityNames({"北京", "上海"});
    std::filesystem::create_directories("hall-pictures");
  }
  void open(const std::string& firstReply) {
    // The page loads as soon as it appears, so its reply must be in place before it is presented.
    reply("GetChannelData.ashx", firstReply);
    hall_ = std::make_shared<HallViewController>();
    nav_ = platform::NavigationController::make(hall_);
    present(nav_);
    runUntilIdle();
  }
  // Counts every hall request since the test began, answered or not.
  std::size_t hallRequests() {
    std::size_t n = 0;
    for (const auto& r : http().requests())
      if (r.absoluteUrl.find("GetChannelData.ashx") != std::string::npos) ++n;
    return n;
  }
  // Finds the notice by its tag inside the table. An empty string means that no notice is shown.
  std::string emptyText() {
    auto text = std::dynamic_pointer_cast<platform::Label>(hall_->tableView()->viewWithTag(kNoInfoTextTag));
    return text ? text->text() : "";
  }
  // Takes the section first, whereas forRow() takes the row first. The result is null if there is
  // no such hall cell, and the tests use it unchecked.
  std::shared_ptr<HallListTableViewCell> row(int section, int r) {
    return std::dynamic_pointer_cast<HallListTableViewCell>(
        hall_->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(r, section)));
  }
  std::shared_ptr<HallViewController> hall_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(HallPageTest, SectionsComeInFixedOrderWithTheirSeparators) {
  // The sales arrive out of order: 71 and 75 are tomorrow's, 72 and 74 today's, and 73 belongs to
  // the small circle. Within a section they keep their order of arrival, so 74, the running one,
  // is row 1 of section 1.
  open(replyOf(json::array({sale("71", {{"beginTime", "115"}}), sale("72"), sale("73", {{"channelType", 1}}),
                            sale("74", {{"channelStatus", "1"}, {"attentionNum", 2}}), sale("75", {{"beginTime", "116"}})})));
  const auto sent = http().lastRequest("GetChannelData.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(fieldOf(*sent, "req"), "201,2401");
  EXPECT_EQ(hall_->headTitleArr(), (std::vector<std::string>{"小圈子", "今日场", "明日场"}));
  EXPECT_EQ(hall_->tableView()->numberOfRowsInSection(1), 2);
  EXPECT_EQ(hall_->title(), "拍卖场次");
  // Separators: a lone row of a middle section hides its line; the last section's last row spans.
  EXPECT_TRUE(row(0, 0)->shortLineView()->isHidden());
  EXPECT_FALSE(row(1, 0)->shortLineView()->isHidden());
  // The short line starts at 91 points, while 0 makes it span the whole row.
  EXPECT_EQ(row(1, 0)->lineLeading(), 91);
  EXPECT_TRUE(row(1, 1)->shortLineView()->isHidden());
  EXPECT_EQ(row(2, 0)->lineLeading(), 91);
  EXPECT_FALSE(row(2, 1)->shortLineView()->isHidden());
  EXPECT_EQ(row(2, 1)->lineLeading(), 0);
  EXPECT_EQ(row(1, 1)->timeLabel()->text(), "14:30场\n正在竞拍");
  EXPECT_TRUE(driver().findByText("小圈子"));
  // Needs the folder made in SetUp() and works from what the window shows at this moment.
  EXPECT_TRUE(platform::renderWindowToPng(window(), "hall-pictures/hall.png"));
}

TEST_F(HallPageTest, OnlyTomorrowsSalesShowOneSectionWhoseLastLineSpans) {
  open(replyOf(json::array({sale("71", {{"beginTime", "115"}})})));
  EXPECT_EQ(hall_->headTitleArr(), (std::vector<std::string>{"明日场"}));
  // The one row is first and last at once. As it belongs to the last section, its line is shown
  // across the full width, where a lone row of a middle section would hide it.
  EXPECT_EQ(row(0, 0)->lineLeading(), 0);
  EXPECT_FALSE(row(0, 0)->shortLineView()->isHidden());
}

TEST_F(HallPageTest, RefusalsEmptyTheHallAndFailuresKeepIt) {
  open(replyOf(json::array({sale("71")})));
  ASSERT_EQ(hall_->headTitleArr().size(), 1u);
  // A transport failure keeps what was shown, without a notice.
  http().replyTo("GetChannelData.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  hall_->refreshData();
  runUntilIdle();
  EXPECT_EQ(hall_->headTitleArr().size(), 1u);
  EXPECT_EQ(emptyText(), "");
  // A refusal (any result but 0) empties it.
  http().clearRules();
  // The refusal carries a message, yet the page shows its own notice for an empty hall and the
  // server's text appears nowhere.
  reply("GetChannelData.ashx", json{{"result", "99"}, {"message", "不让看"}}.dump());
  hall_->refreshData();
  runUntilIdle();
  EXPECT_TRUE(hall_->currentDataDic().empty());
  EXPECT_EQ(hall_->tableView()->numberOfSections(), 0);
  EXPECT_EQ(emptyText(), "暂无拍卖场次");
  EXPECT_FALSE(driver().findByText("不让看"));
  // An empty list says the same.
  reply("GetChannelData.ashx", replyOf(json::array()));
  hall_->refreshData();
  runUntilIdle();
  EXPECT_EQ(emptyText(), "暂无拍卖场次");
}

TEST_F(HallPageTest, AFailureWithoutSalesOffersAReloadByTap) {
  http().replyTo("GetChannelData.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  // Built here and not through open(), which would script a successful first reply. With nothing
  // loaded before, the failure has no sales to keep and so shows the notice that can be tapped.
  hall_ = std::make_shared<HallViewController>();
  present(platform::NavigationController::make(hall_));
  runUntilIdle();
  EXPECT_EQ(emptyText(), "加载失败，请点击屏幕重新加载");
  // Must come before the tap, because the reload is sent as a result of it.
  http().clearRules();
  reply("GetChannelData.ashx", replyOf(json::array({sale("71")})));
  auto retry = hall_->tableView()->viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  ASSERT_TRUE(driver().tap(*retry));
  runUntilIdle();
  EXPECT_EQ(hall_->headTitleArr().size(), 1u);
  EXPECT_EQ(emptyText(), "");
}

TEST_F(HallPageTest, ReloadsOnEachAppearanceAndCityChangeAndCancelsWhenLeft) {
  open(replyOf(json::array({sale("71")})));
  EXPECT_EQ(hallRequests(), 1u);
  // Saving the cities is enough to make the page load again; refreshData() is not called here.
  LocationManager::saveSelectedCityNames({"上海"});
  runUntilIdle();
  EXPECT_EQ(hallRequests(), 2u);
  EXPECT_EQ(fieldOf(*http().lastRequest("GetChannelData.ashx"), "req"), "2401");
  // Leaving while a load runs cancels it.
  http().clearRules();
  hall_->refreshData();
  // Kept for two checks: that leaving cancelled this request, and that coming back made a new one
  // in its place.
  auto running = hall_->api();
  auto other = std::make_shared<platform::ViewController>();
  nav_->pushViewController(other, false);
  runUntilIdle();
  EXPECT_TRUE(running->isCanceled());
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_NE(hall_->api(), running) << "coming back loads again";
}

TEST_F(HallPageTest, ARowOpensTheCarListOfItsSale) {
  // Sale 73 goes to the small circle, section 0, and 71 to today, section 1, although 73 also
  // comes first in the reply. The taps below start with section 1.
  open(replyOf(json::array({sale("73", {{"channelType", 1}, {"channelSmallType", 1}, {"beginTime", "110"},
                                        {"beginMinTime", "00"}}),
                            sale("71", {{"channelTitle", ""}})})));
  // The car list sends its own request when it opens, and an empty list is enough for checking how
  // it was set up.
  reply("GetAuctionList.ashx", json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", json::array()}}}}.dump());
  hall_->didSelectRowAtIndexPath(*hall_->tableView(), platform::IndexPath::forRow(0, 1));
  runUntilIdle();
  auto list = std::dynamic_pointer_cast<ChooseCarViewController>(nav_->topViewController());
  ASSERT_TRUE(list);
  // Sale 71 has an empty title, so the list is named after its kind, by the same rule as in
  // ListTitles.
  EXPECT_EQ(list->title(), "今日14:30场 在线拍");
  EXPECT_EQ(list->channelId(), "71");
  EXPECT_EQ(list->carListType(), 1);
  EXPECT_FALSE(list->isPartnerSearch());
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  hall_->didSelectRowAtIndexPath(*hall_->tableView(), platform::IndexPath::forRow(0, 0));
  runUntilIdle();
  list = std::dynamic_pointer_cast<ChooseCarViewController>(nav_->topViewController());
  ASSERT_TRUE(list);
  // Here the day comes from the hour 110, read as 10 tomorrow, and the kind from channelSmallType
  // 1. The small circle also turns the partner search on, which stayed off for the sale of today's
  // section.
  EXPECT_EQ(list->title(), "明日10:00场 在线拍");
  EXPECT_TRUE(list->isPartnerSearch());
}

}  // namespace
}  // namespace app::test
