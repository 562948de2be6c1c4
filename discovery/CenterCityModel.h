// The centre cities and the dealer's choice among them.
//
// The list of centre cities (names, ids, short names) comes from the server and is kept in
// "center_city.db", so the last good list survives a restart; eight built-in cities stand in while
// nothing was ever stored (or the store cannot be read). The selection, the nearest centre city and
// the device's city live in the user defaults, read and written there every time. The city info of
// the selection (counts and home banners) is in memory only.
//
// One instance exists, made and kept by LocationManager. Main queue only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/KeyValueStore.h"
#include "discovery/KDMBannerItem.h"
#include "discovery/KDMCenterCitiesAPI.h"
#include "discovery/KDMCenterCityInfosAPI.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Observable.h"

namespace app {

inline constexpr char kCenterCitySelectionChangedNotification[] = "CenterCitySelectionChangedNotification";
inline constexpr char kCenterCitiesUpdatedNotification[] = "CenterCitiesUpdatedNotification";
inline constexpr char kCenterCityInfoUpdateBeginNotification[] = "CenterCityInfoUpdateBeginNotification";
inline constexpr char kCenterCityInfoUpdatedNotification[] = "CenterCityInfoUpdatedNotification";
inline constexpr char kCenterCityInfoNearestCenterCityNameKey[] = "CenterCityInfoNearestCenterCityNameKey";

inline constexpr char kUserDefaultsSelectedCityNamesKey[] = "kUserDefaultsSelectedCityNamesKey";
inline constexpr char kUserDefaultsNearestCenterCityNameKey[] = "kUserDefaultsNearestCenterCityNameKey";
inline constexpr char kUserDefaultsGPSCityNameKey[] = "kUserDefaultsGPSCityNameKey";

inline constexpr char kCenterCityStoreFileName[] = "center_city.db";
inline constexpr char kCenterCityStoreTable[] = "t_center_city";
inline constexpr char kCenterCityStoreKey[] = "kCenterCityStoreKey";

inline constexpr char kAllCitiesName[] = "全国";

class CenterCityModel : public std::enable_shared_from_this<CenterCityModel> {
 public:
  // Opens the store and loads the centre cities (stored, else built in); posts nothing. Call
  // start() once the model is owned by a shared_ptr.
  CenterCityModel();
  ~CenterCityModel();
  CenterCityModel(const CenterCityModel&) = delete;
  CenterCityModel& operator=(const CenterCityModel&) = delete;
  // Begins following "CenterCitySelectionChangedNotification".
  void start();

  // The built-in list, shaped like a stored reply ({"centerCityList": [...]}).
  static platform::Json builtInCenterCities();

  const std::vector<std::string>& centerCities() const { return centerCities_; }
  const std::vector<std::string>& centerCityIds() const { return centerCityIds_; }
  const std::vector<std::string>& centerCityShortNames() const { return centerCityShortNames_; }

  // Refreshes the list from the server (a running refresh is cancelled first).
  void requestCenterCities();
  // Fetches the city info of the selection, unless a fetch runs.
  void requestCenterCityInfo();
  // The selection changed: cancels the city info fetch and fetches again.
  void selectedCenterCityChanged();

  // The selected names in the order given; empty when none is selected.
  std::vector<std::string> selectedCenterCities() const;
  // Stores the selection (an empty one removes it), flushes, and posts
  // "CenterCitySelectionChangedNotification", also when nothing changed.
  void setSelectedCenterCities(const std::vector<std::string>& names);
  std::optional<std::string> selectedCenterCity() const;
  // A non-empty name becomes the whole selection; none or "" clears it.
  void setSelectedCenterCity(const std::optional<std::string>& name);
  std::vector<std::string> selectedCenterCityShortNames() const;

  std::optional<std::string> nearestCenterCity() const;
  void setNearestCenterCity(const std::optional<std::string>& name);
  std::optional<std::string> gpsCity() const;
  // Stored cleaned of a trailing "市" (processCityName); none removes it.
  void setGpsCity(const std::optional<std::string>& name);

  // "0" for a name that is not a centre city.
  std::string getCityIdByCityName(const std::string& name) const;
  // "全国" for an id that is not a centre city's.
  std::string getCityNameByCityId(const std::string& cityId) const;
  // "全国" for a name that is not a centre city.
  std::string getCityShortNameByCityName(const std::string& name) const;
  // Drops a trailing "市" unless the name is exactly two characters long.
  static std::string processCityName(const std::string& name);

  bool isLocationingCenterCity() const { return isLocationingCenterCity_; }
  int64_t activityNum() const { return activityNum_; }
  int64_t auctioningCarNum() const { return auctioningCarNum_; }
  // Every set notifies the observers with the new value.
  platform::Observable<int64_t>& unReadMsgNum() { return unReadMsgNum_; }
  const std::vector<std::shared_ptr<KDMBannerItem>>& banners() const { return banners_; }

  const std::shared_ptr<KDMCenterCitiesAPI>& centerCitiesAPI() const { return centerCitiesAPI_; }
  const std::shared_ptr<KDMCenterCityInfosAPI>& centerCityInfosApi() const { return centerCityInfosApi_; }
  KDMKeyValueStore& store() { return store_; }

 private:
  void loadCenterCities();
  void applyCities(const KDMCenterCitiesResponse& reply);
  void applyCityInfo(const KDMCenterCityInfosResponse& reply);

  std::vector<std::string> centerCities_;
  std::vector<std::string> centerCityIds_;
  std::vector<std::string> centerCityShortNames_;
  bool isLocationingCenterCity_ = false;
  int64_t activityNum_ = 0;
  int64_t auctioningCarNum_ = 0;
  platform::Observable<int64_t> unReadMsgNum_{0};
  std::vector<std::shared_ptr<KDMBannerItem>> banners_;
  std::shared_ptr<KDMCenterCitiesAPI> centerCitiesAPI_;
  std::shared_ptr<KDMCenterCityInfosAPI> centerCityInfosApi_;
  KDMKeyValueStore store_;
  platform::Subscription selectionChanged_;
};

}  // namespace app
