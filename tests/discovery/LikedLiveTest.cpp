// The demo marketplace's liked-cars list and filtered car list: the demo dealer's preferences in
// both orders, cursor paging with "3" past the end, nothing for a dealer without preferences, the
// filter page's price, age, condition and source codes, and the liked tab against every fault.
#include <gtest/gtest.h>

#include <set>

#include "core/session/UserManager.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/ChooseLikeCarViewController.h"
#include "discovery/KDMLikeCarsListAPI.h"
#include "discovery/LocationManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "tests/discovery/DiscoveryLiveTest.h"

namespace app::test {
namespace {

using nlohmann::json;

// Asks the demo marketplace for liked and filtered cars, first through the API classes alone and
// then through the signed-in app. The fixture's helpers build a req text and run it under a given
// session, so the first test can compare replies without a page. The filter test uses a
// ChooseCarViewController just to turn its postModel into post data, so the model has to be filled
// before getPostData is called. The fault test launches the app instead, lets the liked tab load,
// and spoils the server's reply before each reload.
class LikedLiveTest : public DiscoveryLiveTest {
 protected:
  // Cursor "0" asks for the first page and a car's id for the cars after it. The braces around the
  // city and the order make them JSON arrays even with one value in them.
  std::string req(const std::string& order, const std::string& cursor, int pageSize = 20) {
    return json{{"channelID", "0"}, {"citySearch", {"0"}}, {"pageSize", pageSize}, {"lastPublishID", cursor},
                {"orderNum", {order}}, {"currentPublishID", "0"}, {"currentPage", 1}}
        .dump(2);
  }
  std::shared_ptr<KDMLikeCarsListResponse> liked(const std::string& session, const std::string& reqText) {
    return run<KDMLikeCarsListResponse>(std::make_shared<KDMLikeCarsListAPI>(session, reqText));
  }
};

TEST_F(LikedLiveTest, TheDemoDealersPreferencesInBothOrdersPagedByCursor) {
  const std::string session = market_->openSession(demo::kDemoDealerLogin);
  const std::set<std::string> likedBrands = {"丰田", "本田", "大众", "奥迪"};
  auto all = liked(session, req("12", "0"));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->result(), 0);
  // At least four rows make the walk by two below take more than one page. The whole list must
  // also fit in this one page of 20, or the walk would find cars that ids lacks.
  ASSERT_GT(all->auctionListEntity().size(), 3u);
  std::set<std::string> ids;
  for (const auto& car : all->auctionListEntity()) {
    const auto& title = car->auctionTitle.value_or("");
    // rfind from position 0 can match at the start alone, so the title has to begin with a brand,
    // not merely contain one.
    EXPECT_TRUE(std::any_of(likedBrands.begin(), likedBrands.end(), [&](const std::string& b) { return title.rfind(b, 0) == 0; }))
        << title;
    ids.insert(car->Id.value_or(""));
  }
  // The other order holds the same cars, bidding ones before waiting and tendering ones.
  auto soonest = liked(session, req("10", "0"));
  ASSERT_TRUE(soonest);
  std::set<std::string> sameIds;
  int lastRank = -1;
  for (const auto& car : soonest->auctionListEntity()) {
    sameIds.insert(car->Id.value_or(""));
    const int status = static_cast<int>(platform::integerValue(car->auctionStatus.value_or("")));
    // Status 2 ranks 0, status 1 ranks 1 and the rest 2, and the rank may not fall from row to
    // row: statuses 2, 2, 1 give 0, 0, 1 and pass, while 1, 2 gives 1, 0 and fails.
    const int rank = status == 2 ? 0 : status == 1 ? 1 : 2;
    EXPECT_GE(rank, lastRank);
    lastRank = rank;
  }
  EXPECT_EQ(sameIds, ids);

  // Two at a time: the cursor walks the same cars, and past the end the server says "3".
  std::vector<std::string> walked;
  std::string cursor = "0";
  // The guard ends the walk after 50 pages should the server never answer "-1"; a reply without a
  // cursor counts as "-1" and ends it too.
  for (int guard = 0; guard < 50 && cursor != "-1"; ++guard) {
    auto page = liked(session, req("12", cursor, 2));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->result(), 0);
    for (const auto& car : page->auctionListEntity()) walked.push_back(car->Id.value_or(""));
    cursor = page->lastPublishID().value_or("-1");
  }
  EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()), ids);
  // Equal sets show that no car was skipped; equal sizes show that none came twice, which the set
  // would hide.
  EXPECT_EQ(walked.size(), ids.size());
  auto past = liked(session, req("12", walked.back(), 2));
  ASSERT_TRUE(past);
  EXPECT_EQ(past->result(), 2) << "the server's 3";

  // A dealer without preferences likes nothing; a req the client does not write is refused.
  auto none = liked(market_->openSession("lowfund"), req("12", "0"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->result(), 0);
  EXPECT_TRUE(none->auctionListEntity().empty());
  // The channel is a number here instead of a string and the other fields are absent; the reply
  // must still arrive, with a result other than 0.
  auto bad = liked(session, R"({"channelID":0})");
  ASSERT_TRUE(bad);
  EXPECT_NE(bad->result(), 0);
}

