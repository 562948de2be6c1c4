// The detail of a car the dealer bid on.
#pragma once

#include "cardetail/KDMCarDetailAPI.h"

namespace app {

class KDMMyBidCarDetailAPI : public KDMCarDetailAPI {
 public:
  using KDMCarDetailAPI::KDMCarDetailAPI;

  std::string className() const override { return "KDMMyBidCarDetailAPI"; }
  std::string classApiPath() const override { return "/ChannelData/GetMyBidCarDetail.ashx"; }
};

class KDMMyBidCarDetailResponse : public KDMCarDetailResponse {
 public:
  // 0 when "returnType" reads "0" (the listing is still being auctioned), else 1 (it is over),
  // also when the key is missing.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  unsigned returnType() const { return returnType_; }

 private:
  unsigned returnType_ = 1;
};

KDM_REGISTER_RESPONSE_CLASS(KDMMyBidCarDetailResponse);

}  // namespace app
