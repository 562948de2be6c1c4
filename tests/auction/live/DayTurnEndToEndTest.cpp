// A car page kept open as the marketplace's day turns, against the demo marketplace in-process on
// a clock the test moves (the device's clock agrees with it): for every kind of hall row, a page
// opened at 23:57 on a car of that sale and kept until after midnight (until its round has
// started, for a sale whose rounds start after midnight) shows what a page opened afresh on the
// same car shows: the title (the sale's name, the car's place and the count), the start line,
// the page's state and the countdown. A car whose round has ended by then is told so on both
// pages, and both leave ("当前拍品已结束").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>

#include "auction/AuctionViewController.h"
#include "auction/WaitBidCellUnTender.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/HallEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Sale.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/NavigationController.h"
#include "tests/auction/live/LiveMarketFixture.h"

namespace app::test {
namespace {

constexpr long long kHour = 3600, kDay = 24 * kHour;

// What a car page shows of its car.
struct Shown {
  std::string car, title, startLine;
  int state = 0, secondsLeft = 0;

  bool agreesWith(const Shown& other) const {
    return car == other.car && title == other.title && startLine == other.startLine && state == other.state &&
           std::abs(secondsLeft - other.secondsLeft) <= 1;
  }
  std::string text() const {
    std::ostringstream out;
    out << car << " \"" << title << "\" \"" << startLine << "\" state " << state << ", " << secondsLeft << " s";
    return out.str();
  }
};

class DayTurnEndToEndTest : public LiveMarketTest {
 protected:
  void SetUp() override {
    LiveMarketTest::SetUp();
    demo::installHallEndpoints(server(), market_, cars_);
    // The device's clock is the marketplace's.
    platform::environment().setNowProvider([cars = cars_] { return static_cast<double>(cars->wallNow()); });
  }
  void TearDown() override {
    LiveMarketTest::TearDown();
    platform::environment().useRealClock();
  }

  // Moves the marketplace on to the next hour:minute of its day, running what falls due.
  void moveTo(int hour, int minute) {
    std::tm local{};
    const std::time_t now = cars_->wallNow();
    localtime_r(&now, &local);
    const long long sinceMidnight = local.tm_hour * kHour + local.tm_min * 60LL + local.tm_sec;
    const long long seconds = ((hour * kHour + minute * 60LL - sinceMidnight) % kDay + kDay) % kDay;
    if (seconds > 0) {
      ASSERT_TRUE(live_->moveClock(static_cast<double>(seconds)));
    }
  }

  // The car of a sale of `kind` as of now whose round starts first after 00:05; for a sale of
  // today, none starts then, and the one that starts last is taken. "" when no sale is of `kind`.
  std::string carOfKind(demo::Sale::Kind kind) {
    const std::time_t now = cars_->wallNow();
    const bool tomorrow = kind == demo::Sale::Kind::Tomorrow || kind == demo::Sale::Kind::CircleTomorrow;
    std::optional<demo::CatalogueCar> chosen;
    for (const auto& car : cars_->cars()) {
      if (!demo::onSale(car) || car.chanelId.empty() || demo::Sale::of(car).kind(now) != kind) continue;
      // A round of tomorrow that starts after 00:05, so the page waits past midnight and past the
      // reload the day's turn brings before its round starts.
      if (tomorrow && car.biddingStartsAt <= now + 9 * 60) continue;
      if (!chosen || (tomorrow ? car.biddingStartsAt < chosen->biddingStartsAt : car.biddingStartsAt > chosen->biddingStartsAt))
        chosen = car;
    }
    return chosen ? chosen->publishId : "";
  }

  // Opens the car as a car list does, on the home tab, and waits until it shows, subscribed.
  std::shared_ptr<AuctionViewController> open(const std::string& publishId) {
    const std::size_t following = live_->subscriberCount(publishId);
    auto page = pushCarPage(publishId);
    if (!page) return nullptr;
    // A car whose round has ended meanwhile is told so, and its page leaves.
    EXPECT_TRUE(runMainUntil([&] { return !onStack(*page) || (shows(*page) && live_->subscriberCount(publishId) == following + 1); }))
        << "car " << publishId << " neither showed nor left";
    return page;
  }

