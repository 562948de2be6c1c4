// Looks a scanned car code up ("AuctionBid/Scanning.ashx" on the main API host): the car's state
// and a short description of it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/AuctionStutusOfScanModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetCarUniqueCodeAPI : public KDMNetworkAPIBase {
 public:
  KDMGetCarUniqueCodeAPI(std::optional<std::string> sessionId, std::optional<std::string> uniqueId)
      : sessionId_(std::move(sessionId)), uniqueId_(std::move(uniqueId)) {}
  std::string className() const override { return "KDMGetCarUniqueCodeAPI"; }
  std::string classApiPath() const override { return "AuctionBid/Scanning.ashx"; }
  // "sessionId" and "uniqueId", "" for either when missing.
  KDMParams params() const override;

  const std::optional<std::string>& uniqueId() const { return uniqueId_; }

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::string> uniqueId_;
};

class KDMGetCarUniqueCodeResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // Never null after initWithDictionary: without a data dictionary the state is type 0.
  const std::shared_ptr<AuctionStutusOfScanModel>& model() const { return model_; }
  // The reply's data dictionary, unchanged (an empty object when there was none).
  const platform::Json& infoDic() const { return infoDic_; }

 private:
  std::shared_ptr<AuctionStutusOfScanModel> model_ = std::make_shared<AuctionStutusOfScanModel>();
  platform::Json infoDic_ = platform::Json::object();
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetCarUniqueCodeResponse);

}  // namespace app
