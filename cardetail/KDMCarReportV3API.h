// The version 3 inspection report request and its reply: the version 2 request with the car
// source id added.
#pragma once

#include "cardetail/KDMCarReportAPI.h"

namespace app {

class KDMCarReportV3API : public KDMCarReportAPI {
 public:
  KDMCarReportV3API(std::optional<std::string> auctionId, std::optional<std::string> sessionId,
                    std::optional<std::string> userId, std::optional<std::string> carSourceId);

  std::string className() const override { return "KDMCarReportV3API"; }
  std::string classApiPath() const override { return "AuctionBid/GetPubInfoFor3Report.ashx?"; }

  const std::optional<std::string>& carSourceId() const { return carSourceId_; }

 protected:
  // Adds "carSourceID" (upper-case "ID" on the wire).
  platform::Json reqFields() const override;

 private:
  std::optional<std::string> carSourceId_;
};

class KDMCarReportV3Response : public KDMCarReportResponse {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarReportV3Response);

}  // namespace app
