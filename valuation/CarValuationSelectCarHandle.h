// The loader of the car choice page: one request object per kind (brands, series, trims), made
// once and reused, each load under the touch-blocking overlay, each outcome handed to the page's
// receiver of that kind (the reply object, or none for a failure).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkResponseBase.h"
#include "platform/ui/ViewController.h"
#include "valuation/KDMCarModelAPI.h"
#include "valuation/KDMCarSerialAPI.h"
#include "valuation/KDMCarSerialtrimAPI.h"

namespace app {

class CarValuationSelectCarHandle : public std::enable_shared_from_this<CarValuationSelectCarHandle> {
 public:
  // Gets the reply object, or none after a failure.
  using DataBlock = std::function<void(const std::shared_ptr<KDMNetworkResponseBase>& reply)>;
  enum ApiType : int { kCarModels = 0, kCarSerials = 1, kCarSerialTrims = 2 };

  // `page`: the car choice page, whose loading overlay the handle shows.
  explicit CarValuationSelectCarHandle(platform::ViewController& page);

  void startRequestCarModel() { startRequestWithApiType(kCarModels); }
  // 0 brands, 1 series (of modelname), 2 trims (of serialid, serialname and modelname).
  void startRequestWithApiType(int type);
  void cancleRequest();

  const std::shared_ptr<KDMCarModelAPI>& getCarModelApi() const { return getCarModelApi_; }
  const std::shared_ptr<KDMCarSerialAPI>& getCarSerialApi() const { return getCarSerialApi_; }
  const std::shared_ptr<KDMCarSerialtrimAPI>& getCarSerialtrimApi() const { return getCarSerialtrimApi_; }

  std::optional<std::string> serialid, modelname, serialname;
  DataBlock carModelDataBlock, carSerialDataBlock, carSerialtrimDataBlock;

 private:
  std::weak_ptr<platform::ViewController> page_;
  std::shared_ptr<KDMCarModelAPI> getCarModelApi_;
  std::shared_ptr<KDMCarSerialAPI> getCarSerialApi_;
  std::shared_ptr<KDMCarSerialtrimAPI> getCarSerialtrimApi_;
};

}  // namespace app
