#include "cardetail/KDMCarDetailAPI.h"

namespace app {

KDMCarDetailAPI::KDMCarDetailAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId)
    : auctionId_(std::move(auctionId)), sessionId_(std::move(sessionId)) {}

KDMParams KDMCarDetailAPI::params() const { return {{"req", auctionId_}, {"sessionId", sessionId_}}; }

void KDMCarDetailResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  const platform::Json none = platform::Json::object();
  // The publish id is what the page bids, tenders and follows with: a detail without it is no car.
  const platform::Json* data = requiredData(dictionary);
  if (data) declareMembers(data, {{"publishID", MemberKind::Text}});
  const platform::Json& reply = data ? *data : none;  // read in place, not copied
  originalDetailModel_ = std::make_shared<CarDetailOriginalResponseModel>(reply);
}

}  // namespace app
