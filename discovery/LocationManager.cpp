#include "discovery/LocationManager.h"

#include "discovery/HomeViewController.h"
#include "core/PageClassRegistry.h"
#include "core/util/AppContext.h"
#include "platform/foundation/NotificationCenter.h"

namespace app {

void CenterCityModel::setSelectedCityNames(std::vector<std::string> names) {
  selectedCityNames_ = std::move(names);
  platform::NotificationCenter::defaultCenter().post(kCenterCitySelectionChangedNotification);
}

LocationManager& LocationManager::sharedInstance() { return AppContext::current().shared<LocationManager>(); }

std::optional<std::string> LocationManager::selectedCityName() {
  const auto& names = sharedInstance().centerCityModel().selectedCityNames();
  if (names.empty()) return std::nullopt;
  return names.front();
}

bool LocationManager::startUpdateLocation() {
  platform::NotificationCenter::defaultCenter().post(kLocationFailNotification);
  return false;
}

void registerDiscoveryPages() {
  registerPageClass("HomeViewController", [] { return std::make_shared<HomeViewController>(); });
}

}  // namespace app
