// The brands and series on auction: the request's "req" forms, the model tree read from replies
// good and bad, and the demo marketplace's answer (counts by city, hot brands pointing at their
// brand, the list narrowed to a brand and a series, the fault switches).
#include <gtest/gtest.h>

#include <set>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "discovery/BrandAndSeriesModel.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/KDMBrandAndSeriesAPI.h"
#include "discovery/KDMCarListAPI.h"
#include "discovery/LocationManager.h"
#include "tests/discovery/DiscoveryLiveTest.h"

namespace app::test {
namespace {

using nlohmann::json;

// Parses the "req" field back to JSON, so the cases compare content and not key order or spacing.
// A missing field or one without text gives JSON null, which equals none of the expected objects,
// so the case fails as a mismatch.
json reqOf(const KDMBrandAndSeriesAPI& api) {
  const auto params = api.params();
  auto at = params.find("req");
  return at != params.end() && at->second.text() ? json::parse(*at->second.text()) : json(nullptr);
}

TEST(BrandAndSeriesRequestTest, CityIdIsAListWhenThereAreIdsElseOneText) {
  struct Case {
    const char* name;
    KDMBrandAndSeriesAPI api;
    json req;
  };
  // The constructor takes either a list of ids or one optional text. A filled list is sent as a
  // JSON array, even with one id ("0" becomes ["0"]), while an empty list or no text falls back to
  // the plain text "0". A channel left out is also sent as "0".
  const Case cases[] = {
      {"all centre cities", {std::string("s1"), std::vector<std::string>{"0"}, std::string("0")}, {{"cityID", {"0"}}, {"channelID", "0"}}},
      {"a session's channel", {std::string("s1"), std::vector<std::string>{"0"}, std::string("71")}, {{"cityID", {"0"}}, {"channelID", "71"}}},
      {"two cities", {std::string("s1"), std::vector<std::string>{"201", "2401"}, std::nullopt}, {{"cityID", {"201", "2401"}}, {"channelID", "0"}}},
      {"no ids: the text", {std::string("s1"), std::vector<std::string>{}, std::string("0")}, {{"cityID", "0"}, {"channelID", "0"}}},
      {"one city", {std::nullopt, std::optional<std::string>("201"), std::nullopt}, {{"cityID", "201"}, {"channelID", "0"}}},
      {"nothing", {std::nullopt, std::optional<std::string>(), std::nullopt}, {{"cityID", "0"}, {"channelID", "0"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reqOf(c.api), c.req) << c.name;
    EXPECT_EQ(c.api.apiPath(), "/ChannelData/GetOnAuctioningBrand.ashx");
  }
  // Index 4 is the "one city" row, built without a session. A row inserted above it would shift
  // the index and test another request.
  EXPECT_EQ(*cases[4].api.params().at("sessionId").text(), "") << "no session: an empty field";
  // A model nobody has filled stands for the choice of all brands and all series.
  const BrandAndSeriesModel all;
  EXPECT_EQ(all.brandID, "0");
  EXPECT_EQ(all.brandName, "全部品牌");
  EXPECT_EQ(all.seriesName, "全部车系");
}

TEST(BrandAndSeriesReplyTest, TheTreeTakesNumbersAsTextsAndSkipsWhatIsNotAListOrAnObject) {
  // Good and bad entries sit side by side: a number and a text as "carNum", a string among the
  // series, a 7 among the brands, a group whose "brandArray" is text and one whose index is null.
  // The second series carries its id under "seriesID" instead of "serialID".
  const json data = {
      {"brandAndSerialList",
       {{{"index", "A"},
         {"brandArray",
          {{{"brandID", 9},
            {"brandName", "奥迪"},
            {"brandImg", "http://x/9.png"},
            {"manufacturers",
             {{{"manufacturerID", "901"},
               {"manufacturerName", "一汽-大众奥迪"},
               {"series", {{{"serialID", "901"}, {"serialName", "A6L"}, {"carNum", 12}},
                           {{"seriesID", "902"}, {"serialName", "Q5"}, {"carNum", "3"}},
                           "not an object"}}}}}},
           7}}},
        {{"brandArray", "not a list"}},
        {{"index", nullptr}, {"brandArray", json::array()}}}},
      {"commonBrandList",
       {{{"brandID", "9"}, {"brandName", "奥迪"}, {"index", "A"}, {"onindex", "3"}},
        {{"brandID", "1"}, {"brandName", "大众"}, {"index", "D"}},
        {{"brandID", "2"}, {"index", "B"}, {"onindex", 1}}}}};
  KDMBrandAndSeriesResponse reply;
  reply.initWithDictionary(data);
  const auto& groups = reply.brandAndSerialList();
  // Groups with a missing or null index, or an unreadable brand list, stay in the tree; dropping
  // one would shift the positions of those after it.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->indexStr, "A");
  ASSERT_EQ(groups[0]->brandArr.size(), 1u) << "a brand that is not an object is skipped";
  const auto& audi = *groups[0]->brandArr[0];
  EXPECT_EQ(audi.brandID, "9") << "a number id becomes its text";
  EXPECT_EQ(audi.brandLogoPath, "http://x/9.png");
  ASSERT_EQ(audi.manufacturersArr.size(), 1u);
  const auto& series = audi.manufacturersArr[0]->seriesArr;
  // Three entries were sent; the string is dropped and the two objects keep their order.
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0]->carNum, "12");
  EXPECT_EQ(series[0]->seriesName, "A6L");
  EXPECT_FALSE(series[1]->seriesID) << "\"seriesID\" is not the server's key";
  EXPECT_FALSE(groups[1]->indexStr);
  EXPECT_TRUE(groups[1]->brandArr.empty());
  EXPECT_FALSE(groups[2]->indexStr) << "a null index is no index";

  const auto& hot = reply.commonCarListArr();
  ASSERT_EQ(hot.size(), 3u);
  // "onindex" is read as a number from the text "3" here and from the plain number 1 in the third
  // entry.
  EXPECT_EQ(hot[0]->brandIndex, 3);
  EXPECT_EQ(hot[0]->titleIndex, "A");
  EXPECT_EQ(hot[1]->brandIndex, 0) << "no position: the group's first brand";
  EXPECT_EQ(hot[2]->brandIndex, 1);
  EXPECT_FALSE(hot[2]->brandName);

  // The group list is text, the whole data is an array, or the group list is absent and the hot
  // list is an object. A fresh response per input keeps groups of an earlier one from hiding a
  // failure.
  for (const json& bad : {json{{"brandAndSerialList", "x"}}, json::array(), json{{"commonBrandList", {{"a", 1}}}}}) {
    KDMBrandAndSeriesResponse other;
    other.initWithDictionary(bad);
    EXPECT_TRUE(other.brandAndSerialList().empty()) << bad.dump();
  }
}

using BrandAndSeriesLiveTest = DiscoveryLiveTest;

// Counts the catalogue's own cars first, then checks the reply's tree against that number, and at
// last sends ids taken from the tree back as list filters. Tree, hot brands and list are thus
// measured on the same data.
TEST_F(BrandAndSeriesLiveTest, BrandsCountTheCarsOnSaleAndNarrowTheList) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // Needs the sign-in above: the current user is dereferenced here.
  const auto session = UserManager::sharedInstance().currentUser()->sessionId;
  auto reply = run<KDMBrandAndSeriesResponse>(
      std::make_shared<KDMBrandAndSeriesAPI>(session, std::vector<std::string>{"201"}, std::string("0")));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 0);
  std::size_t onSaleInBeijing = 0;
  // This condition restates what counts as on sale: state other than "2", no order and no sale. It
  // has to change together with the marketplace's rule, or the totals part.
  for (const auto& car : cars_->cars())
    if (car.cityName == "北京" && car.state != "2" && !car.order && !car.sale) ++onSaleInBeijing;
  // Summed from the series up, as the counts stand only there; a series without a count adds 0.
  std::size_t counted = 0;
  std::set<std::string> indexes;
  for (const auto& group : reply->brandAndSerialList()) {
    ASSERT_TRUE(group->indexStr);
    // Hot brands find their group by its index, so a repeated index would make that lookup
    // ambiguous.
    EXPECT_TRUE(indexes.insert(*group->indexStr).second) << "one group per index";
    for (const auto& brand : group->brandArr)
      for (const auto& maker : brand->manufacturersArr)
        for (const auto& series : maker->seriesArr) counted += std::stoul(series->carNum.value_or("0"));
  }
  EXPECT_EQ(counted, onSaleInBeijing);
  ASSERT_FALSE(reply->commonCarListArr().empty());
  // A hot brand points at its brand by group index and place in the group: "A" with place 3 needs
  // a group "A" of at least four brands. A place past the end leaves the pointer null, which stops
  // the test before it is dereferenced.
  for (const auto& hot : reply->commonCarListArr()) {
    const CarBrandModel* found = nullptr;
    for (const auto& group : reply->brandAndSerialList())
      if (group->indexStr == hot->titleIndex && hot->brandIndex < static_cast<int64_t>(group->brandArr.size()))
        found = group->brandArr[static_cast<std::size_t>(hot->brandIndex)].get();
    ASSERT_TRUE(found) << hot->brandName.value_or("?");
    EXPECT_EQ(found->brandID, hot->brandId);
  }

