// The main photo's page of the version 3 strip: a downward swipe on it opens the configuration
// photos.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"

namespace app {

// Holds one photo view and one swipe recognizer, and passes gestures out through callbacks that
// the owner supplies. The cell is also a gesture delegate, so its swipe can run beside other
// recognizers.
class ImageCollectionViewCellV3WithGesture : public platform::CollectionViewCell,
                                             public platform::GestureRecognizerDelegate {
 public:
  static constexpr char kReuseIdentifier[] = "ImageCollectionViewCellV3WithGesture";
  ImageCollectionViewCellV3WithGesture();
  std::string className() const override { return "ImageCollectionViewCellV3WithGesture"; }

  void setImageViewWithImageUrl(const std::string& url);
  // No reuse hook here clears the blocks, so a reused cell keeps its former one until a setter
  // replaces it.
  void setSwipeToDown(std::function<void()> block) { swipeToDown_ = std::move(block); }
  void setSwipeToLeft(std::function<void()> block) { swipeToLeft_ = std::move(block); }
  void setSwipeToRight(std::function<void()> block) { swipeToRight_ = std::move(block); }
  void swipeDown();
  void swipeLeft();
  void swipeRight();

  std::shared_ptr<platform::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<platform::GestureRecognizer> swipeDownRecognizer() const { return swipe_; }
  // Agrees for every pair without looking at the recognizers, so the swipe need not shut out the
  // scrolling around it.
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(platform::GestureRecognizer&,
                                                          platform::GestureRecognizer&) override {
    return true;
  }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::GestureRecognizer> swipe_;
  // Empty until set; calling an empty std::function throws, so test it first.
  std::function<void()> swipeToDown_;
  std::function<void()> swipeToLeft_;
  std::function<void()> swipeToRight_;
};

}  // namespace app
