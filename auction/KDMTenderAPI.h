// Places a sealed tender (after its check passed and the dealer confirmed it).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "auction/KDMTenderRequestBase.h"
#include "auction/TenderModel.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

// Sends the same body as the tender check, through the inherited params(); only the path differs.
// The inherited constructor takes five optional strings, so swapped arguments still compile:
// auction, session, user, price, vendor.
class KDMTenderAPI : public KDMTenderRequestBase {
 public:
  using KDMTenderRequestBase::KDMTenderRequestBase;
  std::string className() const override { return "KDMTenderAPI"; }
  std::string classApiPath() const override { return "AuctionBid/AuctionTender.ashx?"; }
};

class KDMTenderResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;

  const std::optional<std::string>& apiResult() const { return apiResult_; }  // "0" when taken
  const std::shared_ptr<TenderModel>& tenderModel() const { return tenderModel_; }

 private:
  // Stays unset when the reply has no readable "result", which is different from a refusal code.
  std::optional<std::string> apiResult_;
  // Starts as an empty model, so tenderModel() is not null even before a reply is read.
  std::shared_ptr<TenderModel> tenderModel_ = std::make_shared<TenderModel>();
};
KDM_REGISTER_RESPONSE_CLASS(KDMTenderResponse);

}  // namespace app
