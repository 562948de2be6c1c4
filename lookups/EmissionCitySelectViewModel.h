// The city picker's data source for the emission standard of a city: the provinces and cities
// of "QueryServices/QueryAreas.ashx", built off the main queue and set on it.
#pragma once

#include <functional>
#include <memory>

#include "lookups/CitySelectViewModelProtocol.h"
#include "lookups/KDMEmissionCitiesAPI.h"

namespace app {

class EmissionCitySelectViewModel : public CitySelectViewModelProtocol,
                                    public std::enable_shared_from_this<EmissionCitySelectViewModel> {
 public:
  EmissionCitySelectViewModel() { setTipsTitle(std::nullopt); }

  // Loads the lists (replacing a running load); the completion runs on the main queue after
  // success and failure alike.
  void requestProvincesAndCitiesWithCompletion(std::function<void()> completion) override;

  const std::shared_ptr<KDMEmissionCitiesAPI>& api() const { return api_; }

 private:
  std::shared_ptr<KDMEmissionCitiesAPI> api_;
};

}  // namespace app
