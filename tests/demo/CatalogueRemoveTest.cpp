// Cars taken out of the catalogue (a prune of the dealt cars nobody holds): every car that stays is
// found by its publish id where it now stands, those that went are found no more, and the links of
// a session lead past them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"

namespace demo {
namespace {

TEST(CatalogueRemove, TheCarsThatStayAreFoundWhereTheyNowStandAndTheLinksLeadPastTheGone) {
  struct Case {
    const char* name;
    bool indexedBefore;  // every car looked up once before the removal (the lookup index whole)
    // After the sessions' cars were noted, a car added to a session (which goes too) and a car that
    // stays made to link to cars that go.
    bool relinked;
  };
  for (const Case& test : {Case{"index whole", true, false}, Case{"index never made", false, false},
                           Case{"links changed since the sessions were noted", true, true}}) {
    SCOPED_TRACE(test.name);
    CarCatalogue catalogue("http://127.0.0.1:9");
    const std::vector<CatalogueCar> before = catalogue.cars();
    ASSERT_GE(before.size(), 12u);
    if (test.indexedBefore) {
      for (const auto& car : before) ASSERT_TRUE(catalogue.byPublishId(car.publishId));
    }
    // The first car, one in the middle with its successor, and the last.
    const std::size_t middle = before.size() / 2;
    std::set<std::string> gone = {before.front().publishId, before[middle].publishId, before[middle + 1].publishId,
                                        before.back().publishId};
    if (test.relinked) {
      const auto added = catalogue.addToSale(before.front().chanelId);
      ASSERT_TRUE(added);
      gone.insert(added->publishId);
      ASSERT_TRUE(catalogue.update(before[2].publishId, [&](CatalogueCar& car) {
        car.priPublishID = before[middle + 1].publishId;
        car.nextPublishID = before.back().publishId;
      }));
    }
    catalogue.remove({gone.begin(), gone.end()});

    const std::vector<CatalogueCar> after = catalogue.cars();
    EXPECT_EQ(after.size(), before.size() + (test.relinked ? 1 : 0) - gone.size());
    for (const auto& id : gone) EXPECT_FALSE(catalogue.byPublishId(id)) << id;
    for (const auto& car : after) {
      const auto found = catalogue.byPublishId(car.publishId);
      ASSERT_TRUE(found) << car.publishId;
      EXPECT_EQ(found->carSourceId, car.carSourceId) << car.publishId;
      EXPECT_FALSE(gone.count(car.priPublishID)) << car.publishId << " links back to a gone car";
      EXPECT_FALSE(gone.count(car.nextPublishID)) << car.publishId << " links on to a gone car";
    }
  }
}

}  // namespace
}  // namespace demo
