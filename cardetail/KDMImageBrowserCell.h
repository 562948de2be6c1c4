// One page of a photo browser. A page made or reused starts with a fresh zoomable photo.
#pragma once

#include <memory>
#include <string>

#include "cardetail/KDMZoomableImageScrollView.h"
#include "platform/ui/CollectionView.h"

namespace app {

class KDMImageBrowserCell : public platform::CollectionViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "KDMImageBrowserCellItemIdentifier";
  KDMImageBrowserCell();
  std::string className() const override { return "KDMImageBrowserCell"; }
  void setImageBrowser(std::weak_ptr<platform::View> browserView) { imageBrowser_ = std::move(browserView); }
  void configCellImageByURL(const std::string& address);
  std::shared_ptr<KDMZoomableImageScrollView> zoomableImageScrollView() const { return zoomable_; }
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  void makeZoomable();
  std::weak_ptr<platform::View> imageBrowser_;
  std::shared_ptr<KDMZoomableImageScrollView> zoomable_;
};

}  // namespace app
