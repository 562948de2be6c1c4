// The photo strip of a car with a version 2 report: a row of tiles, four placeholders when the
// report has no photos.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"

namespace app {

// A table row that also answers as data source and delegate of a collection view. The page gives
// it the photo addresses and a tap block; the strip then asks it for the item count and the tiles,
// and reports taps back to it.
class CarPhotoCell : public platform::TableViewCell,
                     public platform::CollectionViewDataSource,
                     public platform::CollectionViewDelegate {
 public:
  static constexpr char kLayoutName[] = "CarPhotoCell";
  static double cellHeight() { return 127; }
  CarPhotoCell();
  std::string className() const override { return "CarPhotoCell"; }

  // Only stores the list, so the strip has to be reloaded afterwards to show it.
  void setImageArray(std::vector<std::string> images) { imageArray_ = std::move(images); }
  // The reference shows the new list after the next setImageArray.
  const std::vector<std::string>& imageArray() const { return imageArray_; }
  // Kept as long as the cell, so a block that owns the cell would keep it alive for good.
  void setTapImageBlock(std::function<void(int index)> block) { tapImageBlock_ = std::move(block); }
  void reloadCollectionView();
  std::shared_ptr<platform::CollectionView> imageCollectionView() const { return imageCollectionView_; }
  void layoutSubviews() override;

  int numberOfItemsInSection(platform::CollectionView& view, int section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view,
                                                                       platform::IndexPath path) override;
  void didSelectItemAtIndexPath(platform::CollectionView& view, platform::IndexPath path) override;

 private:
  void attach();

  std::vector<std::string> imageArray_;
  std::function<void(int)> tapImageBlock_;
  std::shared_ptr<platform::CollectionView> imageCollectionView_;
  bool attached_ = false;
};

}  // namespace app
