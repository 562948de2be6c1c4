// The city picker's data source for the valuation: the provinces and cities the valuation back
// end serves. Each load replaces a running one; the lists are handed over, and the picker told,
// on a later turn of the main queue, after success and failure alike.
#pragma once

#include <functional>
#include <memory>

#include "lookups/CitySelectViewModelProtocol.h"
#include "valuation/KDMCarValuationCitiesAPI.h"

namespace app {

class CarValuationSelectCityHandle : public CitySelectViewModelProtocol,
                                     public std::enable_shared_from_this<CarValuationSelectCityHandle> {
 public:
  ~CarValuationSelectCityHandle() override;

  void requestProvincesAndCitiesWithCompletion(std::function<void()> completion) override;

  // The request of the latest load.
  const std::shared_ptr<KDMCarValuationCitiesAPI>& api() const { return api_; }

 private:
  std::shared_ptr<KDMCarValuationCitiesAPI> api_;
};

}  // namespace app
