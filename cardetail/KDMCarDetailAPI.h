// The live car detail request and its reply. The other three detail requests (my bid, my bought,
// my sold) differ only in their path and reply, and derive from these two.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cardetail/CarDetailOriginalResponseModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMCarDetailAPI : public KDMNetworkAPIBase {
 public:
  KDMCarDetailAPI(std::optional<std::string> auctionId, std::optional<std::string> sessionId);

  std::string className() const override { return "KDMCarDetailAPI"; }
  std::string classApiPath() const override { return "ChannelData/GetAuctionDetail.ashx?"; }
  // "req": the auction id itself as plain text (not JSON); "sessionId". Each "" when none.
  KDMParams params() const override;

  const std::optional<std::string>& auctionId() const { return auctionId_; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }

 private:
  std::optional<std::string> auctionId_;
  std::optional<std::string> sessionId_;
};

class KDMCarDetailResponse : public KDMNetworkResponseBase {
 public:
  // Reads the detail from the same dictionary the base reads (for a refusal, the whole reply).
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::shared_ptr<CarDetailOriginalResponseModel>& originalDetailModel() const { return originalDetailModel_; }

 private:
  std::shared_ptr<CarDetailOriginalResponseModel> originalDetailModel_;
};

KDM_REGISTER_RESPONSE_CLASS(KDMCarDetailResponse);

}  // namespace app
