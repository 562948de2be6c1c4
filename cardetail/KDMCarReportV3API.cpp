/*
 * Extends the base report request by one JSON field and reads its reply through a different model
 * constructor.
 */
#include "cardetail/KDMCarReportV3API.h"

namespace app {

KDMCarReportV3API::KDMCarReportV3API(std::optional<std::string> auctionId, std::optional<std::string> sessionId,
                                     std::optional<std::string> userId, std::optional<std::string> carSourceId)
    : KDMCarReportAPI(std::move(auctionId), std::move(sessionId), std::move(userId)),
      carSourceId_(std::move(carSourceId)) {}

platform::Json KDMCarReportV3API::reqFields() const {
  // Starts from the base fields, so a field added there is sent here too; without a car source id
  // the key still goes out, as "".
  platform::Json fields = KDMCarReportAPI::reqFields();
  fields["carSourceID"] = carSourceId_.value_or("");
  return fields;
}

void KDMCarReportV3Response::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  // The base reply's fields, then the version 3 reading instead of the version 2 one.
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  const platform::Json none = platform::Json::object();
  const platform::Json* data = requiredData(dictionary);
  const platform::Json& reply = data ? *data : none;  // read in place, not copied
  // The tag argument only selects the constructor overload. The result goes into the inherited
  // pointer, so the base accessor returns it.
  originalReportModel_ = std::make_shared<CarReportOriginalResponseModel>(
      reply, CarReportOriginalResponseModel::V3Tag{});
}

}  // namespace app