  bool onStack(const AuctionViewController& page) const {
    for (const auto& shown : home_->viewControllers())
      if (shown.get() == &page) return true;
    return false;
  }
  static bool shows(AuctionViewController& page) { return page.mainTableView() && !page.mainTableView()->isHidden(); }

  static Shown shown(AuctionViewController& page) {
    Shown figures;
    figures.car = page.carDetailModel()->publishID;
    figures.title = page.title();
    figures.state = page.judgeAuctionCurrentState();
    figures.secondsLeft = page.bidLeftSecond();
    if (auto table = page.mainTableView(); table && table->numberOfSections() > 2) {
      if (auto waiting = std::dynamic_pointer_cast<WaitBidCellUnTender>(table->cellForRowAtIndexPath({2, 0})))
        figures.startLine = waiting->timeLabel()->text();
    }
    return figures;
  }
};

TEST_F(DayTurnEndToEndTest, APageKeptOpenPastMidnightShowsWhatAFreshPageShows) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // One kind a night: the clock only moves on.
  for (const demo::Sale::Kind kind : demo::Sale::kKinds) {
    SCOPED_TRACE(demo::kindName(kind));
    ASSERT_NO_FATAL_FAILURE(moveTo(23, 57));
    std::string car = carOfKind(kind);
    // A small circle the seed has none of tonight is made: a car of its day's own sale becomes a
    // partner car, which the circle holds instead.
    if (car.empty() && (kind == demo::Sale::Kind::CircleToday || kind == demo::Sale::Kind::CircleTomorrow)) {
      const std::string own = carOfKind(kind == demo::Sale::Kind::CircleToday ? demo::Sale::Kind::Today : demo::Sale::Kind::Tomorrow);
      if (!own.empty() && cars_->update(own, [](demo::CatalogueCar& held) { held.isPartner = true; })) car = carOfKind(kind);
    }
    if (car.empty()) {
      ADD_FAILURE() << "no sale of this kind at 23:57: the case is not met";
      continue;
    }
    SCOPED_TRACE("car " + car);
    auto kept = open(car);
    ASSERT_TRUE(kept);
    const std::string before = kept->title();
    // Past midnight, and past the start of the car's round when it starts later.
    const std::time_t starts = cars_->byPublishId(car)->biddingStartsAt;
    ASSERT_NO_FATAL_FAILURE(moveTo(0, 5));
    if (const std::time_t now = cars_->wallNow(); starts + 10 > now) {
      ASSERT_TRUE(live_->moveClock(static_cast<double>(starts + 10 - now)));
    }
    live_->tick();
    const std::string carNow = kept->carDetailModel()->publishID;
    auto fresh = open(carNow);
    ASSERT_TRUE(fresh);
    // Both show the car alike, or, its round having ended, both have left.
    Shown keptShows, freshShows;
    bool keptLeft = false, freshLeft = false;
    const bool agree = runMainUntil([&] {
      live_->tick();
      keptLeft = !onStack(*kept);
      freshLeft = !onStack(*fresh);
      if (keptLeft || freshLeft) return keptLeft && freshLeft;
      keptShows = shown(*kept);
      freshShows = shown(*fresh);
      return shows(*fresh) && keptShows.agreesWith(freshShows);
    });
    EXPECT_TRUE(agree) << "kept since 23:57 (titled \"" << before << "\" then): "
                       << (keptLeft ? "left" : keptShows.text()) << "\nopened afresh: " << (freshLeft ? "left" : freshShows.text());
    home_->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(runMainUntil([&] { return home_->viewControllers().size() == 1; }));
  }
}

}  // namespace
}  // namespace app::test
