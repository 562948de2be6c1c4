/*
 * Turns the reply on provinces and cities into the picker's lists and writes them into this model.
 * The work goes from the network callback to a global queue for the build, then to the main queue,
 * where the lists are applied before the completion runs, so the picker reads finished lists.
 */
#include "lookups/EmissionCitySelectViewModel.h"

#include "lookups/CitySelectLists.h"
#include "lookups/LookupSupport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/WeakBind.h"

namespace app {

void EmissionCitySelectViewModel::requestProvincesAndCitiesWithCompletion(std::function<void()> completion) {
  if (api_ && api_->isRequesting()) api_->cancel();
  api_ = std::make_shared<KDMEmissionCitiesAPI>(LookupSupport::sessionId());
  // Bound weakly, so a load under way doesn't keep the model alive. The completion is copied into
  // the callbacks because they run after this method has returned.
  auto finish = platform::weakBind(this, [completion](EmissionCitySelectViewModel& model, CitySelectLists& lists) {
    lists.applyTo(model);
    if (completion) completion();
  });
  api_->setSuccessBlock([finish, completion](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    std::vector<std::shared_ptr<KDMEmissionProvince>> provinces;
    if (auto reply = std::dynamic_pointer_cast<KDMEmissionCitiesResponse>(response)) provinces = reply->provinceArray;
    platform::globalQueue().async([finish, provinces = std::move(provinces)] {
      auto lists = CitySelectLists::build(provinces);
      platform::mainQueue().async([finish, lists = std::move(lists)]() mutable { finish(lists); });
    });
  });
  api_->setFailBlock([completion](const auto&) {
    platform::mainQueue().async([completion] {
      if (completion) completion();
    });
  });
  api_->startInEngine(LookupSupport::mainEngine());
}

}  // namespace app
