// The zoomable photo of one browser page: it downloads its photo with a progress bar, fits it to
// the page, zooms by pinching and double tap, and posts the browsers' closing notification on a
// single tap.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/ImageLoader.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"

namespace app {

inline constexpr char kSingleTapNotificationName[] = "KDMIBU_SingleTapNotificationName";

class KDMZoomableImageScrollView : public platform::ScrollView, public platform::ScrollViewDelegate {
 public:
  // How far past its natural size a photo may be enlarged (single precision, as drawn).
  static constexpr float kMaxZoomFactor = 1.618f;

  explicit KDMZoomableImageScrollView(platform::Rect frame = {});
  std::string className() const override { return "KDMZoomableImageScrollView"; }

  void setImageBrowser(std::weak_ptr<platform::View> browserView) { imageBrowser_ = std::move(browserView); }
  // "file..." shows the placeholder and reads a local picture off the main queue: only a regular
  // file inside the app's data folder within the download size limit ("error_x" when it is no
  // picture; any other file leaves the placeholder); "http..." (any case) shows the placeholder
  // and downloads; anything else shows nothing.
  void configImageByURL(const std::string& address);
  void fitImageViewFrameByImageSize(platform::Size imageSize, platform::Point centerPoint);
  platform::Rect zoomRectForScale(double scale, platform::Point center) const;
  void zoomBackWithCenterPoint(platform::Point center, bool animated);
  void setDamagePointHandler(std::function<void()> handler) { damagePointHandler_ = std::move(handler); }
  // What a double tap at `point` (in the photo's coordinates) does.
  void doubleTapAt(platform::Point point);
  void singleTap();

  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<platform::ProgressView> progressView() const { return progressView_; }
  std::shared_ptr<platform::TapGestureRecognizer> doubleTapRecognizer() const { return doubleTap_; }
  std::shared_ptr<platform::TapGestureRecognizer> singleTapRecognizer() const { return singleTap_; }
  void layoutSubviews() override;

  std::shared_ptr<platform::View> viewForZoomingInScrollView(platform::ScrollView&) override { return imageView_; }
  void scrollViewDidZoom(platform::ScrollView& view) override;

 private:
  void attach();
  void placed();
  platform::Point pageCentre() const;

  std::weak_ptr<platform::View> imageBrowser_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::ProgressView> progressView_;
  std::shared_ptr<platform::TapGestureRecognizer> doubleTap_;
  std::shared_ptr<platform::TapGestureRecognizer> singleTap_;
  std::shared_ptr<platform::ImageLoader::Ticket> download_;
  // Alive while a local file read for this page is wanted (another address drops it).
  std::shared_ptr<int> local_;
  std::function<void()> damagePointHandler_;
  bool attached_ = false;
};

}  // namespace app
