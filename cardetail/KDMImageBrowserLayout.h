// The paging layout of the photo browsers: one page per item, side by side, without spacing.
#pragma once

#include "platform/ui/CollectionView.h"

namespace app {

class KDMImageBrowserLayout : public platform::CollectionViewFlowLayout {
 public:
  explicit KDMImageBrowserLayout(platform::Size itemSize);
  std::vector<Item> layoutItems(const std::vector<int>& counts, platform::Size boundsSize) override;
  // (number of items of section 0 x item width, item height).
  platform::Size collectionViewContentSize() const override;

 private:
  int items_ = 0;
};

}  // namespace app
