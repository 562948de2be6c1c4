// Every list the demo pages by a cursor goes on from its cursor car after that car has left it, or
// after the marketplace's clock has moved on: the pages a dealer gathers (the first page and the
// pages after it, or the rebuild he asks for on coming back from a car's page and the pages after
// it) hold every car that stayed in the list, once each, and no car twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/ListCursor.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "demo/SubscriptionEndpoints.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoFigures.h"

namespace demo {
namespace {

using nlohmann::json;
using app::test::textOf;

// What happens between the page the dealer has and his next request.
enum class Move { EndsUnsold, Dealt, WaitsForSeller, Unfollowed, ClockMoves };
const char* nameOf(Move move) {
  switch (move) {
    case Move::EndsUnsold: return "the cursor car ends unsold";
    case Move::Dealt: return "the cursor car is dealt";
    case Move::WaitsForSeller: return "the cursor car waits for its seller";
    case Move::Unfollowed: return "the cursor car is unfollowed";
    case Move::ClockMoves: return "the clock moves 30 minutes";
  }
  return "";
}
constexpr Move kMoves[] = {Move::EndsUnsold, Move::Dealt, Move::WaitsForSeller, Move::Unfollowed, Move::ClockMoves};

// A page as the client reads it: its rows' publish ids, the cursor it gives, whether it is the last.
struct Page {
  std::vector<std::string> ids;
  std::string cursor;
  bool last = false;
};

// The variants of each list the demo pages by a cursor: its sort codes, or its tabs.
std::vector<std::string> variantsOf(const std::string& path) {
  if (path == kCarListPath) return carListSortCodes();
  if (path == kLikedListPath) return likedListSortCodes();
  if (path == kBoughtListPath) return boughtListTabs();
  return {""};
}

// A list and one of its variants: the rows of a demo of their own.
using ListVariant = std::pair<std::string, std::string>;
std::vector<ListVariant> everyListVariant() {
  std::vector<ListVariant> all;
  for (const auto& path : cursorListPaths())
    for (const auto& variant : variantsOf(path)) all.emplace_back(path, variant);
  return all;
}

// How one list is asked for a page: the request of a first page, of the page after a cursor, and
// of the rebuild through a car.
struct ListAsk {
  // (variant, cursor, current car, page size, rebuild) -> the page.
  std::function<Page(const std::string&, const std::string&, const std::string&, std::size_t, bool)> ask;
  bool myCars = false;  // the my-cars form: the rebuild asks through the car opened, not the last row
};

class ListCursorTest : public ::testing::TestWithParam<ListVariant> {
 protected:
  void SetUp() override {
    market_ = installCoreEndpoints(server_);
    catalogue_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    catalogue_->setClock([this] { return now_.load(); });
    LiveAuctionEngine::Options options;
    options.ticking = false;
    engine_ = std::make_shared<LiveAuctionEngine>(market_, liveSalesFrom(*catalogue_), options, catalogue_);
    installDiscoveryEndpoints(server_, market_, catalogue_);
    installSubscriptionEndpoints(server_, market_, catalogue_);
    installMyCarsEndpoints(server_, market_, catalogue_);
    const json data = post("/AuctionBid/Login.ashx", app::test::loginForm(kDemoDealerLogin, kDemoDealerPassword, "654321"))
                          .value("data", json::object());
    session_ = textOf(data, "sessionId");
    userId_ = textOf(data, "userId");
    vendorId_ = textOf(data, "vendorId");
    ASSERT_FALSE(session_.empty());
  }
  void TearDown() override { engine_->stop(); }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    return json::parse(reply.body, nullptr, false);
  }
  json ask(const std::string& path, const json& req) {
    const json reply = post(path, {{"sessionId", session_}, {"req", req.dump()}});
    EXPECT_TRUE(reply.is_object()) << path << " " << req.dump();
    return reply.is_object() ? reply : json::object();
  }

  static std::string idOf(const json& row, const char* key) {
    const json& id = row.value(key, json());
    return id.is_string() ? id.get<std::string>() : id.dump();
  }

