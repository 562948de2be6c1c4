// The picture loader the car page's rows, strips and browsers download through (memory and disk
// cache), one per app context. Main queue only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/ImageLoader.h"

namespace app {

class CarPagePictures {
 public:
  static CarPagePictures& sharedInstance();
  platform::ImageLoader& loader();
  // Shows `placeholder` (none: no picture) in `view`, then the picture at `address`.
  static void setImage(const std::shared_ptr<platform::ImageView>& view, const std::string& address,
                       std::optional<platform::Image> placeholder = std::nullopt);

 private:
  std::shared_ptr<platform::ImageLoader> loader_;
};

}  // namespace app
