/*
 * Checks that position fixes, failures, geocoder answers and authorization changes arrive as
 * scripted, and only once the scheduler runs. The script is set on services_.location, while
 * requests go through locationService(), which reports to the RecordingDelegate installed in
 * SetUp. The usual order is to script, make the call, check that nothing has come yet, run sim_
 * and then read what was recorded. Geocoder answers go to the callback passed with the request,
 * not to the delegate.
 */
#include <string>
#include <vector>

#include "tests/platform/services/ServicesFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// Keeps each kind of callback in its own list, so a test can check what came and also that the
// other kinds stayed empty. Of a failure only the code is kept.
struct RecordingDelegate : LocationDelegate {
  std::vector<std::vector<Coordinate>> updates;
  std::vector<int> failures;
  std::vector<LocationAuthorization> changes;
  void didUpdateLocations(const std::vector<Coordinate>& locations) override {
    EXPECT_TRUE(isMainThread());
    updates.push_back(locations);
  }
  void didFailWithError(const LocationError& error) override { failures.push_back(error.code); }
  void didChangeAuthorization(LocationAuthorization status) override { changes.push_back(status); }
};

class Location : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    locationService().setDelegate(delegate_);
  }
  // The fixture's own reference to the recorder; the last test gives it up while a delivery is
  // pending.
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(Location, ScriptedFixIsDeliveredLaterOnMainAndGeocodesToTheCity) {
  services_.location->scriptLocation({39.9, 116.3});
  services_.location->scriptGeocode({std::nullopt, "北京市"});

  locationService().startUpdatingLocation();
  EXPECT_TRUE(delegate_->updates.empty());
  sim_->runUntilIdle();
  ASSERT_EQ(delegate_->updates.size(), 1u);
  // One update holding a list of one coordinate.
  EXPECT_EQ(delegate_->updates[0], (std::vector<Coordinate>{{39.9, 116.3}}));

  std::vector<GeocodeAnswer> answers;
  locationService().reverseGeocode(delegate_->updates[0].back(),
                                   [&](const GeocodeAnswer& a) { answers.push_back(a); });
  // Still empty because the answer is posted, not given from inside the call. The callback writes
  // to a local by reference, so the scheduler has to run before that local goes away.
  EXPECT_TRUE(answers.empty());
  sim_->runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].error);
  EXPECT_EQ(answers[0].cityName, "北京市");
  EXPECT_TRUE(delegate_->failures.empty());
}

TEST_F(Location, FailuresReachTheDelegateAndTheGeocodeCallback) {
  services_.location->scriptLocationFailure({1, "denied"});
  locationService().startUpdatingLocation();
  sim_->runUntilIdle();
  EXPECT_EQ(delegate_->failures, std::vector<int>{1});
  EXPECT_TRUE(delegate_->updates.empty());
  // The caller has to stop updating itself, even after an error.
  EXPECT_TRUE(services_.location->isUpdating()) << "a failure does not stop updating";

  // Scripted geocoder failure, and a geocoder nobody scripted: neither invents a city.
  services_.location->scriptGeocode({LocationError{2, "network"}, ""});
  std::vector<GeocodeAnswer> answers;
  auto collect = [&](const GeocodeAnswer& a) { answers.push_back(a); };
  locationService().reverseGeocode({0, 0}, collect);
  // A second service, used directly and not through locationService(). With no geocoder script it
  // answers with an error and an empty city, and the same scheduler run delivers both answers.
  ScriptedLocationService unscripted;
  unscripted.reverseGeocode({0, 0}, collect);
  sim_->runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer.error);
    EXPECT_TRUE(answer.cityName.empty());
  }
  // Answers come in the order asked, so index 0 belongs to the scripted service.
  EXPECT_EQ(answers[0].error->code, 2);
}

TEST_F(Location, NothingIsDeliveredAfterStopOrWithoutScript) {
  locationService().startUpdatingLocation();  // nothing scripted
  sim_->advance(60);
  EXPECT_TRUE(delegate_->updates.empty());

  services_.location->scriptLocation({31.2, 121.5});
  locationService().startUpdatingLocation();
  // Stopping before the scheduler runs withdraws the fix that was already due, so {31.2, 121.5}
  // never reaches the delegate.
  locationService().stopUpdatingLocation();
  sim_->runUntilIdle();
  EXPECT_TRUE(delegate_->updates.empty());
  EXPECT_TRUE(delegate_->failures.empty());
}

TEST_F(Location, AuthorisationRequestIsAnsweredOnceAsScripted) {
  locationService().requestWhenInUseAuthorization();  // nobody has answered yet
  sim_->runUntilIdle();
  EXPECT_TRUE(delegate_->changes.empty());
  // An unanswered request leaves the status undecided, so a later request can still be answered.
  EXPECT_EQ(locationService().authorizationStatus(), LocationAuthorization::NotDetermined);

  services_.location->scriptAuthorizationAnswer(LocationAuthorization::Denied);
  locationService().requestWhenInUseAuthorization();
  EXPECT_TRUE(delegate_->changes.empty());
  sim_->runUntilIdle();
  // The status is already Denied, so asking again reports no change: the list below holds one
  // entry, not two.
  locationService().requestWhenInUseAuthorization();
  sim_->runUntilIdle();
  EXPECT_EQ(delegate_->changes, std::vector<LocationAuthorization>{LocationAuthorization::Denied});
  EXPECT_EQ(locationService().authorizationStatus(), LocationAuthorization::Denied);
}

TEST_F(Location, DeliveryToADelegateThatIsGoneIsDropped) {
  services_.location->scriptLocation({1, 2});
  locationService().startUpdatingLocation();
  // Dropped between the start and the scheduler run, so the fix comes due with its receiver gone.
  delegate_.reset();
  EXPECT_NO_FATAL_FAILURE(sim_->runUntilIdle());
}

}  // namespace
}  // namespace app::test
