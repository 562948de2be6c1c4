// The places of a session's cars ("n of count") as the catalogue changes: a change numbers the
// session it touches by that session's own cars, so each kind of change that can move a car into
// or out of a session must leave every session numbered as if all of them were counted afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/Sale.h"

namespace demo {
namespace {

bool before(const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

// Every car on sale holds its place among its sale's cars on sale (its session's of its day, or
// its day's small circle), in publish-id order.
void expectEverySessionNumbered(const CarCatalogue& catalogue) {
  std::map<std::string, std::vector<CatalogueCar>> sessions;
  for (const auto& car : catalogue.cars())
    if (onSale(car) && !car.chanelId.empty()) sessions[Sale::of(car).id()].push_back(car);
  for (auto& [id, cars] : sessions) {
    std::sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) { return before(a.publishId, b.publishId); });
    for (std::size_t i = 0; i < cars.size(); ++i) {
      EXPECT_EQ(cars[i].currentIndex, std::to_string(i + 1)) << "sale " << id << ", car " << cars[i].publishId;
      EXPECT_EQ(cars[i].channelCount, std::to_string(cars.size())) << "sale " << id << ", car " << cars[i].publishId;
    }
  }
}

// The publish ids on sale of a session; a session with cars on sale other than `other`.
std::vector<std::string> onSaleIn(const CarCatalogue& catalogue, const std::string& session) {
  std::vector<std::string> ids;
  for (const auto& car : catalogue.cars())
    if (car.chanelId == session && onSale(car)) ids.push_back(car.publishId);
  return ids;
}
std::string sessionOtherThan(const CarCatalogue& catalogue, const std::string& other) {
  for (const auto& car : catalogue.cars())
    if (onSale(car) && !car.chanelId.empty() && car.chanelId != other) return car.chanelId;
  return "";
}

TEST(CatalogueSessions, EveryChangeLeavesEverySessionNumberedAsIfCountedAfresh) {
  CarCatalogue catalogue("http://127.0.0.1:9");
  const std::string a = catalogue.cars().front().chanelId;
  const std::string b = sessionOtherThan(catalogue, a);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  ASSERT_TRUE(catalogue.addToSale(a));  // the sessions' cars looked up once: the index whole from here

  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"a car added to a session", [&] { ASSERT_TRUE(catalogue.addToSale(b)); }},
      {"a sale ends", [&] { ASSERT_TRUE(catalogue.update(onSaleIn(catalogue, a).front(), [](CatalogueCar& car) { car.state = "2"; })); }},
      {"an ended car comes round again", [&] {
         const auto ended = catalogue.carsWhere([&](const CatalogueCar& car) { return car.chanelId == a && car.state == "2"; });
         ASSERT_FALSE(ended.empty());
         ASSERT_TRUE(catalogue.relist(ended.front().publishId));
       }},
      {"an ended car back on sale by a change", [&] {
         const auto ended = catalogue.carsWhere([&](const CatalogueCar& car) { return car.chanelId == a && car.state == "2"; });
         ASSERT_FALSE(ended.empty());
         ASSERT_TRUE(catalogue.update(ended.front().publishId, [](CatalogueCar& car) { car.state = "1"; }));
       }},
      {"a car moved to another session by a change", [&] {
         ASSERT_TRUE(catalogue.update(onSaleIn(catalogue, a).back(), [&](CatalogueCar& car) {
           car.chanelId = b;
           car.state = "2";
         }));
         ASSERT_TRUE(catalogue.addToSale(b));
       }},
      {"a car put back into another session", [&] {
         auto car = *catalogue.byPublishId(onSaleIn(catalogue, b).front());
         car.chanelId = a;
         catalogue.put(car);
         ASSERT_TRUE(catalogue.addToSale(a));
       }},
      {"cars of a session removed", [&] {
         const auto ids = onSaleIn(catalogue, a);
         ASSERT_GE(ids.size(), 2u);
         catalogue.remove({ids.front(), ids.back()});
         ASSERT_TRUE(catalogue.addToSale(a));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    expectEverySessionNumbered(catalogue);
  }
}

// Each change before a car is added, in turn on one catalogue: the car follows the end of the links
// from the session's first car as they stand after that change, however the change came.
TEST(CatalogueSessions, ACarAddedToASessionFollowsItsLastCar) {
  CarCatalogue catalogue("http://127.0.0.1:9");
  const std::string session = catalogue.cars().front().chanelId;
  // The session's first car (no car before it) and the end of its links.
  const auto first = [&] {
    for (const auto& car : catalogue.cars())
      if (car.chanelId == session && car.priPublishID == "0" && (car.nextPublishID != "0" || onSale(car))) return car.publishId;
    return std::string();
  };
  const auto lastFrom = [&](std::string id) {
    for (std::size_t steps = 0; steps < 1000; ++steps) {
      const auto car = catalogue.byPublishId(id);
      if (!car || car->nextPublishID == "0" || !catalogue.byPublishId(car->nextPublishID)) break;
      id = car->nextPublishID;
    }
    return id;
  };
  const auto before = [&](const std::string& id) { return catalogue.byPublishId(id)->priPublishID; };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"nothing since the last car was added", [] {}},
      {"the session's first car removed", [&] { catalogue.remove({first()}); }},
      {"the session's last car removed", [&] { catalogue.remove({lastFrom(first())}); }},
      {"the last two cars removed", [&] {
         const std::string last = lastFrom(first());
         catalogue.remove({last, before(last)});
       }},
      {"the links cut before the last car by a change", [&] {
         ASSERT_TRUE(catalogue.update(before(lastFrom(first())), [](CatalogueCar& car) { car.nextPublishID = "0"; }));
       }},
      {"an ended car of the session come round again", [&] {
         const std::string last = lastFrom(first());
         ASSERT_TRUE(catalogue.update(last, [](CatalogueCar& car) { car.state = "2"; }));
         ASSERT_TRUE(catalogue.relist(last));
       }},
      {"a car of the session put back as it was", [&] { catalogue.put(*catalogue.byPublishId(lastFrom(first()))); }},
      {"the first of two chains in the session removed, the other's first coming before the new first", [&] {
         // The links split into head -> x3 -> ... and x1 -> x2; with the head gone, x1 comes first.
         std::vector<std::string> chain = {first()};
         while (chain.size() < 4) chain.push_back(catalogue.byPublishId(chain.back())->nextPublishID);
         const auto relink = [&](const std::string& id, const char* pri, const char* next) {
           ASSERT_TRUE(catalogue.update(id, [&](CatalogueCar& car) {
             if (pri) car.priPublishID = pri;
             if (next) car.nextPublishID = next;
           }));
         };
         relink(chain[0], nullptr, chain[3].c_str());
         relink(chain[1], "0", nullptr);
         relink(chain[2], nullptr, "0");
         relink(chain[3], chain[0].c_str(), nullptr);
         ASSERT_TRUE(catalogue.addToSale(session));  // where the session ends is known again
         catalogue.remove({chain[0]});
         ASSERT_EQ(first(), chain[1]);
       }},
  };
  ASSERT_TRUE(catalogue.addToSale(session));  // where the session ends is known from here
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::string last = lastFrom(first());
    ASSERT_FALSE(last.empty());
    const auto added = catalogue.addToSale(session);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->chanelId, session);
    EXPECT_EQ(added->priPublishID, last);
    EXPECT_EQ(catalogue.byPublishId(last)->nextPublishID, added->publishId);
  }
}

