// The demo marketplace's lookups as the client's own requests meet them: the seeded plates, an
// unknown plate, an unsupported city, a missing or wrong needed number, a followed car's numbers
// and trim, the levels, and the fault switches.
#include <gtest/gtest.h>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LookupEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/ValuationEndpoints.h"
#include "lookups/KDMCarModelEmissionAPI.h"
#include "lookups/KDMCitiesByEmissionAPI.h"
#include "lookups/SearchIllegalModel.h"
#include "lookups/LookupSupport.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// Sends the client's own lookup models and request objects to a demo server whose endpoints are
// installed in SetUp. The endpoint groups share one market and one car catalogue, so a car the
// dealer follows is the same car the violation and emission lookups know. A test fills a model, by
// a plate lookup or by hand, starts a request and runs the main loop until a callback has stored
// the answer. It then checks that answer and what the request left in the model.
class LookupsMarketTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    // Order matters: the base comes first because server() is used from here on, and the market
    // and the catalogue have to exist before the installers that take them.
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installValuationEndpoints(server(), market_);
    demo::installMyCarsEndpoints(server(), market_, cars_);
    demo::installLookupEndpoints(server(), market_, cars_);
    auto user = std::make_shared<KDMUser>();
    // The session is opened in the market itself, so the client holds an id the server issued. The
    // user id has to be the demo dealer's, as the catalogue keys its stakes by it.
    user->sessionId = market_->openSession(demo::kDemoDealerLogin);
    user->vendorId = demo::kDemoDealerVendorId;
    user->userId = demo::kDemoDealerUserId;
    UserManager::sharedInstance().setUser(user);
  }

  // Looks the plate up, then queries it as the lookup filled it in; the query's failure text.
  std::optional<std::string> lookUpAndQuery(SearchIllegalModel& model, const std::string& area, const std::string& plate) {
    model.carPlateArea = area;
    model.carPlateNumber = plate;
    bool looked = false;
    // This completion carries no result; what was found shows only in the model's fields.
    model.searchCarRecognizeAndEngineNumberWithCompletion([&] { looked = true; });
    EXPECT_TRUE(runMainUntil([&] { return looked; }));
    // The outer optional is empty until the completion runs; the inner one is empty on success and
    // holds the text on failure.
    std::optional<std::optional<std::string>> answer;
    model.requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& m) { answer = m; });
    EXPECT_TRUE(runMainUntil([&] { return answer.has_value(); }));
    // A query that did not answer in time gives "no answer", which equals neither success nor the
    // expected "暂无数据".
    return answer.value_or("no answer");
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

TEST_F(LookupsMarketTest, SeededPlatesAnswerWithTheirCityNumbersAndViolations) {
  struct Case {
    const char* area;
    const char* plate;
    const char* city;
    std::optional<std::string> failure;
    // Compared only when failure is empty: the 0 of 粤B88888 means a good answer without
    // violations, the 0 of 津C24680 is not checked.
    int64_t count;
  } cases[] = {{"京", "A12345", "北京", std::nullopt, 2},
               {"沪", "B67890", "上海", std::nullopt, 2},
               {"粤", "B88888", "深圳", std::nullopt, 0},
               {"津", "C24680", "天津", "暂无数据", 0}};
  for (const auto& c : cases) {
    auto model = std::make_shared<SearchIllegalModel>();
    EXPECT_EQ(lookUpAndQuery(*model, c.area, c.plate), c.failure) << c.plate;
    EXPECT_EQ(model->city, c.city) << c.plate;
    if (!c.failure) {
      ASSERT_TRUE(model->cityRecords) << c.plate;
      EXPECT_EQ(model->cityRecords->count, c.count) << c.plate;
      EXPECT_EQ(model->cityRecords->city, c.city) << c.plate;
    } else {
      // The lookup still names 天津, but the city is left unsupported and the query ends in the
      // failure text.
      EXPECT_FALSE(model->isCitySupported) << c.plate;
    }
  }
}

