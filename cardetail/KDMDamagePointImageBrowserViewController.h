// The condition photos of a version 3 report full screen, each with its damage points drawn as
// red or yellow circles on the photo and their texts listed under two tags in the bottom band.
// Pages, zooms and closes like the photo browser.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardetail/DamageImageModel.h"
#include "cardetail/KDMImageBrowserLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace app {

class KDMDamagePointImageBrowserViewController : public platform::ViewController,
                                                 public platform::CollectionViewDataSource,
                                                 public platform::CollectionViewDelegate {
 public:
  explicit KDMDamagePointImageBrowserViewController(std::vector<std::shared_ptr<DamageImageModel>> imageModels);
  std::string className() const override { return "KDMDamagePointImageBrowserViewController"; }

  void setPageIndex(long index);
  long currentPage() const { return currentPage_; }
  void setDidScrollToImageBlock(std::function<void(long page)> block) { didScrollToImageBlock_ = std::move(block); }
  void closeAction();
  void scrollToCurrentIndexByCurrentSize(platform::Size size, bool animated);
  void updateTitleText();
  // The circles of `model`'s points on `imageView`: one per point with a position of two numbers;
  // a point without a colour code is a general (yellow) one.
  static void drawDamagePoints(const DamageImageModel& model, platform::ImageView& imageView);

  const std::vector<std::shared_ptr<DamageImageModel>>& imageModels() const { return imageModels_; }
  std::shared_ptr<platform::CollectionView> collectionView() const { return collectionView_; }
  std::shared_ptr<platform::View> titleContainer() const { return titleContainer_; }
  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::Label> pageLabel() const { return pageLabel_; }
  std::shared_ptr<platform::View> importantTagView() const { return importantTagView_; }
  std::shared_ptr<platform::Label> importantDetailsLabel() const { return importantDetailsLabel_; }
  std::shared_ptr<platform::View> normalTagView() const { return normalTagView_; }
  std::shared_ptr<platform::Label> normalDetailsLabel() const { return normalDetailsLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfItemsInSection(platform::CollectionView& view, int section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view,
                                                                       platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& view) override;
  void scrollViewDidEndDecelerating(platform::ScrollView& view) override;

 private:
  std::vector<std::shared_ptr<DamageImageModel>> imageModels_;
  long currentPage_ = 0;
  std::function<void(long)> didScrollToImageBlock_;
  std::shared_ptr<KDMImageBrowserLayout> browserLayout_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<platform::View> titleContainer_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> pageLabel_;
  std::shared_ptr<platform::View> importantTagView_;
  std::shared_ptr<platform::Label> importantTagTitleLabel_;
  std::shared_ptr<platform::Label> importantDetailsLabel_;
  std::shared_ptr<platform::View> normalTagView_;
  std::shared_ptr<platform::Label> normalTagTitleLabel_;
  std::shared_ptr<platform::Label> normalDetailsLabel_;
  platform::Subscription singleTap_;
};

}  // namespace app
