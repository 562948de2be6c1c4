// The device's city and the centre cities, as far as start-up and the root navigator need them
// now: the selected centre city's name, the unread-notice count the tab bar's badge follows, and
// the centre-city request that home asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Observable.h"

namespace app {

inline constexpr char kCenterCitySelectionChangedNotification[] = "CenterCitySelectionChangedNotification";
inline constexpr char kLocationFailNotification[] = "LocationFailNotification";
inline constexpr char kLocationDidBeginNotification[] = "LocationDidBeginNotification";

class CenterCityModel {
 public:
  // Asks the server for the centre cities; counted until the city list has its endpoint.
  void requestCenterCities() { ++centerCityRequests_; }
  int centerCityRequests() const { return centerCityRequests_; }

  // The number of unread notices; every store notifies its observers with the new value.
  platform::Observable<std::int64_t>& unReadMsgNum() { return unReadMsgNum_; }

  const std::vector<std::string>& selectedCityNames() const { return selectedCityNames_; }
  // Stores the selection and posts "CenterCitySelectionChangedNotification".
  void setSelectedCityNames(std::vector<std::string> names);

 private:
  int centerCityRequests_ = 0;
  platform::Observable<std::int64_t> unReadMsgNum_{0};
  std::vector<std::string> selectedCityNames_;
};

class LocationManager {
 public:
  // The app context's one manager, with its centre-city model.
  static LocationManager& sharedInstance();

  CenterCityModel& centerCityModel() { return *centerCityModel_; }

  // The first selected centre city; none when none is selected.
  static std::optional<std::string> selectedCityName();
  // No location service yet: reports the failure and answers NO.
  static bool startUpdateLocation();

 private:
  std::unique_ptr<CenterCityModel> centerCityModel_ = std::make_unique<CenterCityModel>();
};

// Makes the car-discovery pages known by class name ("HomeViewController").
void registerDiscoveryPages();

}  // namespace app
