/*
 * Parses two server replies, the list of centre cities and one city's banners with its counts, and
 * builds the parameters of the city info request. The models declare their JSON keys in field
 * tables that extend the base model's table. Both responses run the base parsing first and then
 * read their own keys, going through a required list before they fill their models from it.
 */
#include "discovery/KDMBannerItem.h"
#include "discovery/KDMCenterCitiesAPI.h"
#include "discovery/KDMCenterCity.h"
#include "discovery/KDMCenterCityInfosAPI.h"

namespace app {

// Built on the first call and shared by all instances. It starts from a copy of the base table, so
// the inherited fields stay in it.
const ModelFields& KDMCenterCity::fields() const {
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("cityID", &KDMCenterCity::cityID)
                                       .text("cityName", &KDMCenterCity::cityName)
                                       .text("cityShortName", &KDMCenterCity::cityShortName);
  return table;
}

// Key and member differ in one row: "data" fills actionData.
const ModelFields& KDMBannerItem::fields() const {
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("bannerTitel", &KDMBannerItem::bannerTitel)
                                       .text("bannerContent1", &KDMBannerItem::bannerContent1)
                                       .text("picURL", &KDMBannerItem::picURL)
                                       .text("action", &KDMBannerItem::action)
                                       .text("data", &KDMBannerItem::actionData);
  return table;
}

void KDMCenterCitiesResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* list = requiredList(dictionary, "centerCityList")) {
    cities_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMCenterCity>(*list);
  }
  // The three lists stay parallel: index i in each belongs to cities_[i]. A missing value becomes
  // "" because skipping it would shift every later entry.
  for (const auto& city : cities_) {
    cityNames_.push_back(city->cityName.value_or(""));
    cityIds_.push_back(city->cityID.value_or(""));
    cityShortNames_.push_back(city->cityShortName.value_or(""));
  }
}

std::shared_ptr<KDMCenterCityInfosAPI> KDMCenterCityInfosAPI::withCity(std::optional<std::string> sessionId,
                                                                       const std::optional<std::string>& city) {
  // Without a city there is no request object, so callers must test the result before starting it.
  if (!city) return nullptr;
  return std::make_shared<KDMCenterCityInfosAPI>(std::move(sessionId), std::vector<std::string>{*city});
}

// Cities "3" and "7" give "3,7"; one city gives itself without a comma, and no cities give "".
std::string KDMCenterCityInfosAPI::mergedCities() const {
  std::string merged;
  for (std::size_t i = 0; i < cities_.size(); ++i) {
    if (i > 0) merged += ",";
    merged += cities_[i];
  }
  return merged;
}

KDMParams KDMCenterCityInfosAPI::params() const {
  return {{"sessionId", sessionId_.value_or("")}, {"req", mergedCities()}};
}

void KDMCenterCityInfosResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // The banners may be none, but the list of them is the answer; the counts beside it are 0 when
  // missing.
  const auto* banners = requiredList(dictionary, "innerBanner");
  // Leaving here keeps the dereferences of dictionary below behind a list that was found in it.
  if (!banners) return;
  centerCityId_ = platform::stringForKey(*dictionary, "cityID");
  centerCity_ = platform::stringForKey(*dictionary, "cityName");
  activityNum_ = platform::integerForKey(*dictionary, "activityNum");
  auctioningCarNum_ = platform::integerForKey(*dictionary, "auctioningCarNum");
  unReadMsgNum_ = platform::integerForKey(*dictionary, "unReadMsgNum");
  banners_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMBannerItem>(*banners);
}

}  // namespace app