  // The car lists' form: a page of "auctionListEntity" after "lastPublishID", "-1" after the last.
  Page carListPage(const std::string& path, json req, const std::string& cursor, const std::string& current,
                   std::size_t pageSize, bool rebuild) {
    req["lastPublishID"] = cursor;
    req["currentPublishID"] = current;
    req["pageSize"] = pageSize;
    req["currentPage"] = rebuild ? 0 : 1;
    const json reply = ask(path, req);
    Page page;
    if (textOf(reply, "result") == "3") {  // asked past the last page
      page.last = true;
      return page;
    }
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
    const json data = reply.value("data", json::object());
    for (const auto& row : data.value("auctionListEntity", json::array())) page.ids.push_back(idOf(row, "id"));
    page.cursor = textOf(data, "lastPublishID");
    page.last = page.cursor == "-1";
    return page;
  }

  // The my-cars lists' form: "items" after "splitPoint"; the client takes a short page as the last.
  Page myCarsPage(const std::string& path, json req, const std::string& cursor, const std::string& current,
                  std::size_t pageSize, bool rebuild) {
    req["vendorId"] = vendorId_;
    req["pageSize"] = std::to_string(pageSize);
    // A first page has no cursor.
    req["splitPoint"] = rebuild || cursor == "0" ? "" : cursor;
    req["currentPublishId"] = rebuild ? current : "0";
    req["currentPage"] = rebuild ? "0" : "1";
    const json reply = ask(path, req);
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
    const json data = reply.value("data", json::object());
    Page page;
    for (const auto& row : data.value("items", json::array())) page.ids.push_back(idOf(row, "auctionId"));
    page.cursor = textOf(data, "splitPoint");
    page.last = !rebuild && page.ids.size() < pageSize;
    return page;
  }

  // Every cursor list of the demo, by path; a list the demo pages by a cursor without a way here
  // to ask for it fails the test.
  std::map<std::string, ListAsk> lists() {
    json any = json::array({"0"});
    std::map<std::string, ListAsk> asks;
    asks[kCarListPath] = {[this, any](const std::string& sort, const std::string& cursor,
                                                          const std::string& current, std::size_t size, bool rebuild) {
      json req = {{"brandSearch", any},     {"serialSearch", any},  {"conditionSearch", any}, {"moneySearch", any},
                  {"yearSearch", any},      {"orderNum", {sort}},   {"onLineSearch", any},    {"citySearch", any},
                  {"attentionSearch", "0"}, {"channelID", "0"},     {"partnerSearch", 0}};
      return carListPage(kCarListPath, req, cursor, current, size, rebuild);
    }};
    asks[kLikedListPath] = {[this, any](const std::string& sort, const std::string& cursor,
                                                              const std::string& current, std::size_t size, bool rebuild) {
      json req = {{"citySearch", any}, {"orderNum", {sort}}, {"channelID", "0"}};
      return carListPage(kLikedListPath, req, cursor, current, size, rebuild);
    }};
    asks[kSubscriptionListPath] = {[this, any](const std::string&, const std::string& cursor,
                                                     const std::string& current, std::size_t size, bool rebuild) {
      json req = {{"brandSearch", any}, {"serialSearch", any}, {"moneySearch", any},
                  {"yearSearch", any},  {"conditionSearch", any}, {"onLineSearch", any}};
      // The subscription list's rebuild goes through the car opened, from no cursor.
      return carListPage(kSubscriptionListPath, req, rebuild ? "0" : cursor, current, size, rebuild);
    }};
    for (const char* path : {kFollowedListPath, kBidListPath}) {
      asks[path] = {[this, path](const std::string&, const std::string& cursor, const std::string& current,
                                       std::size_t size, bool rebuild) {
        return myCarsPage(path, json::object(), cursor, current, size, rebuild);
      }, true};
    }
    asks[kBoughtListPath] = {[this](const std::string& tab, const std::string& cursor,
                                                      const std::string& current, std::size_t size, bool rebuild) {
      return myCarsPage(kBoughtListPath, {{"after", tab}}, cursor, current, size, rebuild);
    }, true};
    return asks;
  }

  // The whole list now, in its order.
  std::vector<std::string> whole(const ListAsk& list, const std::string& variant) {
    // The my-cars lists take at most a hundred rows a page.
    const Page page = list.ask(variant, "0", "0", list.myCars ? 100 : 1000, false);
    EXPECT_TRUE(page.last) << "more rows than a page takes";
    return page.ids;
  }

