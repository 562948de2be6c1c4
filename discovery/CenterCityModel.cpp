/*
 * Keeps the centre cities as three parallel lists (names, ids, short names) joined by index, and
 * looks up one through another. The lists are filled from the store or the built-in rows, then
 * replaced by a good server reply. A change of selection is written to the user defaults and
 * posted; the model hears its own notification, drops the running city info fetch and starts one
 * for the new selection. State is updated before the notification that announces it.
 */
#include "discovery/CenterCityModel.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

// Read afresh for each request, so a change of user takes effect with the next one.
std::optional<std::string> currentSessionId() {
  auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

// The element at `index` of `values`, or none past its end.
std::optional<std::string> at(const std::vector<std::string>& values, std::size_t index) {
  if (index >= values.size()) return std::nullopt;
  return values[index];
}

// For a repeated value the first index counts, which decides the city found by the lookups below.
std::optional<std::size_t> indexOf(const std::vector<std::string>& values, const std::string& value) {
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return i;
  return std::nullopt;
}

void storeText(const std::optional<std::string>& value, const char* key) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(value, key);
  defaults.synchronize();
}

}  // namespace

// The store is opened in the initializer list because loadCenterCities reads from it.
CenterCityModel::CenterCityModel()
    : store_(platform::environment().documentsDirectory() / kCenterCityStoreFileName, {kCenterCityStoreTable}) {
  loadCenterCities();
}

CenterCityModel::~CenterCityModel() {
  if (centerCitiesAPI_) centerCitiesAPI_->cancel();
  if (centerCityInfosApi_) centerCityInfosApi_->cancel();
}

// Kept out of the constructor: a weak reference to this object can be had only once a shared_ptr
// owns it.
void CenterCityModel::start() {
  selectionChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      kCenterCitySelectionChangedNotification, nullptr,
      platform::weakBind(this, [](CenterCityModel& self, const platform::Notification&) {
        self.selectedCenterCityChanged();
      }));
}

// Columns are name, id and short name. The stored reply's shape lets loadCenterCities parse both
// sources with the same code.
platform::Json CenterCityModel::builtInCenterCities() {
  static const char* const rows[][3] = {{"北京", "201", "京"},  {"上海", "2401", "沪"}, {"天津", "2601", "津"},
                                        {"杭州", "3001", "杭"}, {"成都", "2501", "成"}, {"广州", "501", "广"},
                                        {"武汉", "1201", "武"}, {"深圳", "502", "深"}};
  platform::Json list = platform::Json::array();
  for (const auto& row : rows) list.push_back({{"cityName", row[0]}, {"cityID", row[1]}, {"cityShortName", row[2]}});
  return {{"centerCityList", list}};
}

void CenterCityModel::loadCenterCities() {
  // An unreadable store answers none, like an empty one: the built-in list stands in.
  auto stored = store_.getObjectById(kCenterCityStoreKey, kCenterCityStoreTable);
  // A stored value that is not an object, or is an empty one, also gives way to the built-in list.
  if (!stored || !stored->is_object() || stored->empty()) stored = builtInCenterCities();
  KDMCenterCitiesResponse reply;
  reply.initWithDictionary(*stored);
  centerCities_ = reply.cityNames();
  centerCityIds_ = reply.cityIds();
  centerCityShortNames_ = reply.cityShortNames();
}

