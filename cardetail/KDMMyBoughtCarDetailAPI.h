// The detail of a car the dealer bought; the reply also carries the order figures.
#pragma once

#include "cardetail/KDMCarDetailAPI.h"

namespace app {

class KDMMyBoughtCarDetailAPI : public KDMCarDetailAPI {
 public:
  using KDMCarDetailAPI::KDMCarDetailAPI;

  std::string className() const override { return "KDMMyBoughtCarDetailAPI"; }
  std::string classApiPath() const override { return "/ChannelData/GetEndAuctionDetail.ashx"; }
};

class KDMMyBoughtCarDetailResponse : public KDMCarDetailResponse {
};

KDM_REGISTER_RESPONSE_CLASS(KDMMyBoughtCarDetailResponse);

}  // namespace app