  // A car of the live sales waiting for its bidding (or in its tender period) not used before.
  std::vector<std::string> waitingCars() {
    std::vector<std::string> cars;
    for (const auto& lot : engine_->lots())
      if ((lot.phase == "waiting" || lot.phase == "tender") && !used_.count(lot.publishId)) cars.push_back(lot.publishId);
    return cars;
  }

  // Makes the demo dealer follow the car and hold a tender on it, so that his followed and bid-on
  // lists hold it.
  void holdStake(const std::string& publishId) {
    catalogue_->update(publishId, [&](CatalogueCar& car) {
      auto& stake = car.stakes[userId_];
      stake.attention = true;
      if (stake.myTenderPrice.empty() && stake.myPrice.empty()) stake.myTenderPrice = car.startPrice;
    });
  }

  // The car whose round is to end as `move` tells: one waiting for its bidding, in the list with
  // cars around it (for a seller to wait for, one whose reserve is above its price and a bid).
  std::string roundCar(const ListAsk& list, const std::string& variant, Move move) {
    const auto listed = whole(list, variant);
    std::string best;
    std::size_t bestDistance = listed.size();
    auto fits = [&](const std::string& car) {
      const auto lot = engine_->lot(car);
      const auto held = catalogue_->byPublishId(car);
      return move != Move::WaitsForSeller ||
             (lot && held && CarCatalogue::hundreds(lot->price) + 5 < CarCatalogue::hundreds(held->resPrice));
    };
    std::vector<std::string> cars = waitingCars();
    std::erase_if(cars, [&](const std::string& car) { return !fits(car); });
    for (const auto& car : cars) {
      const auto at = std::find(listed.begin(), listed.end(), car);
      if (at == listed.end()) continue;
      const std::size_t row = static_cast<std::size_t>(at - listed.begin());
      const std::size_t distance = row > listed.size() / 2 ? row - listed.size() / 2 : listed.size() / 2 - row;
      if (distance < bestDistance) best = car, bestDistance = distance;
    }
    // The dealer's own lists hold a car he follows and tendered on.
    if (best.empty() && list.myCars && GetParam().first != kBoughtListPath && !cars.empty()) best = cars.front();
    return best;
  }

  // Starts the car's round so that it ends in `seconds`, quiet, its price where `move` ends it.
  void openRound(const std::string& car, Move move, int seconds) {
    ASSERT_TRUE(engine_->startBidding(car)) << car;
    ASSERT_TRUE(engine_->setSeconds(car, seconds));
    const int reserve = CarCatalogue::hundreds(catalogue_->byPublishId(car)->resPrice);
    if (move == Move::Dealt) {
      while (CarCatalogue::hundreds(engine_->lot(car)->price) < reserve) ASSERT_TRUE(engine_->placeBid(car));
    } else if (move == Move::WaitsForSeller) {
      ASSERT_LT(CarCatalogue::hundreds(engine_->lot(car)->price) + 5, reserve) << car;
      ASSERT_TRUE(engine_->placeBid(car));
    }
  }

  // The pages gathered from page one (the rows through the cursor car) on, the cursor car having
  // moved between page one and the next request.
  std::vector<std::string> gather(const ListAsk& list, const std::string& variant, const Page& first,
                                  const std::string& cursorCar, std::size_t pageSize, bool rebuild) {
    std::vector<std::string> rows;
    Page page = first;
    if (rebuild) {
      page = list.ask(variant, cursorCar, cursorCar, pageSize, true);
      rebuilt_ = page.ids;
    }
    rows.insert(rows.end(), page.ids.begin(), page.ids.end());
    for (int pages = 0; !page.last; ++pages) {
      if (pages > 200) {
        ADD_FAILURE() << "the list never ends";
        break;
      }
      page = list.ask(variant, page.cursor, "0", pageSize, false);
      rows.insert(rows.end(), page.ids.begin(), page.ids.end());
    }
    return rows;
  }

