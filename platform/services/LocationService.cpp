/*
 * Plays a location service and geocoder from answers set beforehand. The script setters fill one
 * State block guarded by its mutex; the request methods log the call, look at that block and post
 * the outcome to the main queue. Authorisation and geocoder answers are fixed when requested,
 * whereas a location or failure is read only when its delivery runs. The delegate is called with
 * the mutex released, so it may call straight back into the service.
 */
#include "platform/services/LocationService.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/services/ServiceSlot.h"

namespace platform {

using nlohmann::json;

LocationAuthorization ScriptedLocationService::authorizationStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

bool ScriptedLocationService::locationServicesEnabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->enabled;
}

void ScriptedLocationService::setDelegate(std::weak_ptr<LocationDelegate> delegate) {
  std::lock_guard lock(state_->mutex);
  // Held weakly: the service does not keep its delegate alive, and a delivery finding it gone is
  // dropped.
  state_->delegate = std::move(delegate);
}

void ScriptedLocationService::setDistanceFilter(double metres) {
  record("setDistanceFilter", json::array({metres}));
}

void ScriptedLocationService::setDesiredAccuracy(double metres) {
  record("setDesiredAccuracy", json::array({metres}));
}

void ScriptedLocationService::requestWhenInUseAuthorization() {
  record("requestWhenInUseAuthorization");
  std::weak_ptr<LocationDelegate> delegate;
  LocationAuthorization answer{};
  {
    std::lock_guard lock(state_->mutex);
    // The person is asked once; after an answer the request does nothing.
    if (state_->status != LocationAuthorization::NotDetermined || !state_->authorizationAnswer) {
      // With no answer scripted the status stays NotDetermined, so a later request can still be
      // answered.
      return;
    }
    answer = *state_->authorizationAnswer;
    // The answer is used up and the status changed before the delegate hears of it, so
    // authorizationStatus already gives the new value when this method returns.
    state_->authorizationAnswer.reset();
    state_->status = answer;
    delegate = state_->delegate;
  }
  // Goes to the delegate attached at the time of the request, even if another is set before the
  // queue runs.
  mainQueue().async([delegate, answer] {
    if (auto d = delegate.lock()) d->didChangeAuthorization(answer);
  });
}

void ScriptedLocationService::startUpdatingLocation() {
  record("startUpdatingLocation");
  unsigned start = 0;
  {
    std::lock_guard lock(state_->mutex);
    state_->updating = true;
    // Numbers each start so that only the latest one delivers. After start (1), stop, start (2),
    // two deliveries are queued and updating is true for both; the first finds 2 instead of 1 and
    // gives up, so the location arrives once.
    start = ++state_->startCount;
    // Updating still counts as on here, but a location scripted afterwards waits for the next
    // start.
    if (!state_->location && !state_->locationFailure) return;
  }
  // The fix (or the failure) arrives later; a stop before then means it is never delivered.
  mainQueue().async([weak = std::weak_ptr<State>(state_), start] {
    // A delivery still queued does not keep the state alive; once the service is destroyed it does
    // nothing.
    auto state = weak.lock();
    if (!state) return;
    std::shared_ptr<LocationDelegate> delegate;
    std::optional<Coordinate> location;
    std::optional<LocationError> failure;
    {
      std::lock_guard lock(state->mutex);
      if (!state->updating || state->startCount != start) return;
      // Read now rather than at the start, so a delegate or script replaced in between is the one
      // used. The strong reference keeps the delegate alive through the call below.
      delegate = state->delegate.lock();
      location = state->location;
      failure = state->locationFailure;
    }
    if (!delegate) return;
    if (failure) {
      delegate->didFailWithError(*failure);
    } else if (location) {
      delegate->didUpdateLocations({*location});
    }
  });
}

void ScriptedLocationService::stopUpdatingLocation() {
  record("stopUpdatingLocation");
  std::lock_guard lock(state_->mutex);
  // The start number is left alone; a queued delivery is stopped by this flag.
  state_->updating = false;
}

void ScriptedLocationService::reverseGeocode(Coordinate location, GeocodeCallback callback) {
  record("reverseGeocode", json::array({location.latitude, location.longitude}));
  GeocodeAnswer answer;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->geocode) {
      // Copied and kept, so the same answer serves every later request until another is scripted.
      answer = *state_->geocode;
    } else {
      answer.error = LocationError{8, "no place found"};
    }
  }
  // Checked after logging, so a request without a callback still shows in the record.
  if (!callback) return;
  mainQueue().async([callback = std::move(callback), answer = std::move(answer)] { callback(answer); });
}

void ScriptedLocationService::setAuthorizationStatus(LocationAuthorization status) {
  std::lock_guard lock(state_->mutex);
  // Changes the status silently: the delegate is told only through requestWhenInUseAuthorization.
  // Any value but NotDetermined makes that request do nothing.
  state_->status = status;
}

void ScriptedLocationService::setLocationServicesEnabled(bool enabled) {
  std::lock_guard lock(state_->mutex);
  state_->enabled = enabled;
}

void ScriptedLocationService::scriptAuthorizationAnswer(LocationAuthorization status) {
  std::lock_guard lock(state_->mutex);
  state_->authorizationAnswer = status;
}

void ScriptedLocationService::scriptLocation(Coordinate location) {
  std::lock_guard lock(state_->mutex);
  state_->location = location;
  // Location and failure replace each other, so at most one is set when a delivery picks between
  // them.
  state_->locationFailure.reset();
}

void ScriptedLocationService::scriptLocationFailure(LocationError error) {
  std::lock_guard lock(state_->mutex);
  state_->locationFailure = std::move(error);
  state_->location.reset();
}

void ScriptedLocationService::scriptGeocode(GeocodeAnswer answer) {
  std::lock_guard lock(state_->mutex);
  state_->geocode = std::move(answer);
}

bool ScriptedLocationService::isUpdating() const {
  std::lock_guard lock(state_->mutex);
  return state_->updating;
}

namespace {
detail::ServiceSlot<LocationService, ScriptedLocationService>& locationServiceSlot() {
  // Built on first call, which C++ makes safe across threads, so it does not depend on the order
  // of static initialisation.
  static detail::ServiceSlot<LocationService, ScriptedLocationService> s;
  return s;
}
}  // namespace

LocationService& locationService() { return locationServiceSlot().get(); }
std::shared_ptr<LocationService> setLocationService(std::shared_ptr<LocationService> service) {
  return locationServiceSlot().set(std::move(service));
}

}  // namespace platform
