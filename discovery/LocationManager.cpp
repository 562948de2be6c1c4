/*
 * Forwards the static city calls to one shared centre-city model and runs a locating cycle around
 * the platform's location service. A cycle goes from start() through the service's callback to
 * Delegate, on to the reverse geocoding of one coordinate, and ends in stop(), with notifications
 * telling the app how far it has come. Two flags steer it: isLocationing_ holds from start() to
 * stop(), and isSearchingCityByLocationing_ holds while a geocoding answer is pending.
 * checkService() comes before the start because it hands the delegate to the service. Apart from
 * the cycle, registerDiscoveryPages() connects the discovery pages to the core registries.
 */
#include "discovery/LocationManager.h"

#include "core/CityButton.h"
#include "core/PageClassRegistry.h"
#include "core/util/AppContext.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/HallEntry.h"
#include "discovery/YouLikeEntry.h"
#include "discovery/HomeViewController.h"
#include "discovery/LocationEntryButton.h"
#include "discovery/LocationSelectViewController.h"
#include "discovery/SortViewController.h"
#include "platform/foundation/NotificationCenter.h"

namespace app {

namespace {
// The sender is null, so observers tell these notifications apart by name. userInfo stays null
// except on success, where it carries the city name.
void post(const char* name, platform::Json userInfo = nullptr) {
  platform::NotificationCenter::defaultCenter().post(name, nullptr, std::move(userInfo));
}
// NotDetermined does not count as refused: the user can still be asked, and checkService() relies
// on that to reach its permission request.
bool refused(platform::LocationAuthorization status) {
  return status == platform::LocationAuthorization::Restricted || status == platform::LocationAuthorization::Denied;
}
}  // namespace

// The location service's delegate; the manager owns it and outlives its callbacks' targets.
class LocationManager::Delegate : public platform::LocationDelegate {
 public:
  explicit Delegate(LocationManager& owner) : owner_(owner) {}
  void didUpdateLocations(const std::vector<platform::Coordinate>& locations) override {
    owner_.didUpdateLocations(locations);
  }
  // An error is announced and nothing more: the flags stay as they are and the service is not
  // stopped here, so a later update in the same cycle can still give a city.
  void didFailWithError(const platform::LocationError&) override { post(kLocationFailNotification); }
  void didChangeAuthorization(platform::LocationAuthorization status) override { owner_.didChangeAuthorization(status); }