  // One row of the table: the cursor car, page one through it, the move, then the rest. Counted in
  // `rowsRun_` unless the list has no car for it (the bought cars' rounds are over; a tab too short
  // to page).
  void runRow(const ListAsk& list, const std::string& variant, Move move, bool rebuild) {
    SCOPED_TRACE(GetParam().first + " variant \"" + variant + "\", " + nameOf(move) +
                 (rebuild ? ", rebuilt" : ", next page"));
    const bool roundEnds = move == Move::EndsUnsold || move == Move::Dealt || move == Move::WaitsForSeller;
    std::string car;
    if (roundEnds) {
      car = roundCar(list, variant, move);
      if (car.empty()) {
        // The bought cars' rounds are over: nothing there ends again.
        EXPECT_EQ(GetParam().first, kBoughtListPath) << "no car of the list waits for its bidding";
        return;
      }
      used_.insert(car);
      if (list.myCars) holdStake(car);
      openRound(car, move, 20);
      if (HasFatalFailure()) return;
    } else {
      auto listed = whole(list, variant);
      if (listed.size() < 3 && list.myCars && GetParam().first != kBoughtListPath && !waitingCars().empty()) {
        holdStake(waitingCars().front());
        listed = whole(list, variant);
      }
      if (listed.size() < 3) {
        // Only a tab of the bought cars may be too short to page: the other lists hold the cars on
        // sale, the dealer's own lists taking one he follows and tendered on.
        EXPECT_EQ(GetParam().first, kBoughtListPath) << "the list holds " << listed.size() << " cars";
        return;
      }
      // The car nearest the middle that the dealer does not follow yet, so that following it moves it
      // where a list orders the cars followed first, and unfollowing it moves it back.
      std::vector<std::string> byMiddle = listed;
      std::stable_sort(byMiddle.begin(), byMiddle.end(), [&](const std::string& a, const std::string& b) {
        auto distance = [&](const std::string& id) {
          const auto row = static_cast<long>(std::find(listed.begin(), listed.end(), id) - listed.begin());
          return std::abs(row - static_cast<long>(listed.size() / 2));
        };
        return distance(a) < distance(b);
      });
      auto followed = [&](const std::string& id) {
        const auto held = catalogue_->byPublishId(id);
        return held && held->stakes.count(userId_) && held->stakes.at(userId_).attention;
      };
      // Not the first of those either, which goes back to where it stood.
      const auto firstUnfollowed = std::find_if_not(listed.begin(), listed.end(), followed);
      car = byMiddle.front();
      for (const auto& id : byMiddle) {
        if (!followed(id) && (firstUnfollowed == listed.end() || id != *firstUnfollowed)) {
          car = id;
          break;
        }
      }
      if (move == Move::Unfollowed) catalogue_->update(car, [&](CatalogueCar& held) { held.stakes[userId_].attention = true; });
    }
    const auto before = whole(list, variant);
    const auto at = std::find(before.begin(), before.end(), car);
    ASSERT_NE(at, before.end()) << car << " is not in the list";
    // Pages that end with the cursor car: two or more when its row allows.
    const std::size_t through = static_cast<std::size_t>(at - before.begin()) + 1;
    std::size_t pageSize = through;
    for (std::size_t divisor = 2; divisor * divisor <= through; ++divisor) {
      if (through % divisor == 0) {
        pageSize = through / divisor;
        break;
      }
    }
    Page first = list.ask(variant, "0", "0", pageSize, false);
    while (!first.last && first.ids.size() < through) {
      const Page more = list.ask(variant, first.cursor, "0", pageSize, false);
      first.ids.insert(first.ids.end(), more.ids.begin(), more.ids.end());
      first.cursor = more.cursor;
      first.last = more.last;
    }
    ASSERT_FALSE(first.ids.empty());
    ASSERT_EQ(first.ids.back(), car);
    ++rowsRun_;

    switch (move) {
      case Move::EndsUnsold:
      case Move::Dealt:
      case Move::WaitsForSeller: {
        now_ = now_.load() + 21;
        engine_->tick();
        // A car the dealer tendered on waits for its seller, who declines.
        if (move == Move::EndsUnsold && engine_->lot(car) && engine_->lot(car)->awaitingSeller) {
          ASSERT_TRUE(engine_->answer(car, false));
        }
        const auto lot = engine_->lot(car);
        ASSERT_TRUE(lot && lot->phase == "ended") << car;
        EXPECT_EQ(lot->awaitingSeller, move == Move::WaitsForSeller);
        break;
      }
      case Move::Unfollowed: {
        const auto held = catalogue_->byPublishId(car);
        ASSERT_TRUE(held);
        const json req = {{"auctionId", car}, {"carSourceID", held->carSourceId}, {"source", "5"}};
        ASSERT_EQ(textOf(post("/AuctionBid/AuctionAttention.ashx", {{"sessionId", session_}, {"req", req.dump()}}), "message"),
                  "取消关注成功");
        break;
      }
      case Move::ClockMoves:
        ASSERT_TRUE(engine_->moveClock(1800));
        break;
    }

    // The list as a first page reads it now, read after the pages gathered (a first page starts the
    // dealer's paging afresh).
    const auto rows = gather(list, variant, first, car, pageSize, rebuild);
    const auto after = whole(list, variant);

    // No car twice.
    std::map<std::string, int> seen;
    for (const auto& id : rows) ++seen[id];
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id << " shown " << count << " times";

    // Every car that stayed; after the clock moved, those that stayed on the side of the cursor car
    // they stood on: those before it that still come before it, those after it that still come
    // after it. Where the cursor car has left, a car after it that now comes before a car that stood
    // before it has been moved across it.
    auto rowIn = [](const std::vector<std::string>& ids, const std::string& id) {
      return static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    };
    const std::size_t cursorBefore = rowIn(before, car);
    const std::size_t cursorAfter = rowIn(after, car);
    const bool cursorStayed = cursorAfter < after.size();
    std::size_t lastOfTheFirst = 0;  // one past the furthest row now of a car that stood before it
    for (std::size_t i = 0; i < cursorBefore; ++i)
      if (const std::size_t now = rowIn(after, before[i]); now < after.size()) lastOfTheFirst = std::max(lastOfTheFirst, now + 1);
    std::size_t expected = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const std::size_t now = rowIn(after, before[i]);
      if (i == cursorBefore || now >= after.size()) continue;
      const bool wasBefore = i < cursorBefore;
      // Only the clock moves other cars: after any other move every car that stayed is shown.
      const bool keptItsSide = move != Move::ClockMoves ||
                               (cursorStayed ? (now < cursorAfter) == wasBefore : wasBefore || now >= lastOfTheFirst);
      if (!keptItsSide) continue;
      ++expected;
      // The rebuild gives back the rows the dealer had, through where the cursor car stood.
      if (rebuild && wasBefore) {
        EXPECT_NE(std::find(rebuilt_.begin(), rebuilt_.end(), before[i]), rebuilt_.end())
            << before[i] << " (row " << i << ", the cursor car's " << cursorBefore << ") is not rebuilt";
      }
      EXPECT_EQ(seen[before[i]], 1) << before[i] << " (row " << i << " of " << before.size() << ", the cursor car's "
                                    << cursorBefore << ") is not shown";
    }
    if (cursorStayed) {
      EXPECT_EQ(seen[car], 1) << "the cursor car is still listed";
    }
    // Some car was checked. Only the clock may have taken every car out of the list (the bought
    // cars it hands over leave the tab of those being delivered).
    const bool noneStayed = std::none_of(before.begin(), before.end(), [&](const std::string& id) {
      return id != car && rowIn(after, id) < after.size();
    });
    if (move != Move::ClockMoves || !noneStayed) {
      EXPECT_GT(expected, 0u) << "no car stayed to be shown";
    }
  }

