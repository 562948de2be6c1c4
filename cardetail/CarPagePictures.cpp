#include "cardetail/CarPagePictures.h"

#include <algorithm>

#include "cardetail/KDMZoomableImageScrollView.h"
#include "core/util/AppContext.h"
#include "platform/foundation/Environment.h"

namespace app {

namespace {
constexpr double kLargestScreenScale = 3;
}  // namespace

CarPagePictures& CarPagePictures::sharedInstance() { return AppContext::current().shared<CarPagePictures>(); }

platform::ImageLoader& CarPagePictures::loader() {
  if (!loader_) {
    // The photo browser shows a picture at most at the screen's longer side, at the largest
    // screen scale, times its zoom limit; larger JPEGs are decoded scaled down towards that.
    const auto screen = platform::environment().screen();
    platform::ImageLoader::Limits limits;
    limits.decodeSide = static_cast<std::size_t>(std::max(screen.width, screen.height) * kLargestScreenScale *
                                                 static_cast<double>(KDMZoomableImageScrollView::kMaxZoomFactor));
    loader_ = platform::ImageLoader::make(platform::environment().cachesDirectory() / "ImageLoader", limits);
  }
  return *loader_;
}

void CarPagePictures::setImage(const std::shared_ptr<platform::ImageView>& view, const std::string& address,
                               std::optional<platform::Image> placeholder) {
  if (!view) return;
  sharedInstance().loader().setImage(view, address, std::move(placeholder));
}

}  // namespace app
