/*
 * Loads provinces and cities with one request at a time and turns the reply into the lists the
 * picker reads. The callbacks hold the handle weakly, so a picker that has gone away is neither
 * filled nor told.
 */
#include "valuation/CarValuationSelectCityHandle.h"

#include "core/session/UserManager.h"
#include "lookups/CitySelectLists.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/dispatch/Dispatch.h"

namespace app {

CarValuationSelectCityHandle::~CarValuationSelectCityHandle() {
  if (api_) api_->cancel();
}

void CarValuationSelectCityHandle::requestProvincesAndCitiesWithCompletion(std::function<void()> completion) {
  // Cancelling first keeps an older reply from overwriting the newer lists.
  if (api_ && api_->isRequesting()) api_->cancel();
  const auto& user = UserManager::sharedInstance().currentUser();
  api_ = std::make_shared<KDMCarValuationCitiesAPI>(user ? user->sessionId : std::nullopt);
  // Needs a handle owned by a shared_ptr; otherwise this stays empty and the completion never
  // runs.
  std::weak_ptr<CarValuationSelectCityHandle> weak = weak_from_this();
  api_->setSuccessBlock([weak, completion](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    auto cities = std::dynamic_pointer_cast<KDMCarValuationCitiesResponse>(reply);
    // A reply of another type yields empty lists rather than a null access.
    auto lists = std::make_shared<CitySelectLists>(
        CitySelectLists::build(cities ? cities->provoncesArray
                                      : std::vector<std::shared_ptr<KDMCarValuationProvinceModel>>{}));
    platform::mainQueue().async([weak, completion, lists] {
      auto self = weak.lock();
      if (!self) return;
      // Fill before telling, since the completion may read the lists.
      lists->applyTo(*self);
      if (completion) completion();
    });
  });
  api_->setFailBlock([weak, completion](const std::optional<platform::HttpError>&) {
    if (weak.lock() && completion) completion();
  });
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
