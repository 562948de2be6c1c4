// The tender check: whether a tender price is acceptable and what the dealer would pay for it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "auction/CheckTenderModel.h"
#include "auction/KDMTenderRequestBase.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMCheckTenderAPI : public KDMTenderRequestBase {
 public:
  using KDMTenderRequestBase::KDMTenderRequestBase;
  std::string className() const override { return "KDMCheckTenderAPI"; }
  std::string classApiPath() const override { return "AuctionBid/CheckTender.ashx?"; }
};

class KDMCheckTenderResponse : public KDMNetworkResponseBase {
 public:
  // "result" "0": passed, with the figures; "-12": the price is already another buyer's; any
  // other text (or none): apiResult 2 with that text.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  unsigned long apiResult() const { return apiResult_; }
  const std::optional<std::string>& apiResultValue() const { return apiResultValue_; }
  const std::shared_ptr<CheckTenderModel>& checkModel() const { return checkModel_; }

 private:
  unsigned long apiResult_ = 2;
  std::optional<std::string> apiResultValue_;
  std::shared_ptr<CheckTenderModel> checkModel_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCheckTenderResponse);

}  // namespace app
