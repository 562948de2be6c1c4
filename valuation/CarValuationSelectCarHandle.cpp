/*
 * Runs the three list loads through one routine: the kind picks a reused request object and the
 * receiver for its outcome. The request texts are copied from the public fields at the start of a
 * load, so the page has to set them first. A failure reaches the receiver as a null reply.
 */
#include "valuation/CarValuationSelectCarHandle.h"

#include "core/net/KDMNetworkEngines.h"
#include "ui/TaviProgressHUD.h"

namespace app {

// The page must already be owned by a shared_ptr; otherwise page_ stays empty and every load ends
// before it starts.
CarValuationSelectCarHandle::CarValuationSelectCarHandle(platform::ViewController& page)
    : page_(page.weak_from_this()),
      getCarModelApi_(std::make_shared<KDMCarModelAPI>()),
      getCarSerialApi_(std::make_shared<KDMCarSerialAPI>()),
      getCarSerialtrimApi_(std::make_shared<KDMCarSerialtrimAPI>()) {}

void CarValuationSelectCarHandle::startRequestWithApiType(int type) {
  std::shared_ptr<KDMNetworkAPIBase> api;
  // A pointer to the member, not a copy of the function: the outcome goes to the receiver set when
  // it arrives.
  DataBlock CarValuationSelectCarHandle::*block = nullptr;
  switch (type) {
    case kCarModels:
      api = getCarModelApi_;
      block = &CarValuationSelectCarHandle::carModelDataBlock;
      break;
    case kCarSerials:
      getCarSerialApi_->modelname = modelname;
      api = getCarSerialApi_;
      block = &CarValuationSelectCarHandle::carSerialDataBlock;
      break;
    case kCarSerialTrims:
      getCarSerialtrimApi_->serialid = serialid;
      getCarSerialtrimApi_->modelname = modelname;
      getCarSerialtrimApi_->serialname = serialname;
      api = getCarSerialtrimApi_;
      block = &CarValuationSelectCarHandle::carSerialtrimDataBlock;
      break;
    default:
      return;
  }
  auto page = page_.lock();
  if (!page) return;
  TaviProgressHUD::dismiss();
  TaviProgressHUD::showWithStatus("努力加载中...", *page);
  std::weak_ptr<CarValuationSelectCarHandle> weak = weak_from_this();
  api->setSuccessBlock([weak, block](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    // The overlay goes even when the handle is gone.
    TaviProgressHUD::dismiss();
    auto self = weak.lock();
    if (self && (*self).*block) ((*self).*block)(reply);
  });
  api->setFailBlock([weak, block](const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀");
    auto self = weak.lock();
    if (self && (*self).*block) ((*self).*block)(nullptr);
  });
  api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void CarValuationSelectCarHandle::cancleRequest() {
  getCarModelApi_->cancel();
  getCarSerialApi_->cancel();
  getCarSerialtrimApi_->cancel();
  // Nothing will end the loading now.
  if (auto page = page_.lock()) TaviProgressHUD::dismiss(*page);
}

}  // namespace app
