// The auction-authority application to the CRM host ("api_mobile/apply"): always the ten fields,
// the empty ones included, signed together with "sn". Accepted when the reply's "code" is "1" or
// "2" (phpResult 0).
#pragma once

#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMApplyAuctionAuthorityAPI : public KDMNetworkAPIBase {
 public:
  using Text = std::optional<std::string>;
  // Type "1".
  static std::shared_ptr<KDMApplyAuctionAuthorityAPI> person(Text identity, Text phoneNumber, Text frontImageURI,
                                                             Text backImageURI, Text groupImageURI);
  // Type "2".
  static std::shared_ptr<KDMApplyAuctionAuthorityAPI> merchant(Text identity, Text phoneNumber, Text license,
                                                               Text licenseImageURI, Text organizationImageURI,
                                                               Text taxRegisterationImageURI);

  std::string className() const override { return "KDMApplyAuctionAuthorityAPI"; }
  std::string classApiPath() const override { return "api_mobile/apply"; }
  KDMParams params() const override;

  std::string type;
  Text identity, phoneNumber, license;
  Text frontImageURI, backImageURI, groupImageURI;
  Text licenseImageURI, organizationImageURI, taxRegisterationImageURI;
};

class KDMApplyAuctionAuthorityResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMApplyAuctionAuthorityResponse);

}  // namespace app