// A car that joins a session is drawn anew when its plate or VIN is that of a car met of late (on
// sale, or off sale since a round that started within the day), however that car came to be so:
// the draw of the same catalogue without that car is the plate and VIN it would otherwise take.
TEST(CatalogueSessions, ANewCarRepeatsNoPlateOrVinOfACarMetOfLate) {
  struct Case {
    const char* name;
    bool offSale;
    std::time_t startedAgo;  // seconds since the other car's round started
    bool repeats;           // whether the new car may still take the plate and VIN
    bool endedBefore = false;  // the car went off sale, its round two days ago, before that change
  };
  const Case cases[] = {
      {"a car on sale", false, 3600, false},
      {"a car off sale since a round of an hour ago", true, 3600, false},
      {"a car off sale since a round of two days ago", true, 2 * 24 * 3600, true},
      {"a car off sale for days, its round moved to an hour ago", true, 3600, false, true},
  };
  // Two catalogues seeded alike take the same steps: a car added to one session (so that every
  // index is made), then one added to another, whose plate and VIN are the draw's.
  const auto seeded = [] { return std::make_unique<CarCatalogue>("http://127.0.0.1:9"); };
  auto plain = seeded();
  const std::string session = plain->cars().front().chanelId;
  const std::string other = sessionOtherThan(*plain, session);
  ASSERT_TRUE(plain->addToSale(other));
  const auto drawn = plain->addToSale(session);
  ASSERT_TRUE(drawn);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto catalogue = seeded();
    ASSERT_TRUE(catalogue->addToSale(other));
    // A car of the other session takes the drawn car's plate and VIN (and, off sale, ends).
    const std::string holder = onSaleIn(*catalogue, other).front();
    const std::time_t now = catalogue->wallNow();
    if (test.endedBefore) {
      ASSERT_TRUE(catalogue->update(holder, [&](CatalogueCar& car) {
        car.biddingStartsAt = now - 2 * 24 * 3600;
        car.state = "2";
      }));
    }
    ASSERT_TRUE(catalogue->update(holder, [&](CatalogueCar& car) {
      car.licenseNumber = drawn->licenseNumber;
      car.vin = drawn->vin;
      car.biddingStartsAt = now - test.startedAgo;
      if (test.offSale) car.state = "2";
    }));
    const auto added = catalogue->addToSale(session);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->publishId, drawn->publishId);
    EXPECT_EQ(added->licenseNumber == drawn->licenseNumber, test.repeats) << added->licenseNumber;
    EXPECT_EQ(added->vin == drawn->vin, test.repeats) << added->vin;
  }
}

}  // namespace
}  // namespace demo
