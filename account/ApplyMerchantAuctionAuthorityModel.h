// What a merchant enters to apply for auction authority: the ID and business-licence numbers, three
// certificate photos and the names under which the upload service stored them.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace app {

struct ApplyMerchantAuctionAuthorityModel {
  std::optional<std::string> identity;
  std::optional<std::string> license;
  std::optional<platform::Image> licenseImage, organizationImage, taxRegisterationImage;
  std::optional<std::string> licenseImageURI, organizationImageURI, taxRegisterationImageURI;
};

}  // namespace app