TEST_F(LikedLiveTest, TheListHonoursThePriceAgeConditionAndSourceCodes) {
  const std::string session = market_->openSession(demo::kDemoDealerLogin);
  ChooseCarViewController list;
  list.setCarListType(1);  // every city
  struct Case {
    ChooseCarSelectionsModel::Codes prices, ages, conditions, sources;
    std::function<bool(const CarListDataItem&)> holds;
  };
  // A missing price reads as 0, so such a car fails the 5 to 10 case but passes the one for under
  // 3.
  auto price = [](const CarListDataItem& car) { return platform::doubleValue(car.pricesStart.value_or("0")); };
  // A range includes its lower bound and excludes its upper one: with code "3", 5 passes and 10
  // does not. Two codes in one array widen the choice, so "1" with "5" takes cars under 3 or from
  // 20 up.
  const std::vector<Case> cases = {
      {{"3"}, {}, {}, {}, [&](const CarListDataItem& c) { return price(c) >= 5 && price(c) < 10; }},
      {{"1", "5"}, {}, {}, {}, [&](const CarListDataItem& c) { return price(c) < 3 || price(c) >= 20; }},
      {{}, {}, {"A"}, {}, [](const CarListDataItem& c) { return c.conditionGradeSmall.rfind("A", 0) == 0; }},
      {{}, {}, {}, {"2"}, [](const CarListDataItem& c) { return c.channelType == " (现场)"; }},
  };
  std::size_t all = 0;
  {
    auto page = run<KDMCarListResponse>(std::make_shared<KDMCarListAPI>(session, list.getPostData()));
    ASSERT_TRUE(page);
    // The row count of one unfiltered reply is the measure that each filtered reply must stay
    // below.
    all = page->auctionListEntity().size();
  }
  for (const auto& c : cases) {
    // All four arrays are overwritten for each case, so no code is left over from the case before.
    list.postModel().priceArr = c.prices;
    list.postModel().ageArr = c.ages;
    list.postModel().conditionArr = c.conditions;
    list.postModel().auctionTypeArr = c.sources;
    auto page = run<KDMCarListResponse>(std::make_shared<KDMCarListAPI>(session, list.getPostData()));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->auctionListEntity().empty());
    EXPECT_LT(page->auctionListEntity().size(), all) << "the codes narrow the list";
    for (const auto& car : page->auctionListEntity()) EXPECT_TRUE(c.holds(*car)) << car->auctionTitle.value_or("");
  }
}

TEST_F(LikedLiveTest, TheLikedTabKeepsItsRowsThroughEveryFault) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  LocationManager::saveSelectedCityNames({"北京", "上海"});
  auto list = std::make_shared<ChooseCarViewController>();
  list->setTabType(1);
  MainNavigator::sharedInstance().topViewController()->presentViewController(platform::NavigationController::make(list), false);
  auto liked = list->likeViewController();
  // The API object is tested first because there is none until the tab has made its first request.
  auto idle = [&] { return liked->likeCarsListApi() && !liked->likeCarsListApi()->isRequesting(); };
  ASSERT_TRUE(runMainUntil([&] { return idle() && !liked->dataArr().empty(); }, 10));
  const auto rows = liked->dataArr().size();
  const std::vector<demo::Fault> faults = {demo::Fault::of(demo::Fault::Kind::Http500), demo::Fault::of(demo::Fault::Kind::NotJson),
                                           demo::Fault::missing("data.auctionListEntity"), demo::Fault::of(demo::Fault::Kind::Drop),
                                           demo::Fault::mistyped("data.lastPublishID")};
  for (const auto& fault : faults) {
    server().setFault("/ChannelData/GetFavouriteAuctionList.ashx", fault);
    // Counted anew for each fault, since the replies with a missing or mistyped field are not
    // required to leave the count as it was.
    const auto before = liked->dataArr().size();
    // Choosing the order already in use sends nothing, so the click goes to the other one: from
    // sort 0 to 1, from 1 back to 0.
    liked->sortBarClicked(liked->sort() == 0 ? 1 : 0);
    ASSERT_TRUE(runMainUntil(idle, 10)) << static_cast<int>(fault.kind);
    runMainFor(0.1);
    // Both views may be hidden at once; what must not happen is that both show.
    EXPECT_FALSE(!liked->haveNoLikeCarsScrollView()->isHidden() && !liked->tableView()->isHidden()) << "the explanation or the list, not both";
    if (fault.kind == demo::Fault::Kind::Http500 || fault.kind == demo::Fault::Kind::NotJson || fault.kind == demo::Fault::Kind::Drop) {
      EXPECT_EQ(liked->dataArr().size(), before) << "a failed reload keeps the rows";
    }
  }
  server().clearFaults();
  // With the faults gone, one more change of order has to bring back as many rows as the first
  // load had.
  liked->sortBarClicked(liked->sort() == 0 ? 1 : 0);
  ASSERT_TRUE(runMainUntil([&] { return idle() && liked->dataArr().size() == rows; }, 10));
}

}  // namespace
}  // namespace app::test
