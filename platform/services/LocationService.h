// The device's location service and a reverse geocoder. Every callback comes on the main queue,
// never from inside the call that caused it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/CallLog.h"
#include "platform/services/Map.h"

namespace platform {

enum class LocationAuthorization { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

struct LocationError {
  int code = 0;
  std::string message;
};

class LocationDelegate {
 public:
  virtual ~LocationDelegate() = default;
  virtual void didUpdateLocations(const std::vector<Coordinate>& locations) = 0;  // newest last
  virtual void didFailWithError(const LocationError& error) = 0;
  virtual void didChangeAuthorization(LocationAuthorization status) = 0;
};

// The geocoder's answer for one coordinate: an error, or the place's city name (the province-level
// entry of its address; may be empty when the place has none).
struct GeocodeAnswer {
  std::optional<LocationError> error;
  std::string cityName;
};

using GeocodeCallback = std::function<void(const GeocodeAnswer& answer)>;

class LocationService {
 public:
  virtual ~LocationService() = default;
  virtual LocationAuthorization authorizationStatus() const = 0;
  virtual bool locationServicesEnabled() const = 0;
  virtual void setDelegate(std::weak_ptr<LocationDelegate> delegate) = 0;
  virtual void setDistanceFilter(double metres) = 0;
  virtual void setDesiredAccuracy(double metres) = 0;
  virtual void requestWhenInUseAuthorization() = 0;
  virtual void startUpdatingLocation() = 0;
  virtual void stopUpdatingLocation() = 0;
  virtual void reverseGeocode(Coordinate location, GeocodeCallback callback) = 0;
};

// Records every call ("location") and plays the script. Until scripted: authorisation not
// determined, services off, nobody answers the authorisation request, no location ever comes,
// and the geocoder fails.
class ScriptedLocationService : public LocationService, public CallRecorder {
 public:
  ScriptedLocationService() : CallRecorder("location") {}
  LocationAuthorization authorizationStatus() const override;
  bool locationServicesEnabled() const override;
  void setDelegate(std::weak_ptr<LocationDelegate> delegate) override;
  void setDistanceFilter(double metres) override;
  void setDesiredAccuracy(double metres) override;
  void requestWhenInUseAuthorization() override;
  void startUpdatingLocation() override;
  void stopUpdatingLocation() override;
  void reverseGeocode(Coordinate location, GeocodeCallback callback) override;

  void setAuthorizationStatus(LocationAuthorization status);
  void setLocationServicesEnabled(bool enabled);
  // The person's answer to the next authorisation request; it is delivered as a change.
  void scriptAuthorizationAnswer(LocationAuthorization status);
  // What each start of updating delivers (while still updating): one location, or a failure.
  void scriptLocation(Coordinate location);
  void scriptLocationFailure(LocationError error);
  void scriptGeocode(GeocodeAnswer answer);
  bool isUpdating() const;

 private:
  // Shared with the deliveries already posted, which check that updating still runs.
  struct State {
    std::mutex mutex;
    LocationAuthorization status = LocationAuthorization::NotDetermined;
    bool enabled = false;
    std::optional<LocationAuthorization> authorizationAnswer;
    std::optional<Coordinate> location;
    std::optional<LocationError> locationFailure;
    std::optional<GeocodeAnswer> geocode;
    std::weak_ptr<LocationDelegate> delegate;
    bool updating = false;
    unsigned startCount = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

LocationService& locationService();
// Installs `service` (empty: a fresh stand-in on next use); returns the previous one.
std::shared_ptr<LocationService> setLocationService(std::shared_ptr<LocationService> service);

}  // namespace platform
