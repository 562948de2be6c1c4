// The version 2 inspection report request and its reply.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cardetail/CarReportOriginalResponseModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMCarReportAPI : public KDMNetworkAPIBase {
 public:
  KDMCarReportAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId,
                  std::optional<std::string> userId);

  std::string className() const override { return "KDMCarReportAPI"; }
  std::string classApiPath() const override { return "AuctionBid/GetPubInfo.ashx?"; }
  // "req": the pretty JSON of {"userId", "auctionId"}; "sessionId". A missing value is "".
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::string>& userId() const { return userId_; }

 protected:
  // The "req" fields; the version 3 request adds its own.
  virtual platform::Json reqFields() const;

 private:
  std::optional<std::string> auctionId_;
  std::optional<std::string> sessionId_;
  std::optional<std::string> userId_;
};

class KDMCarReportResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::shared_ptr<CarReportOriginalResponseModel>& originalReportModel() const { return originalReportModel_; }

 protected:
  std::shared_ptr<CarReportOriginalResponseModel> originalReportModel_;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarReportResponse);

}  // namespace app
