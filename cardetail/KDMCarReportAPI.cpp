/*
 * Builds the report request from three optional ids and turns the reply into a report model.
 */
#include "cardetail/KDMCarReportAPI.h"

namespace app {

KDMCarReportAPI::KDMCarReportAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId,
                                 std::optional<std::string> userId)
    : auctionId_(std::move(auctionId)), sessionId_(std::move(sessionId)), userId_(std::move(userId)) {}

platform::Json KDMCarReportAPI::reqFields() const {
  return {{"userId", userId_.value_or("")}, {"auctionId", auctionId_.value_or("")}};
}

// reqFields() is virtual, so a derived request changes the JSON inside "req" without overriding
// this method.
KDMParams KDMCarReportAPI::params() const {
  return {{"req", platform::convertJsonToString(reqFields())}, {"sessionId", sessionId_}};
}

void KDMCarReportResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Declared before `reply`, which may refer to it: without data the model is still built, from an
  // empty object, and is not null.
  const platform::Json none = platform::Json::object();
  const platform::Json* data = requiredData(dictionary);
  const platform::Json& reply = data ? *data : none;  // read in place, not copied
  originalReportModel_ =
      std::make_shared<CarReportOriginalResponseModel>(reply);
}

}  // namespace app
