#include "cardetail/KDMCarDetailAPI.h"

namespace app {

KDMCarDetailAPI::KDMCarDetailAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId)
    : auctionId_(std::move(auctionId)), sessionId_(std::move(sessionId)) {}

KDMParams KDMCarDetailAPI::params() const { return {{"req", auctionId_}, {"sessionId", sessionId_}}; }

void KDMCarDetailResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  originalDetailModel_ =
      std::make_shared<CarDetailOriginalResponseModel>(dictionary.value_or(platform::Json::object()));
}

}  // namespace app