  // The list of one brand, then of one of its series, holds only those cars.
  const auto& brand = *reply->brandAndSerialList().front()->brandArr.front();
  const auto& series = *brand.manufacturersArr.front()->seriesArr.front();
  // The brand request named city 201 itself; the list's request is built by the controller, so its
  // city is set through the saved selection.
  LocationManager::saveSelectedCityNames({"北京"});
  ChooseCarViewController list;
  // Sets both filters on each call, so nothing of the previous choice remains. A failed request is
  // recorded and yields an empty list.
  auto listOf = [&](const std::string& brandId, const std::string& seriesId) {
    list.postModel().brandArr = {brandId};
    list.postModel().seriesArr = {seriesId};
    auto page = run<KDMCarListResponse>(std::make_shared<KDMCarListAPI>(session, list.getPostData()));
    EXPECT_TRUE(page);
    return page ? page->auctionListEntity() : std::vector<std::shared_ptr<CarListDataItem>>{};
  };
  // Series "0" leaves the brand's series unrestricted.
  const auto ofBrand = listOf(*brand.brandID, "0");
  ASSERT_FALSE(ofBrand.empty());
  // A reverse search from position 0 can match only at the start, so the title must begin with the
  // brand's name.
  for (const auto& car : ofBrand) EXPECT_EQ(car->auctionTitle->rfind(*brand.brandName, 0), 0u) << *car->auctionTitle;
  const auto ofSeries = listOf(*brand.brandID, *series.seriesID);
  // One reply is compared with the series' whole count, so the series must fit in a single reply.
  EXPECT_EQ(ofSeries.size(), std::stoul(*series.carNum));
  for (const auto& car : ofSeries)
    EXPECT_NE(car->auctionTitle->find(*series.seriesName), std::string::npos) << *car->auctionTitle;
}

