// One tile of the version 2 photo strip.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"

namespace app {

class ImageCollectionViewCell : public platform::CollectionViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "ImageCollectionViewCell";
  ImageCollectionViewCell();
  std::string className() const override { return "ImageCollectionViewCell"; }
  // The picture at `url`, with "CarListImgDefault" until it comes (alone for an empty address).
  void setImageViewWithImageUrl(const std::string& url);
  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> imageView_;
};

}  // namespace app
