/*
 * Builds the parameters of the brand request and turns its JSON reply into objects. The reply
 * becomes a tree of index groups, brands, manufacturers and series, with a separate flat list of
 * hot brands. Each constructor reads its own keys and lets listFor construct the level below, so
 * the two calls in initWithDictionary build everything.
 */
#include "discovery/KDMBrandAndSeriesAPI.h"

namespace app {

namespace {

// An absent list gives an empty vector, so callers can loop over the result without a check.
template <class Model>
std::vector<std::shared_ptr<Model>> listFor(const platform::Json& dictionary, const char* key) {
  if (auto list = platform::arrayForKey(dictionary, key)) return KDMNetworkModelBase::objectsWithArrayOfDictionaries<Model>(*list);
  return {};
}

}  // namespace

CarSeriesModel::CarSeriesModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  seriesID = platform::stringForKey(dictionary, "serialID");
  seriesName = platform::stringForKey(dictionary, "serialName");
  carNum = platform::stringForKey(dictionary, "carNum");
}

CarManufacturerModel::CarManufacturerModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  manufacturerID = platform::stringForKey(dictionary, "manufacturerID");
  manufacturerName = platform::stringForKey(dictionary, "manufacturerName");
  seriesArr = listFor<CarSeriesModel>(dictionary, "series");
}

CarBrandModel::CarBrandModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  brandID = platform::stringForKey(dictionary, "brandID");
  brandName = platform::stringForKey(dictionary, "brandName");
  brandLogoPath = platform::stringForKey(dictionary, "brandImg");
  manufacturersArr = listFor<CarManufacturerModel>(dictionary, "manufacturers");
}

CarIndexingModel::CarIndexingModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  indexStr = platform::stringForKey(dictionary, "index");
  brandArr = listFor<CarBrandModel>(dictionary, "brandArray");
}

TopBrandModel::TopBrandModel(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  brandId = platform::stringForKey(dictionary, "brandID");
  brandName = platform::stringForKey(dictionary, "brandName");
  image = platform::stringForKey(dictionary, "brandImg");
  // These two fields locate the brand in the grouped list: the title of its group and its
  // zero-based place there, which topBrandClicked looks up.
  titleIndex = platform::stringForKey(dictionary, "index");
  brandIndex = platform::integerForKey(dictionary, "onindex");
}

KDMParams KDMBrandAndSeriesAPI::params() const {
  platform::Json req = platform::Json::object();
  // cityID is sent as an array when a city list was given and otherwise as a single string, "0" if
  // there is none.
  if (!cityIds_.empty()) {
    req["cityID"] = cityIds_;
  } else {
    req["cityID"] = cityId_.value_or("0");
  }
  req["channelID"] = channelId_.value_or("0");
  // The request object travels as JSON text inside one parameter, and a user without a session
  // sends an empty sessionId.
  return {{"sessionId", sessionId_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

void KDMBrandAndSeriesResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // The lists stay as they were if the main list fails this check, which also guards the
  // dereferences below. The hot list is not required: without it the picker has no hot section.
  if (!requiredList(dictionary, "brandAndSerialList")) return;
  brandAndSerialList_ = listFor<CarIndexingModel>(*dictionary, "brandAndSerialList");
  commonCarListArr_ = listFor<TopBrandModel>(*dictionary, "commonBrandList");
}

}  // namespace app