// Covers a server error, a body that is not JSON, a missing group list, a dropped connection and a
// hot list of the wrong type.
TEST_F(BrandAndSeriesLiveTest, EachFaultSwitchIsAnsweredWithoutACrash) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const auto session = UserManager::sharedInstance().currentUser()->sessionId;
  // (A stale session is refused like the list's; the app's answer to it, the relogin alert, is the
  // shell's and is tested there.)
  const std::vector<demo::Fault> faults = {demo::Fault::of(demo::Fault::Kind::Http500), demo::Fault::of(demo::Fault::Kind::NotJson),
                                           demo::Fault::missing("data.brandAndSerialList"),
                                           demo::Fault::of(demo::Fault::Kind::Drop),
                                           demo::Fault::mistyped("data.commonBrandList")};
  for (const auto& fault : faults) {
    server().setFault("/ChannelData/GetOnAuctioningBrand.ashx", fault);
    // Declared inside the loop so that a failure under one fault cannot satisfy the check for the
    // next.
    bool failed = false;
    auto reply = run<KDMBrandAndSeriesResponse>(
        std::make_shared<KDMBrandAndSeriesAPI>(session, std::vector<std::string>{"0"}, std::string("0")), &failed);
    // The request must end one way or the other; neither a failure nor a reply would mean the
    // fault went unreported.
    EXPECT_TRUE(failed || reply) << static_cast<int>(fault.kind);
    // A reply may still count as a success under a fault, but then at least one of the two lists
    // must be empty.
    if (reply && reply->result() == 0) {
      EXPECT_TRUE(reply->commonCarListArr().empty() || reply->brandAndSerialList().empty());
    }
  }
  server().clearFaults();
}

}  // namespace
}  // namespace app::test
