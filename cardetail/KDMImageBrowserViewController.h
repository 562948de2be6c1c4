// The photo browser: photos full screen over the page that opens it, paged sideways, zoomable,
// each with its title (and a damage tag) in a band at the bottom; a single tap closes every open
// browser.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardetail/KDMImageBrowserLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace app {

class KDMImageBrowserViewController : public platform::ViewController,
                                      public platform::CollectionViewDataSource,
                                      public platform::CollectionViewDelegate {
 public:
  // Addresses that do not parse are dropped; with none left, one placeholder page ("http://")
  // stands in per title, or one alone without titles. Tags are damage grades ("1" general, "2"
  // important, "3" slight; "0" or none: no tag).
  KDMImageBrowserViewController(const std::vector<std::string>& imageURLs, std::vector<std::string> imageTitles,
                                std::vector<std::string> imageTags = {});
  std::string className() const override { return "KDMImageBrowserViewController"; }

  // The start page, clamped to the pages (0 without pages).
  void setPageIndex(long index);
  long currentPage() const { return currentPage_; }
  void setDidScrollToImageBlock(std::function<void(long page)> block) { didScrollToImageBlock_ = std::move(block); }
  void closeAction();
  void scrollToCurrentIndexByCurrentSize(platform::Size size, bool animated);
  void updateTitleText();

  const std::vector<std::string>& imagesURLArray() const { return imagesURLArray_; }
  std::shared_ptr<platform::CollectionView> collectionView() const { return collectionView_; }
  std::shared_ptr<platform::View> titleContainer() const { return titleContainer_; }
  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::View> tagView() const { return tagView_; }
  std::shared_ptr<platform::Label> tagTitleLabel() const { return tagTitleLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfItemsInSection(platform::CollectionView& view, int section) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& view,
                                                                       platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& view) override;
  void scrollViewDidEndDecelerating(platform::ScrollView& view) override;

 private:
  std::vector<std::string> imagesURLArray_;
  std::vector<std::string> titlesArray_;
  std::vector<std::string> imageTags_;
  long currentPage_ = 0;
  std::function<void(long)> didScrollToImageBlock_;
  std::shared_ptr<KDMImageBrowserLayout> browserLayout_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<platform::View> titleContainer_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> tagView_;
  std::shared_ptr<platform::Label> tagTitleLabel_;
  platform::Subscription singleTap_;
};

}  // namespace app
