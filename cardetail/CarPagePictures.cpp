#include "cardetail/CarPagePictures.h"

#include "core/util/AppContext.h"
#include "platform/foundation/Environment.h"

namespace app {

CarPagePictures& CarPagePictures::sharedInstance() { return AppContext::current().shared<CarPagePictures>(); }

platform::ImageLoader& CarPagePictures::loader() {
  if (!loader_) loader_ = platform::ImageLoader::make(platform::environment().cachesDirectory() / "ImageLoader");
  return *loader_;
}

void CarPagePictures::setImage(const std::shared_ptr<platform::ImageView>& view, const std::string& address,
                               std::optional<platform::Image> placeholder) {
  if (!view) return;
  sharedInstance().loader().setImage(view, address, std::move(placeholder));
}

}  // namespace app
