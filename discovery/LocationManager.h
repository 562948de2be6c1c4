// The app's one way to cities: it owns the centre-city model and answers for it at class level,
// and it can find the device's city with the location service and the reverse geocoder,
// announcing the outcome by notifications. Nothing in the app starts the location updates.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CenterCityModel.h"
#include "platform/services/LocationService.h"

namespace app {

inline constexpr char kLocationDidBeginNotification[] = "LocationDidBeginNotification";
inline constexpr char kLocationFailNotification[] = "LocationFailNotification";
inline constexpr char kLocationSuccessNotification[] = "LocationSuccessNotification";
inline constexpr char kLocationDidEndNotification[] = "LocationDidEndNotification";
inline constexpr char kLocationCityNameKey[] = "LocationCityNameKey";

class LocationManager {
 public:
  // The location manager's settings: a new place every 100 m, to within three kilometres.
  static constexpr double kDistanceFilter = 100.0;
  static constexpr double kDesiredAccuracy = 3000.0;

  // The app context's one manager; making it makes (and loads) the centre-city model.
  static LocationManager& sharedInstance();
  ~LocationManager();

  CenterCityModel& centerCityModel() { return *centerCityModel_; }

  static std::vector<std::string> centerCities();
  // Empty when nothing is selected.
  static std::vector<std::string> selectedCityNames();
  static std::optional<std::string> selectedCityName();
  static std::vector<std::string> selectedCityShortNames();
  static void saveSelectedCityNames(const std::vector<std::string>& names);
  static void saveSelectedCityName(const std::optional<std::string>& name);
  static std::string getCityIdByCityName(const std::string& name);
  static std::string getCityNameByCityId(const std::string& cityId);
  static std::optional<std::string> nearestCenterCityName();
  static std::optional<std::string> gpsCityName();
  static void saveGpsCityName(const std::optional<std::string>& name);

  // Locating, or fetching the city info of the selection.
  static bool isLocationing();
  // Whether location may be used; asks for when-in-use permission while undecided.
  static bool checkIsLocationServiceAvaible();
  // Starts locating; false (and "LocationFailNotification") when location may not be used.
  static bool startUpdateLocation();
  static void stopUpdateLocation();

  bool isSearchingCityByLocationing() const { return isSearchingCityByLocationing_; }

 private:
  friend class AppContext;
  class Delegate;
  LocationManager();

  bool checkService();
  bool start();
  void stop();
  void didUpdateLocations(const std::vector<platform::Coordinate>& locations);
  void didChangeAuthorization(platform::LocationAuthorization status);

  std::shared_ptr<CenterCityModel> centerCityModel_;
  std::shared_ptr<Delegate> delegate_;
  bool hasLocationManager_ = false;
  bool isLocationing_ = false;
  bool isSearchingCityByLocationing_ = false;
};

// Makes the car-discovery pages known by class name ("HomeViewController") and installs the
// navigation bar's city button.
void registerDiscoveryPages();

}  // namespace app
