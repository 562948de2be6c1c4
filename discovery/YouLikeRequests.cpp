/*
 * Turns the server's answers for the two car lists into typed rows and paging values, and hands
 * out the filter object that the current AppContext shares.
 */
#include "core/util/AppContext.h"
#include "discovery/KDMGuessLikeCarsAPI.h"
#include "discovery/KDMYouLikeMenualTakeAPI.h"
#include "discovery/YouLikeFilterSingleton.h"

namespace app {

YouLikeFilterSingleton& YouLikeFilterSingleton::sharedInstance() {
  return AppContext::current().shared<YouLikeFilterSingleton>();
}

void KDMGuessLikeCarsResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* cars = requiredList(dictionary, "auctionListEntity")) {
    cars_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<CarListDataItem>(*cars);
  }
}

// The rows are read first and the other fields just from a JSON object; without one, the model and
// the paging values stay as they were.
void KDMYouLikeMenualTakeResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* cars = requiredList(dictionary, "auctionListEntity")) {
    dataArr_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<CarListDataItem>(*cars);
  }
  if (!dictionary || !dictionary->is_object()) return;
  auto search = dictionary->find("searchEntity");
  // A missing or malformed searchEntity still gives a model, built from an empty Json, so an
  // object answer does not leave it null.
  model_ = std::make_shared<ChooseCarSelectionsModel>(search != dictionary->end() && search->is_object() ? *search
                                                                                                         : platform::Json());
  lastPublishID_ = platform::stringForKey(*dictionary, "lastPublishID");
  brandAndSeriesString_ = platform::stringForKey(*dictionary, "searchName");
  pageIndex_ = platform::integerForKey(*dictionary, "pageIndex");
}

}  // namespace app