TEST_F(LookupsMarketTest, AnUnknownPlateAnswersNothingAndANeededNumberIsChecked) {
  auto model = std::make_shared<SearchIllegalModel>();
  EXPECT_EQ(lookUpAndQuery(*model, "京", "Z99999"), "暂无数据") << "no city: nothing to query";
  EXPECT_FALSE(model->city);

  // 上海 needs both numbers; a wrong engine number is refused.
  model->carPlateArea = "沪";
  model->carPlateNumber = "B67890";
  model->city = "上海";
  model->cityCode = "310100";
  // The same number passes in the second query below, so the engine number alone causes the first
  // refusal.
  model->carRecognizeNumber = "LFV2A21K6D4012345";
  model->engineNumber = "WRONG1";
  std::optional<std::optional<std::string>> answer;
  model->requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& m) { answer = m; });
  ASSERT_TRUE(runMainUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, "暂无数据");
  model->engineNumber = "005821";  // the last six characters are enough
  // Without the reset the next wait would end at once on the first query's answer.
  answer.reset();
  model->requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& m) { answer = m; });
  ASSERT_TRUE(runMainUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(LookupsMarketTest, AFollowedCarsPlateCityAndTrimAnswerTheLookups) {
  std::optional<demo::CatalogueCar> followed;
  for (const auto& car : cars_->cars()) {
    auto stake = car.stakes.find(demo::kDemoDealerUserId);
    // Any car will do that this dealer follows, that has a plate and that is in 北京, so the test
    // depends on no particular seeded plate.
    if (stake != car.stakes.end() && stake->second.attention && !car.licenseNumber.empty() && car.cityName == "北京") {
      followed = car;
      break;
    }
  }
  ASSERT_TRUE(followed);
  const auto row = demo::followedCarJson(*cars_, *followed, demo::kDemoDealerUserId, "2026-12-12 10:00:00");
  auto model = std::make_shared<SearchIllegalModel>();
  const std::string plate = row["licenseNumberFull"];
  // A plate such as 京A12345 takes nine bytes, three for 京 and six for the rest, so the cut at 3
  // splits no character.
  model->carPlateArea = plate.substr(0, 3);  // one UTF-8 character
  model->carPlateNumber = plate.substr(3);
  model->city = row["licenseCityName"];
  model->cityCode = row["licenseCityCode"];
  model->engineNumber = row["engine"];
  model->carRecognizeNumber = row["vin"];
  std::optional<std::optional<std::string>> answer;
  model->requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& m) { answer = m; });
  ASSERT_TRUE(runMainUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt);
  // The test does not set this itself; the value shows that the car is known as one the dealer
  // follows.
  EXPECT_EQ(model->isAttention, "1");

  auto emission = std::make_shared<KDMCarModelEmissionAPI>(LookupSupport::sessionId(), "",
                                                           row["carTypeId"].get<std::string>(), "", "");
  std::size_t models = 0;
  bool done = false;
  emission->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    // A reply of another type, or a failure, leaves models at 0 and still ends the wait, so the
    // count check below reports it.
    if (auto reply = std::dynamic_pointer_cast<KDMCarModelEmissionResponse>(r)) models = reply->emissionRecords.size();
    done = true;
  });
  emission->setFailBlock([&](const auto&) { done = true; });
  emission->startInEngine(LookupSupport::mainEngine());
  ASSERT_TRUE(runMainUntil([&] { return done; }));
  EXPECT_GT(models, 0u) << "the followed car's trim is one of the catalogue's";
}

TEST_F(LookupsMarketTest, TheFaultSwitchesReachTheQuery) {
  auto model = std::make_shared<SearchIllegalModel>();
  model->carPlateArea = "京";
  model->carPlateNumber = "A12345";
  model->cityCode = "110100";
  model->engineNumber = "EA2110897";
  // The plate has violations: an answer without them, or without its count or data, is no answer.
  const demo::Fault faults[] = {demo::Fault::of(demo::Fault::Kind::Http500), demo::Fault::of(demo::Fault::Kind::NotJson),
                                demo::Fault::mistyped("data.list"),          demo::Fault::missing("data.list"),
                                demo::Fault::missing("data.count"),          demo::Fault::missing("data"),
                                demo::Fault::mistyped("data")};
  for (const auto& fault : faults) {
    server().setFault("/queryservices/trafficviolation.ashx", fault);
    std::optional<std::optional<std::string>> answer;
    model->requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& m) { answer = m; });
    ASSERT_TRUE(runMainUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->has_value()) << "a failure text for " << fault.key;
    // Nothing of a broken reply may stay in the model, even when only the count is missing.
    EXPECT_FALSE(model->cityRecords) << fault.key;
  }
  server().clearFault("/queryservices/trafficviolation.ashx");
  // The same model is asked again, so the failed queries must have left nothing in it that blocks
  // a good one.
  std::optional<std::optional<std::string>> answer;
  model->requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& m) { answer = m; });
  ASSERT_TRUE(runMainUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt) << "answered again once the fault is cleared";
  ASSERT_TRUE(model->cityRecords);
  EXPECT_GT(model->cityRecords->count, 0);
  EXPECT_FALSE(model->cityRecords->records.empty());

  auto level = std::make_shared<KDMCitiesByEmissionAPI>(LookupSupport::sessionId(), 7);
  std::optional<int64_t> result;
  // The refusal is expected here, as a readable reply with result 2; the fail block's -1 keeps a
  // failed request from passing for it.
  level->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) { result = r->result(); });
  level->setFailBlock([&](const auto&) { result = -1; });
  level->startInEngine(LookupSupport::mainEngine());
  ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, 2) << "a level the server does not know is refused";
}

}  // namespace
}  // namespace app::test
