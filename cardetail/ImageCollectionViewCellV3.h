// A page of the version 3 photo strip that may carry up to five damage markers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cardetail/DamagePointAndDetailView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"

namespace app {

class ImageCollectionViewCellV3 : public platform::CollectionViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "ImageCollectionViewCellV3";
  static constexpr std::size_t kMarkerCount = 5;
  ImageCollectionViewCellV3();
  std::string className() const override { return "ImageCollectionViewCellV3"; }

  void setImageViewWithImageUrl(const std::string& url);
  // Places the markers of a photo's points: point i is drawn when it has a colour code and a
  // position of two numbers, and i is below five. A missing text reads "后台异常空数据" and a
  // missing direction is "L".
  void setCircleImageWithColorArray(const std::vector<std::string>& colours, const std::vector<std::string>& texts,
                                    const std::vector<std::string>& directions,
                                    const std::vector<std::vector<std::string>>& positions);
  // "close" shows the markers placed last; any other state hides them.
  void showDamagePoint(const std::string& state);

  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  const std::vector<std::shared_ptr<DamagePointAndDetailView>>& damagePointArray() const { return damagePointArray_; }
  const std::vector<std::string>& colorArray() const { return colorArray_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> imageView_;
  std::vector<std::shared_ptr<DamagePointAndDetailView>> damagePointArray_;
  std::vector<std::string> colorArray_;
  std::vector<bool> placed_;  // which markers have a place on the photo
};

}  // namespace app
