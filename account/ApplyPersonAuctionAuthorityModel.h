// What a private person enters to apply for auction authority: the ID number, three photos and the
// names under which the upload service stored them.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace app {

struct ApplyPersonAuctionAuthorityModel {
  std::optional<std::string> identity;
  std::optional<platform::Image> identityFrontImage, identityBackImage, identityGroupImage;
  std::optional<std::string> identityFrontImageURI, identityBackImageURI, identityGroupImageURI;
};

}  // namespace app