  std::atomic<double> now_{1000};
  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> catalogue_;
  std::shared_ptr<LiveAuctionEngine> engine_;
  std::string session_, userId_, vendorId_;
  std::set<std::string> used_;
  int rowsRun_ = 0;
  std::vector<std::string> rebuilt_;  // the rows of the last rebuild
};

TEST_P(ListCursorTest, GoesOnFromItsCursorCarWhateverBecameOfIt) {
  const auto& [path, variant] = GetParam();
  auto asks = lists();
  const auto found = asks.find(path);
  ASSERT_NE(found, asks.end()) << path << " pages by a cursor, but the test cannot ask for it";
  for (const Move move : kMoves) {
    for (const bool rebuild : {false, true}) {
      runRow(found->second, variant, move, rebuild);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(rowsRun_, 0) << "no row could be run";
}

INSTANTIATE_TEST_SUITE_P(CursorLists, ListCursorTest, ::testing::ValuesIn(everyListVariant()),
                         [](const ::testing::TestParamInfo<ListVariant>& info) {
                           std::string name = info.param.first.substr(info.param.first.rfind('/') + 1);
                           name = name.substr(0, name.find('.'));
                           return info.param.second.empty() ? name : name + "_" + info.param.second;
                         });

}  // namespace
}  // namespace demo