void CenterCityModel::requestCenterCities() {
  if (centerCitiesAPI_) centerCitiesAPI_->cancel();
  centerCitiesAPI_ = std::make_shared<KDMCenterCitiesAPI>(currentSessionId());
  centerCitiesAPI_->setSuccessBlock(platform::weakBind(
      this, [](CenterCityModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        // A reply of another type, or none, fails the cast and leaves the list as it is.
        if (auto reply = std::dynamic_pointer_cast<KDMCenterCitiesResponse>(response)) self.applyCities(*reply);
      }));
  // A failed refresh is silent, as the list already loaded stays in use.
  centerCitiesAPI_->setFailBlock([](const std::optional<platform::HttpError>&) {});
  centerCitiesAPI_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void CenterCityModel::applyCities(const KDMCenterCitiesResponse& reply) {
  // Checked before anything is assigned, so a reply without names or without ids replaces neither
  // the lists in memory nor the stored copy.
  if (reply.cityNames().empty() || reply.cityIds().empty()) return;
  centerCities_ = reply.cityNames();
  centerCityIds_ = reply.cityIds();
  centerCityShortNames_ = reply.cityShortNames();
  // The reply's own dictionary is stored, not the three lists, since the next start parses it as a
  // reply again.
  if (reply.originalDict()) store_.putObject(*reply.originalDict(), kCenterCityStoreKey, kCenterCityStoreTable);
  platform::NotificationCenter::defaultCenter().post(kCenterCitiesUpdatedNotification);
}

void CenterCityModel::requestCenterCityInfo() {
  if (centerCityInfosApi_ && centerCityInfosApi_->isRequesting()) return;
  const auto selected = selectedCenterCities();
  // No selection and a full one both ask for "全国". With the eight built-in cities, eight selected
  // names send that single query, while three send the three names. Only the counts are compared.
  if (selected.empty() || selected.size() == centerCities_.size()) {
    centerCityInfosApi_ = KDMCenterCityInfosAPI::withCity(currentSessionId(), std::string(kAllCitiesName));
  } else {
    centerCityInfosApi_ = std::make_shared<KDMCenterCityInfosAPI>(currentSessionId(), selected);
  }
  centerCityInfosApi_->setSuccessBlock(platform::weakBind(
      this, [](CenterCityModel& self, const std::shared_ptr<KDMNetworkResponseBase>& response) {
        auto reply = std::dynamic_pointer_cast<KDMCenterCityInfosResponse>(response);
        if (reply && reply->result() == 0) self.applyCityInfo(*reply);
      }));
  centerCityInfosApi_->setFailBlock([](const std::optional<platform::HttpError>&) {});
  centerCityInfosApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
  isLocationingCenterCity_ = true;
  // Posted after the flag is set, so an observer asking isLocationingCenterCity() gets true.
  platform::NotificationCenter::defaultCenter().post(kCenterCityInfoUpdateBeginNotification);
}

// The closing notification comes last, when all values are in place. Observers of unReadMsgNum run
// earlier, while banners() still returns the previous banners.
void CenterCityModel::applyCityInfo(const KDMCenterCityInfosResponse& reply) {
  isLocationingCenterCity_ = false;
  setNearestCenterCity(reply.centerCity());
  activityNum_ = reply.activityNum();
  auctioningCarNum_ = reply.auctioningCarNum();
  unReadMsgNum_.set(reply.unReadMsgNum());
  banners_ = reply.banners();
  // A missing centre city travels as "" in the notification, while the setter above is passed
  // none.
  platform::NotificationCenter::defaultCenter().post(
      kCenterCityInfoUpdatedNotification, nullptr,
      {{kCenterCityInfoNearestCenterCityNameKey, reply.centerCity().value_or("")}});
}

void CenterCityModel::selectedCenterCityChanged() {
  // The cancel must come first: requestCenterCityInfo turns back while a fetch runs, and the one
  // running was made for the old selection.
  if (centerCityInfosApi_) centerCityInfosApi_->cancel();
  requestCenterCityInfo();
}

std::vector<std::string> CenterCityModel::selectedCenterCities() const {
  std::vector<std::string> names;
  auto stored = platform::UserDefaults::standard().objectForKey(kUserDefaultsSelectedCityNamesKey);
  // A missing or malformed value reads as no selection, and entries that are not texts are
  // skipped.
  if (!stored || !stored->is_array()) return names;
  for (const auto& name : *stored)
    if (name.is_string()) names.push_back(name.get<std::string>());
  return names;
}

// The post must follow the write, because this model's own observer reads the selection back from
// the defaults to build its next request.
void CenterCityModel::setSelectedCenterCities(const std::vector<std::string>& names) {
  auto& defaults = platform::UserDefaults::standard();
  if (names.empty()) {
    defaults.removeObjectForKey(kUserDefaultsSelectedCityNamesKey);
  } else {
    defaults.setObject(platform::Json(names), kUserDefaultsSelectedCityNamesKey);
  }
  defaults.synchronize();
  platform::NotificationCenter::defaultCenter().post(kCenterCitySelectionChangedNotification);
}

std::optional<std::string> CenterCityModel::selectedCenterCity() const {
  auto names = selectedCenterCities();
  if (names.empty()) return std::nullopt;
  return names.front();
}

// Goes through the list setter, so clearing also flushes, posts and leads to a new fetch.
void CenterCityModel::setSelectedCenterCity(const std::optional<std::string>& name) {
  if (name && !name->empty()) {
    setSelectedCenterCities({*name});
  } else {
    setSelectedCenterCities({});
  }
}

// Gives one entry per selected name, in the same order; a name that is not in the list becomes
// "全国" and is not dropped.
std::vector<std::string> CenterCityModel::selectedCenterCityShortNames() const {
  std::vector<std::string> shortNames;
  for (const auto& name : selectedCenterCities()) shortNames.push_back(getCityShortNameByCityName(name));
  return shortNames;
}

std::optional<std::string> CenterCityModel::nearestCenterCity() const {
  return platform::UserDefaults::standard().stringForKey(kUserDefaultsNearestCenterCityNameKey);
}

void CenterCityModel::setNearestCenterCity(const std::optional<std::string>& name) {
  storeText(name, kUserDefaultsNearestCenterCityNameKey);
}

std::optional<std::string> CenterCityModel::gpsCity() const {
  return platform::UserDefaults::standard().stringForKey(kUserDefaultsGPSCityNameKey);
}

void CenterCityModel::setGpsCity(const std::optional<std::string>& name) {
  // Cleaning on the way in lets a device city of "北京市" match the listed name "北京".
  storeText(name ? std::optional<std::string>(processCityName(*name)) : std::nullopt, kUserDefaultsGPSCityNameKey);
}

// "上海" is at index 1 of the built-in names, and index 1 of the ids is "2401". An id list too short
// for the index also gives "0".
std::string CenterCityModel::getCityIdByCityName(const std::string& name) const {
  auto index = indexOf(centerCities_, name);
  return index ? at(centerCityIds_, *index).value_or("0") : "0";
}

// The same join the other way: "502" is at index 7 of the built-in ids, which gives "深圳".
std::string CenterCityModel::getCityNameByCityId(const std::string& cityId) const {
  auto index = indexOf(centerCityIds_, cityId);
  return index ? at(centerCities_, *index).value_or(kAllCitiesName) : kAllCitiesName;
}

// "广州" at index 5 gives "广" from the built-in list.
std::string CenterCityModel::getCityShortNameByCityName(const std::string& name) const {
  auto index = indexOf(centerCities_, name);
  auto shortName = index ? at(centerCityShortNames_, *index).value_or(kAllCitiesName) : kAllCitiesName;
  return shortName;
}

std::string CenterCityModel::processCityName(const std::string& name) {
  static const std::string kCitySuffix = "市";
  // Comes before the suffix test, so that a two-character name such as "沙市" is not cut down to
  // "沙".
  if (platform::utf16Length(name) == 2) return name;
  // Compares and cuts in bytes, not characters: in UTF-8 "上海市" has nine bytes and the suffix
  // three, leaving the six of "上海". The size test keeps the subtraction from wrapping on a shorter
  // name.
  if (name.size() >= kCitySuffix.size() && name.compare(name.size() - kCitySuffix.size(), kCitySuffix.size(), kCitySuffix) == 0) {
    return name.substr(0, name.size() - kCitySuffix.size());
  }
  return name;
}

}  // namespace app