 private:
  LocationManager& owner_;
};

// The delegate takes *this before construction is finished, which works because its constructor
// only stores the reference.
LocationManager::LocationManager()
    : centerCityModel_(std::make_shared<CenterCityModel>()), delegate_(std::make_shared<Delegate>(*this)) {
  centerCityModel_->start();
}

LocationManager::~LocationManager() = default;

// Looked up through the current AppContext on each call instead of being held in a static here, so
// the manager belongs to the context.
LocationManager& LocationManager::sharedInstance() { return AppContext::current().shared<LocationManager>(); }

std::vector<std::string> LocationManager::centerCities() { return sharedInstance().centerCityModel().centerCities(); }
std::vector<std::string> LocationManager::selectedCityNames() {
  return sharedInstance().centerCityModel().selectedCenterCities();
}
std::optional<std::string> LocationManager::selectedCityName() {
  return sharedInstance().centerCityModel().selectedCenterCity();
}
std::vector<std::string> LocationManager::selectedCityShortNames() {
  return sharedInstance().centerCityModel().selectedCenterCityShortNames();
}
void LocationManager::saveSelectedCityNames(const std::vector<std::string>& names) {
  sharedInstance().centerCityModel().setSelectedCenterCities(names);
}
void LocationManager::saveSelectedCityName(const std::optional<std::string>& name) {
  sharedInstance().centerCityModel().setSelectedCenterCity(name);
}
std::string LocationManager::getCityIdByCityName(const std::string& name) {
  return sharedInstance().centerCityModel().getCityIdByCityName(name);
}
std::string LocationManager::getCityNameByCityId(const std::string& cityId) {
  return sharedInstance().centerCityModel().getCityNameByCityId(cityId);
}
std::optional<std::string> LocationManager::nearestCenterCityName() {
  return sharedInstance().centerCityModel().nearestCenterCity();
}
std::optional<std::string> LocationManager::gpsCityName() { return sharedInstance().centerCityModel().gpsCity(); }
void LocationManager::saveGpsCityName(const std::optional<std::string>& name) {
  sharedInstance().centerCityModel().setGpsCity(name);
}

// The manager's own flag also covers the wait for the geocoder, since stop() runs only after the
// answer. The model's state is asked as well, so true does not by itself mean that the location
// service is running.
bool LocationManager::isLocationing() {
  auto& manager = sharedInstance();
  return manager.isLocationing_ || manager.centerCityModel().isLocationingCenterCity();
}

bool LocationManager::checkIsLocationServiceAvaible() { return sharedInstance().checkService(); }
bool LocationManager::startUpdateLocation() { return sharedInstance().start(); }
void LocationManager::stopUpdateLocation() { sharedInstance().stop(); }

// True means "not refused", which is weaker than "permitted": an undecided user gives true while
// the permission question is still open. Once permission is given, the result depends on whether
// location services are switched on for the device.
bool LocationManager::checkService() {
  auto& service = platform::locationService();
  const auto status = service.authorizationStatus();
  if (refused(status)) return false;
  // The service is set up once, on the first call that is not refused. This has to precede the
  // permission request below, because the user's decision comes back through the delegate.
  if (!hasLocationManager_) {
    hasLocationManager_ = true;
    service.setDistanceFilter(kDistanceFilter);
    service.setDesiredAccuracy(kDesiredAccuracy);
    service.setDelegate(delegate_);
  }
  if (status == platform::LocationAuthorization::NotDetermined) {
    service.requestWhenInUseAuthorization();
    return true;
  }
  return service.locationServicesEnabled();
}

// A true result says only that locating has begun. With permission undecided it is also true, and
// a later refusal arrives as kLocationFailNotification from didChangeAuthorization().
bool LocationManager::start() {
  if (!checkService()) {
    post(kLocationFailNotification);
    return false;
  }
  platform::locationService().startUpdatingLocation();
  isLocationing_ = true;
  post(kLocationDidBeginNotification);
  return true;
}

// Does not check whether locating was under way, so the end notification goes out on each call.
void LocationManager::stop() {
  platform::locationService().stopUpdatingLocation();
  isLocationing_ = false;
  post(kLocationDidEndNotification);
}

void LocationManager::didUpdateLocations(const std::vector<platform::Coordinate>& locations) {
  // One start gives at most one city: updates during a geocoding are dropped.
  if (!isLocationing_ || isSearchingCityByLocationing_ || locations.empty()) return;
  isSearchingCityByLocationing_ = true;
  // The geocoder may answer late. The callback holds the delegate weakly, so it does not prolong
  // its life, and if the delegate is gone it returns before touching `this`.
  std::weak_ptr<Delegate> alive = delegate_;
  // Only the last coordinate of the batch is looked up. With three coordinates, the first two are
  // ignored.
  platform::locationService().reverseGeocode(locations.back(), [this, alive](const platform::GeocodeAnswer& answer) {
    if (!alive.lock()) return;
    // Three outcomes are possible: an error posts the failure, a city name posts the success, and
    // an answer with neither posts nothing here, so observers then see only the end notification
    // from stop().
    if (answer.error) {
      post(kLocationFailNotification);
    } else if (!answer.cityName.empty()) {
      post(kLocationSuccessNotification, {{kLocationCityNameKey, answer.cityName}});
    }
    // Cleared on each outcome, as otherwise the next cycle would drop its updates. The result has
    // been posted by now, so observers receive it before the end notification.
    isSearchingCityByLocationing_ = false;
    stop();
  });
}

void LocationManager::didChangeAuthorization(platform::LocationAuthorization status) {
  auto& service = platform::locationService();
  // For a start() made while permission was undecided, this is where a refusal becomes known.
  if (refused(status)) {
    post(kLocationFailNotification);
  } else if (status == platform::LocationAuthorization::AuthorizedAlways ||
             status == platform::LocationAuthorization::AuthorizedWhenInUse) {
    service.startUpdatingLocation();
  } else if (status == platform::LocationAuthorization::NotDetermined) {
    service.requestWhenInUseAuthorization();
  }
}

// The makers build a new page per call, so no page state is shared between two openings.
void registerDiscoveryPages() {
  registerPageClass("HomeViewController", [] { return std::make_shared<HomeViewController>(); });
  registerPageClass("ChooseCarViewController", [] { return std::make_shared<ChooseCarViewController>(); });
  installHallEntries();
  installRecommendationEntries();
  ChooseCarViewController::registerLayout();
  AttentionCarTableViewCell::registerLayout();
  SortViewController::registerLayout();
  LocationSelectViewController::registerLayout();
  // Core gets the button as a plain View through this maker and need not know LocationEntryButton.
  // The indent is set afterwards because the button's constructor takes only a frame.
  setCityButtonMaker([](platform::Rect frame, double rightIndent) -> std::shared_ptr<platform::View> {
    auto button = platform::makeView<LocationEntryButton>(frame);
    button->setRightIndent(rightIndent);
    return button;
  });
}

}  // namespace app
