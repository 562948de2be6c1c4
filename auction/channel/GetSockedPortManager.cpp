#include "auction/channel/GetSockedPortManager.h"

#include "KdmConfig.h"
#include "core/net/ServerAuthority.h"

namespace app {

namespace {

std::unique_ptr<GetSockedPortManager>& sharedSlot() {
  static std::unique_ptr<GetSockedPortManager> instance;
  return instance;
}

}  // namespace

GetSockedPortManager& GetSockedPortManager::sharedInstance() {
  auto& instance = sharedSlot();
  if (!instance)
    instance = std::make_unique<GetSockedPortManager>(hostFor(kdm_config::kChannelLookupHost),
                                                      hostFor(kdm_config::kSocketUrl));
  return *instance;
}

void GetSockedPortManager::resetSharedInstance() { sharedSlot().reset(); }

void GetSockedPortManager::gettingSockedPort() { sharedInstance().requestForSockedPort(); }

GetSockedPortManager::GetSockedPortManager(std::string lookupHost, std::string defaultSocketUrl)
    : enginForSocked_(std::make_shared<KDMNetworkAPIEngine>(std::move(lookupHost))),
      defaultSocketUrl_(std::move(defaultSocketUrl)),
      socketUrl_(defaultSocketUrl_) {}

GetSockedPortManager::~GetSockedPortManager() {
  if (operation_) operation_->cancel();
}

void GetSockedPortManager::requestForSockedPort() {
  if (operation_) operation_->cancel();
  platform::HttpRequest request;
  request.method = "POST";
  request.url = enginForSocked_->urlForPath(kLookupPath);
  platform::HttpCallbacks callbacks;
  // The handlers run on the main queue; the destructor cancels the operation, so `this` is alive
  // whenever they run.
  callbacks.completion = [this](const platform::HttpResponse& response) {
    // Stored exactly as sent: no trimming, no check that it is a URL.
    socketUrl_ = response.body.empty() ? defaultSocketUrl_ : response.body;
  };
  callbacks.error = [this](const platform::HttpError&) { socketUrl_ = defaultSocketUrl_; };
  operation_ = enginForSocked_->enqueueOperation(std::move(request), std::move(callbacks));
}

}  // namespace app
