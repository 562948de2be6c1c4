// The detail of a car the dealer sold; the reply also carries the sale figures.
#pragma once

#include "cardetail/KDMCarDetailAPI.h"

namespace app {

class KDMMySoldCarDetailAPI : public KDMCarDetailAPI {
 public:
  using KDMCarDetailAPI::KDMCarDetailAPI;

  std::string className() const override { return "KDMMySoldCarDetailAPI"; }
  std::string classApiPath() const override { return "/MyBookmarked/GetSellerDetail.ashx"; }
};

class KDMMySoldCarDetailResponse : public KDMCarDetailResponse {
};

KDM_REGISTER_RESPONSE_CLASS(KDMMySoldCarDetailResponse);

}  // namespace app
